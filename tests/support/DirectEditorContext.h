#pragma once

#include "SourceHL/Editors/HLEditorPane.h"

#include <functional>

// An editor context whose hook runs each write at once, with no gate, for panes tested alone;
// seen, when given, hears each write's kinds first.
inline HLEditorContext directEditorContext(std::function<void(HLChange::Kinds kinds)> seen = {})
{
    HLEditorContext context;
    context.write = [seen = std::move(seen)](HLChange::Kinds kinds, const std::function<void()> &write) {
        if (seen)
            seen(kinds);
        write();
    };
    return context;
}

#pragma once

#include <QString>

// What a text template's picture shows (drawn by tools/TemplateTool) and what its tile plays
// when hovered: the same word in the same face, so the tile does not change face as it starts.
namespace TextSample {

inline QString word()
{
    return QStringLiteral("Text");
}

inline QString fontName()
{
    return QStringLiteral("DejaVu Sans");
}

} // namespace TextSample

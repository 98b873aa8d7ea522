#pragma once

#include "Platform/Foundation/HLAssert.h"
#include "SourceHL/Editors/HLEditWrite.h"
#include "SourceHL/Model/Package/HLProjectContents.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// What the main window gives every editor when it builds it: the editor's one way to write.
struct HLEditorContext
{
    // Runs a write of the model through the window's edit gate.
    HLEditWrite write;
    // The open project (another one after new or open).
    std::function<HLProjectContents()> contents;
    // The preview area, where an editor may show its own display while it edits.
    QWidget *previewHost = nullptr;
    // The Done command: the window ends the editing of the whole edit area.
    std::function<void()> end;
    // A drag's bounds: the writes between them are one edit, announced when it ends.
    std::function<void()> beginGesture;
    std::function<void()> endGesture;
    // While a drag's held steps go in together: whether a later one follows the one going in.
    std::function<bool()> laterStepHeld;
};

// An item editor shown in the main window's right-hand area instead of the browsing pane.
// The main window opens it on the chosen item of its kind and closes it when editing ends
// or the choice moves on.
class HLEditorPane
{
public:
    // The kinds, in the order the main window opens and closes them.
    enum Kind { Slideshow, Transition, Image, Text, Audio, KindCount };

    virtual ~HLEditorPane() { *m_alive = false; }

    virtual QWidget *view() = 0;
    virtual bool isNowEditing() const = 0;
    // The identifier of the item being edited; empty when none.
    virtual QString editingID() const = 0;
    // Opens the pane on the item with this identifier of its kind.
    virtual void startEditing(const QString &identifier) = 0;
    // Drops the item and resets the pane; nothing when it holds none.
    virtual void stopEditing() = 0;

    const HLEditorContext &context() const { return m_context; }
    // A drag's bounds, for the pane's controls and views: its writes between them are one edit.
    void beginGesture() const
    {
        if (m_context.beginGesture)
            m_context.beginGesture();
    }
    void endGesture() const
    {
        if (m_context.endGesture)
            m_context.endGesture();
    }

protected:
    // A pane that could not write through the gate would change the model behind it.
    explicit HLEditorPane(HLEditorContext context) : m_context(std::move(context))
    {
        HL_ASSERT(m_context.write, "wrong para");
    }

    // Writes through the context's hook. write owns what it uses; shown, the pane's refresh of
    // what it shows of the result, runs once write is in: at once, or, for a step of a drag
    // while the preview renders, when the gate lets it in (not at all if the pane is gone).
    // Of steps held together, only the last one's refresh runs: it shows them all.
    void p_write(HLChange::Kinds kinds, std::function<void()> write, std::function<void()> shown = {}) const
    {
        m_context.write(kinds, [write = std::move(write), shown = p_whileAlive(std::move(shown)),
                                later = m_context.laterStepHeld] {
            write();
            if (!later || !later())
                shown();
        });
    }
    // f, made a no-op once the pane is gone.
    std::function<void()> p_whileAlive(std::function<void()> f) const
    {
        return [alive = std::weak_ptr<bool>(m_alive), f = std::move(f)] {
            if (const auto living = alive.lock(); living && *living && f)
                f();
        };
    }

    const HLEditorContext m_context;

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

#include "SourceHL/Control/HLMainWndCtrl.h"

#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Editors/HLAudioEditVCtrl.h"
#include "SourceHL/Editors/HLImageEditVCtrl.h"
#include "SourceHL/Editors/HLTextEditVCtrl.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"

#include <QPointer>

void HLMainWndCtrl::p_setupEditors()
{
    // Every pane writes the model through the gate; the announcement refreshes and marks.
    m_vCtrlImageEdit = std::make_unique<HLImageEditVCtrl>(p_editorContext(HLEditorPane::Image));
    installEditor(HLEditorPane::Image, m_vCtrlImageEdit.get());

    m_vCtrlTextEdit = std::make_unique<HLTextEditVCtrl>(p_editorContext(HLEditorPane::Text));
    m_vCtrlTextEdit->setUpLookup([this](const QString &identifier) {
        return HLTextEditVCtrl::Target{oTextline()->textItemOf(identifier), m_window->vDisplayBackView,
                                       oSizer()->renderRatio()};
    });
    // Static text names no template: its tile is emptied.
    m_vCtrlTextEdit->setUpSync([this](HLQuartzPreviewView *tile, int kind, const std::optional<QString> &name) {
        p_syncTemplateTile(tile, kind, name.value_or(QString()));
    });

    m_vCtrlAudioEdit = std::make_unique<HLAudioEditVCtrl>(p_editorContext(HLEditorPane::Audio));
    m_vCtrlAudioEdit->setUpLookup([this](const QString &identifier) {
        return HLAudioEditVCtrl::Target{oAudioline()->audioItemOf(identifier), oAudioline()->enType()};
    });

    installEditor(HLEditorPane::Text, m_vCtrlTextEdit.get());
    installEditor(HLEditorPane::Audio, m_vCtrlAudioEdit.get());
}

HLChange::Note HLMainWndCtrl::p_editorNote(HLEditorPane::Kind kind, HLChange::Kinds kinds) const
{
    const HLChange::Kinds line = kind == HLEditorPane::Text    ? HLChange::Textline
                                 : kind == HLEditorPane::Audio ? HLChange::Audioline
                                                               : HLChange::Strip;
    const HLEditorPane *pane = m_editors[kind];
    return HLChange::Note(kinds | line, pane ? pane->editingID() : QString());
}

HLEditorContext HLMainWndCtrl::p_editorContext(HLEditorPane::Kind kind)
{
    HLEditorContext context;
    QPointer<HLMainWndCtrl> self(this);
    // A write inside a drag is a step of its gesture, held while the preview renders rather
    // than waited for (the pane shows it once it is in); any other is an edit of its own.
    context.write = [self, kind](HLChange::Kinds kinds, const std::function<void()> &write) {
        if (!self)
            return;
        HLEditGate &gate = self->gate();
        if (gate.isInGesture())
            gate.step(self->p_editorNote(kind, kinds), write);
        else
            gate.perform(self->p_editorNote(kind, kinds), write);
    };
    context.beginGesture = [self, kind] {
        if (self)
            self->gate().beginGesture(self->p_editorNote(kind, HLChange::None));
    };
    context.endGesture = [self] {
        if (self)
            self->gate().endGesture();
    };
    context.laterStepHeld = [self] { return self && self->gate().isLaterStepHeld(); };
    context.contents = [self] { return self ? self->contents() : HLProjectContents(); };
    context.previewHost = m_window->vDisplayBackView;
    context.end = [self] {
        if (self)
            self->p_stopEditing();
    };
    return context;
}

void HLMainWndCtrl::p_arrangeAfterAudioEditing()
{
    // Only a line whose clips no longer lie end to end is an edit; one left as it was is not.
    const HLAudiolineItem &line = *oAudioline();
    if (line.enType() != 0)
        return;
    float end = 0;
    bool arranged = true;
    for (const auto &item : line.aryItems()) {
        arranged = arranged && item->dPlayMin() == end && item->dPlayMax() == end + item->dTrimDuration();
        end += item->dTrimDuration();
    }
    if (!arranged)
        gate().perform(HLChange::Timing, [&] { oAudioline()->arrange(); });
}

// The template chooser and the slideshow and transition editors of the main window: the
// chooser in the right-hand area (the browsing pane while the media browser is not shown),
// applying its choice to the chosen item; the editors built with the window's edit context,
// their tiles borrowing the chooser's, their apply-to-all questions asked here.
#include "SourceHL/Control/HLMainWndCtrl.h"

#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Editors/HLSlideshowEditVCtrl.h"
#include "SourceHL/Editors/HLTransitionEditVCtrl.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextInfo.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"
#include "SourceHL/View/HLQuartzPreviewView.h"
#include "SourceHL/Windows/HLQuartzsPreviewVCtrl.h"

#include <QLayout>
#include <QPointer>

// Builds the template chooser into the edit pane area, then the slideshow and transition editors,
// which share one item lookup and one tile sync. The chooser re-reads the chosen template each
// time the project is replaced.
void HLMainWndCtrl::p_setupTemplateWindows()
{
    // Every callback holds this guarded pointer, so one that fires after the controller is gone
    // does nothing, and the lookup returns null.
    QPointer<HLMainWndCtrl> self(this);
    m_vCtrlQuartzs = std::make_unique<HLQuartzsPreviewVCtrl>();
    m_window->vEditPaneArea->layout()->addWidget(m_vCtrlQuartzs->view());
    m_vCtrlQuartzs->setupApply([self](std::int64_t type, const QString &name) {
        if (self)
            self->p_applyTemplate(type, name);
    });
    connect(this, &HLMainWndCtrl::projectReplaced, this, &HLMainWndCtrl::p_updateChooser);

    const auto itemOf = [self](const QString &ssid) {
        return self ? self->oTimeline()->slideshowItemOf(ssid) : nullptr;
    };
    const HLTemplatePopUp::SyncBlock sync = [self](HLQuartzPreviewView *tile, qint64 type, const QString &name) {
        if (self)
            self->p_syncTemplateTile(tile, type, name);
    };

    m_vCtrlSlideshowEdit = std::make_unique<HLSlideshowEditVCtrl>(p_editorContext(HLEditorPane::Slideshow), itemOf);
    m_vCtrlSlideshowEdit->setUpSync(sync);
    // The first callback handles the display length, the second the animation length; each passes
    // a validity flag, a positive length, which p_applyToAll checks before it asks.
    m_vCtrlSlideshowEdit->setUpApplyToAllDis(
        [self](float seconds) {
            if (self)
                self->p_applyToAll(tr("Do you want to apply photo show duration to all slideshow items?"),
                                   HLChange::Timing, seconds > 0,
                                   [self, seconds] { self->oTimeline()->applySlideshowDisplayToAll(seconds); });
        },
        [self](float seconds) {
            if (self)
                self->p_applyToAll(tr("Do you want to apply photo transition duration to all slideshow items?"),
                                   HLChange::Timing, seconds > 0,
                                   [self, seconds] { self->oTimeline()->applySlideshowAnimateToAll(seconds); });
        });
    // The pane goes into the edit area hidden; p_updateInterfaceBase shows it only while it edits.
    installEditor(HLEditorPane::Slideshow, m_vCtrlSlideshowEdit.get());

    m_vCtrlTransitionEdit = std::make_unique<HLTransitionEditVCtrl>(p_editorContext(HLEditorPane::Transition), itemOf);
    m_vCtrlTransitionEdit->setUpSync(sync);
    m_vCtrlTransitionEdit->setUpApplyToAllDura(
        [self](float seconds) {
            if (self)
                self->p_applyToAll(tr("Do you want to apply transition duration to all transition items?"),
                                   HLChange::Timing, seconds > 0,
                                   [self, seconds] { self->oTimeline()->applyTransitionDurationToAll(seconds); });
        },
        [self](const QVariantMap &info) {
            // The template callback's flag is a non-empty info map, so an empty one is never
            // applied to all.
            if (self)
                self->p_applyToAll(tr("Do you want to apply transition template to all transition items?"),
                                   HLChange::Style, !info.isEmpty(),
                                   [self, info] { self->oTimeline()->applyTransitionInfoToAll(info); });
        });
    installEditor(HLEditorPane::Transition, m_vCtrlTransitionEdit.get());
}

// When the chooser has no tile for type and name, as for the empty name of a static title, the
// tile is blanked: no title, no image, no hover actions, then repainted.
void HLMainWndCtrl::p_syncTemplateTile(HLQuartzPreviewView *tile, qint64 type, const QString &name) const
{
    // An editor's tile shows, and plays on hover, the chooser's tile of its template.
    if (HLQuartzPreviewView *chooser = m_vCtrlQuartzs->previewViewOf(type, name)) {
        tile->syncContentWith(*chooser);
        return;
    }
    tile->setStrTitle(QString());
    tile->setImgStatic(QImage());
    tile->setUpMouseEnter({}, {}, {});
    tile->QWidget::update();
}

void HLMainWndCtrl::p_applyToAll(const QString &information, HLChange::Kinds kinds, bool valid,
                                 const std::function<void()> &apply)
{
    // A length of 0 or less or an empty template is never offered to every item.
    if (!valid)
        return;
    // Only the answer 1000 performs the change, as one edit of kinds through the gate; Cancel or
    // any other answer leaves the project as it is.
    const int answer = HLMediaImport::p_alertStyle(0, tr("Choose"), information, {tr("OK"), tr("Cancel")});
    if (answer == 1000)
        gate().perform(kinds, apply);
}

HLQuartzsPreviewVCtrl *HLMainWndCtrl::vCtrlQuartzs() const
{
    return m_vCtrlQuartzs.get();
}

HLSlideshowEditVCtrl *HLMainWndCtrl::vCtrlSlideshowEdit() const
{
    return m_vCtrlSlideshowEdit.get();
}

HLTransitionEditVCtrl *HLMainWndCtrl::vCtrlTransitionEdit() const
{
    return m_vCtrlTransitionEdit.get();
}

// The transition identifier is tested first, then the slideshow, then the title, so a choice with
// several set reports the first. A missing item or one without info gives an empty name of that
// kind; no choice at all gives the slideshow kind with no name.
std::pair<std::int64_t, QString> HLMainWndCtrl::p_chosenTemplate() const
{
    if (!m_choice.strTSSID.isEmpty()) {
        const auto item = oTimeline()->slideshowItemOf(m_choice.strTSSID);
        if (item && item->oTransitionInfo())
            return {HLRenderTypeTransition, item->oTransitionInfo()->strName()};
        return {HLRenderTypeTransition, QString()};
    }
    if (!m_choice.strSSSID.isEmpty()) {
        const auto item = oTimeline()->slideshowItemOf(m_choice.strSSSID);
        if (item && item->oSlideshowInfo())
            return {HLRenderTypeSlideshow, item->oSlideshowInfo()->strName()};
        return {HLRenderTypeSlideshow, QString()};
    }
    if (!m_choice.strTTID.isEmpty()) {
        const auto item = oTextline()->textItemOf(m_choice.strTTID);
        // a static title has no template
        return {HLRenderTypeText, item && item->oTextInfo() ? item->oTextInfo()->strName() : QString()};
    }
    return {HLRenderTypeSlideshow, QString()};
}

void HLMainWndCtrl::p_updateChooser()
{
    // Returns early until p_setupTemplateWindows has made the chooser.
    if (!m_vCtrlQuartzs)
        return;
    const auto [type, name] = p_chosenTemplate();
    // The enabled state comes from the same table as the main window's buttons, so chooser and
    // buttons agree.
    m_vCtrlQuartzs->setBEnable(hl_interfaceStateOf(interfaceInputs()).chooserEnabled);
    m_vCtrlQuartzs->updateNow(type, name);
    if (!name.isEmpty())
        m_vCtrlQuartzs->switchTo(type, name);
    else
        m_vCtrlQuartzs->switchToTheSame();
}

// Playback stops first; an unknown type, or a name the pool has no info for, returns without any
// edit.
void HLMainWndCtrl::p_applyTemplate(std::int64_t type, const QString &name)
{
    p_stopPlaying();
    const auto pool = HLQuartzPool::quartzPoolOf(type);
    const auto info = pool ? pool->infoDicOf(name) : std::nullopt;
    if (!info)
        return;
    // The write reads this copy of the choice, so the target stays the one chosen when the command
    // came.
    const HLContentChoice choice = m_choice;
    gate().perform(HLChange::Timing | HLChange::Style, [&] {
        // The type picks the identifier: slideshow uses strSSSID, transition strTSSID, any other
        // type the title's strTTID; an identifier with no matching item is skipped.
        if (type == HLRenderTypeSlideshow) {
            if (const auto item = oTimeline()->slideshowItemOf(choice.strSSSID)) {
                item->updateSlideshow(*info);
                item->oRenderEdit()->makeDirty();
            }
        } else if (type == HLRenderTypeTransition) {
            if (const auto item = oTimeline()->slideshowItemOf(choice.strTSSID))
                item->updateTransition(*info);
        } else if (const auto item = oTextline()->textItemOf(choice.strTTID)) {
            item->updateText(*info);
            item->oTextEdit()->makeDirty();
        }
    });
    // Re-reads the chosen template so the chooser marks the one just applied.
    p_updateChooser();
}

// The main window's secondary windows: the slide sorter, the settings and the output size.
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Control/HLAudiolineVCtrl.h"
#include "SourceHL/Control/HLContentlineVCtrl.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLProjectSession.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Render/HLRenderContextPool.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/Windows/HLSettingWndCtrl.h"
#include "SourceHL/Windows/HLSizeWndCtrl.h"
#include "SourceHL/Windows/HLSortWndCtrl.h"

#include <QDialog>
#include <QPointer>
#include <QToolButton>

#include <utility>

// Creates the sorter, settings and size controllers, ties each one's result to the model through
// the gate, and connects the three buttons.
void HLMainWndCtrl::p_setupWindows()
{
    m_sortWndCtrl = new HLSortWndCtrl(this);
    m_sortWndCtrl->setObjectName(QStringLiteral("HLSortWndCtrl"));
    m_settingWndCtrl = new HLSettingWndCtrl(this);
    m_settingWndCtrl->setObjectName(QStringLiteral("HLSettingWndCtrl"));
    m_sizeWndCtrl = new HLSizeWndCtrl(this);
    m_sizeWndCtrl->setObjectName(QStringLiteral("HLSizeWndCtrl"));
    QPointer<HLMainWndCtrl> self(this);
    m_sortWndCtrl->setUpAdd(
        [self](const QStringList &paths, HLSortWndCtrl::AddCompletion completion) {
            // Files added from the sorter go through the media import, which reports back through
            // completion.
            if (self)
                self->m_mediaImport->p_addVideosAndImages(paths, std::move(completion));
        },
        nullptr); // sort() shows the frame once the sorter has closed
    m_settingWndCtrl->setup([self](quint64 mode, qint64 type) {
        if (!self)
            return;
        const HLProjectSession &session = *self->session();
        // An unchanged mode and audio type is no edit: nothing is performed or marked.
        if (mode == session.oTimeline()->iMode() && type == session.oAudioline()->enType())
            return;
        // Mode and audio type change as one Structure edit, and the audio line is re-arranged
        // within that same edit.
        session.gate().perform(HLChange::Structure, [&] {
            session.oTimeline()->setIMode(mode);
            session.oAudioline()->setEnType(type);
            session.oAudioline()->arrange();
        });
    });
    m_sizeWndCtrl->setup([self](QSizeF size) {
        if (!self)
            return;
        const HLProjectSession &session = *self->session();
        // The same size is no edit; otherwise the render size and the render context pool's limits
        // change together as one edit.
        if (size == session.oSizer()->szRender())
            return;
        session.gate().perform(HLChange::Style | HLChange::Settings, [&] {
            session.oSizer()->setSzRender(size);
            HLRenderContextPool::sharedRenderContextPool().updateLimitContextsBy(session.oSizer()->typedRenderSize());
        });
        // After the edit the size button shows the new size, as 1280X960 for a 1280 by 960 render.
        self->p_updateInterfaceSize();
    });
    connect(m_window->btnSort, &QToolButton::clicked, this, &HLMainWndCtrl::sort);
    connect(m_window->btnSetting, &QToolButton::clicked, this, &HLMainWndCtrl::setting);
    connect(m_window->btnSize, &QToolButton::clicked, this, &HLMainWndCtrl::size);
}

void HLMainWndCtrl::sort()
{
    p_stopPlaying();
    p_stopEditing();
    // Nothing renders while the sorter is open: the edits it makes wait for no job.
    gate().stopPreview();
    // m_bIsSorting stays set while sortModel runs, so p_projectDidChange only sets m_bSortedEdit
    // and sheetHost returns the sorter's window. std::exchange reads and clears the flag, so the
    // frame is sought once afterwards and only if something changed.
    m_bSortedEdit = false;
    m_bIsSorting = true;
    m_sortWndCtrl->sortModel(oTimeline(), gate());
    m_bIsSorting = false;
    if (std::exchange(m_bSortedEdit, false))
        p_seekNow();
}

void HLMainWndCtrl::setting()
{
    p_stopPlaying();
    p_stopEditing();
    // The result arrives through the callback given in p_setupWindows.
    m_settingWndCtrl->editMode(oTimeline()->iMode(), oAudioline()->enType());
}

void HLMainWndCtrl::size()
{
    p_stopPlaying();
    // Only playback is stopped; an open editor stays open.
    m_sizeWndCtrl->editSize(oSizer()->szRender());
}

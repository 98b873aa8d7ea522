/*
 * Imports music files. The paths are checked and copied into the temporary audio pool on an HLJob
 * worker while the shared progress sheet counts them. p_finish then closes the sheet and posts
 * p_show to the main thread, which adds the clips through the edit gate and reports the files left
 * out. The window-busy hold taken at the start is kept in m_busy and is released when p_show
 * returns. Results pass between threads in shared_ptrs captured by both the job and its
 * completion, and QPointer guards each callback against the importer being deleted.
 */
#include "SourceHL/Control/HLAudioImport.h"

#include "Platform/Foundation/HLDispatch.h"
#include "Platform/Foundation/HLJob.h"
#include "Platform/Foundation/HLNotificationCenter.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Control/HLAudiolineVCtrl.h"
#include "SourceHL/Control/HLImportReport.h"
#include "SourceHL/Control/HLProjectSession.h"
#include "SourceHL/Control/HLWindowHost.h"
#include "SourceHL/Control/HLProgressWndCtrl.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "widgets/HLAddPanel.h"

#include <QFileInfo>
#include <QPointer>

HLAudioImport::HLAudioImport(HLWindowHost &host) : m_host(host)
{
    QPointer<HLAudioImport> self(this);
    HLNotificationCenter::defaultCenter().addObserver(this, AudiolineVCtrlBackInsertNotification,
                                                      [self](const QString &, const QVariantMap &info) {
                                                          if (self)
                                                              self->p_audiolineBackInsertAudios(info);
                                                      });
}

HLAudioImport::~HLAudioImport()
{
    HLNotificationCenter::defaultCenter().removeObserver(this);
    // Cancelling only asks the job to stop. Its completion then finds self null and closes the
    // progress sheet by itself.
    if (m_job)
        m_job->cancel();
}

void HLAudioImport::addAudios()
{
    m_host.stopPlayingAndEditing();
    const QStringList paths = hl_runAddPanel(m_host.sheetHost(), HLAddPanelKind::Audio);
    // A dismissed panel gives no paths and starts nothing, so the window is never marked busy.
    if (paths.isEmpty())
        return;
    p_addAudios(paths, [](HLAudiolineItem &audioline, const ResourceItems &items) {
        audioline.add(items);
    });
}

void HLAudioImport::p_audiolineBackInsertAudios(const QVariantMap &userInfo)
{
    const QStringList paths = userInfo.value(QStringLiteral("Paths")).toStringList();
    const QString target = userInfo.value(QStringLiteral("AUID")).toString();
    // A target that is gone by the end puts the clips at the end (the line ignores it).
    p_addAudios(paths, [target](HLAudiolineItem &audioline, const ResourceItems &items) {
        audioline.add(items, target);
    });
}

void HLAudioImport::p_addAudios(const QStringList &paths, Feedback feedback)
{
    m_host.stopPlayingAndEditing(); // like every edit of the lines
    HLWindowBusy::Hold hold = HLWindowBusy::of(m_host.sheetHost()).tryHold();
    if (!hold) {
        // The project may be about to change, or another import covers the window.
        hl_reportBusy(m_host.sheetHost(), paths);
        return;
    }
    // Kept in a member so isImporting() stays true through the job and the hop to the main thread.
    m_busy = std::move(hold);
    QPointer<HLAudioImport> self(this);
    // Cancel keeps what was imported so far.
    HLProgressWndCtrl::sharedProgressWndCtrl().startProgress(quint64(paths.size()), m_host.sheetHost(), [self] {
        if (self && self->m_job)
            self->m_job->cancel();
    });
    // Filled on the worker and read by the completion. Shared ownership keeps them alive even if
    // this importer is deleted first.
    auto items = std::make_shared<ResourceItems>();
    auto skipped = std::make_shared<QStringList>();
    auto warned = std::make_shared<QStringList>();
    m_job = std::make_unique<HLJob>([paths, items, skipped, warned](HLJobState &state) {
        const auto pool = HLResourcePool::resourcePoolOfSource(HLResourceSourceTemp, HLResourceTypeAudio);
        // Hands the pool HLResourceItem::itemOf as the way to make an item, with reason as its
        // out-parameter for a failure.
        const auto setup = [](HLResourceType kind, const QString &resourceID, const QString &hashID,
                              const QString &path, QString *reason) {
            return HLResourceItem::itemOf(kind, resourceID, hashID, path, reason);
        };
        // Cancellation is checked between files, so the file being copied finishes first.
        for (qsizetype i = 0; i < paths.size() && !state.isCancelled(); ++i) {
            const QString &path = paths[i];
            if (!QFileInfo(path).isFile()) {
                skipped->append(hl_importLine(path, tr("the file is not there")));
            } else if (!HLResourceItem::isKindOfAudio(path)) {
                skipped->append(hl_importLine(path, tr("not a music file")));
            } else {
                QString reason;
                if (auto item = pool->addResourceFrom(path, setup, &reason)) {
                    if (!item->importWarning().isEmpty())
                        warned->append(hl_importLine(path, item->importWarning()));
                    items->push_back(std::move(item));
                } else
                    skipped->append(hl_importLine(path, reason));
            }
            // Both progress values use i + 1. After the last of four files, the sheet shows 4 and
            // the state shows 4 / 4 = 1.0.
            HLProgressWndCtrl::sharedProgressWndCtrl().updateProgress(i + 1);
            state.setProgress(double(i + 1) / double(paths.size()));
        }
        return true;
    });
    // Taken now, and only weakly, so p_show can tell whether the session's audio line is still the
    // one the files were chosen for, without keeping a replaced line alive.
    const std::weak_ptr<HLAudiolineItem> audioline = m_host.session()->oAudioline();
    m_job->start([self, audioline, items, skipped, warned, feedback](const HLJobState &) {
        if (self)
            self->p_finish(audioline, *items, *skipped, *warned, feedback);
        else
            HLProgressWndCtrl::sharedProgressWndCtrl().stopProgress();
    });
}

void HLAudioImport::p_finish(const std::weak_ptr<HLAudiolineItem> &started, const ResourceItems &items,
                             const QStringList &skipped, const QStringList &warned, const Feedback &feedback)
{
    HLProgressWndCtrl::sharedProgressWndCtrl().stopProgress();
    // The sheet has gone; the window stays busy until the clips are in.
    QPointer<HLAudioImport> self(this);
    HLDispatch::onMain([self, started, items, skipped, warned, feedback] {
        if (self)
            self->p_show(started, items, skipped, warned, feedback);
    });
}

void HLAudioImport::p_show(const std::weak_ptr<HLAudiolineItem> &started, const ResourceItems &items,
                           const QStringList &skipped, const QStringList &warned, const Feedback &feedback)
{
    // The window is free again once this returns, whatever happens on the way.
    const HLWindowBusy::Hold held = std::move(m_busy);
    // The clips go only into the line the import was started for: a project opened since
    // has a line of its own.
    const auto audioline = started.lock();
    const HLProjectSession &session = *m_host.session();
    // If the line has gone or been replaced, nothing is added. The same holds when every file was
    // skipped: nothing is added, and the gate is not entered.
    const bool current = audioline && audioline == session.oAudioline();
    if (current && !items.empty()) {
        session.gate().perform(HLChange::Structure | HLChange::Audioline, [&] {
            if (feedback)
                feedback(*audioline, items);
            audioline->arrange(); // music dropped before a clip must not overlap it
        });
    }
    // The report is shown even when no clip was added, so skipped and warned files are still named
    // after a project switch.
    hl_reportImport(m_host.sheetHost(), skipped, warned);
    emit finished();
}

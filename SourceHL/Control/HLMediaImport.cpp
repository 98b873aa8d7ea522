#include "SourceHL/Control/HLMediaImport.h"

#include "Frameworks/Korvane/ZKMediaFile.h"
#include "Platform/Foundation/HLJob.h"
#include "Platform/Foundation/HLNotificationCenter.h"
#include "Platform/Foundation/HLThreads.h"
#include "Platform/Imaging/ParallelRows.h"
#include "Platform/Imaging/PhotoReader.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLImportReport.h"
#include "SourceHL/Control/HLProjectSession.h"
#include "SourceHL/Control/HLWindowHost.h"
#include "SourceHL/Control/HLPDFPages.h"
#include "SourceHL/Control/HLProgressWndCtrl.h"
#include "SourceHL/Control/HLTimelineVCtrl.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "widgets/HLAddPanel.h"
#include "widgets/HLAlert.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>


namespace {

std::shared_ptr<HLResourceItem> setupItem(HLResourceType kind, const QString &resourceID, const QString &hashID,
                                          const QString &path, QString *reason)
{
    return HLResourceItem::itemOf(kind, resourceID, hashID, path, reason);
}

// One file's import: its item, or its path with the reason it was left out.
struct Outcome
{
    QString path; // empty for a file never taken (the import was cancelled first)
    std::shared_ptr<HLResourceItem> item;
    QString reason;
};

Outcome importFile(const QString &path)
{
    Outcome outcome;
    outcome.path = path;
    const bool image = HLResourceItem::isKindOfImage(path);
    if (!QFileInfo(path).isFile())
        outcome.reason = HLMediaImport::tr("the file is not there");
    else if (!image && !HLResourceItem::isKindOfVideo(path))
        outcome.reason = ZKMediaFile::lacksIndex(path)
                             ? HLMediaImport::tr("the file is cut short or damaged (its index is missing)")
                             : HLMediaImport::tr("not a photo or a video");
    else
        outcome.item = HLResourcePool::resourcePoolOfSource(HLResourceSourceTemp,
                                                            image ? HLResourceTypeImage : HLResourceTypeVideo)
                           ->addResourceFrom(path, setupItem, &outcome.reason);
    return outcome;
}

} // namespace

HLMediaImport::HLMediaImport(HLWindowHost &host) : m_host(host)
{
    HLNotificationCenter &center = HLNotificationCenter::defaultCenter();
    QPointer<HLMediaImport> self(this);
    center.addObserver(this, kTimelineVCtrlBackInsertNotification, [self](const QString &, const QVariantMap &info) {
        if (!self)
            return;
        self->m_host.stopPlaying();
        self->p_addVideosAndImagesOutTo(info.value(QStringLiteral("Paths")).toStringList(),
                                        info.value(QStringLiteral("SSID")).toString());
    });
    center.addObserver(this, kTimelineVCtrlSlidInsertNotification, [self](const QString &, const QVariantMap &info) {
        if (!self)
            return;
        self->m_host.stopPlaying();
        self->p_addVideosAndImagesInTo(info.value(QStringLiteral("Paths")).toStringList(),
                                       info.value(QStringLiteral("SSID")).toString(),
                                       info.value(QStringLiteral("HashID")).toString());
    });
}

HLMediaImport::~HLMediaImport()
{
    HLNotificationCenter::defaultCenter().removeObserver(this);
}

void HLMediaImport::addVideosAndImages()
{
    m_host.stopPlayingAndEditing();
    const QStringList paths = hl_runAddPanel(m_host.sheetHost(), HLAddPanelKind::Media);
    if (paths.isEmpty())
        return;
    // At once, before the event loop runs again: a project handed over while the panel was up
    // is woken as the panel goes, and must find the window held by what the user chose there.
    p_addVideosAndImages(paths);
}

int HLMediaImport::p_alertStyle(int style, const QString &message, const QString &information,
                                const QStringList &buttonTitles)
{
    HLAlert alert(style == 0 ? QMessageBox::Warning : (style == 1 ? QMessageBox::Information : QMessageBox::Critical),
                  QString(), message);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.setInformation(information);
    QList<QAbstractButton *> buttons;
    for (const QString &title : buttonTitles)
        buttons.append(alert.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    alert.exec();
    const qsizetype index = buttons.indexOf(alert.clickedButton());
    return index < 0 ? 1000 + int(buttons.size()) : 1000 + int(index);
}

void HLMediaImport::p_addVideosAndImages(const QStringList &paths)
{
    QString ssid = m_host.chosenSlideshowID();
    if (!ssid.isEmpty()) {
        const int answer = p_alertStyle(
            0, tr("Do you want to add media to the end of the project or the end of the selected slideshow item?"),
            QString(), {tr("The end of the selected Item"), tr("The end of the project")});
        if (answer != 1000)
            ssid.clear();
    }
    if (!ssid.isEmpty())
        p_addVideosAndImagesInTo(paths, ssid, QString());
    else
        p_addVideosAndImagesOutTo(paths, QString());
}

void HLMediaImport::p_addVideosAndImagesOutTo(const QStringList &paths, const QString &ssid)
{
    p_addVideosAndImages(paths, [ssid](HLTimelineItem &timeline, const ResourceItems &items) {
        // A target removed meanwhile puts the new items at the end.
        timeline.addOutTo(items, timeline.slideshowItemOf(ssid) ? ssid : QString());
    });
}

void HLMediaImport::p_addVideosAndImagesInTo(const QStringList &paths, const QString &ssid, const QString &hashID)
{
    p_addVideosAndImages(paths, [ssid, hashID](HLTimelineItem &timeline, const ResourceItems &items) {
        // A slideshow item removed meanwhile would drop them: they go to the end instead.
        if (timeline.slideshowItemOf(ssid))
            timeline.addInTo(items, ssid, hashID);
        else
            timeline.addOutTo(items, QString());
    });
}

void HLMediaImport::p_addVideosAndImages(const QStringList &paths, Feedback feedback)
{
    m_host.stopPlayingAndEditing();
    QWidget *host = m_host.sheetHost();
    HLWindowBusy::Hold hold = HLWindowBusy::of(host).tryHold();
    if (!hold) {
        // The project may be about to change, or another import covers the window.
        hl_reportBusy(host, paths);
        return;
    }
    m_busy = std::move(hold);
    // PDF pages are turned into pictures first, in a folder of their own for this import.
    const QString pdfFolder = HLPDFPages::makeFolderFor(paths, m_host.temporaryFolder());
    const QSizeF renderSize = m_host.session()->oSizer()->szRender();
    auto items = std::make_shared<ResourceItems>();
    auto skipped = std::make_shared<QStringList>();
    auto warned = std::make_shared<QStringList>();
    QPointer<HLMediaImport> self(this);
    // Cancel keeps what was imported so far.
    const auto cancel = [self] {
        if (self && self->m_job)
            self->m_job->cancel();
    };
    // The window outlives the job: destroying the import waits for it.
    m_job = std::make_unique<HLJob>([paths, items, skipped, warned, pdfFolder, renderSize, host, cancel,
                                     fileHook = m_fileHook](HLJobState &state) {
        const auto expanded = [&] {
            HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
            // Its Cancel stops the drawing of the pages as the progress sheet's stops the files.
            busy.startBusingOn(host, cancel);
            const auto down = qScopeGuard([&busy] { busy.stopBusing(); });
            return HLPDFPages::expandPaths(paths, pdfFolder, renderSize, [&state] { return state.isCancelled(); },
                                           skipped.get(), fileHook);
        };
        // Const, because the files' threads read it at once: a mutable QList shared with paths
        // would detach (reallocate) in each thread's operator[] and free the others' strings.
        const QStringList list = pdfFolder.isEmpty() ? paths : expanded();
        HLProgressWndCtrl &sheet = HLProgressWndCtrl::sharedProgressWndCtrl();
        sheet.startProgress(quint64(list.size()), host, cancel);
        // The files are imported on every core; each lands in its place, so the items keep
        // the order in which they were chosen whichever ends first.
        std::vector<Outcome> outcomes(size_t(list.size()));
        std::atomic<qsizetype> next{0};
        qsizetype finished = 0;
        std::mutex progressLock;
        std::exception_ptr failure;
        const auto work = [&] {
            // Each file already has a core of its own: its pictures are not shared out too.
            const ImagingThreads::SerialBands serial;
            // Cancel stops a large photo within its decode, not only between files.
            const PhotoReader::CancelScope cancelled([&state] { return state.isCancelled(); });
            try {
                for (qsizetype i = next++; i < list.size() && !state.isCancelled(); i = next++) {
                    if (fileHook)
                        fileHook(list[i]);
                    Outcome outcome = importFile(list[i]);
                    // A file stopped by the cancel is not one the import skipped.
                    if (!outcome.item && state.isCancelled())
                        outcome = Outcome();
                    outcomes[size_t(i)] = std::move(outcome);
                    // Counted under the lock so the sheet never steps back.
                    std::lock_guard guard(progressLock);
                    sheet.updateProgress(++finished);
                    state.setProgress(double(finished) / double(list.size()));
                }
            } catch (...) {
                std::lock_guard guard(progressLock);
                if (!failure)
                    failure = std::current_exception();
                next = list.size(); // the others take no more files
            }
        };
        const int threads = int(std::clamp<qsizetype>(HLThreads::count(), 1, std::max<qsizetype>(list.size(), 1)));
        std::vector<std::thread> helpers;
        try {
            for (int t = 1; t < threads; ++t)
                helpers.emplace_back(work);
        } catch (const std::system_error &) {
            // No more threads to be had: those running take every file between them.
        }
        work();
        for (std::thread &helper : helpers)
            helper.join();
        if (failure)
            std::rethrow_exception(failure);
        // Cancel keeps the files imported so far, in their order.
        for (Outcome &outcome : outcomes) {
            if (outcome.item && !outcome.item->importWarning().isEmpty())
                warned->append(hl_importLine(outcome.path, outcome.item->importWarning()));
            if (outcome.item)
                items->append(outcome.item);
            else if (!outcome.path.isEmpty())
                skipped->append(hl_importLine(outcome.path, outcome.reason));
        }
        if (!pdfFolder.isEmpty())
            QDir(pdfFolder).removeRecursively(); // the pools hold their own copies
        return true;
    });
    const std::weak_ptr<HLTimelineItem> started = m_host.session()->oTimeline();
    m_job->start([self, started, items, skipped, warned, feedback](const HLJobState &) {
        HLProgressWndCtrl &sheet = HLProgressWndCtrl::sharedProgressWndCtrl();
        if (!self) {
            sheet.stopProgress();
            return;
        }
        HLWindowHost &host = self->m_host;
        {
            // Once the items are in, the sheet goes down and the window is free again in one
            // step, whatever the edit throws on the way: nothing is left to cancel.
            const HLWindowBusy::Hold held = std::move(self->m_busy);
            const auto down = qScopeGuard([&sheet] { sheet.stopProgress(); });
            // The items go only into the timeline the import was started for.
            const auto timeline = started.lock();
            const HLProjectSession &session = *host.session();
            if (timeline && timeline == session.oTimeline() && !items->isEmpty() && feedback)
                session.gate().perform(HLChange::Structure | HLChange::Strip, [&] { feedback(*timeline, *items); });
        }
        hl_reportImport(host.sheetHost(), *skipped, *warned);
    });
}

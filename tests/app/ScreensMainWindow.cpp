// Pictures of the main window on an empty project, of each shared sheet on it, of the
// preview showing a title, of the File menu, of the question about unsaved changes and the alert of a failed
// save, of the alerts of a name too long to save, of an open with 2,000 notes and of an import
// that skips 500 files, of the alert an internal error shows, and of the Add Media, Open and Save panels in a user's folders.
#include "Platform/Foundation/HLPlistNode.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLPackagePanel.h"
#include "SourceHL/Control/HLProgressWndCtrl.h"
#include "SourceHL/Control/HLProjectDocument.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "app/AppDelegate.h"
#include "app/HLApplication.h"
#include "tests/support/HostileArchive.h"
#include "tests/support/ScreenShots.h"
#include "tests/support/UserHome.h"
#include "widgets/HLAddPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

using ScreenShots::save;
using ScreenShots::settle;

// Grabs the next modal window of type T that comes up, once it has drawn for settling
// milliseconds, and answers it with Escape.
template <typename T>
class ModalGrab
{
public:
    explicit ModalGrab(int settling = 200)
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this, settling] {
            auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible() || !picture.isNull())
                return;
            m_timer.stop();
            QTest::qWait(settling);
            picture = modal->grab().toImage();
            modal->reject();
        });
        m_timer.start();
    }
    QImage picture;

private:
    QTimer m_timer;
};

using AlertGrab = ModalGrab<QMessageBox>;

// The project saved in place as a package of 2,000 slideshow items, each naming a template
// this program lacks with its picture damaged, opened again: the alert of its 2,000 notes.
QImage openNotesAlert(HLMainWndCtrl &ctrl, const QDir &place)
{
    ScreenShots::samplePhotos(place, {"Beach.jpg"});
    ctrl.mediaImport().p_addVideosAndImagesOutTo({place.filePath("Beach.jpg")}, QString());
    if (!QTest::qWaitFor([&] { return !ctrl.oTimeline()->resourceItems().isEmpty(); }, 10000))
        return {};
    settle(500);
    const auto photo = ctrl.oTimeline()->resourceItems().front();
    ctrl.gate().perform(HLChange::None, [&] {
        while (ctrl.oTimeline()->mtAryItems().size() < 2000)
            ctrl.oTimeline()->addOutTo({photo}, QString());
    });
    const QString package = place.filePath("Holiday.qlbyprj");
    QSignalSpy saved(&ctrl.document(), &HLProjectDocument::saveFinished);
    ctrl.document().p_saveProjectTo(package);
    if (!saved.wait(60000))
        return {};
    QFile data(package + "/ProjectData");
    if (!data.open(QIODevice::ReadOnly))
        return {};
    int named = 0;
    const QByteArray edited = HostileArchive::withGoneTemplatesOfDamagedPictures(data.readAll(), &named);
    data.close();
    if (!data.open(QIODevice::WriteOnly | QIODevice::Truncate) || data.write(edited) != edited.size())
        return {};
    data.close();
    AlertGrab notes;
    ctrl.document().p_openProjectFrom(package);
    if (!QTest::qWaitFor([&] { return !notes.picture.isNull(); }, 60000))
        std::fprintf(stderr, "no alert came up for the open of %d notes\n", named);
    return notes.picture;
}

// A folder of a camera's RAW files and sidecars, and a file of a long name that is no photo,
// added: the alert of the 501 files the import skips.
QImage importSkippedAlert(HLMainWndCtrl &ctrl, const QDir &place)
{
    QStringList files;
    for (int i = 1; i <= 250; ++i) {
        for (const char *extension : {"CR2", "xmp"}) {
            files << place.filePath(QStringLiteral("IMG_%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(extension));
            QFile file(files.last());
            if (!file.open(QIODevice::WriteOnly))
                return {};
        }
    }
    files << place.filePath(QStringLiteral("Summer in Lisbon with the whole family and friends, the itinerary.pdf"));
    QFile itinerary(files.last());
    if (!itinerary.open(QIODevice::WriteOnly) || itinerary.write("no PDF") != 6)
        return {};
    itinerary.close();
    AlertGrab report;
    ctrl.mediaImport().p_addVideosAndImagesOutTo(files, QString());
    if (!QTest::qWaitFor([&] { return !report.picture.isNull(); }, 60000))
        std::fprintf(stderr, "no alert came up for the import of %lld skipped files\n", qlonglong(files.size()));
    return report.picture;
}

} // namespace

int main(int argc, char **argv)
{
    HLApplication app(argc, argv);
    const QDir out = ScreenShots::start(app, argc, argv);
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    HLMainWindow *window = delegate.wCtrlMain().window();
    settle(1000);
    bool ok = save(window->grab().toImage(), out, QStringLiteral("main-window-empty.png"));

    QMenu *file = window->menuBar()->actions().constFirst()->menu();
    file->popup(window->mapToGlobal(QPoint(0, window->menuBar()->height())));
    settle(1000);
    ok = save(file->grab().toImage(), out, QStringLiteral("menu-file.png")) && ok;
    file->hide();

    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    busy.startBusingOn(window);
    settle(1000);
    ok = save(window->grab().toImage(), out, QStringLiteral("main-window-busy-sheet.png")) && ok;
    busy.stopBusing();
    settle(1000);
    // As over a PDF's pages, whose drawing can be stopped.
    busy.startBusingOn(window, [] {});
    settle(1000);
    ok = save(window->grab().toImage(), out, QStringLiteral("main-window-busy-sheet-cancel.png")) && ok;
    busy.stopBusing();
    settle(1000);

    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
    progress.startProgress(12, window, [] {});
    progress.updateProgress(3);
    settle(1000);
    ok = save(window->grab().toImage(), out, QStringLiteral("main-window-progress-sheet.png")) && ok;
    progress.stopProgress();
    settle(1000);

    HLMainWndCtrl &ctrl = delegate.wCtrlMain();
    auto title = HLTextItem::textItemOf(QStringLiteral("T1"));
    title->oTextEdit()->setStrText(QStringLiteral("Summer by the Sea"));
    title->updatePlayMin(0, 5);
    ctrl.gate().perform(HLChange::None, [&] { ctrl.oTextline()->add(title); });
    ctrl.p_seekAt(0);
    ctrl.oLastOperateQueue()->wait();
    settle(1000);
    ok = save(window->grab().toImage(), out, QStringLiteral("main-window-title-preview.png")) && ok;

    ctrl.setEdited(true);
    {
        AlertGrab question;
        ctrl.document().p_closeDirtyProject({}, {}, {});
        ok = save(question.picture, out, QStringLiteral("alert-unsaved-changes.png")) && ok;
    }
    {
        AlertGrab failure;
        ctrl.document().p_saveProjectTo(QStringLiteral("/dev/null/Holiday.qlbyprj"));
        if (!QTest::qWaitFor([&] { return !failure.picture.isNull(); }, 5000))
            std::fprintf(stderr, "no alert came up for the failed save\n");
        ok = save(failure.picture, out, QStringLiteral("alert-save-failed.png")) && ok;
    }

    {
        QTemporaryDir place;
        AlertGrab tooLong;
        ctrl.document().p_saveProjectTo(place.filePath(QString(125, QChar(0xE9)) + ".qlbyprj"));
        if (!QTest::qWaitFor([&] { return !tooLong.picture.isNull(); }, 5000))
            std::fprintf(stderr, "no alert came up for the name too long\n");
        ok = save(tooLong.picture, out, QStringLiteral("alert-name-too-long.png")) && ok;
        ok = save(openNotesAlert(ctrl, QDir(place.path())), out, QStringLiteral("alert-open-notes.png")) && ok;
        ok = save(importSkippedAlert(ctrl, QDir(place.path())), out, QStringLiteral("alert-import-skipped.png")) && ok;
    }

    {
        // Save asked for while photos are being added: the alert says why nothing was saved.
        QTemporaryDir place;
        const QString photo = place.filePath(QStringLiteral("Beach.jpg"));
        ScreenShots::gradientPhoto(QSize(640, 480), QColor(90, 170, 230), QColor(230, 210, 150)).save(photo);
        std::atomic<bool> go{false};
        ctrl.mediaImport().setFileHook([&go](const QString &) {
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        ctrl.mediaImport().p_addVideosAndImagesOutTo({photo}, QString());
        AlertGrab refused;
        ctrl.document().p_saveProjectTo(place.filePath(QStringLiteral("Holiday.qlbyprj")));
        go = true;
        if (!QTest::qWaitFor([&] { return !ctrl.mediaImport().isImporting(); }, 20000))
            std::fprintf(stderr, "the import did not end\n");
        ctrl.mediaImport().setFileHook({});
        ok = save(refused.picture, out, QStringLiteral("alert-window-busy.png")) && ok;
    }

    {
        AlertGrab internal;
        HLApplication::showFailureAlert(QStringLiteral("wrong para"));
        ok = save(internal.picture, out, QStringLiteral("alert-internal-error.png")) && ok;
    }

    // Photos in Pictures, and a project and a folder of older ones in Documents.
    UserHome home;
    ScreenShots::samplePhotos(QDir(home.folder(QStringLiteral("Pictures"))),
                              {"Beach.jpg", "Forest.jpg", "Sunset.png", "Snow.jpg", "Night.jpg"});
    QDir(home.folder(QStringLiteral("Documents"))).mkpath(QStringLiteral("Summer in Lisbon.qlbyprj/Images"));
    QDir(home.folder(QStringLiteral("Documents"))).mkpath(QStringLiteral("Older shows"));
    const struct
    {
        const char *file;
        std::function<void()> run;
    } panels[] = {
        {"panel-add-media.png", [&] { hl_runAddPanel(window, HLAddPanelKind::Media); }},
        {"panel-open-project.png", [&] { HLPackagePanel::run(window, HLPackagePanel::Open); }},
        {"panel-save-project.png", [&] { HLPackagePanel::run(window, HLPackagePanel::Save); }},
    };
    for (const auto &panel : panels) {
        ModalGrab<QFileDialog> grab(1000); // the folder's entries are listed on a thread
        panel.run();
        ok = save(grab.picture, out, QString::fromLatin1(panel.file)) && ok;
    }
    return ok ? 0 : 1;
}

// Pictures of the main window on an empty project, of each shared sheet on it, of the
// preview showing a title, of the File menu, of the question about unsaved changes and the alert of a failed
// save, of the alert an internal error shows, and of the Add Media, Open and Save panels in
// a user's folders.
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLPackagePanel.h"
#include "SourceHL/Control/HLProgressWndCtrl.h"
#include "SourceHL/Control/HLProjectDocument.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "app/AppDelegate.h"
#include "app/HLApplication.h"
#include "tests/support/ScreenShots.h"
#include "tests/support/UserHome.h"
#include "widgets/HLAddPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

using ScreenShots::save;
using ScreenShots::settle;
using ScreenShots::withSheet;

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
    ok = save(withSheet(window, busy.window()), out, QStringLiteral("main-window-busy-sheet.png")) && ok;
    busy.stopBusing();
    settle(1000);

    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
    progress.startProgress(12, window, [] {});
    progress.updateProgress(3);
    settle(1000);
    ok = save(withSheet(window, progress.window()), out, QStringLiteral("main-window-progress-sheet.png")) && ok;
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

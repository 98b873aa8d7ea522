// After each busy sheet the keys reach the main window again, whichever way the work behind it
// began: the sheet never takes the keyboard from the window. (Only a window manager makes a
// sheet of a window of its own lose the keyboard: test_AppKeysOnDesktop types at the program
// under one.)
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLProjectDocument.h"
#include "SourceHL/Control/HLWindowBusy.h"
#include "app/AppDelegate.h"
#include "app/HLSingleInstance.h"
#include "tests/app/AppEndToEnd.h"
#include "tests/app/HandOver.h"
#include "tests/support/FinishWait.h"
#include "tests/support/WindowAnswers.h"

#include <QApplication>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using KeysAfterSheets = AppEndToEnd;

// Ctrl+O typed into the window: whether File ▸ Open…'s panel came up (it is cancelled at once).
bool ctrlOShowsTheOpenPanel(QWidget *window)
{
    bool shown = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&shown] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!panel || !panel->isVisible())
            return;
        shown = panel->windowTitle() == QStringLiteral("Open Project");
        panel->reject();
    });
    cancel.start(5);
    // The panel runs inside the press: the press returns when it has gone, or at once when
    // nothing took the keys.
    QTest::keyClick(window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    return shown;
}

TEST_F(KeysAfterSheets, ACommandKeyRunsAfterEachBusySheet)
{
    HLMainWndCtrl &ctrl = mainWndCtrl();
    HLMainWindow *window = ctrl.window();
    HLProjectDocument &document = ctrl.document();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QString package = out.file(QStringLiteral("Keys.qlbyprj"));
    const QString name = HandOverTest::uniqueName();
    HLSingleInstance instance;
    ASSERT_TRUE(instance.listen(name, [this](const QString &path, const HLSingleInstance::Answer &answer) {
        delegate().applicationOpenFile(path, answer);
    }));

    const auto opened = [&document](const std::function<void()> &open) {
        QSignalSpy finished(&document, &HLProjectDocument::openFinished);
        open();
        return finishesInTime(finished, "the open") && finished.first().first().toBool();
    };
    const struct
    {
        const char *sheet;
        std::function<bool()> run; // true when the work behind the sheet succeeded
    } cases[] = {
        {"a save",
         [&] {
             QSignalSpy saved(&document, &HLProjectDocument::saveFinished);
             PanelAnswer panel({package});
             return chooseFromFileMenu(window, QStringLiteral("Save As…")) && finishesInTime(saved, "the save") &&
                    saved.first().first().toBool();
         }},
        {"an open named on the command line", [&] { return opened([&] { delegate().applicationOpenFile(package); }); }},
        {"an open from the panel",
         [&] {
             PanelAnswer panel({package});
             return opened([&] { chooseFromFileMenu(window, QStringLiteral("Open…")); });
         }},
        {"an open handed over by a second launch",
         [&] { return HandOverTest::handOverBeside(name, package) == HLSingleInstance::HandOver::Taken; }},
    };
    for (const auto &[sheet, run] : cases) {
        SCOPED_TRACE(sheet);
        int sheets = 0;
        bool windowKeptTheKeyboard = true;
        const QMetaObject::Connection freed = QObject::connect(&HLWindowBusy::of(window), &HLWindowBusy::freed, [&] {
            ++sheets;
            windowKeptTheKeyboard = windowKeptTheKeyboard && QApplication::activeWindow() == window;
        });
        const bool succeeded = run();
        QObject::disconnect(freed);
        ASSERT_TRUE(succeeded);
        ASSERT_GT(sheets, 0) << "no sheet came, so nothing here is tried";
        EXPECT_TRUE(windowKeptTheKeyboard) << "the sheet took the keyboard from the window";
        EXPECT_EQ(ctrl.strWorkDirectory(), package);
        EXPECT_TRUE(ctrlOShowsTheOpenPanel(window)) << "Ctrl+O went nowhere";
    }
}

} // namespace

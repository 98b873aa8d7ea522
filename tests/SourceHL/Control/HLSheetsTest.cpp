#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLProgressWndCtrl.h"
#include "SourceHL/Control/HLSheet.h"
#include "SourceHL/Control/HLWindowBusy.h"
#include "tests/support/NamedControl.h"
#include "widgets/HLViewHelper.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <QTimer>

#include <thread>

namespace {

// Runs work on another thread and waits for it; what it queued for the main thread has
// not run yet.
void onWorker(const std::function<void()> &work)
{
    std::thread worker(work);
    worker.join();
}

// A real click of the mouse on button, as the window receives it at that point.
void clickThroughTheWindow(QWidget &window, QAbstractButton *button)
{
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(&window, button->rect().center()));
}

// Runs what the worker queued for the main thread.
void runQueued()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class HLSheetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        window.show();
        QObject::connect(&owner(), &HLWindowBusy::freed, [this] { ++frees; });
    }

    HLWindowBusy &owner() { return HLWindowBusy::of(&window); }

    QWidget window;
    int frees = 0;
};

TEST_F(HLSheetsTest, ProgressDrivenFromAWorkerShowsDoneOutOfAll)
{
    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
    onWorker([&] {
        progress.startProgress(12, &window);
        progress.updateProgress(3);
    });
    EXPECT_EQ(progress.iCount(), 12u); // the counters are written on the caller's thread
    EXPECT_EQ(progress.iIndex(), 3u);
    runQueued();
    ASSERT_TRUE(progress.window());
    EXPECT_TRUE(progress.window()->isVisible());
    EXPECT_FALSE(hlCanDrop(&window)); // the sheet blocks the window
    EXPECT_TRUE(owner().isBusy());
    EXPECT_EQ(control<QLabel>(progress, "tldProgress")->text(), QStringLiteral("3/12"));
    EXPECT_EQ(control<QProgressBar>(progress, "vProgress")->value(), HLProgressWndCtrl::kBarRange / 4);

    onWorker([&] { progress.updateProgress(20); }); // beyond the count shows the count
    runQueued();
    EXPECT_EQ(control<QLabel>(progress, "tldProgress")->text(), QStringLiteral("12/12"));
    EXPECT_EQ(control<QProgressBar>(progress, "vProgress")->value(), HLProgressWndCtrl::kBarRange);

    onWorker([&] { progress.stopProgress(); });
    runQueued();
    EXPECT_FALSE(progress.window()->isVisible());
    EXPECT_TRUE(hlCanDrop(&window));
    EXPECT_FALSE(owner().isBusy());
    EXPECT_EQ(frees, 1);
}

TEST_F(HLSheetsTest, ProgressOfNothingShowsAnEmptyBar)
{
    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
    onWorker([&] { progress.startProgress(0, &window); });
    runQueued();
    EXPECT_EQ(control<QLabel>(progress, "tldProgress")->text(), QStringLiteral("0/0"));
    EXPECT_EQ(control<QProgressBar>(progress, "vProgress")->value(), 0);
    progress.stopProgress();
    runQueued();
    EXPECT_FALSE(progress.window()->isVisible());
}

TEST_F(HLSheetsTest, ProgressShowsCancelOnlyForAJobThatCanStop)
{
    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
    int cancelled = 0;
    onWorker([&] { progress.startProgress(5, &window, [&] { ++cancelled; }); });
    runQueued();
    ASSERT_TRUE(progress.btnCancel());
    EXPECT_TRUE(progress.btnCancel()->isVisible());
    progress.btnCancel()->click();
    progress.btnCancel()->click(); // pressed once, it waits for the job to end
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(progress.btnCancel()->isEnabled());
    progress.stopProgress();
    runQueued();

    onWorker([&] { progress.startProgress(5, &window); });
    runQueued();
    EXPECT_FALSE(progress.btnCancel()->isVisible());
    progress.stopProgress();
    runQueued();
    EXPECT_EQ(cancelled, 1);
}

TEST_F(HLSheetsTest, BusySheetStartedAndStoppedAtOnceShowsAndHidesInOrder)
{
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    onWorker([&] { busy.startBusingOn(&window); });
    runQueued();
    ASSERT_TRUE(busy.window());
    const bool shownBetween = busy.window()->isVisible();
    const bool busyBetween = owner().isBusy();
    onWorker([&] { busy.stopBusing(); });
    runQueued();
    EXPECT_TRUE(shownBetween);
    EXPECT_TRUE(busyBetween);
    EXPECT_FALSE(busy.window()->isVisible());
    EXPECT_FALSE(owner().isBusy());
    EXPECT_EQ(frees, 1);
}

// Neither Escape nor the window manager's close takes a sheet down: only the end of its job.
TEST_F(HLSheetsTest, SheetsStayUpUntilTheirJobEnds)
{
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
    onWorker([&] {
        busy.startBusingOn(&window);
        progress.startProgress(3, &window, {});
    });
    runQueued();
    for (HLSheet *sheet : {busy.window(), progress.window()}) {
        ASSERT_TRUE(sheet && sheet->isVisible());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(sheet, &escape);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_FALSE(sheet->close()); // what a window manager's close request comes to
        EXPECT_TRUE(sheet->isVisible());
    }
    onWorker([&] {
        busy.stopBusing();
        progress.stopProgress();
    });
    runQueued();
    EXPECT_FALSE(busy.window()->isVisible());
    EXPECT_FALSE(progress.window()->isVisible());
}

// While a sheet is up its window takes no clicks and runs no shortcut; Escape typed into the
// window presses the sheet's Cancel. The window keeps the keyboard and its focus throughout.
TEST_F(HLSheetsTest, TheWindowTakesNoInputWhileASheetIsUp)
{
    int opens = 0;
    QAction open(&window);
    open.setShortcut(QKeySequence::Open);
    QObject::connect(&open, &QAction::triggered, [&opens] { ++opens; });
    window.addAction(&open);
    auto *button = new QPushButton(QStringLiteral("Add"), &window);
    button->setGeometry(10, 10, 80, 30);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    button->setFocus();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    int cancels = 0;
    busy.startBusingOn(&window, [&cancels] { ++cancels; });
    runQueued();
    ASSERT_TRUE(busy.window()->isVisible());
    QTest::keyClick(window.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(window.windowHandle(), Qt::Key_Space); // the focused button's own key
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(hlCanDrop(button));
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    busy.stopBusing();
    runQueued();

    EXPECT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(window.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(hlCanDrop(button));
}

// Keys typed into a busy window reach none of its fields and run none of its commands, the Quit
// keys included: only Escape and the Quit keys do anything, and that is to press the sheet's
// Cancel.
TEST_F(HLSheetsTest, KeysTypedIntoABusyWindowOnlyPressItsSheetsCancel)
{
    int quits = 0;
    QAction quit(&window);
    quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q)); // what QKeySequence::Quit is on a desktop
    QObject::connect(&quit, &QAction::triggered, [&quits] { ++quits; });
    window.addAction(&quit);
    auto *field = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 30);
    field->show();
    field->setFocus();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int cancels;
    } keys[] = {
        {"a letter", Qt::Key_X, Qt::NoModifier, 0},
        {"Return", Qt::Key_Return, Qt::NoModifier, 0},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 0},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, 1},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, 1},
    };
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
    for (const bool importing : {false, true}) {
        for (const auto &typed : keys) {
            SCOPED_TRACE(typed.name);
            SCOPED_TRACE(importing ? "the progress sheet" : "the busy sheet");
            int cancels = 0;
            if (importing)
                progress.startProgress(3, &window, [&cancels] { ++cancels; });
            else
                busy.startBusingOn(&window, [&cancels] { ++cancels; });
            runQueued();
            QTest::keyClick(window.windowHandle(), typed.key, typed.modifiers);
            EXPECT_EQ(field->text(), QString());
            EXPECT_EQ(quits, 0);
            EXPECT_EQ(cancels, typed.cancels);
            busy.stopBusing();
            progress.stopProgress();
            runQueued();
        }
    }
    QTest::keyClick(window.windowHandle(), Qt::Key_X);
    EXPECT_EQ(field->text(), QStringLiteral("x")) << "the window takes keys again";
}

// The sheet keeps its place in the upper middle of its window as the window is resized.
TEST_F(HLSheetsTest, TheSheetFollowsItsWindowsSize)
{
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    busy.startBusingOn(&window);
    runQueued();
    for (const QSize size : {QSize(900, 700), QSize(500, 300)}) {
        window.resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == size; }));
        runQueued();
        const QRect placed(busy.window()->mapTo(&window, QPoint(0, 0)), busy.window()->size());
        EXPECT_EQ(placed.left(), (size.width() - placed.width()) / 2);
        EXPECT_EQ(placed.top(), size.height() / 4);
    }
    busy.stopBusing();
    runQueued();
}

// Two sheets up over one window at once (an open over an import): each Cancel is reached by the
// pointer and by Escape, the latest first, and the window stays busy until both are down, freed
// once for the whole time.
TEST_F(HLSheetsTest, TwoSheetsOverOneWindowEachKeepTheirCancel)
{
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const bool byMouse : {true, false}) {
        SCOPED_TRACE(byMouse ? "clicked" : "Escape");
        int importCancels = 0;
        int openCancels = 0;
        progress.startProgress(5, &window, [&importCancels] { ++importCancels; });
        busy.startBusingOn(&window, [&openCancels] { ++openCancels; });
        runQueued();
        ASSERT_TRUE(progress.window()->isVisible() && busy.window()->isVisible());
        if (byMouse)
            clickThroughTheWindow(window, progress.btnCancel());
        else
            QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(importCancels, byMouse ? 1 : 0);
        EXPECT_EQ(openCancels, byMouse ? 0 : 1);
        if (byMouse)
            clickThroughTheWindow(window, busy.cancelButton());
        else
            QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(importCancels, 1);
        EXPECT_EQ(openCancels, 1);

        busy.stopBusing();
        runQueued();
        EXPECT_TRUE(progress.window()->isVisible());
        EXPECT_FALSE(hlCanDrop(&window)) << "the first sheet down freed the window under the other";
        EXPECT_TRUE(owner().isBusy());
        EXPECT_EQ(frees, 0);
        progress.stopProgress();
        runQueued();
        EXPECT_TRUE(hlCanDrop(&window));
        EXPECT_FALSE(owner().isBusy());
        EXPECT_EQ(frees, 1);
        frees = 0;
    }
}

// The Cancel of either sheet is pressed by a real click at its place in the window.
TEST_F(HLSheetsTest, TheSheetsCancelTakesARealClick)
{
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
    int cancels = 0;
    busy.startBusingOn(&window, [&cancels] { ++cancels; });
    runQueued();
    clickThroughTheWindow(window, busy.cancelButton());
    EXPECT_EQ(cancels, 1);
    busy.stopBusing();
    progress.startProgress(5, &window, [&cancels] { ++cancels; });
    runQueued();
    clickThroughTheWindow(window, progress.btnCancel());
    EXPECT_EQ(cancels, 2);
    progress.stopProgress();
    runQueued();
}

// A menu open over the window as it becomes busy closes, whether shown from a menu bar or run
// by exec: none of its commands can act on a window that is busy.
TEST_F(HLSheetsTest, AMenuOpenAsTheWindowBecomesBusyCloses)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    for (const bool exec : {false, true}) {
        SCOPED_TRACE(exec ? "exec" : "popup");
        QMenu menu(&window);
        menu.addAction(QStringLiteral("Save As…"));
        const QPoint where = window.mapToGlobal(QPoint(20, 20));
        bool openAsItShowed = false;
        bool openAfter = true;
        const auto sheetComes = [&] {
            openAsItShowed = menu.isVisible();
            busy.startBusingOn(&window);
            openAfter = menu.isVisible() || QApplication::activePopupWidget();
            menu.close(); // so that exec returns whatever happened
        };
        if (exec) {
            QTimer::singleShot(0, &menu, sheetComes);
            menu.exec(where);
        } else {
            menu.popup(where);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
            sheetComes();
        }
        EXPECT_TRUE(openAsItShowed);
        EXPECT_FALSE(openAfter);
        busy.stopBusing();
        runQueued();
    }
}

// Asking whether a window is free changes nothing: a window that no sheet or work has come to is
// given no owner of its busy state by the question.
TEST_F(HLSheetsTest, AskingWhetherAWindowIsFreeMakesNoOwner)
{
    QWidget other;
    other.resize(300, 200);
    other.show();
    auto *field = new QLineEdit(&other);
    EXPECT_TRUE(HLWindowBusy::isFree(field));
    EXPECT_TRUE(HLWindowBusy::isFree(&other));
    EXPECT_EQ(other.findChild<HLWindowBusy *>(), nullptr) << "the question made an owner";

    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    busy.startBusingOn(field);
    EXPECT_FALSE(HLWindowBusy::isFree(field));
    EXPECT_FALSE(HLWindowBusy::isFree(&other));
    EXPECT_TRUE(HLWindowBusy::isFree(&window)) << "another window's sheet keeps this one free";
    busy.stopBusing();
    EXPECT_TRUE(HLWindowBusy::isFree(field));
}

// A sheet shown over another window leaves the first one free; shown again with no window named,
// it goes up over the window it was last shown over.
TEST_F(HLSheetsTest, ASheetMovesToTheWindowItIsShownOver)
{
    QWidget other;
    other.resize(300, 200);
    other.show();
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    busy.startBusingOn(&window);
    busy.startBusingOn(&other);
    EXPECT_TRUE(HLWindowBusy::isFree(&window));
    EXPECT_FALSE(HLWindowBusy::isFree(&other));
    EXPECT_EQ(busy.window()->window(), &other);
    busy.stopBusing();
    EXPECT_TRUE(HLWindowBusy::isFree(&other));

    busy.startBusingOn(nullptr);
    EXPECT_FALSE(HLWindowBusy::isFree(&other));
    EXPECT_TRUE(HLWindowBusy::isFree(&window));
    EXPECT_TRUE(busy.window()->isVisible());
    busy.stopBusing();
    EXPECT_TRUE(HLWindowBusy::isFree(&other));
    EXPECT_EQ(frees, 1) << "the first window was freed as the sheet left it, and only then";
}

} // namespace

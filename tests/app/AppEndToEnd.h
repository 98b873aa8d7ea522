#pragma once

#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "app/AppDelegate.h"
#include "tests/support/TestFolder.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Chooses the command of that title in the File menu; false when there is none.
inline bool chooseFromFileMenu(HLMainWindow *window, const QString &title)
{
    for (QAction *menu : window->menuBar()->actions()) {
        if (!menu->menu() || menu->text() != QStringLiteral("&File"))
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == title) {
                action->trigger();
                return true;
            }
        }
    }
    return false;
}

// The launched program an end-to-end test drives through its windows: under an application
// name of the test's own, so its settings and temporary folders are its own, with a folder for
// the media the test makes and one for what the program writes.
class AppEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        QCoreApplication::setApplicationName(
            QStringLiteral("slideshow-test-%1-%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name())));
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWndCtrl().window()));
    }

    AppDelegate &delegate() const { return *m_delegate; }
    HLMainWndCtrl &mainWndCtrl() const { return m_delegate->wCtrlMain(); }

    TestFolder media;
    TestFolder out;

private:
    std::unique_ptr<AppDelegate> m_delegate;
};

// The sheets on a display of their own (Xvfb), where the window manager's requests arrive as
// the X events a desktop sends: a close of a window a modal sheet blocks never reaches the
// window through Qt, so only a real one shows what the program does with it.
#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLSheet.h"
#include "tests/support/FinishWait.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// What a window manager sends when the user clicks a window's close button.
void windowManagerCloses(QWidget &window)
{
    xcb_connection_t *connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atomNamed(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atomNamed(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

class ClosingWindow : public QWidget
{
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

// Closing the window behind the busy sheet stops the work that can be stopped, as the sheet's
// Cancel does, and the window stays; once the sheet is down the same close closes the window.
TEST(HLSheetOnX, TheWindowManagersCloseOfTheWindowBehindASheetStopsItsWork)
{
    ClosingWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    int cancels = 0;
    busy.startBusingOn(&window, [&cancels] { ++cancels; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.window() && busy.window()->isVisible(); },
                                int(kFinishDeadline.count())));

    windowManagerCloses(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancels > 0; }, int(kFinishDeadline.count())))
        << "the close never reached the work behind the sheet";
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(window.closes, 0);
    EXPECT_TRUE(window.isVisible());

    busy.stopBusing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy.window()->isVisible(); }, int(kFinishDeadline.count())));
    windowManagerCloses(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, int(kFinishDeadline.count())))
        << "the window manager's close did not close the window";
    EXPECT_EQ(window.closes, 1);
    EXPECT_EQ(cancels, 1);
}

// A sheet that took the keyboard hands it back to the window it blocked as it goes: with no
// window manager here to pick the next window, nothing else would, and the window's shortcuts
// would go nowhere.
TEST(HLSheetOnX, TheWindowBehindASheetHasTheKeyboardAgainWhenTheSheetGoes)
{
    QWidget window;
    window.resize(400, 300);
    int opens = 0;
    QAction open;
    open.setShortcut(QKeySequence::Open);
    QObject::connect(&open, &QAction::triggered, [&opens] { ++opens; });
    window.addAction(&open);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    busy.startBusingOn(&window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.window() && QApplication::activeWindow() == busy.window(); }))
        << "the sheet never took the keyboard";

    busy.stopBusing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy.window()->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
        << "the window did not get the keyboard back";
    QTest::keyClick(window.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opens, 1);
}

// An X server of the test's own; its display number, or -1.
int startServer(pid_t *server)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    *server = ::fork();
    if (*server == 0) {
        ::close(ready[0]);
        const QByteArray fd = QByteArray::number(ready[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x800x24",
                 static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char number[16] = {};
    const ssize_t got = *server > 0 ? ::read(ready[0], number, sizeof number - 1) : -1;
    ::close(ready[0]);
    return got > 0 ? std::atoi(number) : -1;
}

// A server that answers: two servers started at once may both pick the same free display,
// and the one that loses it gives up.
int startAnsweringServer(pid_t *server)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int display = startServer(server);
        if (display >= 0) {
            xcb_connection_t *connection = xcb_connect((":" + QByteArray::number(display)).constData(), nullptr);
            const bool answers = !xcb_connection_has_error(connection);
            xcb_disconnect(connection);
            if (answers)
                return display;
        }
        if (*server > 0) {
            ::kill(*server, SIGTERM);
            ::waitpid(*server, nullptr, 0);
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    pid_t server = -1;
    const int display = startAnsweringServer(&server);
    if (display < 0) {
        std::fprintf(stderr, "no X server (Xvfb) could be started for the test\n");
        return 1;
    }
    ::setenv("DISPLAY", (":" + QByteArray::number(display)).constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 1;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    return result;
}

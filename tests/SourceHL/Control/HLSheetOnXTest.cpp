// The sheets on a desktop of their own (Xvfb and openbox), where the window manager's requests
// and the keys arrive as the X events a desktop sends and the window manager decides which window
// has the keyboard: only a real one shows what the program does with them.
#include "Platform/Foundation/HLWindowSystemTime.h"
#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLProgressWndCtrl.h"
#include "tests/support/FinishWait.h"
#include "tests/support/PrivateUser.h"
#include "tests/support/XDesktop.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// Whether a window manager runs on the test's display.
bool windowManaged = false;

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The X server's time once its clock has moved on from the time it is when asked, so that what
// is stamped with it is not stamped with that very millisecond; none when it cannot be read.
std::optional<quint64> serverTimeAfterNow()
{
    const std::optional<quint64> now = HLWindowSystemTime::now();
    std::optional<quint64> later;
    if (!now || !QTest::qWaitFor([&] {
            later = HLWindowSystemTime::now();
            return later && !HLWindowSystemTime::stampedBy(*later, *now);
        }))
        return std::nullopt;
    return later;
}

// Sends the window a client message of type, its data protocol and stamp.
void sendClientMessage(QWidget &window, const char *type, const char *protocol, quint32 stamp)
{
    xcb_connection_t *connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atomNamed(connection, type);
    event.data.data32[0] = atomNamed(connection, protocol);
    event.data.data32[1] = stamp;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

// What a window manager sends when the user clicks a window's close button at stamp (when the
// window manager tells none, as a test's own request does).
void windowManagerCloses(QWidget &window, quint32 stamp = XCB_CURRENT_TIME)
{
    sendClientMessage(window, "WM_PROTOCOLS", "WM_DELETE_WINDOW", stamp);
}

// A message of no meaning sent after others: once it has been read, they have been.
class Marker : public QAbstractNativeEventFilter
{
public:
    explicit Marker(QWidget &window) : m_window(window) { qApp->installNativeEventFilter(this); }
    ~Marker() override { qApp->removeNativeEventFilter(this); }
    void send() { sendClientMessage(m_window, "HL_TEST_MARKER", "HL_TEST_MARKER", XCB_CURRENT_TIME); }
    bool read = false;

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (eventType != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        xcb_connection_t *connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->window != xcb_window_t(m_window.winId()) || client->type != atomNamed(connection, "HL_TEST_MARKER"))
            return false;
        read = true;
        return true;
    }

private:
    QWidget &m_window;
};

// Sees the window manager's close of a window arrive, before any filter installed earlier does
// anything with it.
class CloseArrival : public QObject
{
public:
    explicit CloseArrival(const QWidget &window) : m_window(window) { qApp->installEventFilter(this); }
    ~CloseArrival() override { qApp->removeEventFilter(this); }
    bool arrived = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && watched == &m_window && event->spontaneous())
            arrived = true;
        return false;
    }

private:
    const QWidget &m_window;
};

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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, int(kFinishDeadline.count())));
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    int cancels = 0;
    busy.startBusingOn(&window, [&cancels] { ++cancels; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.window() && busy.window()->isVisible(); },
                                int(kFinishDeadline.count())));

    {
        CloseArrival close(window);
        windowManagerCloses(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return close.arrived; }, int(kFinishDeadline.count())))
            << "the window manager's close never came";
    }
    EXPECT_EQ(cancels, 1) << "the close did not reach the work behind the sheet";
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

// The window manager's close requested while a sheet is up and the main thread works, and read
// only after the sheet has gone, was meant for the sheet: the window stays. One requested after
// closes it.
TEST(HLSheetOnX, TheWindowManagersCloseRequestedUnderASheetDoesNotCloseTheWindowOnceItGoes)
{
    ClosingWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, int(kFinishDeadline.count())));
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    busy.startBusingOn(&window, [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.window() && busy.window()->isVisible(); },
                                int(kFinishDeadline.count())));

    // No event is read between the request and the sheet's going.
    const std::optional<quint64> requestedAt = HLWindowSystemTime::now();
    ASSERT_TRUE(requestedAt) << "the X server's clock could not be read";
    windowManagerCloses(window, quint32(*requestedAt));
    busy.stopBusing();
    Marker marker(window);
    marker.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker.read; }, int(kFinishDeadline.count())));
    EXPECT_EQ(window.closes, 0) << "the close requested under the sheet closed the window";
    EXPECT_TRUE(window.isVisible());

    // Requested once the server's clock has moved on from the sheet's going.
    const std::optional<quint64> later = serverTimeAfterNow();
    ASSERT_TRUE(later) << "the X server's clock could not be read";
    windowManagerCloses(window, quint32(*later));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, int(kFinishDeadline.count())))
        << "the window manager's close after the sheet did not close the window";
    EXPECT_EQ(window.closes, 1);
}

// Ctrl+O typed on the desktop's keyboard, into whichever window the window manager gave it to.
void typeCtrlO()
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+o")}), 0)
        << "xdotool could not type";
}

// With a window manager, a sheet that took the keyboard as it showed and went before the
// program heard so left its window deaf to keys: the window manager had already made the window
// active again, so nothing told the program. A sheet drawn inside its window never takes the
// keyboard: the window's shortcuts answer after each sheet, however quickly its job ends.
TEST(HLSheetOnX, TheWindowsShortcutsAnswerAfterEachSheet)
{
    if (!windowManaged)
        GTEST_SKIP() << "no window manager (openbox) or xdotool to run under; scripts/install-deps installs them";
    QWidget window;
    window.resize(400, 300);
    int opens = 0;
    QAction open;
    open.setShortcut(QKeySequence::Open);
    QObject::connect(&open, &QAction::triggered, [&opens] { ++opens; });
    window.addAction(&open);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, int(kFinishDeadline.count())));
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
    const struct
    {
        const char *sheet;
        std::function<void()> up;
        std::function<void()> down;
    } sheets[] = {
        {"the busy sheet", [&] { busy.startBusingOn(&window); }, [&] { busy.stopBusing(); }},
        {"the progress sheet", [&] { progress.startProgress(40, &window); }, [&] { progress.stopProgress(); }},
    };
    for (const auto &[sheet, up, down] : sheets) {
        SCOPED_TRACE(sheet);
        // Jobs that end at once, as a quick open's does, and one that lasts a while.
        for (const int lasting : {0, 0, 0, 300, 0, 0, 0}) {
            SCOPED_TRACE(lasting);
            const int before = opens;
            up();
            QTest::qWait(lasting);
            down();
            QCoreApplication::processEvents();
            typeCtrlO();
            // Far past what a loaded machine takes to answer a key.
            ASSERT_TRUE(QTest::qWaitFor([&] { return opens > before; }, 20000)) << "Ctrl+O went nowhere after the sheet";
        }
    }
}

// Whether xdotool did what it was told; it returns once the X server has made the input.
bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// What the X server shows of window in rect: the screen as the user sees it.
QImage onScreen(const QWidget &window, const QRect &rect)
{
    xcb_connection_t *connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window.winId()),
                                          int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                                          uint16_t(rect.height()), ~0u),
                            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < rect.width() * rect.height() * 4)
        return {};
    return QImage(xcb_get_image_data(image.get()), rect.width(), rect.height(), QImage::Format_RGB32).copy();
}

// Where sheet lies in window.
QRect placeIn(const QWidget &window, const QWidget &sheet)
{
    return QRect(sheet.mapTo(&window, QPoint(0, 0)), sheet.size());
}

// Waits until what the screen shows in rect of window is no longer shown.
bool goneFromScreen(const QWidget &window, const QRect &rect, const QImage &shown)
{
    return QTest::qWaitFor([&] { return onScreen(window, rect) != shown; }, int(kFinishDeadline.count()));
}

// A window with a Quit key, a tool bar button, a field to type into and a place that counts
// the wheel's turns and the context menus asked for over it.
class InputWindow : public QMainWindow
{
public:
    InputWindow()
    {
        resize(500, 400);
        quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QObject::connect(&quit, &QAction::triggered, [this] { ++quits; });
        addAction(&quit);
        QToolBar *tools = addToolBar(QStringLiteral("Tools"));
        QAction *add = tools->addAction(QStringLiteral("Add Media"));
        QObject::connect(add, &QAction::triggered, [this] { ++adds; });
        auto *content = new QWidget;
        field = new QLineEdit(content);
        field->setGeometry(10, 10, 300, 30);
        wheelPlace = new WheelPlace(content);
        wheelPlace->setGeometry(10, 60, 300, 200);
        setCentralWidget(content);
        show();
        activateWindow();
        button = tools->widgetForAction(add);
    }

    QPoint onButton() const { return button->mapTo(this, button->rect().center()); }
    QPoint onWheelPlace() const { return wheelPlace->mapTo(this, wheelPlace->rect().center()); }
    int wheels() const { return wheelPlace->turns; }
    int menus() const { return wheelPlace->menus; }
    QWidget *place() const { return wheelPlace; }

    QAction quit;
    int quits = 0;
    int adds = 0;
    QLineEdit *field;
    QWidget *button;

private:
    class WheelPlace : public QWidget
    {
    public:
        using QWidget::QWidget;
        int turns = 0;
        int menus = 0;

    protected:
        void wheelEvent(QWheelEvent *event) override
        {
            ++turns;
            event->accept();
        }
        void contextMenuEvent(QContextMenuEvent *event) override
        {
            ++menus;
            event->accept();
        }
    };
    WheelPlace *wheelPlace;
};

// Ctrl+Q typed on the desktop's keyboard, a click of its pointer on the tool bar's button and a
// turn of its wheel over the window.
bool quitClickAndTurn(const InputWindow &window)
{
    const QString id = QString::number(window.winId());
    const QPoint onButton = window.onButton();
    const QPoint onWheelPlace = window.onWheelPlace();
    return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")})
           && xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(onButton.x()),
                       QString::number(onButton.y()), QStringLiteral("click"), QStringLiteral("1")})
           && xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                       QString::number(onWheelPlace.x()), QString::number(onWheelPlace.y()), QStringLiteral("click"),
                       QStringLiteral("4")});
}

// A key typed once the sheet has gone from the screen comes after what was made before: once it
// is in, they have been read. It is typed once the server's clock has moved on, so that it is not
// stamped with the very millisecond the sheet went.
void typeXOnceTheSheetIsGone(InputWindow &window, const QRect &sheet, const QImage &withSheet)
{
    ASSERT_TRUE(goneFromScreen(window, sheet, withSheet)) << "the sheet stayed on the screen";
    ASSERT_TRUE(serverTimeAfterNow()) << "the X server's clock could not be read";
    window.field->clear();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("x")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.field->text() == QStringLiteral("x"); }, 20000))
        << "the key typed after the sheet went did not come: " << window.field->text().toStdString();
}

// The input window on a desktop with a window manager, the keyboard in its field.
class HLSheetOnXInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!windowManaged)
            GTEST_SKIP() << "no window manager (openbox) or xdotool to run under; scripts/install-deps installs them";
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, int(kFinishDeadline.count())));
        window.field->setFocus();
    }

    // Shows the progress sheet over the window and waits until it is on the screen; what the
    // screen shows where it lies (sheet).
    QImage sheetOnScreen(const std::function<void()> &cancel, QRect *sheet)
    {
        progress.startProgress(40, &window, cancel);
        *sheet = placeIn(window, *progress.window());
        const QImage before = onScreen(window, *sheet);
        EXPECT_TRUE(goneFromScreen(window, *sheet, before)) << "the sheet never reached the screen";
        return onScreen(window, *sheet);
    }

    InputWindow window;
    HLProgressWndCtrl &progress = HLProgressWndCtrl::sharedProgressWndCtrl();
};

// Ctrl+Q, a click on a tool bar button and a turn of the wheel, made while a sheet is on the
// screen, are read only after the sheet has gone: they were meant for the sheet, and neither
// the window's Quit nor the button nor the wheel acts. This holds whether the main thread had
// freed the window before the input was made or after (it was still finishing the work: the
// sheet is gone from the screen only once the window is painted again).
TEST_F(HLSheetOnXInput, InputMadeWhileASheetIsOnScreenDoesNothingOnceItGoes)
{
    for (const bool freedFirst : {false, true}) {
        for (const bool cancellable : {true, false}) {
            SCOPED_TRACE(freedFirst ? "made once the window was freed" : "made before the window was freed");
            SCOPED_TRACE(cancellable ? "with Cancel" : "without Cancel");
            QRect sheet;
            const QImage withSheet =
                sheetOnScreen(cancellable ? std::function<void()>([] {}) : std::function<void()>(), &sheet);

            if (freedFirst)
                progress.stopProgress();
            ASSERT_TRUE(quitClickAndTurn(window));
            ASSERT_EQ(onScreen(window, sheet), withSheet) << "the sheet had gone as the input was made";
            if (!freedFirst)
                progress.stopProgress();

            typeXOnceTheSheetIsGone(window, sheet, withSheet);
            EXPECT_EQ(window.quits, 0) << "Ctrl+Q made under the sheet quit the window";
            EXPECT_EQ(window.adds, 0) << "the click made under the sheet pressed the tool bar's button";
            EXPECT_EQ(window.wheels(), 0) << "the wheel turned under the sheet reached the window";
        }
    }
    // The window's own keys, buttons and wheel answer again.
    ASSERT_TRUE(quitClickAndTurn(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.quits == 1 && window.adds == 1 && window.wheels() > 0; }, 20000))
        << window.quits << " quits, " << window.adds << " clicks on the button, " << window.wheels() << " turns";

    // A click stamped by a clock other than the X server's, as test tools make, at once after a
    // sheet went: it was not made under the sheet, and the button answers.
    progress.startProgress(40, &window, {});
    progress.stopProgress();
    QTest::mouseClick(window.button, Qt::LeftButton);
    EXPECT_EQ(window.adds, 2) << "a click stamped by another clock was taken for one made under the sheet";
}

// Input made under one sheet and dropped once it went says nothing of what comes after the next
// sheet: a context menu asked for then, with nothing stamped before it, opens.
TEST_F(HLSheetOnXInput, WhatWasDroppedAfterOneSheetIsForgottenByTheNext)
{
    QRect sheet;
    sheetOnScreen({}, &sheet);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("x")}));
    progress.stopProgress();
    {
        Marker marker(window);
        marker.send();
        ASSERT_TRUE(QTest::qWaitFor([&] { return marker.read; }, int(kFinishDeadline.count())));
    }
    ASSERT_TRUE(window.field->text().isEmpty()) << "the key typed under the sheet was not dropped";

    progress.startProgress(40, &window, {});
    progress.stopProgress();
    QCoreApplication::processEvents();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), window.place()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(window.place(), &menu);
    EXPECT_EQ(window.menus(), 1) << "the context menu was taken for input made under the first sheet";
}

} // namespace

int main(int argc, char **argv)
{
    PrivateUser::setUp();
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    const bool managed =
        XDesktop::canStart(true) && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    XDesktop desktop;
    if (!desktop.startAsDisplay(managed))
        return 1;
    windowManaged = managed;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

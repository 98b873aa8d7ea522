// The program itself on a desktop with a window manager (Xvfb and openbox), typed at as a user
// types: a project opened as a file manager opens it, the window's shortcuts after each busy
// sheet, and projects handed over while the window is busy. Only there does the window manager,
// not the program, decide which window has the keyboard as a sheet comes and goes.
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/SampleProject.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestProject.h"
#include "tests/support/XDesktop.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDeadlineMs = 60000; // far past what a loaded machine takes to start or open
constexpr int kKeyDeadlineMs = 20000; // far past what a loaded machine takes to answer a key

// A PDF whose pages take the renderer a while each: a dense tangle of lines, so that an import
// of its pages lasts a few seconds.
void writeSlowPDF(const QString &path, int pages)
{
    QPdfWriter pdf(path);
    pdf.setResolution(72);
    QPainter painter(&pdf);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            pdf.newPage();
        for (int i = 0; i < 40000; ++i) {
            painter.setPen(QPen(QColor::fromHsv((i * 7 + page * 40) % 360, 200, 200, 120), 1.5));
            const int x = (i * 37) % 560;
            const int y = (i * 53) % 780;
            painter.drawLine(x, y, (x * 7 + 91) % 560, (y * 11 + 13) % 780);
        }
    }
}

class KeysOnDesktop : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The program knows only the shipped slideshow templates.
        HLQuartzPool::setupOf(QStringLiteral(SLIDESHOW_SOURCE_DIR "/Resources/Templates/Slideshow"),
                              HLRenderTypeSlideshow);
        TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf);
        HLProjectContents::registerCoding();
    }

    void SetUp() override
    {
        if (!XDesktop::canStart(true) || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "Xvfb, openbox or xdotool is missing; scripts/install-deps installs them";
        ASSERT_TRUE(m_desktop.start(true)) << "no X server with a window manager could be started";
        // The program gets the test program's own home (settings, single-instance socket, caches).
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_desktop.display()));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        TestProject::setUpPools(m_media);
        HLProjectContents project = SampleProject::make(m_media, QStringLiteral("KenBurns"));
        ASSERT_TRUE(project.timeline) << "the media could not be made";
        HLTimelineItem::ResourceItems photos;
        while (project.timeline->mtAryItems().size() + photos.size() < 40) {
            photos.push_back(TestProject::importPhoto(m_media, QColor::fromHsv(int(photos.size()) * 9, 200, 200)));
            ASSERT_TRUE(photos.back());
        }
        project.timeline->addOutTo(photos, QString());
        for (const char *name : {"KeysA", "KeysB"})
            HLProjectPackage::write(project.archivedData(), m_out.file(QString::fromLatin1(name) + ".qlbyprj"));
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    QString package(const char *name) const { return m_out.file(QString::fromLatin1(name) + ".qlbyprj"); }

    // Whether xdotool did what it was told (a search that found no window fails).
    bool xdotool(const QStringList &arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(kDeadlineMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    // Whether a window whose title matches came up (or, shown false, went) by the deadline.
    bool windowTitled(const QString &pattern, bool shown = true, int deadlineMs = kDeadlineMs) const
    {
        QDeadlineTimer deadline(deadlineMs);
        while (!deadline.hasExpired()) {
            if (xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern})
                == shown)
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    static QString titleOf(const char *name) { return QStringLiteral("^%1([ *]|$)").arg(QLatin1String(name)); }

    // The main window showing the project of that name: its work is done and its sheet gone.
    bool showsProject(const char *name) const { return windowTitled(titleOf(name)); }

    // Whether a menu of the program is open: a popup of its own, which no window manager manages.
    bool menuOpen() const
    {
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--class"), QStringLiteral("slideshow")});
        if (!tool.waitForFinished(kDeadlineMs))
            return false;
        bool popup = false;
        xcb_connection_t *connection = xcb_connect(m_desktop.display().constData(), nullptr);
        for (const QByteArray &id : tool.readAllStandardOutput().split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, xcb_window_t(id.trimmed().toUInt())), nullptr);
            popup = popup || (attributes && attributes->override_redirect);
            std::free(attributes);
        }
        xcb_disconnect(connection);
        return popup;
    }

    // Whether an alert of the program is up (titled with its name alone).
    bool alertShown() const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^Slideshow$")});
    }

    // Which of the program's windows a key is meant for: the main window, or the panel or alert
    // over it (a window transient for another).
    enum class Keyboard { OnMainWindow, OnWindowOverIt };

    // Whether, by the deadline, the window manager has given the keyboard to that window of the
    // program and the program has then answered a ping of that window. It answers from its event
    // loop only, so whatever it was doing as the window got the keyboard (a sheet taken down in
    // the call that titled the window, a panel's name field taking the focus as it shows) is done
    // and the keys typed next reach that window free.
    bool keyboardHeld(Keyboard wanted) const
    {
        xcb_connection_t *connection = xcb_connect(m_desktop.display().constData(), nullptr);
        const auto property = [connection](xcb_window_t window, xcb_atom_t name) {
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_ANY, 0, 256), nullptr);
            QByteArray value;
            if (reply)
                value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
            std::free(reply);
            return value;
        };
        const auto focused = [&]() -> xcb_window_t {
            xcb_get_input_focus_reply_t *reply =
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_NONE);
            std::free(reply);
            if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT
                || !property(window, XCB_ATOM_WM_CLASS).toLower().contains("slideshow"))
                return XCB_NONE;
            const bool over = !property(window, XCB_ATOM_WM_TRANSIENT_FOR).isEmpty();
            return over == (wanted == Keyboard::OnWindowOverIt) ? window : xcb_window_t(XCB_NONE);
        };
        xcb_window_t window = XCB_NONE;
        QDeadlineTimer deadline(kKeyDeadlineMs);
        while (!deadline.hasExpired() && (window = focused()) == XCB_NONE)
            QTest::qWait(20);
        const bool pinged = window != XCB_NONE && answersPing(connection, window, deadline);
        xcb_disconnect(connection);
        return pinged;
    }

    // Whether the program answers the window manager's ping of window by the deadline.
    static bool answersPing(xcb_connection_t *connection, xcb_window_t window, const QDeadlineTimer &deadline)
    {
        const auto atom = [connection](const char *name) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
            const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
            return value;
        };
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        const xcb_atom_t ping = atom("_NET_WM_PING");
        // The answer goes to the root window, as to the window manager.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t hear = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &hear);
        static uint32_t pings = 0;
        const uint32_t stamp = ++pings;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = stamp;
        message.data.data32[2] = window;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
        while (!deadline.hasExpired()) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                const auto *answer = reinterpret_cast<const xcb_client_message_event_t *>(event);
                const bool ours = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && answer->type == protocols
                                  && answer->data.data32[0] == ping && answer->data.data32[1] == stamp
                                  && answer->data.data32[2] == window;
                std::free(event);
                if (ours)
                    return true;
            }
            QTest::qWait(20);
        }
        return false;
    }

    // A second launch handing project over to the running program; it ends once the project is in.
    void handOver(QProcess &second, const QString &project) const
    {
        second.setProcessEnvironment(m_environment);
        second.start(QStringLiteral(SLIDESHOW_PROGRAM), {project});
        ASSERT_TRUE(second.waitForStarted(kDeadlineMs));
    }

    // A click at x, y of the window showing that project: (20, 10) is the File menu's title, (47,
    // 80) the tool bar's Add Media.
    void click(const char *name, int x, int y) const
    {
        ASSERT_TRUE(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             titleOf(name), QStringLiteral("mousemove"), QStringLiteral("--window"),
                             QStringLiteral("%1"), QString::number(x), QString::number(y), QStringLiteral("click"),
                             QStringLiteral("1")}));
    }

    void type(const QString &keys) const { ASSERT_TRUE(xdotool({QStringLiteral("key"), keys})); }

    // Ctrl+O typed once the sheet has gone and the window has the keyboard: the Open panel comes.
    ::testing::AssertionResult ctrlOShowsTheOpenPanel() const
    {
        if (!keyboardHeld(Keyboard::OnMainWindow))
            return ::testing::AssertionFailure() << "the window never got the keyboard";
        type(QStringLiteral("ctrl+o"));
        if (!windowTitled(QStringLiteral("^Open Project"), true, kKeyDeadlineMs))
            return ::testing::AssertionFailure() << "Ctrl+O went nowhere";
        return ::testing::AssertionSuccess();
    }

    // In the panel that is up, the package chosen by its path.
    void choose(const QString &path) const
    {
        ASSERT_TRUE(keyboardHeld(Keyboard::OnWindowOverIt)) << "the panel never got the keyboard";
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), path}));
        type(QStringLiteral("Return"));
    }

    void closePanel() const
    {
        ASSERT_TRUE(keyboardHeld(Keyboard::OnWindowOverIt)) << "the panel never got the keyboard";
        type(QStringLiteral("Escape"));
        ASSERT_TRUE(windowTitled(QStringLiteral("^Open Project"), false, kKeyDeadlineMs)) << "the Open panel stayed";
    }

    // The program launched as a file manager launches it.
    void launch(const QString &project)
    {
        m_program.setProcessEnvironment(m_environment);
        m_program.start(QStringLiteral(SLIDESHOW_PROGRAM), {project});
        ASSERT_TRUE(m_program.waitForStarted(kDeadlineMs));
    }

    // Ctrl+Q: the program ends.
    void quit()
    {
        ASSERT_TRUE(keyboardHeld(Keyboard::OnMainWindow)) << "the window never got the keyboard";
        type(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(m_program.waitForFinished(kDeadlineMs)) << "Ctrl+Q went nowhere";
        EXPECT_EQ(m_program.exitCode(), 0);
    }

    XDesktop m_desktop;
    TestFolder m_media;
    TestFolder m_out;
    QProcessEnvironment m_environment;
    QProcess m_program;
};

// Each busy sheet in turn, and then the program started again at once on the project.
TEST_F(KeysOnDesktop, TheWindowsShortcutsAnswerAfterEachBusySheet)
{
    launch(package("KeysA"));
    ASSERT_TRUE(showsProject("KeysA")) << "the open named on the command line";
    ASSERT_TRUE(ctrlOShowsTheOpenPanel()) << "after the open named on the command line";

    choose(package("KeysB"));
    ASSERT_TRUE(showsProject("KeysB")) << "the open from the panel";
    ASSERT_TRUE(ctrlOShowsTheOpenPanel()) << "after the open from the panel";
    closePanel();

    QProcess second;
    second.setProcessEnvironment(m_environment);
    second.start(QStringLiteral(SLIDESHOW_PROGRAM), {package("KeysA")});
    ASSERT_TRUE(second.waitForFinished(kDeadlineMs));
    ASSERT_EQ(second.exitCode(), 0) << "the second launch did not hand its project over";
    ASSERT_TRUE(showsProject("KeysA")) << "the open handed over";
    ASSERT_TRUE(ctrlOShowsTheOpenPanel()) << "after the open handed over";
    closePanel();

    ASSERT_TRUE(keyboardHeld(Keyboard::OnMainWindow)) << "the window never got the keyboard back";
    type(QStringLiteral("ctrl+shift+s"));
    ASSERT_TRUE(windowTitled(QStringLiteral("^Save Project"), true, kKeyDeadlineMs)) << "Ctrl+Shift+S went nowhere";
    choose(m_out.file(QStringLiteral("KeysC")));
    ASSERT_TRUE(showsProject("KeysC")) << "the save as";
    ASSERT_TRUE(ctrlOShowsTheOpenPanel()) << "after the save as";
    closePanel();

    // The File menu open as a project is handed over: the open's sheet closes it.
    ASSERT_TRUE(keyboardHeld(Keyboard::OnMainWindow)) << "the window never got the keyboard back";
    click("KeysC", 20, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuOpen(); }, kKeyDeadlineMs)) << "the click opened no menu";
    handOver(second, package("KeysB"));
    ASSERT_TRUE(second.waitForFinished(kDeadlineMs));
    ASSERT_EQ(second.exitCode(), 0) << "the second launch did not hand its project over";
    ASSERT_TRUE(showsProject("KeysB")) << "the open handed over with the menu open";
    if (menuOpen()) {
        ADD_FAILURE() << "the File menu stayed open over the open's sheet";
        type(QStringLiteral("Escape")); // so that what follows is tried all the same
    }

    // A project handed over during an import of a PDF's pages waits for it; then the question
    // about the import's changes comes, and Save keeps the pages in the project that had them.
    const QString pdf = m_out.file(QStringLiteral("Pages.pdf"));
    writeSlowPDF(pdf, 6);
    const size_t mediaBefore = HLProjectPackage::read(package("KeysB")).resourceItems().size();
    ASSERT_TRUE(keyboardHeld(Keyboard::OnMainWindow)) << "the window never got the keyboard back";
    click("KeysB", 47, 80);
    ASSERT_TRUE(windowTitled(QStringLiteral("^Open"), true, kKeyDeadlineMs)) << "Add Media's panel did not come";
    choose(pdf);
    ASSERT_TRUE(windowTitled(QStringLiteral("^Open"), false, kKeyDeadlineMs)) << "Add Media's panel stayed";
    handOver(second, package("KeysC"));
    // The question comes before the project handed over: a title of that project first is an
    // open that ran under the import.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return alertShown() || xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), titleOf("KeysC")});
        },
        kDeadlineMs));
    ASSERT_TRUE(alertShown()) << "the project handed over opened under the import, with no question";
    ASSERT_TRUE(keyboardHeld(Keyboard::OnWindowOverIt)) << "the question never got the keyboard";
    type(QStringLiteral("Return"));
    ASSERT_TRUE(second.waitForFinished(kDeadlineMs));
    ASSERT_EQ(second.exitCode(), 0) << "the second launch did not hand its project over";
    ASSERT_TRUE(showsProject("KeysC")) << "the open handed over after the import";
    EXPECT_EQ(HLProjectPackage::read(package("KeysB")).resourceItems().size(), mediaBefore + 6)
        << "the import's pages were not saved with the project that had them";

    quit();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        launch(package("KeysA"));
        ASSERT_TRUE(showsProject("KeysA")) << "the open named on the command line";
        ASSERT_TRUE(ctrlOShowsTheOpenPanel()) << "after the open named on the command line, started again";
        closePanel();
        quit();
    }
}

} // namespace

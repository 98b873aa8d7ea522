#pragma once

// A desktop of a test's own: an X server (Xvfb) and, where asked, a window manager (openbox) on
// it, as on a user's desktop, where the window manager decides which window has the keyboard.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

class XDesktop
{
public:
    XDesktop() = default;
    XDesktop(const XDesktop &) = delete;
    XDesktop &operator=(const XDesktop &) = delete;
    ~XDesktop()
    {
        stop(m_windowManager);
        stop(m_server);
    }

    // Whether the programs a desktop needs are installed (scripts/install-deps installs them).
    static bool canStart(bool windowManager)
    {
        return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
               && (!windowManager || !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty());
    }

    // Starts the server and, with windowManager, openbox managing it; false when either failed.
    bool start(bool windowManager)
    {
        // A server that lost its display to another started at once goes as it is asked whether
        // it answers: the write to it fails instead of ending the test.
        std::signal(SIGPIPE, SIG_IGN);
        for (int attempt = 0; attempt < 5 && m_display < 0; ++attempt)
            startAnsweringServer();
        if (m_display < 0)
            return false;
        if (!windowManager)
            return true;
        // Openbox runs its startup command once it manages the screen: a window shown before
        // that is taken as one that was already there, and is never given the keyboard.
        const QByteArray ready = QDir::temp().filePath(QStringLiteral("xdesktop-%1-%2").arg(::getpid()).arg(m_display)).toLocal8Bit();
        ::unlink(ready.constData());
        const QByteArray startup = "touch " + ready;
        m_windowManager = ::fork();
        if (m_windowManager == 0) {
            ::setenv("DISPLAY", display().constData(), 1);
            ::execlp("openbox", "openbox", "--sm-disable", "--startup", startup.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        const bool runs = m_windowManager > 0 && windowManagerStarted(ready);
        ::unlink(ready.constData());
        return runs;
    }

    // ":N", for DISPLAY.
    QByteArray display() const { return ":" + QByteArray::number(m_display); }

    // Starts it as the display the test's application opens on platform ("xcb", or "offscreen"
    // with DISPLAY naming it, as from a desktop's terminal); false, said on the error output,
    // when it could not start.
    bool startAsDisplay(bool windowManager, const char *platform = "xcb")
    {
        if (!canStart(windowManager) || !start(windowManager)) {
            std::fprintf(stderr, "no X server (Xvfb)%s could be started for the test\n",
                         windowManager ? " or window manager (openbox)" : "");
            return false;
        }
        ::setenv("DISPLAY", display().constData(), 1);
        ::setenv("QT_QPA_PLATFORM", platform, 1);
        return true;
    }

private:
    static void stop(pid_t &process)
    {
        if (process > 0) {
            ::kill(process, SIGTERM);
            ::waitpid(process, nullptr, 0);
        }
        process = -1;
    }

    // The server's display number, or -1.
    int startServer()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        m_server = ::fork();
        if (m_server == 0) {
            ::close(ready[0]);
            const QByteArray fd = QByteArray::number(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-noreset", "-screen", "0",
                     "1280x800x24", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        char number[16] = {};
        const ssize_t got = m_server > 0 ? ::read(ready[0], number, sizeof number - 1) : -1;
        ::close(ready[0]);
        return got > 0 ? std::atoi(number) : -1;
    }

    // Two servers started at once may both pick the same free display, and the one that loses
    // it gives up: a server counts once it answers.
    void startAnsweringServer()
    {
        const int display = startServer();
        if (display >= 0) {
            xcb_connection_t *connection = xcb_connect((":" + QByteArray::number(display)).constData(), nullptr);
            const bool answers = !xcb_connection_has_error(connection);
            xcb_disconnect(connection);
            if (answers) {
                m_display = display;
                return;
            }
        }
        stop(m_server);
    }

    // Waits until the window manager has run its startup command.
    bool windowManagerStarted(const QByteArray &ready) const
    {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && ::waitpid(m_windowManager, nullptr, WNOHANG) == 0) {
            if (::access(ready.constData(), F_OK) == 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    int m_display = -1;
};

#include "Platform/Foundation/HLWindowSystemTime.h"

#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLDispatch.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <poll.h>
#include <xcb/xcb.h>

namespace {

// Far past what a loaded server takes to answer one request: a server slower than this is
// taken for one that will never answer.
constexpr int kAnswerWithinMs = 2000;

// The clock window's own property, changed to have the server stamp the change.
constexpr char kClockProperty[] = "_HL_WINDOW_SYSTEM_CLOCK";

using Reply = std::unique_ptr<void, decltype(&std::free)>;

// The program's connection to the X server its windows are on, where it has one. Qt's offscreen
// platform offers the X11 interface too where DISPLAY is set, with no connection: none of its
// input is stamped by X.
xcb_connection_t *programConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    const auto *reply = static_cast<xcb_intern_atom_reply_t *>(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(const_cast<xcb_intern_atom_reply_t *>(reply));
    return atom;
}

// Everything sent on connection before has been taken in by the server.
void sync(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The X server's time comes with a property change on a window of its own connection: the
// program's connection is read by Qt's thread, which would take the notice.
class XServerClock
{
public:
    explicit XServerClock(xcb_connection_t *program) : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_property = atomNamed(m_connection, kClockProperty);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        if (m_property == XCB_ATOM_NONE || !screen)
            return;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        // $DISPLAY may name another server than the one Qt was started on (-display): the
        // program's connection must read the mark this one leaves.
        const QByteArray mark = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_property, XCB_ATOM_STRING, 8,
                            uint32_t(mark.size()), mark.constData());
        sync(m_connection);
        xcb_generic_error_t *unknown = nullptr; // no such window there
        const xcb_get_property_cookie_t asked =
            xcb_get_property(program, 0, m_window, m_property, XCB_ATOM_STRING, 0, 64);
        const Reply read(xcb_get_property_reply(program, asked, &unknown), &std::free);
        std::free(unknown);
        const auto *value = static_cast<xcb_get_property_reply_t *>(read.get());
        m_on = value && xcb_get_property_value_length(value) == mark.size()
               && std::memcmp(xcb_get_property_value(value), mark.constData(), size_t(mark.size())) == 0;
    }
    ~XServerClock() { xcb_disconnect(m_connection); }
    XServerClock(const XServerClock &) = delete;
    XServerClock &operator=(const XServerClock &) = delete;

    std::optional<quint64> now(xcb_connection_t *program)
    {
        if (!m_on)
            return std::nullopt;
        // What the program sent before (a window drawn anew) is in before the time is asked.
        sync(program);
        // Replaced, not appended to: whatever another client made of the property, the change
        // is one the server takes.
        const xcb_void_cookie_t change = xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window,
                                                             m_property, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_connection);
        const QDeadlineTimer deadline(kAnswerWithinMs);
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const Reply owned(event, &std::free);
                if (event->sequence != uint16_t(change.sequence))
                    continue; // of the mark, or of an earlier call given up on
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
                    return reinterpret_cast<const xcb_property_notify_event_t *>(event)->time;
                if (event->response_type == 0) // the window was destroyed by another client, or the like
                    return off("the server answered with an error");
            }
            if (xcb_connection_has_error(m_connection))
                return off("its connection was lost");
            if (deadline.hasExpired())
                return off("the server did not answer");
            pollfd answer{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&answer, 1, int(deadline.remainingTime()));
        }
    }

private:
    std::optional<quint64> off(const char *why)
    {
        qWarning("The X server's clock is off from now on (%s): input made under a sheet is no longer told from "
                 "input made after it.",
                 why);
        m_on = false;
        return std::nullopt;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    bool m_on = false;
};

} // namespace

std::optional<quint64> HLWindowSystemTime::closeRequestStamp(const QByteArray &eventType, void *message, WId window)
{
    xcb_connection_t *connection = programConnection();
    if (eventType != "xcb_generic_event_t" || !connection)
        return std::nullopt;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return std::nullopt;
    const auto *request = reinterpret_cast<const xcb_client_message_event_t *>(event);
    if (request->window != window || request->format != 32 || request->data.data32[1] == XCB_CURRENT_TIME)
        return std::nullopt;
    static const xcb_atom_t protocols = atomNamed(connection, "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = atomNamed(connection, "WM_DELETE_WINDOW");
    if (request->type != protocols || request->data.data32[0] != deleteWindow)
        return std::nullopt;
    return request->data.data32[1];
}

std::optional<quint64> HLWindowSystemTime::now()
{
    HL_ASSERT(HLDispatch::isMainThread(), "wrong thread");
    xcb_connection_t *program = programConnection();
    if (!program)
        return std::nullopt;
    static XServerClock clock(program);
    return clock.now(program);
}

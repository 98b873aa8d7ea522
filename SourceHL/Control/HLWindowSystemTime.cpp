/*
 * Reads the X server's clock. closeRequestStamp takes the server time out of the window manager's
 * delete-window request for one window. now asks the server for its present time through a private
 * connection. Both give none off X11 or when no stamp can be had.
 */
#include "SourceHL/Control/HLWindowSystemTime.h"

#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLDispatch.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace {

// The X server's time comes with a property change on a window of its own connection: the
// program's connection is read by Qt's thread, which would take the answer.
class XServerClock
{
public:
    // Fails quietly: after a connection error m_sameServer stays false, and every now() gives
    // none.
    explicit XServerClock(xcb_connection_t *program)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        // $DISPLAY may name another server than the one Qt was started on (-display): the
        // program's connection must read the mark this one leaves.
        const QByteArray mark = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(mark.size()), mark.constData());
        // Waiting for this reply makes the server handle the window's creation and the mark before
        // the program's connection reads the property.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        xcb_generic_error_t *unknown = nullptr; // no such window there
        // Asks for up to 64 four-byte units. An error, such as the window being unknown on the
        // program's server, leaves read null, so the servers count as different.
        xcb_get_property_reply_t *read = xcb_get_property_reply(
            program, xcb_get_property(program, 0, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), &unknown);
        free(unknown);
        m_sameServer = read && xcb_get_property_value_length(read) == mark.size()
                       && std::memcmp(xcb_get_property_value(read), mark.constData(), size_t(mark.size())) == 0;
        free(read);
    }
    ~XServerClock() { xcb_disconnect(m_connection); }
    XServerClock(const XServerClock &) = delete;
    XServerClock &operator=(const XServerClock &) = delete;

    std::optional<quint64> now()
    {
        if (!m_sameServer || xcb_connection_has_error(m_connection))
            return std::nullopt;
        // Appending zero bytes leaves the property as it is, but the server still sends a property
        // notice stamped with its current time.
        const xcb_void_cookie_t change = xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window,
                                                             XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_connection);
        // Only the clock's own connection is read here, so its events are taken on this thread. A
        // null event means the connection failed.
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
            // The notice of this change, not of the mark's or of an earlier call's.
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && event->sequence == uint16_t(change.sequence))
                return reinterpret_cast<const xcb_property_notify_event_t *>(event)->time;
        }
        return std::nullopt; // the server went
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    bool m_sameServer = false;
};

// only_if_exists is 0, so the atom is made if the server lacks it. Gives XCB_ATOM_NONE when no
// reply comes.
xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

} // namespace

// Gives a stamp only for a 32-bit client message to window whose type is WM_PROTOCOLS and whose
// first word is WM_DELETE_WINDOW. The stamp is the second word, and a request carrying
// XCB_CURRENT_TIME gives none because it names no time.
std::optional<quint64> HLWindowSystemTime::closeRequestStamp(const QByteArray &eventType, void *message, WId window)
{
    if (eventType != "xcb_generic_event_t")
        return std::nullopt;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The mask drops the high bit that marks an event sent by another client, as the window
    // manager's request is.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return std::nullopt;
    const auto *request = reinterpret_cast<const xcb_client_message_event_t *>(event);
    if (request->window != window || request->format != 32 || request->data.data32[1] == XCB_CURRENT_TIME)
        return std::nullopt;
    xcb_connection_t *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // Looked up once, on the first call's connection, and kept for the program's life.
    static const xcb_atom_t protocols = atomNamed(connection, "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = atomNamed(connection, "WM_DELETE_WINDOW");
    if (request->type != protocols || request->data.data32[0] != deleteWindow)
        return std::nullopt;
    return request->data.data32[1];
}

std::optional<quint64> HLWindowSystemTime::now()
{
    HL_ASSERT(HLDispatch::isMainThread(), "wrong thread");
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return std::nullopt;
    // Made on the first call on X11 and then kept, so the same-server test runs only once. If it
    // failed, every later call gives none.
    static XServerClock clock(x11->connection());
    return clock.now();
}

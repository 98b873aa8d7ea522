#include "SourceHL/Control/HLSheet.h"

#include "Platform/Foundation/HLNotificationCenter.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

#include <cstdlib>
#include <functional>

#include <xcb/xcb.h>

namespace {

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The window manager's request to close a window (WM_DELETE_WINDOW) on X. Qt drops it when a
// modal window blocks that window, so closing the window behind a sheet would do nothing at
// all; closing reports each one, and consumes those it takes.
class WindowManagerClose : public QAbstractNativeEventFilter
{
public:
    WindowManagerClose(xcb_connection_t *connection, std::function<bool(WId window)> closing)
        : m_protocols(atomNamed(connection, "WM_PROTOCOLS")), m_delete(atomNamed(connection, "WM_DELETE_WINDOW")),
          m_closing(std::move(closing))
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *request = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (request->format != 32 || request->type != m_protocols || request->data.data32[0] != m_delete)
            return false;
        return m_closing(WId(request->window));
    }

private:
    xcb_atom_t m_protocols;
    xcb_atom_t m_delete;
    std::function<bool(WId)> m_closing;
};

} // namespace

HLSheet::HLSheet()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.25, 0.25, 0.25, 1.0));
    setPalette(palette);
    setWindowModality(Qt::WindowModal);
}

HLSheet::~HLSheet()
{
    if (m_blockedClose)
        qApp->removeNativeEventFilter(m_blockedClose.get());
}

void HLSheet::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor::fromRgbF(0.08, 0.08, 0.08));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void HLSheet::showOn(QWidget *window)
{
    HLNotificationCenter::defaultCenter().post(QStringLiteral("HLWindowStartBusyingNotification"));
    if (window && parentWidget() != window)
        setParent(window, Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    show();
    // Other platforms (the offscreen one too) may answer for X without a connection of their own.
    const auto *x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                          ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (!m_blockedClose && x11 && x11->connection()) {
        // A close of the window behind the sheet is a close of the sheet: it stops the work
        // that can be stopped, and the window stays.
        m_blockedClose = std::make_unique<WindowManagerClose>(x11->connection(), [this](WId closed) {
            QWidget *blocked = parentWidget();
            if (!isVisible() || !blocked || !blocked->testAttribute(Qt::WA_WState_Created) || blocked->winId() != closed)
                return false;
            QMetaObject::invokeMethod(this, [this] { p_cancel(); }, Qt::QueuedConnection);
            return true;
        });
        qApp->installNativeEventFilter(m_blockedClose.get());
    }
    if (window) {
        // Over the upper middle of the window it blocks.
        const QRect area = window->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + area.height() / 4);
    }
}

void HLSheet::takeDown()
{
    HLNotificationCenter::defaultCenter().post(QStringLiteral("HLWindowStopBusyingNotification"));
    // A hidden window that had the keyboard hands it to none: without a window manager to pick
    // the next one, the blocked window's keys and shortcuts would go nowhere until the user left
    // it and came back. It is asked for again, also when the system has given the sheet the
    // keyboard but Qt has not heard so yet (the blocked window then still counts as active).
    QWidget *blocked = parentWidget();
    const QWidget *active = QApplication::activeWindow();
    const bool keyboardIsOurs = active && (active == this || active == blocked);
    hide();
    if (keyboardIsOurs && blocked && blocked->isVisible() && blocked->windowHandle())
        blocked->windowHandle()->requestActivate();
}

bool HLSheet::p_cancel()
{
    if (!m_cancel || m_cancel->isHidden() || !m_cancel->isEnabled())
        return false;
    m_cancel->click();
    return true;
}

void HLSheet::keyPressEvent(QKeyEvent *event)
{
    // The work behind the sheet decides when it goes; Escape and Quit only ask it to stop.
    const bool quit = event->matches(QKeySequence::Quit)
                      || (event->key() == Qt::Key_Q && event->modifiers() == Qt::ControlModifier);
    if (event->key() == Qt::Key_Escape || quit) {
        p_cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void HLSheet::closeEvent(QCloseEvent *event)
{
    // Nor may the window manager's close: the sheet stays up until its job ends.
    p_cancel();
    event->ignore();
}

#include "SourceHL/Control/HLInputAfterBusy.h"

#include "Platform/Foundation/HLWindowSystemTime.h"

#include <QApplication>
#include <QInputEvent>
#include <QWidget>

HLInputAfterBusy::HLInputAfterBusy(QWidget *window) : QObject(window), m_window(window) {}

void HLInputAfterBusy::busy()
{
    p_end();
    m_busySince = HLWindowSystemTime::now();
}

void HLInputAfterBusy::freed()
{
    if (!m_busySince)
        return; // no clock, or nothing queues input behind the main thread (offscreen)
    m_watching = true;
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    // Before the window's own repaint, which waits behind other posted events.
    QMetaObject::invokeMethod(this, &HLInputAfterBusy::p_shownFree, Qt::QueuedConnection);
}

void HLInputAfterBusy::p_shownFree()
{
    if (!m_watching || m_shownFreeAt)
        return; // busy again, or already shown
    m_window->repaint();
    m_shownFreeAt = HLWindowSystemTime::now();
    if (!m_shownFreeAt)
        p_end();
}

bool HLInputAfterBusy::p_stampedWhileBusy(quint64 stamp) const
{
    return HLWindowSystemTime::stampedBy(*m_busySince, stamp)
           && (!m_shownFreeAt || HLWindowSystemTime::stampedBy(stamp, *m_shownFreeAt));
}

void HLInputAfterBusy::p_end()
{
    if (!m_watching)
        return;
    m_watching = false;
    m_shownFreeAt.reset();
    m_droppedLast = false;
    qApp->removeEventFilter(this);
    qApp->removeNativeEventFilter(this);
}

bool HLInputAfterBusy::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application: it sees every event, so the type comes first.
    bool unstamped = false;
    switch (event->type()) {
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        unstamped = true;
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        break;
    default:
        return false;
    }
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    if (unstamped) // the input it came from was read just before (an input method sees keys after this)
        return m_droppedLast;
    const quint64 stamp = static_cast<QInputEvent *>(event)->timestamp();
    m_droppedLast = false;
    if (stamp == 0) // made by Qt itself (a pointer move as a widget shows), not by the user
        return false;
    if (m_shownFreeAt && !HLWindowSystemTime::stampedBy(stamp, *m_shownFreeAt)) {
        // Input comes in the order it was made: nothing made while busy is left.
        p_end();
        return false;
    }
    // Stamped before the window became busy: made for the free window, or stamped by a clock
    // other than the window system's (a test's).
    m_droppedLast = p_stampedWhileBusy(stamp);
    if (m_droppedLast)
        event->accept(); // so that no shortcut of the window runs; the press that follows is dropped too
    return m_droppedLast;
}

bool HLInputAfterBusy::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    const std::optional<quint64> close =
        HLWindowSystemTime::closeRequestStamp(eventType, message, m_window->internalWinId());
    return close && p_stampedWhileBusy(*close);
}

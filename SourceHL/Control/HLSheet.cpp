#include "SourceHL/Control/HLSheet.h"

#include "Platform/Foundation/HLNotificationCenter.h"
#include "widgets/HLViewHelper.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace {

bool isQuitOrEscape(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Escape || key->matches(QKeySequence::Quit)
           || (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier);
}

} // namespace

HLSheet::HLSheet() : m_panel(new QWidget(this))
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.25, 0.25, 0.25, 1.0));
    setPalette(palette);
    // Nothing on the sheet takes the focus: the window's stays where it was.
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void HLSheet::setCancelButton(QAbstractButton *button)
{
    m_cancel = button;
    if (button)
        button->setFocusPolicy(Qt::NoFocus);
}

void HLSheet::paintEvent(QPaintEvent *)
{
    // Only the panel is drawn: the window shows through around it.
    QPainter painter(this);
    const QRect panel = m_panel->geometry();
    painter.fillRect(panel, palette().color(QPalette::Window));
    painter.setPen(QColor::fromRgbF(0.08, 0.08, 0.08));
    painter.drawRect(panel.adjusted(0, 0, -1, -1));
}

void HLSheet::p_place()
{
    const QWidget *window = parentWidget();
    if (!window)
        return;
    setGeometry(window->rect());
    m_panel->adjustSize();
    // Over the upper middle of the window it blocks.
    m_panel->move(std::max(0, (width() - m_panel->width()) / 2), height() / 4);
}

void HLSheet::showOn(QWidget *window)
{
    QWidget *blocked = parentWidget();
    if (window && window != blocked) {
        if (blocked)
            blocked->setProperty(kHLBlockedBySheet, false);
        setParent(window);
        blocked = window;
    }
    if (blocked) {
        blocked->setProperty(kHLBlockedBySheet, true);
        qApp->installEventFilter(this);
        p_place();
        raise();
        show();
        // A panel that led to the work may have left the keyboard with no window (on a bare X
        // server no window manager gives it back): the window takes it, so Escape reaches the
        // sheet and the window's keys work once it goes.
        const QWindow *focus = QGuiApplication::focusWindow();
        if ((!focus || !focus->isVisible()) && blocked->windowHandle())
            blocked->windowHandle()->requestActivate();
    }
    HLNotificationCenter::defaultCenter().post(QStringLiteral("HLWindowStartBusyingNotification"));
}

void HLSheet::takeDown()
{
    qApp->removeEventFilter(this);
    hide();
    if (QWidget *blocked = parentWidget())
        blocked->setProperty(kHLBlockedBySheet, false);
    HLNotificationCenter::defaultCenter().post(QStringLiteral("HLWindowStopBusyingNotification"));
}

void HLSheet::p_cancel()
{
    if (m_cancel && !m_cancel->isHidden() && m_cancel->isEnabled())
        m_cancel->click();
}

bool HLSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application while shown: it sees every event, so the type comes first.
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
    case QEvent::Resize:
        break;
    default:
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *blocked = parentWidget();
    if (!widget || !blocked || widget->window() != blocked)
        return false;
    switch (type) {
    case QEvent::Resize:
        if (widget == blocked)
            p_place();
        return false;
    case QEvent::Close:
        // The window manager's close of the window is a close of the sheet: it stops the work
        // that can be stopped, and the window stays.
        if (widget != blocked || !event->spontaneous())
            return false;
        p_cancel();
        event->ignore();
        return true;
    case QEvent::ShortcutOverride:
        // Taken, so that no shortcut of the window runs: the key comes as a press instead.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // The work behind the sheet decides when it goes; Escape and Quit only ask it to stop.
        if (isQuitOrEscape(static_cast<QKeyEvent *>(event)))
            p_cancel();
        return true;
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        return true;
    default:
        // The pointer reaches the sheet's own controls only.
        return widget != this && !isAncestorOf(widget);
    }
}

void HLSheet::closeEvent(QCloseEvent *event)
{
    // A close of the sheet itself does not take it down either: it stays up until its job ends.
    p_cancel();
    event->ignore();
}

#include "SourceHL/Control/HLWindowBusy.h"

#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLDispatch.h"
#include "SourceHL/Control/HLInputAfterBusy.h"
#include "SourceHL/Control/HLSheet.h"
#include "widgets/HLViewHelper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>

namespace {

// Between two sheets up at once.
constexpr int kSheetGap = 8;

bool isQuitOrEscape(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Escape || key->matches(QKeySequence::Quit)
           || (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier);
}

} // namespace

HLWindowBusy::Hold::Hold(HLWindowBusy *owner) : m_owner(owner)
{
    owner->p_hold();
}

HLWindowBusy::Hold &HLWindowBusy::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
    }
    return *this;
}

void HLWindowBusy::Hold::release()
{
    if (const QPointer<HLWindowBusy> owner = std::exchange(m_owner, nullptr))
        owner->p_release();
}

HLWindowBusy::HLWindowBusy(QWidget *window)
    : QObject(window), m_window(window), m_layer(new QWidget(window)), m_inputAfterBusy(new HLInputAfterBusy(window))
{
    m_layer->setObjectName(QStringLiteral("HLWindowBusyLayer"));
    m_layer->setFocusPolicy(Qt::NoFocus);
    m_layer->hide();
}

HLWindowBusy *HLWindowBusy::p_existing(QWidget *window)
{
    HL_ASSERT(window && HLDispatch::isMainThread(), "wrong para");
    return window->window()->findChild<HLWindowBusy *>(QString(), Qt::FindDirectChildrenOnly);
}

HLWindowBusy &HLWindowBusy::of(QWidget *window)
{
    if (HLWindowBusy *owner = p_existing(window))
        return *owner;
    return *new HLWindowBusy(window->window());
}

bool HLWindowBusy::isFree(QWidget *window)
{
    const HLWindowBusy *owner = p_existing(window);
    return !(owner && owner->isBusy()) && !QApplication::activeModalWidget();
}

void HLWindowBusy::showSheet(HLSheet *sheet, QWidget *window)
{
    HL_ASSERT(sheet, "wrong para");
    // A sheet lies on the layer of the window it was last shown over.
    HLWindowBusy *last = sheet->parentWidget() ? p_existing(sheet) : nullptr;
    if (!window && !last)
        return;
    HLWindowBusy &owner = window ? of(window) : *last;
    if (last && last != &owner)
        last->p_takeDown(sheet);
    owner.p_show(sheet);
}

void HLWindowBusy::takeDownSheet(HLSheet *sheet)
{
    HL_ASSERT(sheet, "wrong para");
    if (HLWindowBusy *owner = sheet->parentWidget() ? p_existing(sheet) : nullptr)
        owner->p_takeDown(sheet);
}

HLWindowBusy::Hold HLWindowBusy::tryHold()
{
    // A question up over the window acts on the project once it is answered: nothing starts under it.
    const QWidget *modal = QApplication::activeModalWidget();
    return isBusy() || (modal && modal != m_window) ? Hold() : Hold(this);
}

void HLWindowBusy::p_hold()
{
    if (m_holds++ > 0)
        return;
    m_window->setProperty(kHLBlockedBySheet, true);
    m_inputAfterBusy->busy();
    qApp->installEventFilter(this);
    // A menu opened before would act on the window behind the work's back: it goes.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
    p_place();
    m_layer->raise();
    m_layer->show();
}

void HLWindowBusy::p_release()
{
    HL_ASSERT(m_holds > 0, "wrong state");
    if (--m_holds > 0)
        return;
    qApp->removeEventFilter(this);
    m_layer->hide();
    m_window->setProperty(kHLBlockedBySheet, false);
    m_inputAfterBusy->freed();
    emit freed();
}

void HLWindowBusy::p_show(HLSheet *sheet)
{
    if (!m_sheets.contains(sheet)) {
        m_sheets.append(sheet);
        sheet->setParent(m_layer);
        sheet->show();
        p_hold();
    }
    p_place();
    m_layer->raise();
    sheet->raise();
    sheet->show();
    // A panel that led to the work may have left the keyboard with no window (on a bare X
    // server no window manager gives it back): the window takes it, so Escape reaches the
    // sheet and the window's keys work once it goes.
    const QWindow *focus = QGuiApplication::focusWindow();
    if ((!focus || !focus->isVisible()) && m_window->windowHandle())
        m_window->windowHandle()->requestActivate();
}

void HLWindowBusy::p_takeDown(HLSheet *sheet)
{
    const qsizetype index = m_sheets.indexOf(sheet);
    if (index < 0)
        return;
    m_sheets.removeAt(index);
    sheet->hide();
    p_place();
    p_release();
}

void HLWindowBusy::p_place()
{
    m_layer->setGeometry(m_window->rect());
    int top = m_window->height() / 4;
    for (HLSheet *sheet : std::as_const(m_sheets)) {
        if (!sheet)
            continue;
        sheet->adjustSize();
        sheet->move(std::max(0, (m_window->width() - sheet->width()) / 2), top);
        top += sheet->height() + kSheetGap;
    }
}

void HLWindowBusy::p_cancel()
{
    for (auto sheet = m_sheets.crbegin(); sheet != m_sheets.crend(); ++sheet) {
        if (*sheet && (*sheet)->pressCancel())
            return;
    }
}

bool HLWindowBusy::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application while busy: it sees every event, so the type comes first.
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
    if (!widget || widget->window() != m_window)
        return false;
    switch (type) {
    case QEvent::Resize:
        if (widget == m_window)
            p_place();
        return false;
    case QEvent::Close:
        // The window manager's close of the window is a Cancel: it stops the work that can be
        // stopped, and the window stays.
        if (widget != m_window || !event->spontaneous())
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
        // The pointer reaches the sheets' own controls only.
        return widget == m_layer || !m_layer->isAncestorOf(widget);
    }
}

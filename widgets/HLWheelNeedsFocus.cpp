#include "widgets/HLWheelNeedsFocus.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollBar>

#include <utility>

namespace {

// Set on a control while it holds focus the user gave it.
constexpr char kUserFocus[] = "hlUserFocus";

// A scroll bar is how a view scrolls, not a value of the user's: it keeps the wheel.
bool wheelChangesValue(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object)
           || (qobject_cast<const QAbstractSlider *>(object) && !qobject_cast<const QScrollBar *>(object));
}

// Qt lets a wheel focus a control of this policy before the control sees the wheel.
void refuseWheelFocus(QWidget *control)
{
    if (control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
}

// A click, Tab, Backtab or the control's shortcut. A window that opens or comes back to the
// front focuses a control of its own accord: the user never chose it.
bool isUsersChoice(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
           || reason == Qt::ShortcutFocusReason;
}

// Whether part is control or lies inside it, also across the windows of its own (a menu's list).
bool isPartOf(const QWidget *part, const QWidget *control)
{
    for (; part; part = part->parentWidget())
        if (part == control)
            return true;
    return false;
}

class HLWheelFilter : public QObject
{
public:
    using QObject::QObject;

private:
    // A click on a control that the window focused as it opened gives it no focus event: the
    // press itself says the user chose it. Qt has focused what takes the click before the
    // press reaches its widget (a spin box's field, whose focus goes to the box).
    static void takeClick(QObject *pressed)
    {
        QWidget *focus = QApplication::focusWidget();
        if (focus && wheelChangesValue(focus) && pressed->isWidgetType()
            && (focus == pressed || focus->isAncestorOf(static_cast<QWidget *>(pressed))))
            focus->setProperty(kUserFocus, true);
    }

    void takeFocusChange(QWidget *widget, const QFocusEvent &event)
    {
        const Qt::FocusReason reason = event.reason();
        const bool tab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (event.type() == QEvent::FocusOut) {
            // Qt hands the focus of a control being disabled or hidden to the next one, with the
            // Tab reason: that Tab is not the user's.
            m_focusHandedOn = tab && !(widget->isEnabled() && widget->isVisible());
            // A menu's own list opening and closing keeps the focus the control had: Qt takes
            // it out with the popup reason, then moves it into the list.
            if (wheelChangesValue(widget) && reason != Qt::PopupFocusReason
                && !isPartOf(QApplication::focusWidget(), widget))
                widget->setProperty(kUserFocus, QVariant());
            return;
        }
        const bool handedOn = std::exchange(m_focusHandedOn, false);
        // A dialog that opens again tells the control it focused last of a Tab it never had:
        // only focus the control holds counts.
        if (wheelChangesValue(widget) && isUsersChoice(reason) && !handedOn && widget->hasFocus())
            widget->setProperty(kUserFocus, true);
    }

    // Whether the wheel over control is kept from it: handed to the scroll view around it, or
    // left for Qt to offer higher up.
    static bool keepWheelFrom(QWidget *control, QEvent *event)
    {
        if (control->hasFocus() && control->property(kUserFocus).toBool())
            return false;
        for (QWidget *up = control->parentWidget(); up; up = up->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(up)) {
                QCoreApplication::sendEvent(area->viewport(), event);
                return true; // left unaccepted where the view cannot scroll: Qt offers it higher up
            }
        }
        event->ignore();
        return true;
    }

    bool m_focusHandedOn = false; // the focus last taken out was handed on by Qt

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            takeClick(watched);
            return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                takeFocusChange(static_cast<QWidget *>(watched), *static_cast<QFocusEvent *>(event));
            return false;
        case QEvent::Polish:
            if (wheelChangesValue(watched))
                refuseWheelFocus(static_cast<QWidget *>(watched));
            return false;
        case QEvent::Wheel:
            return wheelChangesValue(watched) && keepWheelFrom(static_cast<QWidget *>(watched), event);
        default:
            return false;
        }
    }
};

} // namespace

namespace HLWheelNeedsFocus {

void install()
{
    static QPointer<HLWheelFilter> filter;
    if (filter)
        return;
    filter = new HLWheelFilter(qApp);
    qApp->installEventFilter(filter);
    // Controls polished before now.
    for (QWidget *widget : QApplication::allWidgets())
        if (wheelChangesValue(widget))
            refuseWheelFocus(widget);
}

} // namespace HLWheelNeedsFocus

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Wheel:
        case QEvent::Polish:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            break;
        case QEvent::MouseButtonPress:
            takeClick(watched);
            return false;
        default:
            return false;
        }
        if (!wheelChangesValue(watched))
            return false;
        auto *control = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Polish) {
            refuseWheelFocus(control);
            return false;
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A menu's own list opening and closing keeps the focus the control had.
            if (reason == Qt::PopupFocusReason)
                return false;
            if (event->type() == QEvent::FocusOut)
                control->setProperty(kUserFocus, QVariant());
            // A dialog that opens again tells the control it focused last of a Tab it never
            // had: only focus the control holds counts.
            else if (isUsersChoice(reason) && control->hasFocus())
                control->setProperty(kUserFocus, true);
            return false;
        }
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

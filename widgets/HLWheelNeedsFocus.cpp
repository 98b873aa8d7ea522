#include "widgets/HLWheelNeedsFocus.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>

namespace {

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

class HLWheelFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel && event->type() != QEvent::Polish)
            return false;
        if (!wheelChangesValue(watched))
            return false;
        auto *control = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Polish) {
            refuseWheelFocus(control);
            return false;
        }
        if (control->hasFocus())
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

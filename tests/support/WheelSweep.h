#pragma once

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

// Turns the wheel over every control under a window that a wheel can change (menus, spin
// boxes, sliders; not scroll bars), found by walking the window's widgets, first as the
// window opened, then giving each focus in turn as the user does. Without the user's focus
// each keeps its value, cannot be focused by the wheel, and the scroll view around it
// scrolls where it has room, whatever control holds focus; with it the wheel changes it.
// Call it as soon as the window is shown, before any click.
namespace WheelSweep {

struct Tally
{
    int controls = 0; // controls wheeled
    int scrolled = 0; // of them, those whose scroll view had room and moved
};

inline bool changesByWheel(const QWidget *widget)
{
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || (qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget));
}

inline QVariant valueOf(const QWidget *control)
{
    if (auto *box = qobject_cast<const QComboBox *>(control))
        return box->currentIndex();
    if (auto *slider = qobject_cast<const QAbstractSlider *>(control))
        return slider->value();
    return control->property("value"); // the spin boxes
}

// Counts the changes of the control's value, even one that its handler takes back (a menu's
// "Choose…" whose panel was cancelled).
inline std::unique_ptr<QSignalSpy> changesOf(QWidget *control)
{
    const QMetaObject *type = control->metaObject();
    const char *name = qobject_cast<QComboBox *>(control) ? "currentIndex" : "value";
    return std::make_unique<QSignalSpy>(control, type->property(type->indexOfProperty(name)).notifySignal());
}

// Whether the wheel has anywhere to move the value.
inline bool hasRoom(const QWidget *control)
{
    if (auto *box = qobject_cast<const QComboBox *>(control))
        return box->count() > 1;
    if (auto *slider = qobject_cast<const QAbstractSlider *>(control))
        return slider->maximum() > slider->minimum();
    auto *spin = static_cast<const QAbstractSpinBox *>(control);
    return spin->property("maximum") != spin->property("minimum");
}

// One notch down (negative) or up, where the pointer rests on the control's middle.
inline void turn(QWidget *control, int notches)
{
    const QPointF at(control->width() / 2.0, control->height() / 2.0);
    QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(control, &event);
}

// As Qt hands on a wheel from the window system: to the widget under the pointer (at, in its
// coordinates), then to each parent in turn until one takes it.
inline void deliver(QWidget *under, QPointF at, int notches)
{
    for (QWidget *widget = under; widget; widget = widget->parentWidget()) {
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        if (QCoreApplication::sendEvent(widget, &event) && event.isAccepted())
            return;
        if (widget->isWindow())
            return;
        at += widget->pos();
    }
}

// The nearest scroll view around the control that can scroll up or down.
inline QAbstractScrollArea *scrollingAround(QWidget *control)
{
    for (QWidget *up = control->parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
            if (area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum())
                return area;
    return nullptr;
}

// Turns the wheel a notch each way over a control the user has not given focus: its value
// stays, and the scroll view around it scrolls where it has room. True when it scrolled.
inline bool turnWithoutUsersFocus(QWidget *control)
{
    QAbstractScrollArea *area = scrollingAround(control);
    if (auto *scroll = qobject_cast<QScrollArea *>(area))
        scroll->ensureWidgetVisible(control);
    QScrollBar *bar = area ? area->verticalScrollBar() : nullptr;
    EXPECT_NE(control->focusPolicy(), Qt::WheelFocus) << "a wheel would focus it";
    const QVariant value = valueOf(control);
    const auto changes = changesOf(control);
    EXPECT_TRUE(changes->isValid());
    bool moved = false;
    for (int notches : {-1, 1}) {
        const int scrolled = bar ? bar->value() : 0;
        const bool room = bar && (notches < 0 ? scrolled < bar->maximum() : scrolled > bar->minimum());
        turn(control, notches);
        EXPECT_EQ(changes->count(), 0) << "changed without the user's focus";
        EXPECT_EQ(valueOf(control), value);
        if (room) {
            EXPECT_TRUE(notches < 0 ? bar->value() > scrolled : bar->value() < scrolled)
                << "the view around it did not scroll";
            moved = true;
        }
    }
    return moved;
}

inline bool isUsable(const QPointer<QWidget> &control)
{
    // A change of an earlier one may have hidden or replaced it.
    return control && control->isVisible() && control->isEnabled();
}

inline Tally sweep(QWidget *root)
{
    Tally tally;
    QWidget *window = root->window();
    window->windowHandle()->requestActivate(); // as a window the user opens comes to the front
    EXPECT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    QList<QPointer<QWidget>> controls;
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (changesByWheel(widget))
            controls << widget;
    const auto trace = [](const char *pass, const QWidget *control, int index) {
        return testing::Message() << pass << ": " << control->metaObject()->className() << " "
                                  << control->objectName().toStdString() << " (control " << index << ")";
    };
    // As the window opened, before any click: whichever control it focused by itself, the
    // user gave focus to none.
    for (const QPointer<QWidget> &control : controls) {
        if (!isUsable(control))
            continue;
        SCOPED_TRACE(trace("as opened", control, ++tally.controls));
        tally.scrolled += turnWithoutUsersFocus(control);
    }
    // Each in turn given focus as the user gives it (Tab), after a wheel over it while the
    // control before it holds the user's focus.
    int index = 0;
    for (const QPointer<QWidget> &control : controls) {
        if (!isUsable(control))
            continue;
        SCOPED_TRACE(trace("given focus", control, ++index));
        turnWithoutUsersFocus(control);
        const auto changes = changesOf(control);
        // The user tabs to it; where the window focused it as it opened, away and back.
        if (control->hasFocus())
            control->clearFocus();
        control->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(control->hasFocus());
        turn(control, -1);
        if (control && changes->isEmpty())
            turn(control, 1);
        if (!control) // its change rebuilt the pane
            continue;
        if (hasRoom(control)) {
            EXPECT_FALSE(changes->isEmpty()) << "a control the user focused takes the wheel";
        }
    }
    return tally;
}

} // namespace WheelSweep

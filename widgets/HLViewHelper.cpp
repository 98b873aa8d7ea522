/*
 * Helpers for views: a picture of a widget, whether its window takes a drop now, and a viewport
 * filter that turns up-down wheel turns into sideways scrolling.
 */
#include "widgets/HLViewHelper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace {

class HLSidewaysWheel : public QObject
{
public:
    // Parented to the area, so it is destroyed with it.
    explicit HLSidewaysWheel(QAbstractScrollArea *area) : QObject(area), m_area(area) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        const QPoint delta = static_cast<QWheelEvent *>(event)->angleDelta();
        const QScrollBar *upDown = m_area->verticalScrollBar();
        // Only a mostly vertical turn is passed on, and only while the vertical bar has no range,
        // as when its minimum and maximum are both 0.
        if (qAbs(delta.y()) <= qAbs(delta.x()) || upDown->maximum() > upDown->minimum())
            return false;
        // The wheel event itself goes to the horizontal bar.
        QCoreApplication::sendEvent(m_area->horizontalScrollBar(), event);
        return event->isAccepted(); // not at an end: the area scrolled
    }

private:
    QAbstractScrollArea *m_area;
};

} // namespace

QImage hlSnapshot(QWidget *view)
{
    if (!view)
        return {};
    return view->grab().toImage();
}

bool hlCanDrop(const QWidget *view)
{
    if (!view || view->window()->property(kHLBlockedBySheet).toBool())
        return false;
    const QWidget *modal = QApplication::activeModalWidget();
    // With no modal window, any view qualifies; otherwise only one inside that modal window.
    return !modal || modal == view->window();
}

void hlWheelScrollsSideways(QAbstractScrollArea *area)
{
    area->viewport()->installEventFilter(new HLSidewaysWheel(area));
}

/*
 * Keeps a fixed-size y-up frame inside its parent within a limit rectangle, and maps it to Qt's
 * y-down widget geometry. Drags and arrow keys both propose a frame that inspectNewFrame clamps
 * into the limit through HLCropGeometry; only the origin moves. A drag records the pointer and the
 * frame at press. Each move adds the pointer's offset to that starting frame, and release clears
 * both. The parent's resizes are filtered so the widget is placed again.
 */
#include "SourceHL/Editors/HLLimitedView.h"

#include "SourceHL/Common/HLEventHelper.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtDebug>

#include <cmath>

namespace C = HLCropGeometry;

HLLimitedView::HLLimitedView(QWidget *parent)
    : QWidget(parent)
{
    // The filter is installed only on the parent given here.
    if (parent)
        parent->installEventFilter(this);
}

void HLLimitedView::setLimitedRect(const Rect &rect)
{
    m_rctLimitedRect = rect;
    // Only warns; the limit is stored either way.
    if (m_frame.width > rect.width || m_frame.height > rect.height)
        qWarning("LimitedRect Is Too Small");
}

void HLLimitedView::setFrameRect(const Rect &frame)
{
    m_frame = frame;
    p_place();
}

void HLLimitedView::setFrameOrigin(Point origin)
{
    m_frame.x = origin.x;
    m_frame.y = origin.y;
    p_place();
}

// The widget's y-down geometry for the y-up frame.
void HLLimitedView::p_place()
{
    const int parentHeight = parentWidget() ? parentWidget()->height() : 0;
    const int left = int(std::lround(m_frame.x));
    // E.g. parent 200, y 20, height 50 gives top 130. The right edge is rounded on its own, so x
    // 10.4 and width 20.3 give left 10 and width 21.
    const int top = int(std::lround(parentHeight - m_frame.y - m_frame.height));
    setGeometry(left, top, int(std::lround(m_frame.x + m_frame.width)) - left,
                int(std::lround(parentHeight - m_frame.y)) - top);
}

bool HLLimitedView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        p_place(); // the parent's bottom edge moved: the y-up frame stays
    return QWidget::eventFilter(watched, event);
}

void HLLimitedView::inspectNewFrame(const Rect &frame)
{
    // The frame's size is used only for the clamp; the view keeps its own size.
    setFrameOrigin(C::clampedOrigin(frame, m_rctLimitedRect));
}

HLLimitedView::Point HLLimitedView::windowPoint(const QMouseEvent *event) const
{
    // Mapped from the local position: a synthetic event's scene position may be its local one.
    const QPointF inWindow = mapTo(window(), event->position());
    return {inWindow.x(), window()->height() - inWindow.y()};
}

void HLLimitedView::p_dragStart(Point location)
{
    m_pntDragStartPoint = location;
    m_rctDragStartRect = m_frame;
}

void HLLimitedView::p_dragTo(Point location)
{
    // Built from the starting frame, not the current one, so clamps during earlier moves do not
    // build up.
    Rect proposed = m_rctDragStartRect;
    proposed.x += location.x - m_pntDragStartPoint.x;
    proposed.y += location.y - m_pntDragStartPoint.y;
    inspectNewFrame(proposed);
}

void HLLimitedView::p_dragEnd()
{
    m_pntDragStartPoint = {};
    m_rctDragStartRect = {};
}

void HLLimitedView::mousePressEvent(QMouseEvent *event)
{
    p_dragStart(windowPoint(event));
}

void HLLimitedView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves follow only with the left button held, though a press of any button records a start.
    if (event->buttons() & Qt::LeftButton)
        p_dragTo(windowPoint(event));
}

void HLLimitedView::mouseReleaseEvent(QMouseEvent *)
{
    p_dragEnd();
}

C::Arrow HLLimitedView::arrowOf(const QKeyEvent &event)
{
    if (hlIsKeyLeft(event))
        return C::Arrow::Left;
    if (hlIsKeyRight(event))
        return C::Arrow::Right;
    if (hlIsKeyDown(event))
        return C::Arrow::Down;
    if (hlIsKeyUp(event))
        return C::Arrow::Up;
    return C::Arrow::None;
}

void HLLimitedView::keyPressEvent(QKeyEvent *event)
{
    const Point step = C::nudge(arrowOf(*event));
    Rect moved = m_frame;
    moved.x += step.x;
    moved.y += step.y;
    inspectNewFrame(moved);
    event->accept(); // consumed, never handed up
}

void HLLimitedView::paintEvent(QPaintEvent *)
{
    // Fills the whole widget blue.
    QPainter(this).fillRect(rect(), Qt::blue);
}

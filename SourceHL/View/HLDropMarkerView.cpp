/*
 * Drag handling shared by the marker views. Enter, move and drop all go through p_track, which
 * checks the drag's kind, accepts it and moves the mark. Leaving clears the mark. Dropping clears
 * it before handing the drop to the subclass, together with the mark it had. setDMark repaints
 * only when the mark changes.
 */
#include "SourceHL/View/HLDropMarkerView.h"

#include "SourceHL/View/HLInsideDrag.h"
#include "widgets/HLViewHelper.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

HLDropMarkerView::HLDropMarkerView(QString pboardType, bool takesFiles, QWidget *parent)
    : QWidget(parent), m_strPboardType(std::move(pboardType)), m_bTakesFiles(takesFiles)
{
    setAcceptDrops(true);
}

void HLDropMarkerView::setDMark(double mark)
{
    // A drag that keeps moving over the same boundary causes no repaint.
    if (mark == m_dMark)
        return;
    m_dMark = mark;
    update();
}

bool HLDropMarkerView::p_track(QDropEvent *event)
{
    // While hlCanDrop refuses, every drag is ignored whatever it carries.
    const auto kind = hlCanDrop(this) ? HLInsideDrag::kindOf(event->mimeData(), m_strPboardType)
                                      : HLInsideDrag::Kind::None;
    if (kind == HLInsideDrag::Kind::None || (kind == HLInsideDrag::Kind::Files && !m_bTakesFiles)) {
        event->ignore();
        return false;
    }
    setDMark(markOf(event->position(), event->mimeData()));
    // Files from outside are copied; the view's own drag type is moved.
    event->setDropAction(kind == HLInsideDrag::Kind::Files ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    return true;
}

void HLDropMarkerView::dragEnterEvent(QDragEnterEvent *event)
{
    p_track(event);
}

void HLDropMarkerView::dragMoveEvent(QDragMoveEvent *event)
{
    p_track(event);
}

void HLDropMarkerView::dragLeaveEvent(QDragLeaveEvent *)
{
    setDMark(-1);
}

void HLDropMarkerView::dropEvent(QDropEvent *event)
{
    const bool taken = p_track(event);
    // Read before the mark is cleared, because setDMark(-1) overwrites it.
    const double mark = m_dMark;
    // Unmarked first: the drop may rebuild the views.
    setDMark(-1);
    if (!taken || mark < 0) {
        event->ignore();
        return;
    }
    // The kind is asked again to choose what is handed on: the local files for an outside drag,
    // none for the program's own.
    if (HLInsideDrag::kindOf(event->mimeData(), m_strPboardType) == HLInsideDrag::Kind::Files)
        dropped(mark, HLInsideDrag::localFilesOf(event->mimeData()));
    else
        dropped(mark, std::nullopt);
}

void HLDropMarkerView::drawMark(QPainter &painter) const
{
    if (m_dMark >= 0)
        painter.fillRect(markRect(m_dMark), Qt::green);
}

void HLDropMarkerView::paintEvent(QPaintEvent *)
{
    // An unmarked view paints nothing at all.
    if (m_dMark < 0)
        return;
    QPainter painter(this);
    drawMark(painter);
}

/*
 * Drop target behind the strip's rows: the controller's map block turns a pointer x into a
 * boundary x, which is marked by a 2-point bar and passed on with any dropped files. Without a map
 * block the pointer x is used as it is.
 */
#include "SourceHL/View/HLTimelineBackView.h"

#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLStripGeometry.h"

HLTimelineBackView::HLTimelineBackView(QWidget *parent)
    : HLDropMarkerView(HLInsideDrag::kTimelineInsidePboardType, true, parent)
{
}

void HLTimelineBackView::setUpMap(MapBlock map, DropBlock drop)
{
    m_blkMap = std::move(map);
    m_blkDrop = std::move(drop);
}

double HLTimelineBackView::markOf(QPointF position, const QMimeData *) const
{
    return p_mapX(position.x());
}

QRectF HLTimelineBackView::markRect(double mark) const
{
    return {HLStripGeometry::backMarkerX(mark, width()), 0, 2, double(height())};
}

void HLTimelineBackView::dropped(double mark, const std::optional<QStringList> &files)
{
    if (m_blkDrop)
        m_blkDrop(this, mark, files.value_or(QStringList()));
}

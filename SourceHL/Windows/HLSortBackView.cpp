#include "SourceHL/Windows/HLSortBackView.h"

#include "SourceHL/Windows/HLSortGeometry.h"
#include "SourceHL/Windows/HLSortInside.h"

HLSortBackView::HLSortBackView(QWidget *parent) : HLDropMarkerView(kSortBackInsidePboardType, true, parent) {}

void HLSortBackView::setupMap(MapBlock map, DropBlock drop)
{
    m_blkMap = std::move(map);
    m_blkDrop = std::move(drop);
}

double HLSortBackView::markOf(QPointF position, const QMimeData *) const
{
    return p_mapY(height() - position.y());
}

QRectF HLSortBackView::markRect(double mark) const
{
    const double y = HLSortGeometry::drawnLineY(mark, height());
    // y-up: the 2-point line stands on y.
    return {0, height() - y - 2, double(width()), 2};
}

void HLSortBackView::dropped(double mark, const std::optional<QStringList> &files)
{
    // One action a drop: files when it carries any, else the sorter's own choice.
    if (m_blkDrop)
        m_blkDrop(this, mark, files.value_or(QStringList()));
}

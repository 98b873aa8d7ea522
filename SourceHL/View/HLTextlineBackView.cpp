/*
 * A drop row for titles carried along the text line: the pointer, less the carried cell's hot
 * spot, becomes the x where the title's left edge lands, marked by a 2-point bar over the row's
 * height.
 */
#include "SourceHL/View/HLTextlineBackView.h"

#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLLineGeometry.h"

HLTextlineBackView::HLTextlineBackView(QWidget *parent)
    : HLDropMarkerView(HLInsideDrag::kTextlineInsidePboardType, false, parent)
{
    setObjectName(QStringLiteral("HLTextlineBackView"));
}

double HLTextlineBackView::markOf(QPointF position, const QMimeData *data) const
{
    // The carried cell's left edge: the pointer less the point of the cell it holds.
    return hl_textlineDropX(position.x() - HLInsideDrag::hotSpotOf(data).x());
}

QRectF HLTextlineBackView::markRect(double mark) const
{
    return {hl_textlineMarkerLeft(float(mark), float(width())), 0, 2, double(height())};
}

void HLTextlineBackView::dropped(double mark, const std::optional<QStringList> &)
{
    // Dropped files are ignored; only the landing x goes on.
    if (m_blkDrop)
        m_blkDrop(this, mark);
}

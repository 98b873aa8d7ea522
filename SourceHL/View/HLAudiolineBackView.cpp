/*
 * Supplies the audio row's mark to HLDropMarkerView: a cell boundary index counted from the
 * visible clip cells, drawn as a thin green line, with the drop passed to the callback given to
 * setUpMouseDrop.
 */
#include "SourceHL/View/HLAudiolineBackView.h"

#include "SourceHL/View/HLAudioItemView.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLLineGeometry.h"

HLAudiolineBackView::HLAudiolineBackView(QWidget *parent)
    : HLDropMarkerView(HLInsideDrag::kAudiolineInsidePboardType, true, parent)
{
    setObjectName(QStringLiteral("HLAudiolineBackView"));
}

double HLAudiolineBackView::markOf(QPointF position, const QMimeData *) const
{
    qint64 cells = 0;
    // Only shown HLAudioItemView children count, so the boundary index follows the visible cells.
    for (QObject *child : children())
        cells += qobject_cast<HLAudioItemView *>(child) && !static_cast<QWidget *>(child)->isHidden();
    return double(hl_audioDropIndex(position.x(), cells));
}

QRectF HLAudiolineBackView::markRect(double mark) const
{
    const float center = hl_audioMarkerCenter(qint64(mark), float(width()));
    // Two wide, centred on the boundary, full height.
    return {center - 1, 0, 2, double(height())};
}

void HLAudiolineBackView::dropped(double mark, const std::optional<QStringList> &files)
{
    // With no callback set, the drop has no effect.
    if (m_blkDrop)
        m_blkDrop(this, qint64(mark), files);
}

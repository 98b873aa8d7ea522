/*
 * A square strip cell for one render item. It paints a shadowed, rounded thumbnail, adds a yellow
 * wash and a red edge when chosen, and hands mouse press, move and release to callbacks. The
 * thumbnail picture is built lazily by imgThumb from the stored thumb and an optional film mask.
 * It stays cached until updateThumb is given a different pair.
 */
#include "SourceHL/View/HLRenderItemView.h"

#include "SourceHL/Common/HLImageHelper.h"
#include "SourceHL/View/HLStripGeometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

HLRenderItemView *HLRenderItemView::renderItemViewOf(const QString &identifier)
{
    // An empty identifier gives no view.
    if (identifier.isEmpty())
        return nullptr;
    return new HLRenderItemView(identifier);
}

HLRenderItemView::HLRenderItemView(const QString &identifier) : m_strID(identifier)
{
    setFixedSize(int(HLStripGeometry::kCellWidth), int(HLStripGeometry::kCellWidth));
}

void HLRenderItemView::updateThumb(const HLStoredImage &thumb, const QImage &mask)
{
    // The pair counts as the same when the stored image compares equal and the mask has the same
    // cache key.
    if (thumb == m_thumb && mask.cacheKey() == m_mask.cacheKey())
        return; // the picture made from it still holds
    m_thumb = thumb;
    m_mask = mask;
    // The picture is only dropped here; it is rebuilt by the next paint that asks for it.
    m_imgThumb = QImage();
    m_bThumbMade = false;
    update();
}

const QImage &HLRenderItemView::imgThumb() const
{
    if (m_bThumbMade)
        return m_imgThumb;
    // Set before building, so a thumb that crops to nothing is not tried again on every paint.
    m_bThumbMade = true;
    const QSizeF side(kThumbSide, kThumbSide);
    const QImage thumb = m_thumb.image();
    const QImage cropped = thumb.isNull() ? QImage() : HLImageHelper::hlLimitCroppedImageOf(thumb, side);
    const QImage &mask = m_mask;
    if (mask.isNull() || cropped.isNull()) {
        m_imgThumb = cropped;
        return m_imgThumb;
    }
    // The height in view units, so the strips are sized the same at any pixel ratio.
    const double maskHeight = mask.height() / mask.devicePixelRatio();
    m_imgThumb = HLImageHelper::hlImageOf(side, [&](QPainter &painter, const QRectF &rect) {
        painter.drawImage(rect, cropped);
        // Compared in pixels: for an 80-pixel-wide mask, one 30 pixels tall is a strip (30 < 40),
        // and one 50 tall is a whole frame.
        if (maskHeight * mask.devicePixelRatio() >= mask.width() * 0.5) {
            // A mask drawn as a whole frame (both film edges in one picture) goes on once.
            painter.drawImage(rect, mask);
            return;
        }
        // A strip is drawn at its own height twice, along the top edge and again along the bottom
        // edge.
        painter.drawImage(QRectF(0, 0, kThumbSide, maskHeight), mask);
        painter.drawImage(QRectF(0, kThumbSide - maskHeight, kThumbSide, maskHeight), mask);
    });
    return m_imgThumb;
}

void HLRenderItemView::setUpMouseDown(MouseBlock down, MouseBlock drag, MouseBlock up)
{
    m_blkDown = std::move(down);
    m_blkDrag = std::move(drag);
    m_blkUp = std::move(up);
}

void HLRenderItemView::setBIsChosen(bool chosen)
{
    if (chosen == m_bIsChosen)
        return;
    m_bIsChosen = chosen;
    update();
}

void HLRenderItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The slot is the cell's 80 points; its frame is inset 2.5, the picture 2.5 more.
    const QRectF frame = QRectF(rect()).adjusted(HLStripGeometry::kCellInset, HLStripGeometry::kCellInset,
                                                 -HLStripGeometry::kCellInset, -HLStripGeometry::kCellInset);
    const QRectF r1 = frame.adjusted(2.5, 2.5, -2.5, -2.5);
    // One point outside the picture, so the red stroke sits around the picture rather than over
    // it.
    const QRectF r2 = r1.adjusted(-1, -1, 1, 1);
    // A soft black shadow around the picture.
    for (int ring = 3; ring >= 1; --ring) {
        QPainterPath shadow;
        shadow.addRoundedRect(r1.adjusted(-ring, -ring, ring, ring), 4 + ring, 4 + ring);
        painter.fillPath(shadow, QColor(0, 0, 0, 40));
    }
    QPainterPath picture;
    picture.addRoundedRect(r1, 4, 4);
    // The black fill shows wherever there is no thumbnail, or the thumbnail leaves gaps.
    painter.fillPath(picture, Qt::black);
    // Saved so that the clip ends before the chosen highlight is drawn.
    painter.save();
    painter.setClipPath(picture);
    if (const QImage &thumb = imgThumb(); !thumb.isNull())
        painter.drawImage(r1, thumb);
    painter.restore();
    if (m_bIsChosen) {
        QPainterPath wash;
        wash.addRoundedRect(r1, 3, 3);
        painter.fillPath(wash, QColor::fromRgbF(1, 1, 0, 0.1));
        QPainterPath edge;
        edge.addRoundedRect(r2, 3, 3);
        painter.strokePath(edge, QPen(Qt::red, 3));
    }
}

void HLRenderItemView::mousePressEvent(QMouseEvent *event)
{
    // With no callback, the event goes to QWidget's own handling; the move and release handlers
    // below work the same way.
    if (m_blkDown)
        m_blkDown(this, event);
    else
        QWidget::mousePressEvent(event);
}

void HLRenderItemView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_blkDrag)
        m_blkDrag(this, event);
    else
        QWidget::mouseMoveEvent(event);
}

void HLRenderItemView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_blkUp)
        m_blkUp(this, event);
    else
        QWidget::mouseReleaseEvent(event);
}

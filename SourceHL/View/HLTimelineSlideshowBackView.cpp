/*
 * Builds and paints one slideshow row: a panel with its caption, the chosen state and the drop
 * marker on top. A drop is marked by gap index: markOf counts the HLRenderItemView children and
 * HLStripGeometry turns the pointer x into a gap between them; the index travels as the mark's
 * double and is turned back into a qint64 on drop. Presses and drops go to the blocks given to
 * setUpMouseDown.
 */
#include "SourceHL/View/HLTimelineSlideshowBackView.h"

#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLRenderItemView.h"
#include "SourceHL/View/HLStripGeometry.h"
#include "SourceHL/View/HLStripPainting.h"
#include "SourceHL/View/HLTimelineCaption.h"

#include <QPainter>

HLTimelineSlideshowBackView *HLTimelineSlideshowBackView::backViewOf(const QString &ssid)
{
    if (ssid.isEmpty())
        return nullptr;
    return new HLTimelineSlideshowBackView(ssid);
}

HLTimelineSlideshowBackView::HLTimelineSlideshowBackView(const QString &ssid)
    : HLDropMarkerView(HLInsideDrag::kSlideshowInsidePboardType, true), m_strID(ssid)
{
}

void HLTimelineSlideshowBackView::setUpMouseDown(DownBlock down, DropBlock drop)
{
    m_blkDown = std::move(down);
    m_blkDrop = std::move(drop);
}

void HLTimelineSlideshowBackView::updateName(const QString &name, float duration, qint64 count)
{
    const QString title = HLTimelineCaption::slideshowTitleOf(name, duration, count);
    if (name == m_strName && title == m_strTitle)
        return; // a rebuild of the strip repaints only what changed
    m_strName = name;
    m_strTitle = title;
    update();
}

void HLTimelineSlideshowBackView::setBIsChosen(bool chosen)
{
    if (chosen == m_bIsChosen)
        return;
    m_bIsChosen = chosen;
    update();
}

QList<QWidget *> HLTimelineSlideshowBackView::cellViews() const
{
    QList<QWidget *> cells;
    // Children of other types are skipped.
    for (QObject *child : children())
        if (auto *cell = qobject_cast<HLRenderItemView *>(child))
            cells.append(cell);
    // Sorting by x puts the cells in strip order whatever their child order: cells at x 160, 0 and
    // 80 come back as 0, 80, 160.
    std::sort(cells.begin(), cells.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return cells;
}

void HLTimelineSlideshowBackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    HLStripPainting::drawPanel(painter, *this, QColor::fromRgbF(0.114683, 0.243511, 0.423555), m_strTitle,
                               m_bIsChosen);
    // The marker is drawn after the panel, so it sits on top.
    drawMark(painter);
}

double HLTimelineSlideshowBackView::markOf(QPointF position, const QMimeData *) const
{
    // Only the number of cells matters to the gap index.
    return double(HLStripGeometry::rowDropIndex(position.x(), cellViews().size()));
}

// Below the caption band.
QRectF HLTimelineSlideshowBackView::markRect(double mark) const
{
    const double band = height() - HLStripGeometry::kCaptionHeight;
    // The bar spans from the caption's bottom to the row's bottom: a 100-point row with a 20-point
    // caption gives a band of 80 starting at y 20.
    return {HLStripGeometry::rowMarkerX(qint64(mark), width() - 1), height() - band, 2, band};
}

void HLTimelineSlideshowBackView::dropped(double mark, const std::optional<QStringList> &files)
{
    // The mark is turned back into the gap index.
    if (m_blkDrop)
        m_blkDrop(this, qint64(mark), files.value_or(QStringList()));
}

void HLTimelineSlideshowBackView::mousePressEvent(QMouseEvent *event)
{
    if (m_blkDown)
        m_blkDown(this, event);
}

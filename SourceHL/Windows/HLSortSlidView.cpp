/*
 * Draws one slideshow item of the sorter and passes its input on to the owner's blocks. Presses,
 * drags and releases go straight to the blocks set by setUpAdd, and the add button calls the add
 * block. While a drag hovers, dragMoveEvent asks HLSortGeometry for the drop cell from the y-up
 * position, the item count and the ratio, and repaints only when the cell changes; dropEvent takes
 * the marked cell's index, clears the marker and hands the index and any files to the drop block.
 * updateDuration supplies both the header text and the count that the drop geometry uses.
 */
#include "SourceHL/Windows/HLSortSlidView.h"

#include "SourceHL/Common/HLFontHelper.h"
#include "SourceHL/Common/HLInformationTitle.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/Windows/HLSortInside.h"
#include "widgets/HLViewHelper.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
constexpr int kAddWidth = 145;
constexpr int kAddHeight = 32;
}

HLSortSlidView *HLSortSlidView::sortSlidViewOf(const QString &identifier, const QString &name)
{
    // The constructor is private, so this factory is the only way to make a tile; callers get null
    // for an empty identifier.
    if (identifier.isEmpty())
        return nullptr;
    return new HLSortSlidView(identifier, name);
}

HLSortSlidView::HLSortSlidView(const QString &identifier, const QString &name)
    : m_strID(identifier), m_strName(name), m_font(hl_fontWithName(QStringLiteral("Times New Roman"), 15))
{
    setAcceptDrops(true);
}

void HLSortSlidView::setup(const QPushButton *pattern)
{
    // setup may be called again; the old button is deleted first so the tile keeps only one (the
    // first time m_btnAdd is null and delete does nothing).
    delete m_btnAdd;
    m_btnAdd = new QPushButton(this);
    m_btnAdd->setAutoDefault(false); // Return in the sorter asks for no files
    if (pattern) {
        m_btnAdd->setText(pattern->text());
        m_btnAdd->setIcon(pattern->icon());
    }
    // The fixed size is what updateAddUI and the caption width in paintEvent rely on.
    m_btnAdd->setFixedSize(kAddWidth, kAddHeight);
    connect(m_btnAdd, &QPushButton::clicked, this, [this] {
        if (m_blkAdd)
            m_blkAdd(this);
    });
}

void HLSortSlidView::setUpAdd(Block add, MouseBlock down, MouseBlock drag, MouseBlock up, DropBlock drop)
{
    m_blkAdd = std::move(add);
    m_blkDown = std::move(down);
    m_blkDrag = std::move(drag);
    m_blkUp = std::move(up);
    m_blkDrop = std::move(drop);
}

void HLSortSlidView::updateDuration(float seconds, qint64 count)
{
    const QString duration = HLInformationTitle::itMakeDigitalTitleTime(4, seconds);
    // The plural is used only above one, so 0 reads "0 Item" and 1 reads "1 Item".
    const QString items = QStringLiteral("%1 %2").arg(count).arg(count > 1 ? QStringLiteral("Items") : QStringLiteral("Item"));
    m_strTitle = QStringLiteral("%1    %2    %3").arg(m_strName, items, duration);
    // The count also feeds dropCellOf in dragMoveEvent, so the drop cells follow the last call
    // here.
    m_iCount = count;
    update();
}

void HLSortSlidView::updateAddUI()
{
    if (m_btnAdd) // y-down: the top edge is the header's top
        m_btnAdd->move(width() - m_btnAdd->width() - 10, 0);
}

void HLSortSlidView::setBIsChosen(bool chosen)
{
    // A repeated value causes no repaint.
    if (chosen == m_bIsChosen)
        return;
    m_bIsChosen = chosen;
    update();
}

void HLSortSlidView::p_setDropCell(const HLSortGeometry::DropCell &cell)
{
    // A drag that stays over the same cell, with the same mode, causes no repaint.
    if (cell.x == m_dropCell.x && cell.y == m_dropCell.y && cell.mode == m_dropCell.mode)
        return;
    m_dropCell = cell;
    update();
}

void HLSortSlidView::paintEvent(QPaintEvent *)
{
    const double w = width(), h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = HLSortGeometry::kCornerRadius;
    QPainterPath panel;
    panel.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    painter.fillPath(panel, QColor::fromRgbF(0.114683, 0.243511, 0.423555, 1));
    // A chosen tile gets a faint yellow wash and a 3-point red edge drawn 1 point inside;
    // otherwise a 1-point dark edge sits on the half-pixel so it stays sharp.
    if (m_bIsChosen) {
        painter.fillPath(panel, QColor::fromRgbF(1, 1, 0, 0.1));
        QPainterPath edge;
        edge.addRoundedRect(QRectF(1, 1, w - 2, h - 2), radius, radius);
        painter.strokePath(edge, QPen(Qt::red, 3));
    } else {
        QPainterPath edge;
        edge.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
        painter.strokePath(edge, QPen(QColor::fromRgbF(0.02, 0.02, 0.02, 1), 1));
    }
    // The header line, y-up at (H − 30 whole) − 0.5.
    const double lineUp = double(qint64(h - HLSortGeometry::kHeader)) - 0.5;
    // Turns the y-up value into widget y: with h = 100 and a 30-point header, lineUp is 69.5 and
    // the line is drawn at y 30.5.
    const double line = h - lineUp;
    // Antialiasing is off only for the one-pixel header line and back on for the text and marker.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor::fromRgbF(0.1, 0.1, 0.1, 1));
    painter.drawLine(QPointF(0, line), QPointF(w, line));
    painter.setRenderHint(QPainter::Antialiasing);
    // The caption stays in view when the tile is scrolled sideways.
    const double left = visibleRegion().boundingRect().left() + 6;
    // The caption leaves room for the add button plus 16 points, or 6 without one, and shrinks to
    // zero width on a narrow tile instead of going negative.
    const QRectF caption(left, 0, std::max(0.0, w - left - (m_btnAdd ? m_btnAdd->width() + 16 : 6)), line);
    painter.setFont(m_font);
    painter.setPen(QColor(0, 0, 0, 160));
    // A dark copy half a point down and right is drawn first as a shadow, then the white text over
    // it.
    painter.drawText(caption.translated(0.5, 0.5), Qt::AlignLeft | Qt::AlignVCenter, m_strTitle);
    painter.setPen(Qt::white);
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, m_strTitle);
    if (m_dropCell.marked()) {
        const auto marker = HLSortGeometry::markerOf(m_dropCell, w, h, m_dRatio);
        // The marker comes back y-up, so its top in widget coordinates is h minus its maxY.
        painter.fillRect(QRectF(marker.x, h - marker.maxY(), marker.width, marker.height), Qt::green);
    }
}

void HLSortSlidView::mousePressEvent(QMouseEvent *event)
{
    if (m_blkDown)
        m_blkDown(this, event);
}

void HLSortSlidView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_blkDrag)
        m_blkDrag(this, event);
}

void HLSortSlidView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_blkUp)
        m_blkUp(this, event);
}

void HLSortSlidView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering is treated as a move, so the first hover already marks a cell.
    dragMoveEvent(event);
}

void HLSortSlidView::dragMoveEvent(QDragMoveEvent *event)
{
    // Refused without touching the marker while a sheet or another window is modal.
    if (!hlCanDrop(this)) {
        event->ignore();
        return;
    }
    const auto kind = HLInsideDrag::kindOf(event->mimeData(), kSortSlidInsidePboardType);
    if (kind == HLInsideDrag::Kind::None) {
        event->ignore();
        return;
    }
    // Files are copied in; the sorter's own cells are moved.
    event->setDropAction(kind == HLInsideDrag::Kind::Files ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    const QPointF at = event->position();
    // The pointer's y is flipped to y-up, the coordinates HLSortGeometry works in.
    p_setDropCell(HLSortGeometry::dropCellOf(at.x(), height() - at.y(), width(), height(), m_iCount, m_dRatio));
}

void HLSortSlidView::dragLeaveEvent(QDragLeaveEvent *)
{
    // An empty cell clears the marker.
    p_setDropCell({});
}

void HLSortSlidView::dropEvent(QDropEvent *event)
{
    const auto kind = HLInsideDrag::kindOf(event->mimeData(), kSortSlidInsidePboardType);
    // The index is taken before the marker is cleared, since clearing resets m_dropCell.
    const qint64 index = m_dropCell.index();
    p_setDropCell({});
    // The marker is cleared even for a drop that is refused.
    if (!m_blkDrop || kind == HLInsideDrag::Kind::None || !hlCanDrop(this)) {
        event->ignore();
        return;
    }
    event->setDropAction(kind == HLInsideDrag::Kind::Files ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    // One action a drop: files when it carries any, else the sorter's own choice.
    if (kind == HLInsideDrag::Kind::Files)
        m_blkDrop(this, index, HLInsideDrag::localFilesOf(event->mimeData()));
    else
        m_blkDrop(this, index, {});
}

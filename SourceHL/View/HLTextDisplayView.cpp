/*
 * Draws the edited title over the picture and turns mouse drags and arrow keys into new centre
 * ratios. updateDisplay() lays the item's text out once into m_imgText in text units, and
 * paintEvent scales it by m_dResize into displayFrame(), which is centred by the edit's stored
 * ratios inside limitedFrame(). Geometry is kept y-up: yUp() converts pointer positions and
 * flipped() converts frames back to Qt's y-down before drawing. Every move goes through
 * p_updateCenterRatio, which only reports ratios, so the title is drawn wherever the owner has
 * stored it.
 */
#include "SourceHL/View/HLTextDisplayView.h"

#include "SourceHL/Common/HLFontHelper.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

HLTextDisplayView::HLTextDisplayView(QWidget *parent) : QWidget(parent)
{
    // Click focus lets a press hand the arrow keys to keyPressEvent; without focus no key reaches
    // the view.
    setFocusPolicy(Qt::ClickFocus);
    // The picture underneath shows around the title.
    setAttribute(Qt::WA_TranslucentBackground);
}

void HLTextDisplayView::setOItem(const std::shared_ptr<HLTextItem> &item)
{
    // The same item, or null while the old one has expired, keeps the built text, so setting an
    // item again forces no rebuild.
    if (item == m_oItem.lock())
        return;
    m_oItem = item;
    // Dropping the old text makes shownWidth() and shownHeight() read 0 and keeps paintEvent from
    // drawing a stale picture until updateDisplay() runs.
    m_strText.clear();
    m_szText = QSizeF(0, 0);
    m_imgText = QImage();
}

void HLTextDisplayView::updateDisplay()
{
    const auto item = m_oItem.lock();
    // Without an item or an edit, the previous text and picture stay as they were.
    if (!item || !item->oTextEdit())
        return;
    const HLTextEdit &edit = *item->oTextEdit();
    m_strText = edit.strText();
    m_font = hl_fontWithName(edit.strFont(), edit.dFontSize());
    const QFontMetricsF metrics(m_font);
    // Flags 0 lets newlines break lines, and the size covers every line; empty text gives 0 × 0
    // rather than one empty line's height.
    m_szText = m_strText.isEmpty() ? QSizeF(0, 0) : metrics.size(0, m_strText);
    m_imgText = QImage();
    if (!m_szText.isEmpty()) {
        // The size is non-empty here, but toSize() rounds, so 0.4 × 20 would become 0 × 20;
        // expandedTo makes that 1 × 20.
        m_imgText = QImage(m_szText.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        // Only the glyphs carry alpha, which the SourceIn shadow tint in paintEvent relies on.
        m_imgText.fill(Qt::transparent);
        QPainter painter(&m_imgText);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(m_font);
        painter.setPen(edit.clFont());
        painter.drawText(QRectF(QPointF(0, 0), m_szText), Qt::AlignLeft | Qt::AlignTop, m_strText);
    }
    update();
}

float HLTextDisplayView::shownWidth() const
{
    // Text units times view points per unit: a 200-unit width at 1.5 shows 300 points wide.
    return float(m_szText.width()) * m_dResize;
}

float HLTextDisplayView::shownHeight() const
{
    return float(m_szText.height()) * m_dResize;
}

HLViewRect HLTextDisplayView::limitedFrame() const
{
    return hl_overlayLimitedFrame(width(), height(), shownWidth(), shownHeight());
}

HLViewPoint HLTextDisplayView::currentCenter() const
{
    const auto item = m_oItem.lock();
    if (!item || !item->oTextEdit())
        return {};
    // The edit's ratios are placed across limitedFrame(), so the centre follows the range the
    // title may move in.
    return hl_overlayCenter(limitedFrame(), item->oTextEdit()->dCenterX(), item->oTextEdit()->dCenterY());
}

HLViewRect HLTextDisplayView::displayFrame() const
{
    return hl_overlayDisplayFrame(currentCenter(), shownWidth(), shownHeight());
}

HLViewPoint HLTextDisplayView::yUp(QPointF point) const
{
    // In a 400-point view, y 100 from the top becomes y 300 from the bottom.
    return {float(point.x()), float(height() - point.y())};
}

QRectF HLTextDisplayView::flipped(const HLViewRect &rect) const
{
    // A y-up rect at y 50 with height 30 in a 400-point view has its top edge at 400 − 80 = 320.
    return {rect.x, height() - rect.maxY(), rect.width, rect.height};
}

void HLTextDisplayView::p_updateCenterRatio(HLViewPoint center)
{
    const auto item = m_oItem.lock();
    if (!item || !item->oTextEdit())
        return;
    const HLViewRect limited = limitedFrame();
    // A limited frame of no width or height has no ratio: that one stays as it was. The
    // preview worker reads the title, so only the owner, through the gate, writes it.
    if (m_blkFeedback)
        m_blkFeedback(hl_overlayRatio(center.x, limited.x, limited.width),
                      hl_overlayRatio(center.y, limited.y, limited.height));
    // The repaint reads the centre back from the edit, so the title moves only as far as the owner
    // has stored.
    update();
}

void HLTextDisplayView::mousePressEvent(QMouseEvent *event)
{
    // The press point and centre are kept so every move is measured from the drag's start.
    const HLViewPoint point = yUp(event->position());
    m_pntDragPoint = point;
    m_pntDragCenter = currentCenter();
    const HLViewRect frame = displayFrame();
    // Edges count as inside; a press outside leaves the flag false, so moves and the release do
    // nothing and no drag begin is reported.
    m_bIsEnable = point.x >= frame.x && point.x <= frame.maxX() && point.y >= frame.y && point.y <= frame.maxY();
    if (m_bIsEnable && m_blkDragBegin)
        m_blkDragBegin();
}

void HLTextDisplayView::mouseReleaseEvent(QMouseEvent *)
{
    // exchange clears the flag and returns the old value, so drag end fires once and only after a
    // press that began a drag.
    if (!std::exchange(m_bIsEnable, false))
        return;
    if (m_blkDragEnd)
        m_blkDragEnd();
}

void HLTextDisplayView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_bIsEnable)
        return;
    // Always from the drag's start, so rounding does not build up over a drag.
    const HLViewPoint point = yUp(event->position());
    // Pressed at (100, 100) with the centre at (200, 150), the pointer at (130, 90) gives (230,
    // 140).
    const HLViewPoint moved{m_pntDragCenter.x + (point.x - m_pntDragPoint.x),
                            m_pntDragCenter.y + (point.y - m_pntDragPoint.y)};
    p_updateCenterRatio(hl_overlayValidCenter(moved, limitedFrame()));
}

void HLTextDisplayView::keyPressEvent(QKeyEvent *event)
{
    // Each arrow moves one view point; because y is up, Up adds to y.
    HLViewPoint center = currentCenter();
    if (event->key() == Qt::Key_Left)
        center.x -= 1;
    else if (event->key() == Qt::Key_Right)
        center.x += 1;
    if (event->key() == Qt::Key_Down)
        center.y -= 1;
    else if (event->key() == Qt::Key_Up)
        center.y += 1;
    // Any key re-clamps the centre and reports, and no key goes further.
    p_updateCenterRatio(hl_overlayValidCenter(center, limitedFrame()));
    // Every key is accepted, so none passes on to the parent widget.
    event->accept();
}

void HLTextDisplayView::paintEvent(QPaintEvent *)
{
    const auto item = m_oItem.lock();
    if (!item || !item->oTextEdit())
        return;
    const HLTextEdit &edit = *item->oTextEdit();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = flipped(displayFrame());
    // A one-point yellow frame two points outside the text, drawn even when there is no text
    // picture.
    painter.setPen(QPen(QColor(255, 204, 0), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(-2, -2, 2, 2));
    if (m_imgText.isNull())
        return;
    // Only the static type gets a back and a shadow; the other types draw the plain text.
    if (edit.enType() != HLTextEdit::HLTextEditTypeStatic) {
        painter.drawImage(frame, m_imgText);
        return;
    }
    // Both offsets scale with the text; y is negated because the edit's offset is y-up and the
    // painter is y-down.
    const QPointF shadowOffset(edit.dStaticShadowOffsetX() * m_dResize, -edit.dStaticShadowOffsetY() * m_dResize);
    if (edit.bStaticBack()) {
        // The radius is a fraction of half the shorter side: a 300 × 60 frame with 0.5 gives 60 ×
        // 0.5 × 0.5 = 15.
        const float radius = std::min(float(frame.width()), float(frame.height())) * edit.dStaticBackRadius() * 0.5f;
        QPainterPath shape;
        shape.addRoundedRect(frame, radius, radius);
        // With a back, the shadow takes the back's rounded shape instead of the text's.
        if (edit.bStaticShadow())
            painter.fillPath(shape.translated(shadowOffset), edit.clStaticShadow());
        QColor back = edit.clStaticBack();
        // The edit's alpha replaces the colour's own.
        back.setAlphaF(edit.dStaticBackAlpha());
        painter.fillPath(shape, back);
        // The clip keeps the text inside the rounded corners.
        painter.setClipPath(shape);
        painter.drawImage(frame, m_imgText);
        return;
    }
    if (edit.bStaticShadow()) {
        // The shadow is the text's own shape in the shadow colour, offset.
        QImage shadow = m_imgText;
        QPainter tint(&shadow);
        // SourceIn keeps each pixel's alpha and replaces its colour with the shadow colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), edit.clStaticShadow());
        tint.end();
        painter.drawImage(frame.translated(shadowOffset), shadow);
    }
    painter.drawImage(frame, m_imgText);
}

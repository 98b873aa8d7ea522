/*
 * A clickable tab label that paints its own title, centred, with a dark shadow, in pale grey, or
 * in yellow over a filled background when selected. The setters store a value and schedule a
 * repaint. A left click on an unselected tab passes the stored title to the delegate, and the
 * owner then decides which tab to select.
 */
#include "export/ui/TemplateViewItem.h"

#include "SourceHL/Common/HLFontHelper.h"
#include "widgets/HLYUpPainter.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

TemplateViewItem::TemplateViewItem(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TemplateViewItem::setIsSelect(bool select)
{
    m_isSelect = select;
    update();
}

void TemplateViewItem::setStrTitle(const QString &title)
{
    m_strTitle = title;
    update();
}

QSize TemplateViewItem::sizeHint() const
{
    // Fixed 160 × 32; the layout may still stretch it, which is why painting centres the text on
    // the actual size.
    return {160, 32};
}

void TemplateViewItem::paintEvent(QPaintEvent *)
{
    if (m_isSelect) {
        HLYUpPainter back(this, width(), height());
        back.fill(HLYUpPainter::grey(0.15));
        back.verticalLine(0.5, HLYUpPainter::grey(0.03));
        back.verticalLine(width() - 0.5, HLYUpPainter::grey(0.03));
    }
    // Only the painted text falls back to "Template"; a click still reports the stored title,
    // which may be empty.
    const QString title = m_strTitle.isEmpty() ? QStringLiteral("Template") : m_strTitle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = hl_fontWithName(QStringLiteral("Times New Roman"), 16);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QSizeF text(metrics.horizontalAdvance(title), metrics.height());
    // drawText takes a baseline point, so ascent is added to the vertical centre: with height 32,
    // text height 18 and ascent 14, the baseline lands at 7 + 14 = 21.
    const QPointF origin((width() - text.width()) / 2, (height() - text.height()) / 2 + metrics.ascent());
    // The text's shadow lies half a point right and down.
    painter.setPen(QColor(0, 0, 0, 200));
    painter.drawText(origin + QPointF(0.5, 0.5), title);
    QColor color = QColor::fromRgbF(0.9, 0.9, 0.9, 1.0);
    if (m_isSelect)
        color = QColor::fromRgbF(1, 1, 0, 1);
    painter.setPen(color);
    painter.drawText(origin, title);
}

void TemplateViewItem::mousePressEvent(QMouseEvent *event)
{
    // A click on the tab already selected does nothing, so the delegate hears only of changes.
    if (event->button() == Qt::LeftButton && !m_isSelect)
        typeClickAction(m_strTitle);
}

void TemplateViewItem::typeClickAction(const QString &title)
{
    // With no delegate set, clicks are ignored.
    if (m_delegate)
        m_delegate(title);
}

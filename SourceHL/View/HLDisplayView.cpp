#include "SourceHL/View/HLDisplayView.h"

#include "SourceHL/View/HLViewGeometry.h"

#include <QPainter>

HLDisplayView::HLDisplayView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void HLDisplayView::update(const QImage &picture)
{
    setImgDisplay(picture);
}

void HLDisplayView::setImgDisplay(const QImage &picture)
{
    if (picture.cacheKey() == m_imgDisplay.cacheKey())
        return;
    m_imgDisplay = picture;
    if (picture.isNull())
        m_imgFitted = QImage();
    QWidget::update();
}

void HLDisplayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_clBack)
        painter.fillRect(rect(), *m_clBack);
    if (m_imgDisplay.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const bool kept = m_iFittedFrom == m_imgDisplay.cacheKey() && m_imgFitted.size() == pixels
                      && m_imgFitted.devicePixelRatio() == ratio;
    if (kept) {
        painter.drawImage(0, 0, m_imgFitted);
        return;
    }
    // A picture painted a second time is kept fitted: the overlays above the view repaint it
    // with every change of theirs. One painted once (a new frame each time) is drawn straight.
    if (m_iPaintedOnce != m_imgDisplay.cacheKey()) {
        m_iPaintedOnce = m_imgDisplay.cacheKey();
        p_drawFitted(painter);
        return;
    }
    m_imgFitted = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_imgFitted.setDevicePixelRatio(ratio);
    m_imgFitted.fill(Qt::transparent);
    m_iFittedFrom = m_imgDisplay.cacheKey();
    QPainter fitted(&m_imgFitted);
    p_drawFitted(fitted);
    fitted.end();
    painter.drawImage(0, 0, m_imgFitted);
}

void HLDisplayView::p_drawFitted(QPainter &painter) const
{
    const QSizeF picture = m_imgDisplay.deviceIndependentSize();
    const HLViewRect fit = hl_fitPicture(width(), height(), picture.width(), picture.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Centred, so the y-up rectangle is the same in the widget's y-down space.
    painter.drawImage(QRectF(fit.x, fit.y, fit.width, fit.height), m_imgDisplay);
}

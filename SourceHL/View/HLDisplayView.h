#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

class QPainter;

// Shows one picture fitted whole into the view (aspect kept, centred) over an optional
// background colour. Serves the main window's preview and the editors' picture wells.
class HLDisplayView : public QWidget
{
    Q_OBJECT
public:
    explicit HLDisplayView(QWidget *parent = nullptr);

    // Replaces the picture; a null picture clears it.
    void update(const QImage &picture);
    const QImage &imgDisplay() const { return m_imgDisplay; }
    // Redraws only when the picture is not the one already held.
    void setImgDisplay(const QImage &picture);

    // No redraw of its own; the owner redraws.
    void setClBack(const std::optional<QColor> &color) { m_clBack = color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void p_drawFitted(QPainter &painter) const;

    std::optional<QColor> m_clBack;
    QImage m_imgDisplay;
    QImage m_imgFitted;       // the picture drawn fitted, at the view's size and pixel ratio
    qint64 m_iFittedFrom = 0; // the cache key of the picture m_imgFitted shows
    qint64 m_iPaintedOnce = 0; // the cache key of the picture last drawn straight
};

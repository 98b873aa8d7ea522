#pragma once

#include "SourceHL/View/HLDropMarkerView.h"

#include <functional>

// The text line's row behind the title cells: the text line controller's view, and the drop
// target of a title carried along the line, with a green marker where it would land.
class HLTextlineBackView : public HLDropMarkerView
{
    Q_OBJECT
public:
    // x where the carried title's left edge lands, in the row's points.
    using DropBlock = std::function<void(HLTextlineBackView *view, double x)>;

    explicit HLTextlineBackView(QWidget *parent = nullptr);

    void setUpMouseDrop(DropBlock drop) { m_blkDrop = std::move(drop); }
    // -1: no marker.
    double dDropX() const { return dMark(); }
    void setDDropX(double x) { setDMark(x); }

protected:
    double markOf(QPointF position, const QMimeData *data) const override;
    QRectF markRect(double mark) const override;
    void dropped(double mark, const std::optional<QStringList> &files) override;

private:
    DropBlock m_blkDrop;
};

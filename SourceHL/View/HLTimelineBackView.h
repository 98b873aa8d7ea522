#pragma once

#include "SourceHL/View/HLDropMarkerView.h"

#include <QStringList>

#include <functional>

// The view behind the strip's rows: it takes the drops that land on no row (files from
// outside, cells dragged out of their row), asks its controller which boundary a drag
// points at, marks it with a green bar and hands the drop over.
class HLTimelineBackView : public HLDropMarkerView
{
    Q_OBJECT
public:
    using MapBlock = std::function<double(double x)>;
    // The view, the marker x, the dropped files (empty for cells dragged inside the strip).
    using DropBlock = std::function<void(HLTimelineBackView *view, double x, const QStringList &paths)>;

    explicit HLTimelineBackView(QWidget *parent = nullptr);

    void setUpMap(MapBlock map, DropBlock drop);
    double dDropX() const { return dMark(); }
    double p_mapX(double x) const { return m_blkMap ? m_blkMap(x) : x; }

protected:
    double markOf(QPointF position, const QMimeData *data) const override;
    QRectF markRect(double mark) const override;
    void dropped(double mark, const std::optional<QStringList> &files) override;

private:
    MapBlock m_blkMap;
    DropBlock m_blkDrop;
};

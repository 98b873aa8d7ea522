#pragma once

#include "SourceHL/View/HLDropMarkerView.h"

#include <QStringList>

#include <functional>

// The view behind the sorter's tiles: a drop target for the sorter's drags and for files.
// While a drag hovers it asks its owner where the drop line belongs (y-up) and draws it in
// green; on the drop it hands the line's y upward.
class HLSortBackView : public HLDropMarkerView
{
    Q_OBJECT
public:
    using MapBlock = std::function<double(double y)>;
    // Files dropped: their paths; the sorter's own views dropped: no paths.
    using DropBlock = std::function<void(HLSortBackView *view, double lineY, const QStringList &paths)>;

    explicit HLSortBackView(QWidget *parent = nullptr);

    void setupMap(MapBlock map, DropBlock drop);
    void setDDropY(double y) { setDMark(y); }

protected:
    double markOf(QPointF position, const QMimeData *data) const override;
    QRectF markRect(double mark) const override;
    void dropped(double mark, const std::optional<QStringList> &files) override;

private:
    double p_mapY(double y) const { return m_blkMap ? m_blkMap(y) : y; }

    MapBlock m_blkMap;
    DropBlock m_blkDrop;
};

#pragma once

#include "SourceHL/View/HLDropMarkerView.h"

#include <QStringList>

#include <functional>
#include <optional>

// The audio line's row behind the clip cells: the audio line controller's view, and the drop
// target both for files from outside and for a clip carried within the row, with a green
// marker on the cell boundary where the drop would land.
class HLAudiolineBackView : public HLDropMarkerView
{
    Q_OBJECT
public:
    // The boundary (0 = before the first cell) and the dropped files, or none for a carried clip.
    using DropBlock = std::function<void(HLAudiolineBackView *view, qint64 index,
                                         const std::optional<QStringList> &paths)>;

    explicit HLAudiolineBackView(QWidget *parent = nullptr);

    void setUpMouseDrop(DropBlock drop) { m_blkDrop = std::move(drop); }
    // -1: no marker.
    qint64 iDropIndex() const { return qint64(dMark()); }
    void setIDropIndex(qint64 index) { setDMark(double(index)); }

protected:
    double markOf(QPointF position, const QMimeData *data) const override;
    QRectF markRect(double mark) const override;
    void dropped(double mark, const std::optional<QStringList> &files) override;

private:
    DropBlock m_blkDrop;
};

#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QMimeData;
class QPainter;

// A view behind cells that takes drops: a drag of its own private type, and files from outside
// where it takes them too, and only while no sheet is up. While a drag hovers the view is
// marked where it would land (a boundary index, an x or a y: the subclass says) and the mark
// is drawn in green; the drop is handed on at the mark of its own position, with the files it
// carries, or none for the program's own drag.
class HLDropMarkerView : public QWidget
{
    Q_OBJECT
public:
    HLDropMarkerView(QString pboardType, bool takesFiles, QWidget *parent = nullptr);

protected:
    // -1: no mark.
    double dMark() const { return m_dMark; }
    void setDMark(double mark);

    // The mark of a drag at position (the view's coordinates), 0 or more.
    virtual double markOf(QPointF position, const QMimeData *data) const = 0;
    // The green rectangle of mark, in the view's coordinates.
    virtual QRectF markRect(double mark) const = 0;
    // The drop at mark, handed on once the view is unmarked.
    virtual void dropped(double mark, const std::optional<QStringList> &files) = 0;

    // The mark, when there is one; a subclass that paints more calls it last.
    void drawMark(QPainter &painter) const;

    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Accepts and marks what the view takes; false (and ignored) otherwise.
    bool p_track(QDropEvent *event);

    QString m_strPboardType;
    bool m_bTakesFiles = false;
    double m_dMark = -1;
};

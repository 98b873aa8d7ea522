#pragma once

#include <QImage>
#include <QLabel>
#include <QStringList>

// The button picture of the menu editor; while editable it takes a picture dropped on it: the
// picture itself when the drag carries one, else the local files, left for its taker to read.
class DVDImageWell : public QLabel
{
    Q_OBJECT
public:
    explicit DVDImageWell(QWidget *parent = nullptr);

    void setEditable(bool editable) { m_editable = editable; }
    void setImage(const QImage &image);

signals:
    void imageDropped(const QImage &image);
    void filesDropped(const QStringList &paths);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_editable = false;
};

/*
 * A framed, centred label that shows a picture scaled to fit and, while editable, takes drops. A
 * drag is accepted when it carries image data or URLs; on drop, usable image data wins, otherwise
 * only local-file URLs are emitted.
 */
#include "dvd/ui/DVDImageWell.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>

DVDImageWell::DVDImageWell(QWidget *parent) : QLabel(parent)
{
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
}

void DVDImageWell::setImage(const QImage &image)
{
    if (image.isNull()) {
        clear();
        return;
    }
    // The 4-pixel margin keeps the picture inside the frame: an 800×400 image in a 200×150 well
    // becomes 196×98.
    setPixmap(QPixmap::fromImage(image.scaled(size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void DVDImageWell::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_editable && event->mimeData() && (event->mimeData()->hasImage() || event->mimeData()->hasUrls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DVDImageWell::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!m_editable || !data) {
        event->ignore();
        return;
    }
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // Image data of zero width falls through to the URL path instead of being emitted.
        if (image.width() > 0) {
            event->acceptProposedAction();
            emit imageDropped(image);
            return;
        }
    }
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    // A drop made only of non-local URLs is refused.
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

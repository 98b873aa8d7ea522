/*
 * A flat list model of the media files under one folder, filled by a recursive background scan and
 * decorated by the shared AmbrelleThumbnailer. setFolder resets the model at once and starts the
 * scan. A generation counter and a weak token drop results that belong to an older folder or
 * arrive after the model is gone. Rows give the file name, an escaped tooltip, the full path
 * through PathRole, and a thumbnail or a placeholder. Drags carry file URLs in row order, and a
 * ready thumbnail refreshes only its own row's decoration.
 */
#include "Frameworks/Ambrelle/AmbrelleMediaModel.h"

#include "Frameworks/Ambrelle/AmbrelleThumbnailer.h"
#include "Platform/Foundation/HLDispatch.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QMimeData>
#include <QPixmap>
#include <QTextDocument>
#include <QUrl>

namespace {

// Compared case-insensitively with the file's suffix. Video files are recognised by
// AmbrelleThumbnailer::isVideoPath instead.
const QStringList kPhotoSuffixes = {"jpg", "jpeg", "png", "tif", "tiff", "gif", "bmp", "webp", "heic", "heif"};

} // namespace

AmbrelleMediaModel::AmbrelleMediaModel(AmbrelleThumbnailer &thumbnailer, QObject *parent)
    : QAbstractListModel(parent), m_thumbnailer(thumbnailer)
{
    connect(&m_thumbnailer, &AmbrelleThumbnailer::thumbnailReady, this,
            [this](const QString &path, const QImage &) { p_thumbnailReady(path); });
}

bool AmbrelleMediaModel::isMediaPath(const QString &path)
{
    return kPhotoSuffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive) ||
           AmbrelleThumbnailer::isVideoPath(path);
}

// Runs on a worker thread and touches no member state. It walks subfolders too, keeps readable
// media files only, and sorts by full path ignoring case. An empty folder name yields an empty
// list without scanning.
QStringList AmbrelleMediaModel::listMedia(const QString &folder)
{
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    QDirIterator it(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isMediaPath(path))
            paths.append(path);
    }
    paths.sort(Qt::CaseInsensitive);
    return paths;
}

void AmbrelleMediaModel::setFolder(const QString &folder)
{
    m_folder = folder;
    // Each call takes a new generation number, and a scan only applies its result if its number is
    // still the current one.
    const quint64 generation = ++m_generation;
    // Thumbnails queued for the previous folder are dropped.
    m_thumbnailer.cancelPending();
    beginResetModel();
    m_paths.clear();
    // An empty folder leaves the model empty and not listing, and no scan starts.
    m_bIsListing = !folder.isEmpty();
    endResetModel();
    if (folder.isEmpty())
        return;
    // The worker only carries this pointer back; it is used on the main thread, and only
    // while the token says the model still exists.
    const std::weak_ptr<int> alive = m_alive;
    AmbrelleMediaModel *self = this;
    HLDispatch::inBackground([alive, self, folder, generation] {
        const QStringList paths = listMedia(folder);
        // The result is posted to the main thread, which is where the model's state may change.
        HLDispatch::onMain([alive, self, paths, generation] {
            // A folder chosen since then wins.
            if (!alive.lock() || generation != self->m_generation)
                return;
            // The whole list is replaced in a single reset, and listed then lets the widget
            // refresh its state.
            self->beginResetModel();
            self->m_paths = paths;
            self->m_bIsListing = false;
            self->endResetModel();
            emit self->listed();
        });
    });
}

int AmbrelleMediaModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_paths.size());
}

QVariant AmbrelleMediaModel::data(const QModelIndex &index, int role) const
{
    // Rejects rows past the end, which can occur for an index taken before a reset.
    if (!index.isValid() || index.row() >= m_paths.size())
        return {};
    const QString &path = m_paths[index.row()];
    switch (role) {
    case Qt::DisplayRole: return QFileInfo(path).fileName();
    // convertFromPlainText escapes the path, so the characters in a file name are shown literally
    // and not read as markup.
    case Qt::ToolTipRole: return Qt::convertFromPlainText(path, Qt::WhiteSpaceNoWrap); // tips read markup
    case PathRole: return path;
    case Qt::DecorationRole: {
        const QImage thumbnail = m_thumbnailer.thumbnailOf(path);
        if (thumbnail.isNull()) {
            // Until the thumbnail comes: a dark frame of its size, so every cell is laid out alike.
            static const QPixmap waiting = [] {
                QPixmap pixmap(AmbrelleThumbnailer::kThumbnailWidth, AmbrelleThumbnailer::kThumbnailHeight);
                pixmap.fill(QColor(40, 40, 40));
                return pixmap;
            }();
            return waiting;
        }
        return QPixmap::fromImage(thumbnail);
    }
    default: return {};
    }
}

Qt::ItemFlags AmbrelleMediaModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList AmbrelleMediaModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

// Rows are sorted so the URLs follow list order whatever order the selection was made in. By Qt's
// convention the caller takes ownership of the returned QMimeData.
QMimeData *AmbrelleMediaModel::mimeData(const QModelIndexList &indexes) const
{
    QModelIndexList sorted = indexes;
    std::sort(sorted.begin(), sorted.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<QUrl> urls;
    for (const QModelIndex &index : sorted)
        urls.append(QUrl::fromLocalFile(index.data(PathRole).toString()));
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void AmbrelleMediaModel::p_thumbnailReady(const QString &path)
{
    // A path not in the current list, such as a thumbnail for a folder that has since been
    // replaced, is ignored.
    const qsizetype row = m_paths.indexOf(path);
    if (row < 0)
        return;
    const QModelIndex changed = index(int(row));
    emit dataChanged(changed, changed, {Qt::DecorationRole});
}

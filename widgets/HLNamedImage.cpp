/*
 * Loads each named picture from the resource folder's Images once and caches its icon and pixel
 * size by name. The icon, size and pixmap calls all answer from that cache. A missing file is
 * cached too, as a null icon and an empty size, so it is not looked for again.
 */
#include "widgets/HLNamedImage.h"

#include "widgets/HLResourceFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

namespace {

struct Entry
{
    QIcon icon;
    QSize size;
};

const Entry &entryOf(const QString &name)
{
    static QHash<QString, Entry> entries;
    auto found = entries.find(name);
    if (found == entries.end()) {
        Entry entry;
        const QString file = HLNamedImage::filePath(name);
        if (QFileInfo::exists(file)) {
            entry.icon = QIcon(file); // picks up the "@2x" twin by itself
            entry.size = QImageReader(file).size();
        }
        found = entries.insert(name, entry);
    }
    return *found;
}

} // namespace

QIcon HLNamedImage::icon(const QString &name)
{
    return entryOf(name).icon;
}

QSize HLNamedImage::size(const QString &name)
{
    return entryOf(name).size;
}

QPixmap HLNamedImage::pixmap(const QString &name, qreal devicePixelRatio)
{
    const Entry &entry = entryOf(name);
    if (entry.icon.isNull())
        return {};
    // The icon is asked at the single-resolution file's size; at a ratio of 2 it can serve the
    // double-resolution twin.
    return entry.icon.pixmap(entry.size, devicePixelRatio);
}

QString HLNamedImage::filePath(const QString &name)
{
    return QDir(HLResourceFolder::path()).filePath(QStringLiteral("Images/%1.png").arg(name));
}

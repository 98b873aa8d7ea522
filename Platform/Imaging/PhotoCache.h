#pragma once

#include "Platform/Imaging/JpegIntegrity.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

// Photos decoded for drawing, shared by everyone who draws the same part of the same file at
// the same size: the parallel copies of a project in an export decode each photo once, not
// once per copy. The most recently used pictures are kept up to a memory bound; a file that
// changes on disk is read afresh, even one written over with its size and modification time
// given back (as a restore does). A JPEG's data is walked once, not at every part and size read
// of it, while the file stays as it was. Safe on any thread; a picture being decoded is waited for,
// not decoded twice.
class PhotoCache
{
public:
    explicit PhotoCache(qint64 byteLimit);

    // The one the engine's renderers share.
    static PhotoCache &shared();

    // PhotoReader's picture of path: region (upright pixels; empty for the whole photo) fitted
    // inside limit. A null image with the reason in error when it cannot be read; what the
    // reader warned of a picture it gave (a part of a JPEG cut short) in warning.
    QImage photo(const QString &path, const QRect &region, const QSize &limit, QString *error = nullptr,
                 QString *warning = nullptr);

private:
    // Path, device, inode, size and status change time (ns): the change time moves on every
    // write and every change of the file's times, and the inode tells a file put in its place.
    using FileKey = std::tuple<QString, quint64, quint64, qint64, qint64>;
    // The file's key, region, limit.
    using Key = std::tuple<QString, quint64, quint64, qint64, qint64, int, int, int, int, int, int>;
    struct Entry;

    static FileKey p_fileKeyOf(const QString &path);
    void p_keepWithinLimit();

    const qint64 m_byteLimit;
    std::mutex m_mutex;
    std::map<Key, std::shared_ptr<Entry>> m_entries;
    std::list<Key> m_recent; // least recently used first
    qint64 m_bytes = 0;
    std::map<FileKey, JpegIntegrity::Data> m_checked;
};

#include "Platform/Imaging/PhotoCache.h"

#include "Platform/Imaging/PhotoReader.h"

#include <QFile>
#include <QFileInfo>

#include <condition_variable>

#include <sys/stat.h>

namespace {

// Walks kept at most: far more files than an export draws at once, each a path and a few numbers.
constexpr size_t kMostChecked = 4096;

} // namespace

struct PhotoCache::Entry
{
    bool done = false;
    QImage image;
    QString error;
    QString warning;
    std::condition_variable ready;
    std::list<Key>::iterator recent;
};

PhotoCache::PhotoCache(qint64 byteLimit)
    : m_byteLimit(byteLimit)
{
}

PhotoCache &PhotoCache::shared()
{
    // Room for two dozen photos at the size an HD export draws them.
    static PhotoCache cache(qint64(256) << 20);
    return cache;
}

PhotoCache::FileKey PhotoCache::p_fileKeyOf(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat status = {};
    if (::stat(QFile::encodeName(absolute).constData(), &status) != 0)
        return {absolute, 0, 0, -1, 0};
    return {absolute, quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

QImage PhotoCache::photo(const QString &path, const QRect &region, const QSize &limit, QString *error,
                         QString *warning)
{
    const FileKey fileKey = p_fileKeyOf(path);
    const Key key = std::tuple_cat(fileKey, std::make_tuple(region.x(), region.y(), region.width(), region.height(),
                                                            limit.width(), limit.height()));
    std::unique_lock lock(m_mutex);
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        const std::shared_ptr<Entry> entry = found->second;
        entry->ready.wait(lock, [&] { return entry->done; });
        if (error)
            *error = entry->error;
        if (warning)
            *warning = entry->warning;
        if (entry->image.isNull())
            return {};
        // It may have been let go while this thread waited.
        if (const auto kept = m_entries.find(key); kept != m_entries.end() && kept->second == entry)
            m_recent.splice(m_recent.end(), m_recent, entry->recent);
        return entry->image;
    }
    auto entry = std::make_shared<Entry>();
    entry->recent = m_recent.insert(m_recent.end(), key);
    m_entries.emplace(key, entry);
    PhotoReader reader(path);
    if (const auto checked = m_checked.find(fileKey); checked != m_checked.end())
        reader.setIntegrity(checked->second);
    lock.unlock();

    reader.setLimit(limit);
    reader.setRegion(region);
    QImage image = reader.read();
    const QString reason = reader.errorString();
    const QString warned = reader.warning();

    lock.lock();
    if (const auto checked = reader.integrity()) {
        if (m_checked.size() >= kMostChecked)
            m_checked.clear();
        m_checked.emplace(fileKey, *checked);
    }
    entry->image = image;
    entry->error = reason;
    entry->warning = warned;
    entry->done = true;
    entry->ready.notify_all();
    if (image.isNull()) {
        // Failures are not kept: the next ask tries again.
        m_recent.erase(entry->recent);
        m_entries.erase(key);
    } else {
        m_recent.splice(m_recent.end(), m_recent, entry->recent);
        m_bytes += image.sizeInBytes();
        p_keepWithinLimit();
    }
    if (error)
        *error = reason;
    if (warning)
        *warning = warned;
    return image;
}

void PhotoCache::p_keepWithinLimit()
{
    // The newest picture stays even when it alone is over the bound; pictures still being
    // read are not counted yet.
    for (auto it = m_recent.begin(); m_bytes > m_byteLimit && std::next(it) != m_recent.end();) {
        const auto entry = m_entries.find(*it);
        if (!entry->second->done) {
            ++it;
            continue;
        }
        m_bytes -= entry->second->image.sizeInBytes();
        m_entries.erase(entry);
        it = m_recent.erase(it);
    }
}

/*
 * Keeps one shared template pool per render type (slideshow, transition, text) in a process-wide
 * registry guarded by a mutex. A pool is created empty on first request, and setupOf fills it from
 * a folder of template subfolders. Each subfolder's property lists name a content composition, an
 * optional index composition and a thumbnail, which are loaded into items. Lookups by name and
 * random picks then read that fixed item list.
 */
#include "SourceHL/Model/Render/HLQuartzPool.h"

#include "Platform/Foundation/HLStoredImage.h"

#include "Platform/Composer/Composition.h"
#include "Platform/Composer/SlideTiming.h"
#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLPropertyList.h"
#include "Platform/Foundation/HLPropertyListError.h"
#include "SourceHL/Common/HLQuartzKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QtDebug>

#include <mutex>

namespace {

std::mutex &registryLock()
{
    static std::mutex lock;
    return lock;
}

QHash<QString, std::shared_ptr<HLQuartzPool>> &registry()
{
    static QHash<QString, std::shared_ptr<HLQuartzPool>> pools;
    return pools;
}

void reportFailure(const QString &what)
{
    qWarning().noquote() << QStringLiteral("Failed In %1").arg(what);
}

} // namespace

// The registry key of a type; any other type gives an empty key, which quartzPoolOf refuses.
QString HLQuartzPool::p_quartzKey(HLRenderType type)
{
    switch (type) {
    case HLRenderTypeSlideshow: return QStringLiteral("Slideshow");
    case HLRenderTypeTransition: return QStringLiteral("Transition");
    case HLRenderTypeText: return QStringLiteral("Text");
    default: return {};
    }
}

std::shared_ptr<HLQuartzPool> HLQuartzPool::quartzPoolOf(HLRenderType type)
{
    const QString key = p_quartzKey(type);
    HL_ASSERT(!key.isEmpty(), "wrong type");
    std::lock_guard lock(registryLock());
    // operator[] inserts a null entry for a new key, which is filled just below, so every caller
    // of one type shares the same pool.
    auto &pool = registry()[key];
    if (!pool)
        pool.reset(new HLQuartzPool(type));
    return pool;
}

void HLQuartzPool::setupOf(const QString &folder, HLRenderType type)
{
    const std::shared_ptr<HLQuartzPool> pool = quartzPoolOf(type);
    // Once items are set, later calls return without reading any folder. An empty result leaves
    // them unset, so a later call may load again.
    if (pool->m_aryItems)
        return;
    auto items = p_quartzItemsOf(type, folder);
    if (!items.isEmpty())
        pool->m_aryItems = std::move(items);
}

QList<std::shared_ptr<const HLQuartzItem>> HLQuartzPool::p_quartzItemsOf(HLRenderType type, const QString &folder)
{
    QList<std::shared_ptr<const HLQuartzItem>> result;
    // Name order, not the file system's: the list, its random picks and duplicate lookups are then
    // the same on every machine.
    const QDir kindDir(folder);
    for (const QString &entry : kindDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(kindDir.filePath(entry));
        for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
            // Only files with the property-list suffix are read; a file that fails to parse is
            // skipped.
            if (QFileInfo(file).suffix() != kPlistFileType)
                continue;
            QVariantMap info;
            try {
                info = HLPropertyList::readDictionary(dir.filePath(file));
            } catch (const HLPropertyListError &) {
                continue; // not a property list of ours
            }
            const QString contentName = HLPropertyList::string(info, kQuartzKeyName);
            const QString indexName = HLPropertyList::string(info, kQuartzKeyIndex);
            const QString thumbName = HLPropertyList::string(info, kQuartzKeyThumbName);
            const SlideTiming timing = SlideTiming::fromInfo(info);

            QString error;
            const auto content = contentName.isEmpty()
                                     ? nullptr
                                     : Composition::load(dir.filePath(contentName), timing, &error);
            const QImage thumb = thumbName.isEmpty() ? QImage() : QImage(dir.filePath(thumbName));
            // An item needs both a loaded content composition and a readable thumbnail; without
            // either it is reported and left out.
            if (!content || thumb.isNull()) {
                reportFailure(content ? dir.filePath(contentName) + QStringLiteral(" (thumbnail)")
                                      : dir.filePath(file) + QStringLiteral(": ") + error);
                continue;
            }
            // A slideshow without a working index composition would leave its slides empty for
            // ever: derive the indexes from what the main composition draws.
            std::shared_ptr<const Composition> indexes;
            if (!indexName.isEmpty())
                indexes = Composition::load(dir.filePath(indexName), timing, &error);
            // Only slideshows fall back to an index derived from the content; other types keep a
            // null index when theirs is absent or fails to load.
            if (!indexes && type == HLRenderTypeSlideshow)
                indexes = content->indexComposition();

            // completeBaseName drops only the last suffix: a content file "Holiday.v2.x" gives the
            // name "Holiday.v2".
            const QString name = QFileInfo(contentName).completeBaseName();
            info.insert(kQuartzKeyName, name);
            // One stored picture per template: the items made from it share its encoding.
            info.insert(kQuartzKeyThumbName, QVariant::fromValue(HLStoredImage(thumb)));
            result.append(std::make_shared<HLQuartzItem>(type, name, content, indexes, thumb, info));
        }
    }
    return result;
}

QStringList HLQuartzPool::quartzNames() const
{
    QStringList names;
    if (m_aryItems)
        for (const auto &item : *m_aryItems)
            names.append(item->strName());
    return names;
}

std::shared_ptr<const HLQuartzItem> HLQuartzPool::quartzOf(const QString &name) const
{
    // The first item of that name wins; with the name-ordered load this choice is the same on
    // every machine.
    if (m_aryItems)
        for (const auto &item : *m_aryItems)
            if (item->strName() == name)
                return item;
    return nullptr;
}

std::optional<QVariantMap> HLQuartzPool::infoDicOf(const QString &name) const
{
    const auto item = quartzOf(name);
    return item ? std::optional<QVariantMap>(item->dicInfo()) : std::nullopt;
}

std::optional<QVariantMap> HLQuartzPool::randomInfoDic() const
{
    const QStringList names = quartzNames();
    if (names.isEmpty())
        return std::nullopt;
    // Uniform modulo pick: with three names and a generated 10, 10 % 3 = 1 picks the second name.
    return infoDicOf(names.at(int(QRandomGenerator::global()->generate() % quint32(names.size()))));
}

/*
 * Turns a slideshow item and a set of its logic indexes into picture entries and the template's
 * image list. renderCachesAt walks the indexes and skips any index past the item's count or whose
 * render item yields no entry. It reuses an entry already made in this call when a cache ID
 * repeats, and stamps each entry with its generation, place and video state. renderImages lays out
 * one ID or empty string per logic item.
 */
#include "SourceHL/Model/Render/HLSlideshowItemRenderCache.h"

#include "SourceHL/Model/Render/HLRenderCache.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"

QList<std::shared_ptr<HLRenderCache>> HLSlideshowItemRenderCache::renderCachesAt(
    const HLSlideshowItem &item, HLMediaTime time, const HLSlideshowItem::IndexSet &indexes)
{
    QList<std::shared_ptr<HLRenderCache>> caches;
    for (const std::size_t index : indexes) {
        // Indexes at or past the item's logic count are dropped without notice.
        if (index >= item.logicItemsCount())
            continue;
        const ResourceRenderRange range = item.resourceRenderRangeAt(index);
        const bool contains = renderRangeContains(range, float(time.seconds()));
        const auto renderItem = item.logicRenderItemAt(index);
        const QString cacheID = HLRenderCache::cacheIDOf(*renderItem);
        std::shared_ptr<HLRenderCache> cache;
        // Two indexes whose render items give the same cache ID share one entry; the later index
        // stamps it last, so place and video time come from that index.
        for (const auto &made : caches) {
            if (made->strCacheID() == cacheID)
                cache = made;
        }
        if (!cache) {
            cache = HLRenderCache::renderCacheOf(renderItem);
            if (!cache)
                continue;
            caches.append(cache);
        }
        const bool video = renderItem->oResource()->isVideo();
        cache->setIGeneration(item.renderGenerationOf({index}));
        cache->setPlace({item.oSlideshowInfo() ? item.oSlideshowInfo()->strName() : QString(), index,
                         item.logicItemsCount()});
        cache->setBIsResourceVideo(video);
        // A video stays resident only while its render range holds the local time, but its last
        // render time is set even outside the range.
        cache->setBIsResidentVideo(contains && video);
        if (video)
            cache->setDLastRenderTime(renderRangeRenderTime(range, time));
    }
    return caches;
}

QStringList HLSlideshowItemRenderCache::renderImages(const HLSlideshowItem &item,
                                                     const HLSlideshowItem::IndexSet &indexes)
{
    QStringList images;
    for (std::size_t index = 0; index < item.logicItemsCount(); ++index)
        images.append(indexes.count(index) ? HLRenderCache::cacheIDOf(*item.logicRenderItemAt(index)) : QString());
    return images;
}

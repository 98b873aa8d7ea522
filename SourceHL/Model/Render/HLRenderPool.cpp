#include "SourceHL/Model/Render/HLRenderPool.h"

#include "Platform/Imaging/ParallelRows.h"

#include <algorithm>
#include <vector>

namespace {

// A picture's work in ParallelRows' units (pixels): a photo's preview decoded and edited.
constexpr long long kWorkPerPicture = 1920LL * 1080;

} // namespace

void HLRenderPool::clear()
{
    std::lock_guard lock(m_oLock);
    m_dicRenders.clear();
}

void HLRenderPool::clearBy(const QStringList &cacheIDs)
{
    std::lock_guard lock(m_oLock);
    for (const QString &cacheID : cacheIDs)
        m_dicRenders.remove(cacheID);
}

void HLRenderPool::syncWith(const Caches &caches, const TaskMaker &maker)
{
    QHash<QString, std::shared_ptr<HLRenderCache>> old;
    {
        std::lock_guard lock(m_oLock);
        old.swap(m_dicRenders);
    }
    QHash<QString, std::shared_ptr<HLRenderCache>> renders;
    for (const auto &cache : caches) {
        if (!cache)
            continue;
        const std::shared_ptr<HLRenderCache> previous = old.value(cache->strCacheID());
        if (cache->isDifferentVideoCache(previous.get())) {
            cache->updateRenderTask(maker(*cache));
            // The request to keep a video loaded goes to one task only.
            cache->setBIsResidentVideo(false);
        } else {
            cache->keepTheSameContent(*previous);
        }
        renders.insert(cache->strCacheID(), cache);
        cache->setBIsCacheDirty(false);
    }
    std::lock_guard lock(m_oLock);
    m_dicRenders.swap(renders);
}

void HLRenderPool::renderContent()
{
    renderContent(loadedCacheHashIDs());
}

void HLRenderPool::renderContent(const QStringList &cacheIDs)
{
    std::vector<std::shared_ptr<HLRenderCache>> pending;
    {
        std::lock_guard lock(m_oLock);
        for (const QString &cacheID : cacheIDs) {
            const std::shared_ptr<HLRenderCache> cache = m_dicRenders.value(cacheID);
            if (cache && !cache->bHasRun() && std::find(pending.begin(), pending.end(), cache) == pending.end())
                pending.push_back(cache);
        }
    }
    p_run(pending);
}

void HLRenderPool::p_run(const std::vector<std::shared_ptr<HLRenderCache>> &pending)
{
    if (pending.empty())
        return;
    // A lone picture shares its rows' work out itself.
    if (pending.size() == 1) {
        pending.front()->cacheContent();
        return;
    }
    // Each task loads and edits its own picture (a photo's decode is most of it): each is a
    // band of its own, and keeps its rows' work to itself. Shared out, that work would take
    // the helpers from the pictures not started yet, which the caller would then make in turn.
    ImagingThreads::forEachBand(int(pending.size()), kWorkPerPicture, [&](int begin, int end) {
        const ImagingThreads::SerialBands serial;
        for (int i = begin; i < end; ++i)
            pending[size_t(i)]->cacheContent();
    });
}

Picture HLRenderPool::contentOf(const QString &cacheID)
{
    std::shared_ptr<HLRenderCache> cache;
    {
        std::lock_guard lock(m_oLock);
        cache = m_dicRenders.value(cacheID);
    }
    return cache ? cache->cacheContent() : Picture();
}

QStringList HLRenderPool::loadedCacheHashIDs() const
{
    std::lock_guard lock(m_oLock);
    return m_dicRenders.keys();
}

QStringList HLRenderPool::pendingCacheIDs() const
{
    std::lock_guard lock(m_oLock);
    QStringList pending;
    for (auto it = m_dicRenders.cbegin(); it != m_dicRenders.cend(); ++it) {
        if (!it.value()->bHasRun())
            pending.append(it.key());
    }
    return pending;
}

/*
 * Makes each slideshow frame of the timeline at a time. Each call takes pending clear requests and
 * finds the item on screen. It keeps or renews the template, transition and preloaded-next
 * renderers, lists the picture entries of the current and next items, and brings the render pool
 * in line with them. It then returns an operation that makes the pictures and composes the frame.
 * The cache update writes renderers, image lists, shown indexes and the last item ID; the
 * operation reads them through a weak reference when it runs and moves the image lists out. Clear
 * requests are atomic flags taken at the start of the next frame.
 */
#include "SourceHL/Model/Render/HLTimelineRender.h"

#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLDispatch.h"
#include "SourceHL/Common/HLImageHelper.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Render/HLIndexesRender.h"
#include "SourceHL/Model/Render/HLPlacedPhotoLimit.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLRenderFrameSize.h"
#include "SourceHL/Model/Render/HLRenderCache.h"
#include "SourceHL/Model/Render/HLRenderContextPool.h"
#include "SourceHL/Model/Render/HLRenderPool.h"
#include "SourceHL/Model/Render/HLSlideshowItemRenderCache.h"
#include "SourceHL/Model/Render/HLSlideshowRender.h"
#include "SourceHL/Model/Render/HLTransitionRender.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLVideoDecoder.h"
#include "SourceHL/Model/Timeline/HLBackEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLRenderEditCrop.h"
#include "SourceHL/Model/Timeline/HLRenderEditEffect.h"
#include "SourceHL/Model/Timeline/HLRenderEditRotate.h"
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"

#include <QPainter>

#include <algorithm>

namespace {

// Bit flags that combine in one atomic int; a deep clear always carries the shallow bit too.
enum ClearRequest { kClearShallow = 1, kClearDeep = 2 };

// Frame times travel in ticks; the model's item lengths and the compositions' times are seconds.
float secondsOf(HLMediaTime time)
{
    return float(time.seconds());
}

HLMediaTime timeOf(float seconds)
{
    return HLMediaTime::fromSeconds(seconds);
}

// An export's copies share each clip's decoder and ask for its frames a few at once, out of
// order by up to one per picture worker (two for a clip of twice the movie's frame rate).
constexpr int kExportFramesKeptBehind = 8;

// Clip frames decode straight to the size they are shown at rather than the clip's own; an
// export's decoders keep the frames just behind the last one asked for.
void setDecodeSize(const HLResourceItem &resource, QSizeF limit, HLRenderMode mode)
{
    // An unknown resolution leaves the decoders untouched.
    const QSizeF clip = resource.videoResolution();
    if (clip.isEmpty())
        return;
    // A clip larger than the limit on either side is reduced with maxInsideSize; a clip within the
    // limit keeps its own size, so small clips are not scaled up.
    const QSizeF fitted = clip.width() > limit.width() || clip.height() > limit.height()
                              ? HLImageHelper::maxInsideSize(clip, limit)
                              : clip;
    const QSize size = hlWholePixels(fitted);
    // Both the source and the preview object are set when each holds a non-null decoder; other
    // object kinds are skipped.
    for (const HLResourceObject &object : {resource.oResourceSource(), resource.oResourcePreview()}) {
        if (const auto *decoder = std::get_if<std::shared_ptr<HLVideoDecoder>>(&object); decoder && *decoder) {
            (*decoder)->setFrameSize(size);
            // Only export decoders keep frames behind, as its copies ask for frames out of order.
            if (mode == HLRenderModeExport)
                (*decoder)->setFramesKeptBehind(kExportFramesKeptBehind);
        }
    }
}

// The picture of one slide, made later on the render thread from what the model held when the
// task was made: copies of the render item's edits and of the owner's slide frame. A null
// picture when there is none (the frame draws the barrier in its place).
// layout: the composition of the owner's template, which places a preview photo. A photo that
// cannot be drawn is told to undrawn, when given.
HLRenderCache::Task pictureTask(const HLRenderCache &cache, const std::shared_ptr<HLSlideshowItem> &current,
                                const std::shared_ptr<HLSlideshowItem> &next, HLRenderMode mode, QSize size,
                                std::shared_ptr<const Composition> layout, std::shared_ptr<HLUndrawnPhotos> undrawn)
{
    // The entry's owner is the current item unless a next item is given and the current one does
    // not hold this render item; a preloaded photo of the next item is thus framed by the next
    // item's edit.
    const std::shared_ptr<HLRenderItem> renderItem = cache.oRenderItem();
    std::shared_ptr<HLSlideshowItem> owner = current;
    if (next && !(current && current->renderItems().contains(renderItem)))
        owner = next;
    const bool special = owner && owner->isSpecial();
    // The edits are copied now, so later edits in the model do not change a picture this task
    // makes.
    const std::shared_ptr<HLRenderItem> edits = renderItem->copy();
    const std::shared_ptr<HLRenderEditSlideshow> frameEdit = owner ? owner->oRenderEdit()->copy() : nullptr;
    const bool resident = cache.bIsResidentVideo();
    const HLMediaTime videoTime = cache.dLastRenderTime();
    // Only a non-special preview frame gets a placement limit; export and one-picture items get
    // none.
    const HLRenderItem::PlacedLimit placed =
        mode == HLRenderModePreview && !special
            ? hlPlacedPhotoLimit(std::move(layout), cache.place().index, cache.place().count, frameEdit, size)
            : nullptr;
    // Everything is captured by value, so the task can run after this function and its arguments
    // are gone.
    return [=]() -> Picture {
        const QSizeF limit(size);
        const auto resource = renderItem->oResource();
        // Export decodes video at 1.2 times the frame limit; for example, a 1000×600 limit asks
        // for 1200×720.
        if (resource->isVideo())
            setDecodeSize(*resource, mode == HLRenderModePreview ? limit : limit * 1.2, mode);
        // Loads are asked through the model's render item, which keeps them until syncLoad
        // gives them back; the edits come from the copy. The crop is cut first, at full detail.
        Picture picture = renderItem->originalImage(mode, videoTime, limit, resident, edits->oCrop().get(),
                                                    edits->oRotate().get(), placed, undrawn.get());
        // Effect and rotation apply only when the original image was obtained.
        if (!picture.isNull()) {
            picture = edits->oEffect()->render(picture);
            picture = edits->oRotate()->render(picture);
        }
        // One-picture items skip the slide frame edit.
        if (!special && frameEdit && !picture.isNull())
            picture = frameEdit->render(picture);
        // An empty or infinite extent counts as no picture, so the frame shows the barrier there.
        if (picture.isNull() || picture.extent().isEmpty() || picture.isInfinite())
            return {};
        const QImage pixels = picture.image();
        // Non-special pictures go out at their own pixels; only special ones are fitted into the
        // frame below.
        if (!special || pixels.isNull())
            return Picture::fromImage(pixels);
        const QRectF extent = picture.extent();
        const double ratio = extent.width() / extent.height();
        return Picture::fromImage(HLImageHelper::hlImageOf(limit, [&](QPainter &painter, const QRectF &rect) {
            painter.fillRect(rect, Qt::black);
            QSizeF drawn;
            // Letterboxed into the frame; for example, ratio 1.5 in a 1000×1000 frame is wider
            // than 1, so it is drawn at 1000×666.7 with 166.7 of black above and below.
            if (ratio <= rect.width() / rect.height())
                drawn = QSizeF(rect.height() * ratio, rect.height());
            else
                drawn = QSizeF(rect.width(), rect.width() / ratio);
            const QRectF target((rect.width() - drawn.width()) * 0.5, (rect.height() - drawn.height()) * 0.5,
                                drawn.width(), drawn.height());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, pixels);
        }));
    };
}

// Drops the empty strings that renderImages puts for indexes outside the set, leaving only real
// pool entries.
QStringList cacheIDsOf(const QStringList &images)
{
    QStringList ids = images;
    ids.removeAll(QString());
    return ids;
}

QString slideshowNameOf(const HLSlideshowItem &item)
{
    return item.oSlideshowInfo() ? item.oSlideshowInfo()->strName() : QString();
}

QString transitionNameOf(const HLSlideshowItem &item)
{
    return item.oTransitionInfo() ? item.oTransitionInfo()->strName() : QString();
}

} // namespace

std::shared_ptr<HLTimelineRender> HLTimelineRender::timelineRenderOf(
    const std::shared_ptr<HLTimelineItem> &timeline, bool freely, const std::shared_ptr<HLRenderSizer> &sizer,
    const std::shared_ptr<HLQuartzPool> &slideshowPool, const std::shared_ptr<HLQuartzPool> &transitionPool)
{
    // No renderer without a timeline or either template pool; the sizer may be missing.
    if (!timeline || !slideshowPool || !transitionPool)
        return nullptr;
    std::shared_ptr<HLTimelineRender> render(new HLTimelineRender());
    render->m_oTimeline = timeline;
    render->m_bFreely = freely;
    render->m_oSizer = sizer;
    render->m_oSlideshowPool = slideshowPool;
    render->m_oTransitionPool = transitionPool;
    // Each timeline renderer has its own pool, so pictures are never shared between renderers.
    render->m_oRenderPool = std::make_shared<HLRenderPool>();
    return render;
}

HLTimelineRender::~HLTimelineRender() = default;

QSize HLTimelineRender::frameSizeOf(HLRenderMode mode) const
{
    return hlRenderFrameSize(m_oSizer.get(), m_bFreely, mode);
}

// Frames ------------------------------------------------------------------------------------

QImage HLTimelineRender::renderPreview(HLMediaTime time, const RestartBlock &block)
{
    return p_render(HLRenderModePreview, time, block);
}

QImage HLTimelineRender::renderExport(HLMediaTime time)
{
    return p_render(HLRenderModeExport, time, nullptr);
}

void HLTimelineRender::renderAhead()
{
    m_oRenderPool->renderContent();
}

QImage HLTimelineRender::p_render(HLRenderMode mode, HLMediaTime time, const RestartBlock &block)
{
    // The items' own sum, not dDuration: the play step writes that while a frame renders.
    const float duration = m_oTimeline->currentDuration();
    // A zero, negative or NaN duration gives a null frame before anything is cleared or set.
    if (!(duration > 0))
        return {};
    // Clears are taken before the mode is recorded, so this frame rebuilds from the reset state.
    p_takeClearRequests();
    m_enType = mode;
    // The restart is posted at most once between shallow clears, and only for preview frames after
    // at least kRestartIndexCount indexes have been shown.
    if (mode == HLRenderModePreview && m_oLastIndexes.size() >= kRestartIndexCount && block
        && !m_bRestartPosted) {
        // The restart stops the main thread's timer and players, so it runs there.
        m_bRestartPosted = true;
        HLDispatch::onMain(block);
    }
    // The time is clamped to the range from 0 to the duration, so a late tick still draws the last
    // frame.
    const HLMediaTime kept = std::clamp(time, HLMediaTime(), timeOf(duration));
    QImage frame;
    // The operation runs at once on this thread, so the reference to frame is still valid in the
    // feedback.
    p_renderOperationOf(kept, [&frame](const QImage &image) { frame = image; })();
    return frame;
}

void HLTimelineRender::shallowClear()
{
    // fetch_or lets requests from several threads pile up until the next frame takes them.
    m_iClearRequest.fetch_or(kClearShallow);
}

void HLTimelineRender::deepClear()
{
    m_iClearRequest.fetch_or(kClearShallow | kClearDeep);
}

void HLTimelineRender::p_takeClearRequests()
{
    // All requests are taken and zeroed in one step; any request that arrives later waits for the
    // following frame.
    const int request = m_iClearRequest.exchange(0);
    if (request & kClearShallow)
        p_shallowClear();
    if (request & kClearDeep)
        m_oRenderPool->clear();
}

void HLTimelineRender::p_shallowClear()
{
    // Drops the renderers, image lists and shown indexes, so the next frame builds them anew; it
    // also re-arms the restart post.
    m_bIsSpecialNow = false;
    m_bIsSpecialPre = false;
    m_oSlideshowNow.reset();
    m_oTransitionNow.reset();
    m_oSlideshowPre.reset();
    m_oLastIndexes.clear();
    m_aryImagesNow.clear();
    m_aryImagesPre.clear();
    m_strLastSSID.clear();
    m_bRestartPosted = false;
}

std::function<void()> HLTimelineRender::p_renderOperationOf(HLMediaTime time, const FeedbackBlock &feedback)
{
    const auto current = m_oTimeline->slideshowItemAt(secondsOf(time));
    // With no item at the time or an empty frame size, the operation feeds a null image and the
    // pool is left as it is.
    if (!current || frameSizeOf(m_enType).isEmpty())
        return [feedback] { feedback(QImage()); };
    // An empty optional means the frame needs no new pictures, so the pool is not synced.
    if (const auto caches = p_updateRenderCachesAt(time))
        p_syncPool(*caches, current, m_oTimeline->nextSlideshowItemAt(secondsOf(time)));
    return p_renderOperationAt(time, feedback);
}

void HLTimelineRender::p_syncPool(const Caches &caches, const std::shared_ptr<HLSlideshowItem> &current,
                                  const std::shared_ptr<HLSlideshowItem> &next)
{
    // The loads of every listed entry are passed to syncLoad, so the model can keep or give back
    // what the frame no longer uses.
    QStringList hashIDs;
    for (const auto &cache : caches)
        hashIDs.append(cache->strHashID());
    m_oTimeline->syncLoad(hashIDs);
    const HLRenderMode mode = m_enType;
    const QSize size = frameSizeOf(mode);
    // Pictures made for another size or mode are no longer right.
    if (size != m_szPictures || mode != m_enPictures) {
        for (const auto &cache : caches)
            cache->setBIsCacheDirty(true);
        m_szPictures = size;
        m_enPictures = mode;
    }
    // The maker passes pictureTask the composition of the template named in the entry's place, or
    // none when the pool has no such template.
    m_oRenderPool->syncWith(caches, [&](const HLRenderCache &cache) {
        const auto quartz = m_oSlideshowPool->quartzOf(cache.place().strTemplate);
        return pictureTask(cache, current, next, mode, size, quartz ? quartz->oContent() : nullptr,
                           m_oUndrawnPhotos);
    });
}

// The cache update --------------------------------------------------------------------------

std::optional<HLTimelineRender::Caches> HLTimelineRender::p_updateRenderCachesAt(HLMediaTime time)
{
    // The previous renderers are kept aside so the new frame can reuse one with the same name and
    // size.
    const std::shared_ptr<HLSlideshowRender> oldNow = m_oSlideshowNow;
    const std::shared_ptr<HLTransitionRender> oldTransition = m_oTransitionNow;
    std::shared_ptr<HLSlideshowRender> oldPre = m_oSlideshowPre;
    const QSize size = frameSizeOf(m_enType);
    const auto item = m_oTimeline->slideshowItemAt(secondsOf(time));
    const bool same = item->strSSID() == m_strLastSSID;

    // An export transition that holds both its pictures needs nothing else.
    const bool fedTransition = p_isFedExportTransition();
    // Only when fedTransition holds is m_oTransitionNow known to be set, which the name check
    // relies on; an export frame whose transition already holds both pictures for the same item
    // and transition needs no update.
    if (fedTransition && same && transitionNameOf(*item) == oldTransition->strName())
        return std::nullopt;
    // Moving to another item restarts the count of shown indexes used for the restart check,
    // except while a fed export transition is running.
    if (!fedTransition && !same)
        m_oLastIndexes.clear();
    p_updateBarrier(size);

    m_strLastSSID = item->strSSID();
    m_bIsSpecialPre = false;
    m_oSlideshowPre.reset();
    // oldPre is passed by reference; if its renderer becomes the current one it is reset here, so
    // preloading cannot hand out the same renderer twice.
    m_oSlideshowNow = p_currentRenderOf(slideshowNameOf(*item), size, oldNow, oldPre);
    if (m_oSlideshowNow)
        p_updateBackground(*item, *m_oSlideshowNow);
    m_bIsSpecialNow = item->isSpecial();

    // Item-local time: the frame time minus where the item starts.
    const HLMediaTime local = time - timeOf(m_oTimeline->slideshowOffsetOf(item));
    m_oTransitionNow = p_transitionRenderOf(*item, secondsOf(local), size, oldTransition);
    Caches caches;
    p_prepareCurrent(*item, local, caches);
    // The next item is prepared only when the current item asks for a preload at this local time.
    if (item->isNeedToPreloadAt(secondsOf(local)))
        p_preloadNext(secondsOf(time), size, oldPre, caches);
    return caches;
}

// The state an export frame leaves once it has fed a transition both its pictures.
bool HLTimelineRender::p_isFedExportTransition() const
{
    return m_enType == HLRenderModeExport && !m_oSlideshowNow && m_oTransitionNow && !m_oSlideshowPre;
}

void HLTimelineRender::p_updateBarrier(QSize size)
{
    // The black barrier is redrawn only when it is missing or its size no longer matches the
    // frame.
    if (!m_imgBarrier.isNull() && m_imgBarrier.extent().size() == QSizeF(size))
        return;
    m_imgBarrier = Picture::fromImage(HLImageHelper::hlImageOf(QSizeF(size), [](QPainter &painter, const QRectF &rect) {
        painter.fillRect(rect, Qt::black);
    }));
}

// The kept renderer, else the preloaded one (which then stops being preloaded), else a new one;
// export renews a renderer that has taken many snapshots.
std::shared_ptr<HLSlideshowRender> HLTimelineRender::p_currentRenderOf(const QString &name, QSize size,
                                                                       const std::shared_ptr<HLSlideshowRender> &oldNow,
                                                                       std::shared_ptr<HLSlideshowRender> &oldPre) const
{
    std::shared_ptr<HLSlideshowRender> now;
    if (p_isSameRender(oldNow.get(), HLRenderTypeSlideshow, name, size)) {
        now = oldNow;
    } else if (p_isSameRender(oldPre.get(), HLRenderTypeSlideshow, name, size)) {
        now = oldPre;
        oldPre.reset();
    }
    // Unless the export repeat limit forces a new renderer, a kept or preloaded one that matches
    // wins.
    if (!now || (m_enType == HLRenderModeExport && now->repeatOver(kExportRepeatLimit)))
        now = std::static_pointer_cast<HLSlideshowRender>(p_renderOf(HLRenderTypeSlideshow, name));
    return now;
}

std::shared_ptr<HLTransitionRender> HLTimelineRender::p_transitionRenderOf(
    const HLSlideshowItem &item, float local, QSize size, const std::shared_ptr<HLTransitionRender> &old) const
{
    // No transition renderer when the item has no transition or the local time is outside its
    // window.
    if (!(item.bHasTransition() && item.isInTransitionAt(local)))
        return nullptr;
    const QString name = transitionNameOf(item);
    if (p_isSameRender(old.get(), HLRenderTypeTransition, name, size))
        return old;
    return std::static_pointer_cast<HLTransitionRender>(p_renderOf(HLRenderTypeTransition, name));
}

// The current item's pictures; an outgoing transition picture drawn from anything else is stale.
void HLTimelineRender::p_prepareCurrent(const HLSlideshowItem &item, HLMediaTime local, Caches &caches)
{
    // A one-picture item uses index 0 only; otherwise the template's index renderer picks the
    // indexes at the item's meta time.
    const IndexSet indexes =
        item.isSpecial() ? IndexSet{0} : p_indexSetOf(item, item.slideshowMetaTimeAt(secondsOf(local)));
    caches.append(HLSlideshowItemRenderCache::renderCachesAt(item, local, indexes));
    m_aryImagesNow = HLSlideshowItemRenderCache::renderImages(item, indexes);
    // Records which item, template, images and generation the current pictures come from, so a
    // transition's A picture can be checked against it.
    m_oFromNow = p_drawnFromOf(item, indexes, m_aryImagesNow);
    if (m_oTransitionNow && m_oTransitionNow->bHasImageA() && m_oTransitionNow->oImageAFrom() != m_oFromNow)
        m_oTransitionNow->updateImageA(Picture());
    // Only preview collects the shown indexes, and they accumulate across frames of the same item.
    if (m_enType == HLRenderModePreview)
        m_oLastIndexes.insert(indexes.begin(), indexes.end());
}

// The next item's renderer and pictures, made while the current item closes; an incoming
// transition picture drawn from anything else is stale.
void HLTimelineRender::p_preloadNext(float time, QSize size, std::shared_ptr<HLSlideshowRender> oldPre,
                                     Caches &caches)
{
    const auto next = m_oTimeline->nextSlideshowItemAt(time);
    if (!next)
        return;
    const QString name = slideshowNameOf(*next);
    std::shared_ptr<HLSlideshowRender> pre = oldPre;
    if (!p_isSameRender(oldPre.get(), HLRenderTypeSlideshow, name, size))
        pre = std::static_pointer_cast<HLSlideshowRender>(p_renderOf(HLRenderTypeSlideshow, name));
    if (pre)
        p_updateBackground(*next, *pre);
    m_bIsSpecialPre = next->isSpecial();
    m_oSlideshowPre = pre;

    // The incoming item's indexes are picked at its meta time 0, and its entries are stamped at
    // local time 0.
    const IndexSet indexes = next->isSpecial() ? IndexSet{0} : p_indexSetOf(*next, 0);
    caches.append(HLSlideshowItemRenderCache::renderCachesAt(*next, HLMediaTime(), indexes));
    m_aryImagesPre = HLSlideshowItemRenderCache::renderImages(*next, indexes);
    m_oFromPre = p_drawnFromOf(*next, indexes, m_aryImagesPre);
    if (m_oTransitionNow && m_oTransitionNow->bHasImageB() && m_oTransitionNow->oImageBFrom() != m_oFromPre)
        m_oTransitionNow->updateImageB(Picture());
}

// A renderer holds the background of the item and edit it was last given; a one-picture item
// shows none.
void HLTimelineRender::p_updateBackground(const HLSlideshowItem &item, HLSlideshowRender &render)
{
    if (item.isSpecial())
        return;
    // Records the item ID and back-edit generation; the empty fields take no part in this check.
    const HLDrawnFrom from{item.strSSID(), {}, {}, item.oBackEdit()->iDirtyGeneration()};
    // A change in the background flag forces a redraw even when the source matches.
    const bool flagChanged = item.oBackEdit()->bBackground() != render.hasBackground();
    if (render.oBackgroundFrom() == from && !flagChanged)
        return;
    render.updateBackground(
        Picture::fromImage(item.oBackEdit()->backgroundOf(render.szSize(), m_oUndrawnPhotos.get())), from);
}

HLTimelineRender::IndexSet HLTimelineRender::p_indexSetOf(const HLSlideshowItem &item, float metaTime) const
{
    // An index renderer is made anew for each call from the template's index data; without one,
    // the set is empty.
    const auto indexes =
        std::static_pointer_cast<HLIndexesRender>(p_renderOf(HLRenderTypeGeneral, slideshowNameOf(item)));
    if (!indexes)
        return {};
    return indexes->indexSetAt(metaTime, item.logicItemsCount());
}

HLDrawnFrom HLTimelineRender::p_drawnFromOf(const HLSlideshowItem &item, const IndexSet &indexes,
                                            const QStringList &images) const
{
    // The larger of the render and back-edit generations; for example, 7 and 9 give 9, so an
    // edited background also marks transition pictures stale.
    quint64 generation = item.renderGenerationOf(indexes);
    if (!item.isSpecial())
        generation = std::max(generation, item.oBackEdit()->iDirtyGeneration());
    return {item.strSSID(), slideshowNameOf(item), images, generation};
}

// Renderers ---------------------------------------------------------------------------------

bool HLTimelineRender::p_isSameRender(const HLRender *render, HLRenderType type, const QString &name,
                                      QSize size) const
{
    HL_ASSERT(!name.isEmpty(), "what the hell");
    if (!render || render->strName() != name)
        return false;
    // Index renderers match by name alone; slideshow and transition renderers must also match the
    // frame size.
    return type == HLRenderTypeGeneral || render->szSize() == QSizeF(size);
}

std::shared_ptr<HLRender> HLTimelineRender::p_renderOf(HLRenderType type, const QString &name) const
{
    HL_ASSERT(!name.isEmpty(), "what the hell");
    // The size of the current mode; free renderers ignore it.
    const QSize size = frameSizeOf(m_enType);
    switch (type) {
    case HLRenderTypeSlideshow: {
        const auto quartz = m_oSlideshowPool->quartzOf(name);
        const auto composition = quartz ? quartz->oContent() : nullptr;
        if (m_bFreely)
            return HLSlideshowRender::initFreely(true, name, composition);
        return HLSlideshowRender::initSized(size, name, composition);
    }
    case HLRenderTypeGeneral: {
        const auto quartz = m_oSlideshowPool->quartzOf(name);
        return HLIndexesRender::initFreely(m_bFreely, name, quartz ? quartz->oIndexes() : nullptr);
    }
    case HLRenderTypeTransition: {
        const auto quartz = m_oTransitionPool->quartzOf(name);
        const auto composition = quartz ? quartz->oContent() : nullptr;
        if (m_bFreely)
            return HLTransitionRender::initFreely(true, name, composition);
        return HLTransitionRender::initSized(size, name, composition);
    }
    default:
        return nullptr;
    }
}

// The frame ---------------------------------------------------------------------------------

std::function<void()> HLTimelineRender::p_renderOperationAt(HLMediaTime time, const FeedbackBlock &feedback)
{
    const auto item = m_oTimeline->slideshowItemAt(secondsOf(time));
    const float local = secondsOf(time - timeOf(m_oTimeline->slideshowOffsetOf(item)));
    // The outgoing item's meta time at its end, which the transition's A picture is drawn at.
    const float endTime = item->slideshowMetaTimeAt(item->slideshowDuration());
    // The incoming item is drawn at its start for the transition's B picture.
    const float startTime = 0;
    const float transitionTime = item->transitionMetaTimeAt(local);
    const float currentTime = item->slideshowMetaTimeAt(local);
    // The operation holds this renderer weakly and reads its state only when it runs.
    const std::weak_ptr<HLTimelineRender> weak = weak_from_this();
    return [weak, feedback, endTime, startTime, transitionTime, currentTime] {
        const auto self = weak.lock();
        // If the renderer is gone, the feedback still gets a null image.
        if (!self) {
            if (feedback)
                feedback(QImage());
            return;
        }
        const HLRenderMode mode = self->m_enType;
        const bool specialNow = self->m_bIsSpecialNow;
        const bool specialPre = self->m_bIsSpecialPre;
        const auto now = self->m_oSlideshowNow;
        const auto transition = self->m_oTransitionNow;
        const auto pre = self->m_oSlideshowPre;
        HLRenderPool &pool = *self->m_oRenderPool;
        QStringList imagesNow;
        QStringList imagesPre;
        // The lists are moved out of the members, so running the operation a second time without a
        // new update sees empty lists.
        imagesNow.swap(self->m_aryImagesNow);
        imagesPre.swap(self->m_aryImagesPre);

        // A transition still to be fed both its pictures waits for both items' at once.
        if (transition && !transition->bHasImageA() && !transition->bHasImageB())
            self->p_renderContentFor(imagesNow + imagesPre, pool);

        QImage frame;
        if (transition) {
            if (!transition->bHasImageA()) {
                const QImage picture = specialNow ? self->p_renderSpecial(imagesNow, pool)
                                       : now      ? self->p_renderSlideshow(*now, endTime, imagesNow, pool)
                                                  : QImage();
                // In export, once picture A is fed, the outgoing renderer and its pool entries are
                // released; p_isFedExportTransition then holds on later frames.
                if (mode == HLRenderModeExport) {
                    // The incoming item's pictures are entries of its own render items.
                    self->m_oSlideshowNow.reset();
                    pool.clearBy(cacheIDsOf(imagesNow));
                }
                transition->updateImageA(Picture::fromImage(picture), self->m_oFromNow);
            }
            if (!transition->bHasImageB()) {
                const QImage picture = specialPre ? self->p_renderSpecial(imagesPre, pool)
                                       : pre      ? self->p_renderSlideshow(*pre, startTime, imagesPre, pool)
                                                  : QImage();
                // The same for the incoming renderer once picture B is fed; its pool entries are
                // kept.
                if (mode == HLRenderModeExport)
                    self->m_oSlideshowPre.reset();
                transition->updateImageB(Picture::fromImage(picture), self->m_oFromPre);
            }
            frame = self->p_renderTransition(*transition, transitionTime);
        } else if (specialNow) {
            frame = self->p_renderSpecial(imagesNow, pool);
        } else if (now) {
            frame = self->p_renderSlideshow(*now, currentTime, imagesNow, pool);
        }
        if (feedback)
            feedback(frame);
    };
}

QImage HLTimelineRender::p_renderTransition(HLTransitionRender &render, float time)
{
    return render.snapshotNSImageAt(time);
}

QImage HLTimelineRender::p_renderSlideshow(HLSlideshowRender &render, float time, const QStringList &images,
                                           HLRenderPool &pool)
{
    p_renderContentFor(images, pool);
    QList<Picture> pictures;
    pictures.reserve(images.size());
    for (const QString &cacheID : images)
        pictures.append(cacheID.isEmpty() ? Picture() : p_pictureOf(cacheID, pool));
    render.updateImages(pictures);
    return render.snapshotNSImageAt(time);
}

// A preview frame waits for its own pictures only (the rest are made once it is out); an
// export makes every picture at once, the next item's with the current one's.
void HLTimelineRender::p_renderContentFor(const QStringList &images, HLRenderPool &pool) const
{
    if (m_enType == HLRenderModePreview)
        pool.renderContent(cacheIDsOf(images));
    else
        pool.renderContent();
}

QImage HLTimelineRender::p_renderSpecial(const QStringList &images, HLRenderPool &pool)
{
    p_renderContentFor(images, pool);
    // Only the last entry is used; an empty list or an empty last ID gives a null image.
    if (images.isEmpty() || images.last().isEmpty())
        return {};
    return p_pictureOf(images.last(), pool).image();
}

Picture HLTimelineRender::p_pictureOf(const QString &cacheID, HLRenderPool &pool) const
{
    const Picture picture = pool.contentOf(cacheID);
    // A missing or null pool picture is replaced by the black barrier.
    return picture.isNull() ? m_imgBarrier : picture;
}

/*
 * Answers the players' questions about the timeline at its current time or over its whole length.
 * p_renderingRenderVideo finds the slideshow item at the current time and the first video index
 * whose range holds the item-local time; the movie and seek calls build on it. The solo functions
 * walk the whole timeline once, turning each solo video's item-local range into timeline seconds,
 * and then drop clips known to be silent.
 */
#include "SourceHL/Model/Render/HLTimelineItemRendering.h"

#include "Frameworks/Korvane/ZKFFMovie.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"

#include <algorithm>

namespace {
// Length of the closing fade in seconds; a shorter project fades over its whole length.
constexpr float kFadeLength = 3.0f;
}

std::shared_ptr<HLRenderItem> HLTimelineItemRendering::p_renderingRenderVideo(const HLTimelineItem &timeline,
                                                                              float *time)
{
    const float now = timeline.dNowTime();
    const auto item = timeline.slideshowItemAt(now);
    if (!item)
        return nullptr;
    // Item-local time: the timeline time minus where the item starts.
    const float local = now - timeline.slideshowOffsetOf(item);
    for (const std::size_t index : item->logicResourceVideoIndexSet()) {
        const ResourceRenderRange range = item->resourceRenderRangeAt(index);
        if (!renderRangeContains(range, local))
            continue;
        const auto renderItem = item->logicRenderItemAt(index);
        // The first video whose range holds the time decides: if it has no trim, no render item is
        // returned even when a later index would match.
        if (!renderItem->oTrim())
            return nullptr;
        if (time)
            *time = renderRangeRenderTime(range, local);
        return renderItem;
    }
    return nullptr;
}

std::shared_ptr<ZKFFMovie> HLTimelineItemRendering::renderingRenderVideo(const HLTimelineItem &timeline)
{
    const auto renderItem = p_renderingRenderVideo(timeline, nullptr);
    if (!renderItem)
        return nullptr;
    const auto movie = renderItem->oResource()->video();
    // The volume is set only when the movie is loaded; an unloaded clip still returns null.
    if (movie)
        movie->setPlayVolume(double(renderItem->oTrim()->dVolume()));
    return movie;
}

void HLTimelineItemRendering::renderingRenderVideoSeek(const HLTimelineItem &timeline)
{
    if (const auto renderItem = p_renderingRenderVideo(timeline, nullptr))
        renderItem->oResource()->videoSeek();
}

float HLTimelineItemRendering::timelineFadeOutRatio(const HLTimelineItem &timeline)
{
    const float duration = timeline.dDuration();
    const float time = timeline.dNowTime();
    // At or past the end the ratio is 0, so no division happens for a time beyond the duration.
    if (time >= duration)
        return 0;
    if (time + kFadeLength < duration)
        return 1;
    // For example, duration 10 s at time 8 s gives 2/3; duration 2 s at time 0.5 s gives 1.5/2 =
    // 0.75.
    return (duration - time) / std::min(kFadeLength, duration);
}

std::vector<HLRanger> HLTimelineItemRendering::renderingSoloRangers(const HLTimelineItem &timeline)
{
    return soloRangersOf(renderingSoloClips(timeline), true);
}

std::vector<HLTimelineItemRendering::SoloClip> HLTimelineItemRendering::renderingSoloClips(const HLTimelineItem &timeline)
{
    std::vector<SoloClip> clips;
    float offset = 0; // where the item starts, summed as the line is walked once
    for (const auto &item : timeline.aryItems()) {
        for (const std::size_t index : item->logicResourceVideoIndexSet()) {
            const auto renderItem = item->logicRenderItemAt(index);
            const auto trim = renderItem->oTrim();
            // Only videos with a trim that is marked solo count.
            if (!trim || !trim->bSolo())
                continue;
            const ResourceRenderRange range = item->resourceRenderRangeAt(index);
            SoloClip clip;
            // Item-local range shifted by the item's start; for example, items of 5 s and 4 s with
            // a solo range of 1–3 s in the second give 6–8 s.
            clip.ranger.setDMin(offset + range.dStart);
            clip.ranger.setDMax(offset + range.dEnd);
            clip.resource = renderItem->oResource();
            clips.push_back(std::move(clip));
        }
        // Added after each item, whether or not it held a solo clip, so offsets stay in step with
        // the timeline.
        offset += item->duration();
    }
    return clips;
}

std::vector<HLRanger> HLTimelineItemRendering::soloRangersOf(const std::vector<SoloClip> &clips, bool open)
{
    std::vector<HLRanger> rangers;
    for (const SoloClip &clip : clips) {
        // A clip without sound keeps its solo setting but has nothing to play over the music.
        const bool silent = clip.resource && (open ? clip.resource->videoIsSilent()
                                                   : clip.resource->videoIsSilentIfKnown().value_or(false));
        // A clip without a resource is never counted silent, so its range is kept.
        if (!silent)
            rangers.push_back(clip.ranger);
    }
    return rangers;
}

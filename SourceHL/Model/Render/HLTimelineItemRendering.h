#pragma once

#include "SourceHL/Model/Audioline/HLRanger.h"

#include <memory>
#include <vector>

class HLRenderItem;
class HLResourceItem;
class HLTimelineItem;
class ZKFFMovie;

// What the players need of the timeline at its current time: the video slide on screen and its
// sound, the project's closing fade-out and the music's dip under a solo clip.
class HLTimelineItemRendering
{
public:
    // A video clip marked solo: its play range (timeline seconds) and its resource, which
    // knows whether it has sound once its file has been read.
    struct SoloClip
    {
        HLRanger ranger;
        std::shared_ptr<HLResourceItem> resource;
    };

    // The loaded movie of the video slide on screen, its play volume set to the slide's trim
    // volume; nothing when no video slide plays or its clip is not loaded.
    static std::shared_ptr<ZKFFMovie> renderingRenderVideo(const HLTimelineItem &timeline);
    // The next frame of the video slide on screen repositions.
    static void renderingRenderVideoSeek(const HLTimelineItem &timeline);
    // 1, falling linearly to 0 over the last 3 s (or the whole project when shorter).
    static float timelineFadeOutRatio(const HLTimelineItem &timeline);
    // The play range (timeline seconds) of every video clip marked solo that has sound, in
    // timeline order. Opens the clips not read yet: never on the main thread.
    static std::vector<HLRanger> renderingSoloRangers(const HLTimelineItem &timeline);
    // Every video clip marked solo, in timeline order; opens nothing.
    static std::vector<SoloClip> renderingSoloClips(const HLTimelineItem &timeline);
    // The ranges of the clips that have sound. Without open, a clip whose file was not read
    // yet counts as having sound, as its solo setting says.
    static std::vector<HLRanger> soloRangersOf(const std::vector<SoloClip> &clips, bool open);
    // The render item of the video slide on screen, and its played (trimmed) time in time.
    static std::shared_ptr<HLRenderItem> p_renderingRenderVideo(const HLTimelineItem &timeline, float *time);
};

/*
 * Checks how the export gathers sound: video clips and audio-line clips become VETimelineAudioItem
 * entries with start, duration, loop, fade-out and volume, while soloed clips yield solo ranges
 * that duck the music through fades. Most tests build resources from metadata alone through
 * resource(), so nothing is read from disk; tests that open real media first set up the pools in a
 * TestFolder. The last test drives the export mixer block by block and compares each block with
 * the preview's ducking ratio at the same time.
 */
#include "export/HLAudiolineItem+AudioExport.h"
#include "export/HLTimelineItem+AudioExport.h"
#include "export/VEExportHandOff.h"
#include "export/VETimelineAudioItem.h"
#include "export/VETimelineAudioItemExport.h"
#include "ExportProject.h"
#include "ExportTestSources.h"
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKSegmentMovieFade.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "SourceHL/Model/Audioline/HLAudioEdit.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Audioline/HLSoloDucking.h"
#include "SourceHL/Model/Render/HLTimelineItemRendering.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"

#include <gtest/gtest.h>

namespace {

// Ticks per second of the default time base; ticksOf multiplies in float and truncates, so tests
// compare values converted the same way the export does, e.g. 1.0f gives exactly tb.
const qint64 tb = zk_default_time_base();

qint64 ticksOf(float seconds)
{
    return qint64(seconds * float(tb));
}

// Never reset, so every resource made during the run gets a distinct hash, starting at 500.
int nextHash = 500;

// Builds a resource from a metadata map only, with no media file behind it; audio and video get
// their own key prefix, and every other kind gets the image prefix, e.g. the first image made is
// keyed "TI500".
std::shared_ptr<HLResourceItem> resource(HLResourceType kind, float duration)
{
    const QString hash = QString::number(nextHash++);
    const QString key = kind == HLResourceTypeAudio ? "TA" : kind == HLResourceTypeVideo ? "TV" : "TI";
    return std::make_shared<HLResourceItem>(kind, key + hash, hash,
                                            QVariantMap{{"Name", "media" + hash},
                                                        {"Format", "mp4"},
                                                        {"Duration", duration},
                                                        {"Resolution", QSizeF(64, 48)}});
}

// Templates are loaded once for the whole suite, before any timeline is made.
class HLAudioExport : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ExportProject::setUpTemplates(); }
};

// Neither photos nor an empty audio line produce audio entries or solo ranges, yet the movie still
// spans the whole timeline and keeps a 3 s fade-out.
TEST_F(HLAudioExport, PhotosOnlyAndAnEmptyLineGiveNothing)
{
    const auto timeline = ExportProject::timeline();
    ASSERT_TRUE(timeline->addOutTo({resource(HLResourceTypeImage, 0), resource(HLResourceTypeImage, 0)}, QString()));
    EXPECT_TRUE(exportAudios(*timeline).empty());
    EXPECT_TRUE(HLTimelineItemRendering::renderingSoloRangers(*timeline).empty());
    EXPECT_TRUE(exportAudios(*HLAudiolineItem::audioline()).empty());

    const auto movie = exportMovieOf(QSizeF(64, 48), *timeline, *HLAudiolineItem::audioline(), nullptr);
    EXPECT_TRUE(movie->audioExport()->audios().empty());
    EXPECT_TRUE(movie->audioExport()->audioFades().isEmpty());
    EXPECT_EQ(movie->duration(), ticksOf(timeline->dDuration()));
    EXPECT_EQ(movie->fadeOut(), 3 * tb);
}

TEST_F(HLAudioExport, EveryVideoClipSoundsWhereItPlaysAndSoloClipsDuckTheMusic)
{
    const auto timeline = ExportProject::timeline();
    const auto loud = resource(HLResourceTypeVideo, 8);
    const auto quiet = resource(HLResourceTypeVideo, 5);
    ASSERT_TRUE(timeline->addOutTo({resource(HLResourceTypeImage, 0), loud, quiet}, QString()));
    timeline->update(0);
    const auto items = timeline->aryItems();
    // Item 0 is the photo. Trimming the loud clip to 1.0–7.5 s leaves 6.5 s at half volume;
    // turning solo off on the quiet clip leaves the loud clip as the only solo range.
    const auto loudTrim = items[1]->renderItems()[0]->oTrim();
    loudTrim->setDTrimMin(1.0f);
    loudTrim->setDTrimMax(7.5f);
    loudTrim->setDVolume(0.5f);
    items[2]->renderItems()[0]->oTrim()->setBSolo(false);
    timeline->update(0);

    const auto audios = exportAudios(*timeline);
    ASSERT_EQ(audios.size(), 2u);
    // Audio entry i belongs to item i + 1, because the photo at item 0 gives no sound.
    for (size_t i = 0; i < 2; ++i) {
        const auto slideshow = items[qsizetype(i) + 1];
        const ResourceRenderRange range = slideshow->resourceRenderRangeAt(0);
        const float offset = timeline->slideshowOffsetOf(slideshow);
        EXPECT_EQ(audios[i]->start(), ticksOf(offset + range.dStart));
        EXPECT_EQ(audios[i]->duration(), ticksOf(range.dEnd - range.dStart));
        EXPECT_FALSE(audios[i]->loop());
        EXPECT_FALSE(audios[i]->applyAudioFade());
        EXPECT_EQ(audios[i]->fadeOut(), 0);
        EXPECT_FALSE(audios[i]->audioMovie()); // opened only when it sounds
        // Video clips carry a loader that opens their file on demand.
        EXPECT_TRUE(audios[i]->loadAudio());
    }
    // Allows 10 ticks for the float rounding of 6.5 s.
    EXPECT_NEAR(audios[0]->duration(), 6.5 * tb, 10);

    const auto rangers = HLTimelineItemRendering::renderingSoloRangers(*timeline);
    ASSERT_EQ(rangers.size(), 1u);
    EXPECT_EQ(rangers[0].dMin(), timeline->slideshowOffsetOf(items[1]) + items[1]->resourceRenderRangeAt(0).dStart);
    EXPECT_EQ(rangers[0].dMax(), timeline->slideshowOffsetOf(items[1]) + items[1]->resourceRenderRangeAt(0).dEnd);

    // The hand-off puts the clips' sound before the music and ducks inside the solo range.
    const auto line = HLAudiolineItem::audioline();
    // A 30 s music clip: the mix lists the two clips first, then the music, which alone loops and
    // takes fades.
    line->add({resource(HLResourceTypeAudio, 30)});
    const auto movie = exportMovieOf(QSizeF(64, 48), *timeline, *line, nullptr);
    const auto mixed = movie->audioExport()->audios();
    ASSERT_EQ(mixed.size(), 3u);
    EXPECT_EQ(mixed[0]->start(), audios[0]->start());
    EXPECT_EQ(mixed[1]->start(), audios[1]->start());
    EXPECT_FALSE(mixed[0]->applyAudioFade());
    EXPECT_FALSE(mixed[1]->applyAudioFade());
    EXPECT_TRUE(mixed[2]->applyAudioFade());
    EXPECT_TRUE(mixed[2]->loop());
    const auto fades = movie->audioExport()->audioFades();
    // The solo range yields three fades: the first begins at the range's start and the last ends
    // at its end.
    ASSERT_EQ(fades.size(), 3);
    EXPECT_EQ(fades[0]->fadeStart(), ticksOf(rangers[0].dMin()));
    EXPECT_EQ(fades[2]->fadeStop(), ticksOf(rangers[0].dMax()));
}

TEST_F(HLAudioExport, LoadingAClipOpensItsTrimmedFileWithItsVolume)
{
    TestFolder folder;
    ExportProject::setUpPools(folder);
    const auto clip = ExportProject::importClip(folder, 2.0, 882);
    ASSERT_TRUE(clip);
    const auto timeline = ExportProject::timeline();
    ASSERT_TRUE(timeline->addOutTo({clip}, QString()));
    const auto trim = timeline->aryItems()[0]->renderItems()[0]->oTrim();
    trim->setDTrimMin(0.5f);
    trim->setDTrimMax(1.75f);
    trim->setDVolume(1.5f);
    timeline->update(0);

    const auto audios = exportAudios(*timeline);
    ASSERT_EQ(audios.size(), 1u);
    // Calling the loader opens the segment. Its start and stop equal the trim bounds in ticks, and
    // the underlying file carries the trim's volume.
    audios[0]->loadAudio()();
    const auto segment = audios[0]->audioMovie();
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->start(), ticksOf(0.5f));
    EXPECT_EQ(segment->stop(), ticksOf(1.75f));
    const auto file = std::dynamic_pointer_cast<ZKFFMovie>(segment->ffmovie());
    ASSERT_TRUE(file);
    EXPECT_DOUBLE_EQ(file->volume(), 1.5);
}

// A clip without a sound track has nothing to play solo: the music stays up under it, in the
// preview as in the export, while its solo setting stays as it is. The export's hand-off reads
// no clip to know it: its conversion does, on its own thread, when it first asks for the ramps.
TEST_F(HLAudioExport, AClipWithoutSoundLeavesTheMusicAlone)
{
    TestFolder folder;
    ExportProject::setUpPools(folder);
    const auto silent = TestProject::importClip(folder, 2.0, std::nullopt);
    const auto sounding = ExportProject::importClip(folder, 2.0, 882);
    ASSERT_TRUE(silent && sounding);
    const auto timeline = ExportProject::timeline();
    ASSERT_TRUE(timeline->addOutTo({silent, sounding}, QString()));
    timeline->update(0);
    const auto items = timeline->aryItems();
    EXPECT_TRUE(items[0]->renderItems()[0]->oTrim()->bSolo());

    const auto line = HLAudiolineItem::audioline();
    line->add({resource(HLResourceTypeAudio, 30)});
    const auto movie = exportMovieOf(QSizeF(64, 48), *timeline, *line, nullptr);
    // Right after the hand-off neither clip has been probed for silence; asking for the fades
    // below is what probes them.
    EXPECT_FALSE(silent->videoIsSilentIfKnown().has_value());
    EXPECT_FALSE(sounding->videoIsSilentIfKnown().has_value());
    const auto fades = movie->audioExport()->audioFades();
    EXPECT_EQ(silent->videoIsSilentIfKnown(), std::optional<bool>(true));
    EXPECT_EQ(sounding->videoIsSilentIfKnown(), std::optional<bool>(false));

    const auto rangers = HLTimelineItemRendering::renderingSoloRangers(*timeline);
    ASSERT_EQ(rangers.size(), 1u);
    const ResourceRenderRange range = items[1]->resourceRenderRangeAt(0);
    EXPECT_EQ(rangers[0].dMin(), timeline->slideshowOffsetOf(items[1]) + range.dStart);
    ASSERT_EQ(fades.size(), 3);
    EXPECT_EQ(fades[0]->fadeStart(), ticksOf(rangers[0].dMin()));
    const ResourceRenderRange silentRange = items[0]->resourceRenderRangeAt(0);
    // Moves playback to the middle of the silent clip. A ratio of 1.0 there means no ducking,
    // although its solo flag is still set.
    timeline->update(timeline->slideshowOffsetOf(items[0]) + (silentRange.dStart + silentRange.dEnd) / 2);
    EXPECT_EQ(HLSoloDucking(HLTimelineItemRendering::renderingSoloRangers(*timeline)).ambientRatioAt(timeline->dNowTime()), 1.0f);
    EXPECT_TRUE(items[0]->renderItems()[0]->oTrim()->bSolo());
}

// One audio-line mode: type goes to setEnType, clipSeconds is the first clip's length, and loop
// and fadeOutSeconds are the values expected for that clip.
struct LineCase
{
    const char *name;
    qint64 type;
    float clipSeconds;
    bool loop;
    float fadeOutSeconds;
};

class HLAudiolineExport : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(HLAudiolineExport, ClipsFollowThePlayMode)
{
    const LineCase &c = GetParam();
    const auto line = HLAudiolineItem::audioline();
    line->add({resource(HLResourceTypeAudio, c.clipSeconds), resource(HLResourceTypeAudio, 4)});
    line->setEnType(c.type);
    // Places the first clip from 1 s for its own length, so its start is ticksOf(1.0f).
    line->aryItems()[0]->updatePlayMin(1.0f, 1.0f + c.clipSeconds);
    const auto audios = exportAudios(*line);
    ASSERT_EQ(audios.size(), 2u);
    const auto &first = audios[0];
    EXPECT_EQ(first->start(), ticksOf(1.0f));
    EXPECT_EQ(first->duration(), ticksOf(1.0f + c.clipSeconds) - ticksOf(1.0f));
    EXPECT_EQ(first->loop(), c.loop);
    // A looping clip repeats after the whole line, i.e. both clips: RepeatAll gives 10 + 4 = 14 s.
    EXPECT_EQ(first->loopInterval(), c.loop ? ticksOf(c.clipSeconds + 4) : 0);
    EXPECT_EQ(first->fadeOut(), ticksOf(c.fadeOutSeconds));
    EXPECT_TRUE(first->applyAudioFade());
    // Audio-line clips have no loader, unlike video clips.
    EXPECT_FALSE(first->loadAudio());
}

// Type 0 loops without a fade-out. Type 1 plays once and fades out over 2 s for a 2 s clip and 3 s
// for a 10 s clip. Type 2 gives the same result as type 0. Each case's name becomes its test
// suffix.
INSTANTIATE_TEST_SUITE_P(Modes, HLAudiolineExport,
                         ::testing::Values(LineCase{"RepeatAll", 0, 10, true, 0}, LineCase{"CustomShort", 1, 2, false, 2},
                                           LineCase{"CustomLong", 1, 10, false, 3}, LineCase{"UnknownTypeIgnored", 2, 10, true, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Video clips without transitions between them touch: the music stays down across their join
// in the preview as in the export. The export's factor is read from its mixer at the start of
// each request, mixing a constant music clip of 0.5.
TEST_F(HLAudioExport, PreviewAndExportDuckTheMusicAlike)
{
    auto timeline = ExportProject::timeline();
    // Five clips and a photo. With transitions off, neighbouring clips touch, and with the last
    // clip's solo off, the first, second, fourth and fifth clips give the four solo ranges.
    ASSERT_TRUE(timeline->addOutTo({resource(HLResourceTypeVideo, 5), resource(HLResourceTypeVideo, 4),
                                    resource(HLResourceTypeImage, 0), resource(HLResourceTypeVideo, 7),
                                    resource(HLResourceTypeVideo, 2), resource(HLResourceTypeVideo, 3)},
                                   QString()));
    const auto items = timeline->aryItems();
    for (const auto &item : items)
        item->setBHasTransition(false);
    items[5]->renderItems()[0]->oTrim()->setBSolo(false);
    timeline->update(0);
    const auto rangers = HLTimelineItemRendering::renderingSoloRangers(*timeline);
    ASSERT_EQ(rangers.size(), 4u);
    ASSERT_EQ(rangers[0].dMax(), rangers[1].dMin()) << "touching";

    const float length = timeline->dDuration();
    // Music as long as the timeline at a constant 0.5 with fades on; it replaces whatever audio
    // the hand-off found, so the output shows only the ducking factor.
    auto music = std::make_shared<VETimelineAudioItem>();
    music->setDuration(zk_ff_time_from_double(length));
    music->setApplyAudioFade(true);
    music->setAudioMovie(ZKSegmentMovie::movieWithFFmovie(std::make_shared<WaveSource>(length, WaveSource::constant(0.5f))));
    const auto mixer = exportMovieOf(QSizeF(64, 48), *timeline, *HLAudiolineItem::audioline(), nullptr)->audioExport();
    mixer->setAudios({music});
    mixer->setCurrentTime(0);
    std::vector<float> buffer(2 * 1024);
    int dips = 0;
    // Reads 1024-frame blocks at 44100 Hz and stops before a final partial block. Each block's
    // first left sample must equal 0.5 times the preview ratio at the block's start, e.g. frame
    // 44100 is compared at 1.0 s.
    for (qint64 frame = 0; frame + 1024 < qint64(length * 44100); frame += 1024) {
        ASSERT_TRUE(mixer->readSample(buffer.data(), 0, 1024));
        const float time = float(frame) / 44100;
        timeline->update(time);
        const float preview = HLSoloDucking(HLTimelineItemRendering::renderingSoloRangers(*timeline)).ambientRatioAt(timeline->dNowTime());
        ASSERT_NEAR(buffer[0], 0.5f * preview, 1e-3) << "at " << time << " s";
        // Counts blocks ducked below half, so the test fails if the music is never lowered.
        dips += preview < 0.5f;
    }
    EXPECT_GT(dips, 0);
}

} // namespace

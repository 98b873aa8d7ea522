#include "SourceHL/Model/Package/HLProjectContents.h"
#include "export/VEExportHandOff.h"
#include "export/VETimelineExportMovieConverter.h"
#include "ExportProject.h"
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKFFMovieFileOutputFormat.h"
#include "Frameworks/Korvane/ZKMovieImage.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLRenderContextPool.h"
#include "SourceHL/Model/Render/HLTextlineRender.h"
#include "SourceHL/Model/Render/HLTimelineRender.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kFps = 30;

// Projects of photos and numbered clips, exported as 160 × 120 MP4 at kFps.
class ExportFrameTiming : public ::testing::Test
{
protected:
    explicit ExportFrameTiming(quint64 picturesPerItem = 1) : timeline(TestProject::timeline(picturesPerItem)) {}

    static void SetUpTestSuite() { ExportProject::setUpTemplates(); }

    void SetUp() override
    {
        ExportProject::setUpPools(folder);
        HLRenderContextPool::sharedRenderContextPool().updateLimitContextsBy(sizer->typedRenderSize());
        timelineRender = HLTimelineRender::timelineRenderOf(timeline, false, sizer, HLQuartzPool::quartzPoolOf(0),
                                                            HLQuartzPool::quartzPoolOf(2));
        textlineRender = HLTextlineRender::textlineRenderOf(textline, false, sizer, HLQuartzPool::quartzPoolOf(3));
        ASSERT_TRUE(timelineRender && textlineRender);
    }

    // The exported movie, or nullptr after a failed check.
    std::shared_ptr<ZKFFMovie> exportMovie()
    {
        ZKFFMovieFileOutputFormat format = zk_get_default_movie_file_ouput_format();
        format.width = 160;
        format.height = 120;
        format.framerate = kFps;
        format.frameTime = 1;
        format.video_bitrate = 2000000;
        const QString path = folder.file("movie.mp4");
        VETimelineExportMovieConverter job;
        job.setTimeline(exportMovieOf({sizer, timeline, textline, audioline}, *timelineRender, *textlineRender,
                                      VEExportCopies::TakenHere{}));
        job.setMovieOutputFormat(format);
        job.setPath(path);
        job.startConvert();
        const auto deadline = std::chrono::steady_clock::now() + 10min; // only stops a hung export
        while (!job.isFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(job.isFinished());
        EXPECT_EQ(job.errorString(), QString());
        if (!job.isFinished() || !job.errorString().isEmpty())
            return nullptr;
        return ZKFFMovie::open(path);
    }

    // The clip frame that a movie frame shows, read in its middle.
    static int clipFrameAt(ZKFFMovie &movie, qint64 frame)
    {
        QImage image;
        movie.decodeImageAtTime(HLMediaTime((2 * frame + 1) * zk_default_time_base() / (2 * kFps)),
                                [&](const std::shared_ptr<ZKMovieImage> &shown) { image = shown->currentImage(); },
                                true);
        return MediaFixtures::frameNumberOf(image);
    }

    TestFolder folder;
    const std::shared_ptr<HLRenderSizer> sizer = HLRenderSizer::renderSizerOf(QSizeF(160, 120), 1200);
    const std::shared_ptr<HLTimelineItem> timeline;
    const std::shared_ptr<HLTextlineItem> textline = HLTextlineItem::textline();
    const std::shared_ptr<HLAudiolineItem> audioline = HLAudiolineItem::audioline();
    std::shared_ptr<HLTimelineRender> timelineRender;
    std::shared_ptr<HLTextlineRender> textlineRender;
};

// A 30-fps clip far into a 30-fps movie (where a float second is 2 µs coarse) shows each of its
// frames exactly once: consecutive pictures of the movie are consecutive pictures of the clip.
TEST_F(ExportFrameTiming, AClipAtTheMovieRateMapsFrameToFrame)
{
    QList<std::shared_ptr<HLResourceItem>> resources;
    for (int i = 0; i < 5; ++i)
        resources.append(ExportProject::importPhoto(folder, QColor::fromHsv(i * 60, 200, 200)));
    const auto clip = TestProject::importNumberedClip(folder, QSize(160, 120), kFps, 4.0);
    ASSERT_TRUE(clip);
    resources.append(clip);
    ASSERT_TRUE(timeline->addOutTo(resources, QString()));
    timeline->update(0);
    ASSERT_EQ(timeline->aryItems().size(), 6);
    const auto video = timeline->aryItems()[5];
    const double clipStart = timeline->slideshowOffsetOf(video) + video->resourceRenderRangeAt(0).dStart;
    ASSERT_GE(clipStart, 16.0);

    // Each movie frame read in its middle; the clip's frames away from its transitions.
    const auto movie = exportMovie();
    ASSERT_TRUE(movie);
    const qint64 first = qint64(std::ceil(clipStart * kFps));
    std::vector<std::pair<qint64, int>> shown; // movie frame, clip frame
    for (qint64 frame = first; frame < first + 3 * kFps; ++frame) {
        const float local = float(double(frame) / kFps - timeline->slideshowOffsetOf(video));
        if (!video->isInTransitionAt(local))
            shown.emplace_back(frame, clipFrameAt(*movie, frame));
    }
    ASSERT_GE(shown.size(), size_t(kFps));
    for (size_t i = 1; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].first, shown[i - 1].first + 1); // one stretch, away from both transitions
        EXPECT_EQ(shown[i].second, shown[i - 1].second + 1) << "movie frame " << shown[i].first;
    }
}

// Items of two pictures, where a clip is shown for a while after it has played.
class ExportFrameTimingTwoPerItem : public ExportFrameTiming
{
protected:
    ExportFrameTimingTwoPerItem() : ExportFrameTiming(2) {}
};

// A clip trimmed to 2.00–7.00 s plays its frames 60 to 209; the trim's end is exclusive, so
// frame 209 is what the preview and the movie hold until the next picture, never frame 210.
TEST_F(ExportFrameTimingTwoPerItem, ATrimmedClipHoldsItsLastFrameInsideTheTrim)
{
    const auto clip = TestProject::importNumberedClip(folder, QSize(160, 120), kFps, 9.0);
    ASSERT_TRUE(clip);
    ASSERT_TRUE(timeline->addOutTo({clip, ExportProject::importPhoto(folder, Qt::red)}, QString()));
    timeline->update(0);
    ASSERT_EQ(timeline->aryItems().size(), 1);
    const auto video = timeline->aryItems()[0];
    const auto trim = video->renderItems()[0]->oTrim();
    trim->setDTrimMax(7.0f);
    trim->setDTrimMin(2.0f);
    timeline->update(0);
    const ResourceRenderRange range = video->resourceRenderRangeAt(0);
    ASSERT_FLOAT_EQ(range.dEnd - range.dStart, 5.0f);
    const double offset = timeline->slideshowOffsetOf(video);
    // The clip's picture is shown for half the item's display time after the trimmed part.
    std::vector<float> held;
    for (float local = range.dEnd; local < range.dEnd + video->dSlideshowDisplay() / 2; local += 0.25f)
        held.push_back(local);

    for (float local : held) {
        const QImage preview = timelineRender->renderPreview(HLMediaTime::fromSeconds(offset + local), nullptr);
        EXPECT_EQ(MediaFixtures::frameNumberOf(preview), 209) << "preview at " << local - range.dStart
                                                              << " s into the trimmed part";
    }

    const auto movie = exportMovie();
    ASSERT_TRUE(movie);
    int last = -1;
    for (qint64 frame = qint64(std::ceil((offset + range.dEnd - 1.0) * kFps));
         frame < qint64((offset + held.back()) * kFps); ++frame) {
        const double local = double(frame) / kFps - offset;
        const int shown = clipFrameAt(*movie, frame);
        EXPECT_LE(shown, 209) << "movie frame " << frame;
        EXPECT_GE(shown, last) << "movie frame " << frame;
        if (local >= range.dEnd) {
            EXPECT_EQ(shown, 209) << "movie frame " << frame;
        }
        last = shown;
    }
    EXPECT_EQ(last, 209);
}

} // namespace

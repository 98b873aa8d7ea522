#include "export/VEExportCopies.h"
#include "export/VEExportFrameBlocks.h"
#include "export/VEExportHandOff.h"
#include "export/VETimelineExportMovieConverter.h"
#include "ExportProject.h"
#include "Frameworks/Korvane/ZKFFMovieFileOutputFormat.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Common/HLUndrawnPhotos.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLRenderContextPool.h"
#include "SourceHL/Model/Render/HLTextlineRender.h"
#include "SourceHL/Model/Render/HLTimelineRender.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLVideoDecoder.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/HangGuard.h"
#include "tests/support/MediaFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kFps = 30;
constexpr int kWorkers = 4;

qsizetype threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

class ExportCopies : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ExportProject::setUpTemplates(); }

    void SetUp() override
    {
        ExportProject::setUpPools(folder);
        sizer = HLRenderSizer::renderSizerOf(QSizeF(160, 120), 1200);
        HLRenderContextPool::sharedRenderContextPool().updateLimitContextsBy(sizer->typedRenderSize());
    }

    // The project of the resources, one slideshow item each, with its renderers.
    HLProjectContents projectOf(const QList<std::shared_ptr<HLResourceItem>> &resources)
    {
        const auto timeline = ExportProject::timeline();
        EXPECT_TRUE(timeline->addOutTo(resources, QString()));
        timeline->update(0);
        EXPECT_EQ(timeline->aryItems().size(), resources.size());
        const HLProjectContents project{sizer, timeline, HLTextlineItem::textline(), HLAudiolineItem::audioline()};
        timelineRender = HLTimelineRender::timelineRenderOf(timeline, false, sizer, HLQuartzPool::quartzPoolOf(0),
                                                            HLQuartzPool::quartzPoolOf(2));
        textlineRender = HLTextlineRender::textlineRenderOf(project.textline, false, sizer, HLQuartzPool::quartzPoolOf(3));
        return project;
    }

    static ZKFFMovieFileOutputFormat format()
    {
        ZKFFMovieFileOutputFormat format = zk_get_default_movie_file_ouput_format();
        format.width = 160;
        format.height = 120;
        format.framerate = kFps;
        format.frameTime = 1;
        return format;
    }

    // The most threads the process ran while the project was exported.
    qsizetype exportPeakThreads(const HLProjectContents &project, const QString &name)
    {
        VETimelineExportMovieConverter job;
        job.setTimeline(exportMovieOf(project, *timelineRender, *textlineRender, VEExportCopies::TakenHere{}));
        job.setMovieOutputFormat(format());
        job.setPath(folder.file(name));
        job.startConvert();
        qsizetype peak = 0;
        while (!job.isFinished()) {
            peak = std::max(peak, threadCount());
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(job.errorString(), QString()) << name.toStdString();
        return peak;
    }

    TestFolder folder;
    std::shared_ptr<HLRenderSizer> sizer;
    std::shared_ptr<HLTimelineRender> timelineRender;
    std::shared_ptr<HLTextlineRender> textlineRender;
};

// The copies share one resource item per photo and clip, so a clip placed twice decodes on one
// decoder, which the workers ask a few frames out of order: every frame is still the one a
// single copy rendering in order makes.
TEST_F(ExportCopies, RepeatedClipAndPhotoRenderTheSameFramesOnSharedResources)
{
    const auto photo = ExportProject::importPhoto(folder, Qt::red);
    const auto clip = TestProject::importNumberedClip(folder, QSize(160, 120), kFps, 2.0);
    ASSERT_TRUE(photo && clip);
    const HLProjectContents project = projectOf({photo, clip, photo, clip});

    const auto shared = VEExportCopies::of(project, *timelineRender, *textlineRender, kWorkers,
                                           VEExportCopies::TakenHere{});
    const std::vector<HLProjectContents> &copies = shared->copies();
    ASSERT_EQ(copies.size(), size_t(kWorkers));
    for (int item = 0; item < 4; ++item) {
        const auto resourceOf = [item](const HLProjectContents &contents) {
            return contents.timeline->aryItems()[item]->renderItems()[0]->oResource().get();
        };
        EXPECT_NE(resourceOf(copies[0]), resourceOf(project)) << item;
        for (const HLProjectContents &copy : copies)
            EXPECT_EQ(resourceOf(copy), resourceOf(copies[0])) << item;
        // The photo and the clip placed again are the same resource as where they were first.
        EXPECT_EQ(resourceOf(copies[0]), copies[0].timeline->aryItems()[item % 2]->renderItems()[0]->oResource().get());
    }

    const qint64 frames = qint64(project.timeline->dDuration() * kFps);
    ASSERT_GT(frames, 4 * kFps);
    const auto timeOf = [](qint64 frame) { return HLMediaTime(frame * zk_default_time_base() / kFps); };
    const auto alone = VEExportCopies::of(project, *timelineRender, *textlineRender, 1,
                                          VEExportCopies::TakenHere{})->frameBlocks().front();
    std::vector<QImage> expected;
    for (qint64 frame = 0; frame < frames; ++frame)
        expected.push_back(alone(timeOf(frame)));

    // As the converter asks: every frame queued in order, the pictures taken by the workers.
    VEExportFrameBlocks blocks(shared->frameBlocks());
    std::vector<VEExportFrameBlocks::Ticket> tickets;
    for (qint64 frame = 0; frame < frames; ++frame)
        tickets.push_back(blocks.ask(timeOf(frame)));
    std::vector<QImage> rendered(static_cast<size_t>(frames));
    std::atomic<qint64> next{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i) {
        workers.emplace_back([&] {
            for (qint64 frame = next++; frame < frames; frame = next++)
                rendered[size_t(frame)] = blocks.picture(tickets[size_t(frame)]);
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    for (qint64 frame = 0; frame < frames; ++frame) {
        ASSERT_FALSE(expected[size_t(frame)].isNull()) << frame;
        EXPECT_TRUE(rendered[size_t(frame)] == expected[size_t(frame)]) << "frame " << frame;
    }
}

// However many copies the workers render on, a clip is decoded once: an export of several clips
// runs no more threads than one of photos plus one decoder a clip. How many clips are open at
// once depends on how far apart the workers' frames fall, so only the clips' count bounds it;
// copies that each opened their own decoders would pass it by one per worker a clip.
TEST_F(ExportCopies, ThreadsStayBoundedWithSeveralClips)
{
    QList<std::shared_ptr<HLResourceItem>> photos;
    QList<std::shared_ptr<HLResourceItem>> clips;
    for (int i = 0; i < 5; ++i) {
        photos.append(ExportProject::importPhoto(folder, QColor::fromHsv(i * 60, 200, 200)));
        clips.append(TestProject::importNumberedClip(folder, QSize(160, 120), kFps, 2.0));
        ASSERT_TRUE(photos.back() && clips.back());
    }
    qsizetype decoderThreads = 0;
    {
        const qsizetype before = threadCount();
        const auto decoder = HLVideoDecoder::videoDecoderOf(clips.front()->sourcePath());
        ASSERT_TRUE(decoder);
        ASSERT_FALSE(decoder->videoFrameAt(HLMediaTime()).isNull());
        decoderThreads = threadCount() - before;
    }

    const qsizetype photoPeak = exportPeakThreads(projectOf(photos), QStringLiteral("photos.mp4"));
    const qsizetype clipPeak = exportPeakThreads(projectOf(clips), QStringLiteral("clips.mp4"));
    EXPECT_LE(clipPeak, photoPeak + clips.size() * decoderThreads)
        << "photos " << photoPeak << ", clips " << clipPeak << ", one decoder " << decoderThreads;
}

// Given the edit gate's hold for reading, the snapshot is taken on a thread of its own: an edit
// made as soon as the export has begun waits for it, and the copies hold the project as it was
// when the export began. The hold goes once the snapshot is taken, before any frame is asked for,
// on the thread that took it.
TEST_F(ExportCopies, AnEditRightAfterTheStartWaitsForTheSnapshotAndIsNotInTheCopies)
{
    const HLProjectContents project =
        projectOf({ExportProject::importPhoto(folder, Qt::red), ExportProject::importPhoto(folder, Qt::blue)});
    HLEditGate gate(std::make_shared<HLLastOperateQueue>());
    std::thread::id letGoOn;
    // The gate's hold, wrapped to tell the thread it goes on.
    HLReadingHold hold([&letGoOn, gateHold = std::make_shared<HLReadingHold>(gate.holdForReading())]() mutable {
        letGoOn = std::this_thread::get_id();
        gateHold.reset();
    });
    const auto copies = VEExportCopies::of(project, *timelineRender, *textlineRender, 2, std::move(hold));
    const QString gone = project.timeline->aryItems().first()->strSSID();
    {
        const HangGuard guard("the edit waiting for the export's snapshot");
        gate.perform(HLChange::Structure, [&] { project.timeline->remove({gone}); });
    }
    EXPECT_FALSE(gate.isBeingRead());
    EXPECT_NE(letGoOn, std::thread::id());
    EXPECT_NE(letGoOn, std::this_thread::get_id());
    ASSERT_EQ(project.timeline->aryItems().size(), 1);
    for (const HLProjectContents &copy : copies->copies()) {
        ASSERT_EQ(copy.timeline->aryItems().size(), 2);
        EXPECT_EQ(copy.timeline->aryItems().first()->strSSID(), gone);
    }
}

// A photo whose media file is cut short after its import, in place, as a failed copy or a full
// disc leaves it, would be drawn black, or as a part. The export asks once about it, however many
// frames and copies draw it, naming the media as the user knows it and saying why, never by its
// file inside the package. Going on writes the movie and keeps the photo for the written notice;
// stopping cancels the export and leaves no movie. The movie outlives its exports: once the file
// is mended, the next export of it asks nothing and tells of no photo.
TEST_F(ExportCopies, AskOnceAboutAPhotoCutShortAndGoOnOrStop)
{
    const struct
    {
        const char *name;
        double kept; // of the media file
        bool goOn;
        bool mendedAndWrittenAgain;
    } cases[] = {
        {"half of it, going on", 0.5, true, false},   // nothing of it drawn
        {"most of it, stopping", 0.95, false, false}, // a part of it drawn
        {"most of it, going on", 0.95, true, false},
        {"most of it, going on, mended, written again", 0.95, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto cut = ExportProject::importPhoto(folder, MediaFixtures::texturedPhoto(320, 240), "JPEG");
        ASSERT_TRUE(cut);
        const HLProjectContents project = projectOf({ExportProject::importPhoto(folder, Qt::red), cut});
        const QByteArray bytes = MediaFixtures::readBytes(cut->sourcePath());
        ASSERT_TRUE(MediaFixtures::writeBytes(cut->sourcePath(), bytes.left(qsizetype(bytes.size() * c.kept))));
        const QString path = folder.file(QStringLiteral("movie.mp4"));
        const auto movie = exportMovieOf(project, *timelineRender, *textlineRender, VEExportCopies::TakenHere{});
        std::vector<HLUndrawnPhotos::Photo> asked;
        // True when the export was cancelled.
        const auto exportIt = [&] {
            VETimelineExportMovieConverter job;
            job.setTimeline(movie);
            job.setMovieOutputFormat(format());
            job.setPath(path);
            const HLUndrawnPhotos::Asking asking(
                movie->undrawnPhotos(),
                [&](const HLUndrawnPhotos::Photo &photo) {
                    asked.push_back(photo);
                    return c.goOn;
                },
                *job.jobState());
            job.startConvert();
            const auto deadline = std::chrono::steady_clock::now() + 5min; // only stops a hung job
            while (!job.isFinished() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(5ms);
            EXPECT_TRUE(job.isFinished());
            if (!job.isCancelled()) {
                EXPECT_EQ(job.errorString(), QString());
            }
            return job.isCancelled();
        };
        EXPECT_EQ(exportIt(), !c.goOn);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].name, cut->imageName());
        EXPECT_TRUE(asked[0].reason.contains(QStringLiteral("cut short"))) << asked[0].reason.toStdString();
        EXPECT_FALSE(asked[0].reason.contains(folder.path())) << asked[0].reason.toStdString();
        EXPECT_EQ(QFile::exists(path), c.goOn);
        if (c.goOn) {
            const QStringList lines = movie->undrawnPhotos()->lines();
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("“%1”: ").arg(cut->imageName())))
                << lines[0].toStdString();
            QFile::remove(path);
        }
        if (c.mendedAndWrittenAgain) {
            ASSERT_TRUE(MediaFixtures::writeBytes(cut->sourcePath(), bytes));
            EXPECT_FALSE(exportIt());
            EXPECT_EQ(asked.size(), 1u);
            EXPECT_EQ(movie->undrawnPhotos()->lines(), QStringList());
            QFile::remove(path);
        }
    }
}

} // namespace

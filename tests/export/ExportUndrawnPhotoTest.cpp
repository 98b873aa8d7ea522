#include "export/VEExportHandOff.h"
#include "export/VETimelineExportMovie.h"
#include "export/VETimelineExportMovieConverter.h"
#include "ExportProject.h"
#include "Platform/Foundation/HLJob.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Common/HLUndrawnPhotos.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Package/HLProjectContents.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLRenderContextPool.h"
#include "SourceHL/Model/Render/HLTextlineRender.h"
#include "SourceHL/Model/Render/HLTimelineRender.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/MediaFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// A project of a red photo and a photo whose media file is cut short after its import, in place,
// as a failed copy or a full disc leaves it: its slides would be drawn black, or as a part.
class UndrawnPhotoExport : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ExportProject::setUpTemplates(); }

    void SetUp() override
    {
        ExportProject::setUpPools(folder);
        sizer = HLRenderSizer::renderSizerOf(QSizeF(160, 120), 1200);
        HLRenderContextPool::sharedRenderContextPool().updateLimitContextsBy(sizer->typedRenderSize());
    }

    // The project, its photo cut short to kept of its media file.
    void makeProject(double kept)
    {
        cut = ExportProject::importPhoto(folder, MediaFixtures::texturedPhoto(320, 240), "JPEG");
        ASSERT_TRUE(cut);
        const auto timeline = ExportProject::timeline();
        ASSERT_TRUE(timeline->addOutTo({ExportProject::importPhoto(folder, Qt::red), cut}, QString()));
        timeline->update(0);
        project = {sizer, timeline, HLTextlineItem::textline(), HLAudiolineItem::audioline()};
        timelineRender = HLTimelineRender::timelineRenderOf(timeline, false, sizer, HLQuartzPool::quartzPoolOf(0),
                                                            HLQuartzPool::quartzPoolOf(2));
        textlineRender = HLTextlineRender::textlineRenderOf(project.textline, false, sizer, HLQuartzPool::quartzPoolOf(3));
        const QByteArray bytes = MediaFixtures::readBytes(cut->sourcePath());
        ASSERT_TRUE(MediaFixtures::writeBytes(cut->sourcePath(), bytes.left(qsizetype(bytes.size() * kept))));
    }

    ZKFFMovieFileOutputFormat format() const
    {
        ZKFFMovieFileOutputFormat f = zk_get_default_movie_file_ouput_format();
        f.width = 160;
        f.height = 120;
        f.framerate = 10;
        f.frameTime = 1;
        return f;
    }

    TestFolder folder;
    std::shared_ptr<HLRenderSizer> sizer;
    std::shared_ptr<HLResourceItem> cut;
    HLProjectContents project;
    std::shared_ptr<HLTimelineRender> timelineRender;
    std::shared_ptr<HLTextlineRender> textlineRender;
};

// The export asks once about the photo it cannot draw, however many frames and copies draw it,
// naming the media as the user knows it and saying why, never by its file inside the package.
// Going on writes the movie and keeps the photo for the written notice; stopping cancels the
// export and leaves no movie.
TEST_F(UndrawnPhotoExport, AsksOnceAboutAPhotoCutShortAndGoesOnOrStops)
{
    const struct
    {
        const char *name;
        double kept;    // of the media file
        bool goOn;
    } cases[] = {
        {"half of it, going on", 0.5, true},  // nothing of it drawn
        {"most of it, stopping", 0.95, false}, // a part of it drawn
        {"most of it, going on", 0.95, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeProject(c.kept);
        const QString path = folder.file(QStringLiteral("movie.mp4"));
        VETimelineExportMovieConverter job;
        const auto movie = exportMovieOf(project, *timelineRender, *textlineRender, VEExportCopies::TakenHere{});
        job.setTimeline(movie);
        job.setMovieOutputFormat(format());
        job.setPath(path);
        std::vector<HLUndrawnPhotos::Photo> asked;
        {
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
            ASSERT_TRUE(job.isFinished());
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].name, cut->imageName());
        EXPECT_TRUE(asked[0].reason.contains(QStringLiteral("cut short"))) << asked[0].reason.toStdString();
        EXPECT_FALSE(asked[0].reason.contains(folder.path())) << asked[0].reason.toStdString();
        EXPECT_EQ(job.isCancelled(), !c.goOn);
        EXPECT_EQ(QFile::exists(path), c.goOn);
        if (c.goOn) {
            EXPECT_EQ(job.errorString(), QString());
            const QStringList lines = movie->undrawnPhotos()->lines();
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("“%1”: ").arg(cut->imageName()))) << lines[0].toStdString();
            QFile::remove(path);
        }
    }
}

} // namespace

#include "export/VETimelineAudioItem.h"
#include "export/VETimelineAudioItemExport.h"
#include "export/VETimelineExportMovie.h"
#include "export/VETimelineExportMovieConverter.h"
#include "ExportTestSources.h"
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKSoftLimit.h"
#include "Frameworks/Korvane/ZKVideoConverter.h"
#include "Platform/Foundation/HLJob.h"
#include "SourceHL/Common/HLFileManager.h"
#include "tests/support/TestFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

using namespace std::chrono_literals;

const qint64 tb = zk_default_time_base();

// A movie of seconds with a grey picture and one clip of sound over its whole length; counts
// the pictures it draws into drawn when given.
std::shared_ptr<VETimelineExportMovie> movieOf(double seconds, std::shared_ptr<WaveSource> sound,
                                               std::chrono::milliseconds frameDelay = 0ms,
                                               std::shared_ptr<std::atomic<int>> drawn = nullptr)
{
    auto movie = std::make_shared<VETimelineExportMovie>();
    movie->setVideoSize(QSizeF(64, 48));
    movie->setDuration(qint64(seconds * tb));
    movie->setFadeOut(std::min<qint64>(3 * tb, movie->duration()));
    movie->setGetImage([frameDelay, drawn](HLMediaTime) {
        if (drawn)
            ++*drawn;
        std::this_thread::sleep_for(frameDelay);
        QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        return image;
    });
    auto mixer = std::make_shared<VETimelineAudioItemExport>();
    if (sound) {
        auto item = std::make_shared<VETimelineAudioItem>();
        item->setDuration(movie->duration());
        item->setAudioMovie(ZKSegmentMovie::movieWithFFmovie(sound));
        mixer->setAudios({item});
    }
    movie->setAudioExport(mixer);
    return movie;
}

ZKFFMovieFileOutputFormat smallFormat()
{
    ZKFFMovieFileOutputFormat f = zk_get_default_movie_file_ouput_format();
    f.width = 64;
    f.height = 48;
    f.video_bitrate = 200000;
    f.framerate = 10;
    return f;
}

// Waits on this thread, as a caller that holds the main thread would.
bool waitFinished(const VETimelineExportMovieConverter &job, std::chrono::milliseconds limit = 120000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!job.isFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return job.isFinished();
}

QStringList leftoverSoundFiles()
{
    return QDir(HLFileManager::tempFileDirectory(QStringLiteral("convert-timeline-audio")))
        .entryList({QStringLiteral("*.m4a")}, QDir::Files);
}

TEST(VETimelineExportMovieConverter, TheSoundPassIsLosslessAndLimited)
{
    TestFolder folder;
    // Two clips of a 0.9 sine sum to 1.8: the limiter keeps the integer samples of the file
    // below full scale, with the sine's sign, never wrapped round to the other sign.
    auto movie = movieOf(1.0, std::make_shared<WaveSource>(5, WaveSource::sine(0.9f)));
    auto second = std::make_shared<VETimelineAudioItem>();
    second->setDuration(movie->duration());
    second->setAudioMovie(ZKSegmentMovie::movieWithFFmovie(std::make_shared<WaveSource>(5, WaveSource::sine(0.9f))));
    auto audios = movie->audioExport()->audios();
    audios.push_back(second);
    movie->audioExport()->setAudios(audios);
    movie->setFadeOut(0);

    const QString path = folder.file("sound.m4a");
    const auto converter = VETimelineExportMovieConverter::convert_audio(movie, path);
    converter->startConvert();
    while (!converter->isFinished())
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(converter->errorString(), QString());
    EXPECT_EQ(converter->usedOutputFormat().audio_codec, AV_CODEC_ID_ALAC);

    const auto file = ZKFFMovie::open(path);
    ASSERT_TRUE(file);
    std::vector<float> buffer(2 * 44100);
    file->setCurrentTime(0);
    ASSERT_TRUE(file->readSample(buffer.data(), 0, 44100));
    int limited = 0;
    for (int n = 0; n < 44100; ++n) {
        float expected = float(1.8 * std::sin(2 * M_PI * 441 * n / 44100.0));
        limited += std::abs(expected) > 1.0f;
        zk_soft_limit(&expected, 1);
        const float got = buffer[2 * n];
        ASSERT_LT(std::abs(got), 1.0f) << n;
        ASSERT_NEAR(got, expected, 1e-4) << n; // lossless
    }
    EXPECT_GT(limited, 10000);
}

TEST(VETimelineExportMovieConverter, ExportsPictureAndSoundWithProgressWeights)
{
    TestFolder folder;
    const QString path = folder.file("out.mp4");
    VETimelineExportMovieConverter job;
    job.setTimeline(movieOf(2.0, std::make_shared<WaveSource>(5, WaveSource::sine(0.5f))));
    job.setMovieOutputFormat(smallFormat());
    job.setPath(path);
    EXPECT_EQ(job.progress(), 0.0);
    job.startConvert();
    double seen = 0;
    while (!job.isFinished()) {
        const double p = job.progress();
        EXPECT_GE(p + 1e-9, seen);
        seen = p;
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_NEAR(job.progress(), 0.99, 1e-9);
    EXPECT_EQ(job.errorString(), QString());
    EXPECT_FALSE(job.isCancelled());
    EXPECT_TRUE(leftoverSoundFiles().isEmpty());

    const auto file = ZKFFMovie::open(path);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->hasVideo());
    EXPECT_TRUE(file->hasAudio());
    EXPECT_NEAR(zk_ff_time_to_double(file->duration()), 2.0, 0.1);
    // The tone's peak is 0.5 until the final 2-s fade (the whole movie) takes it down: half
    // of it at 1 s.
    const std::vector<float> left = soundOf(path, 2.0);
    EXPECT_NEAR(peakAt(left, 0.5), 0.375, 0.02);
    EXPECT_NEAR(peakAt(left, 1.0), 0.25, 0.02);
    EXPECT_NEAR(peakAt(left, 1.9), 0.025, 0.02);
}

TEST(VETimelineExportMovieConverter, CancelStopsSoonAndLeavesNoFile)
{
    TestFolder folder;
    for (bool duringSound : {false, true}) {
        const QString path = folder.file(duringSound ? "a.mp4" : "b.mp4");
        VETimelineExportMovieConverter job;
        // Slow frames (and a long sound) keep each pass running long enough to be cancelled.
        const auto drawn = std::make_shared<std::atomic<int>>(0);
        job.setTimeline(movieOf(duringSound ? 600 : 30, std::make_shared<WaveSource>(600, WaveSource::sine(0.5f)), 20ms,
                                drawn));
        job.setMovieOutputFormat(smallFormat());
        job.setPath(path);
        job.startConvert();
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while ((duringSound ? job.progress() <= 0.0 : job.progress() <= 0.1) && !job.isFinished()
               && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        ASSERT_FALSE(job.isFinished());
        const int drawnBefore = *drawn;
        job.cancel();
        ASSERT_TRUE(waitFinished(job));
        // Stopped at once: the sound pass draws nothing, and the movie pass no more than the
        // frames already under way, far from the 300 of the whole movie.
        if (duringSound) {
            EXPECT_EQ(*drawn, 0);
        }
        EXPECT_LE(*drawn - drawnBefore, 40);
        EXPECT_TRUE(job.isCancelled());
        EXPECT_EQ(job.errorString(), QString());
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(leftoverSoundFiles().isEmpty());
    }
}

// The export of a second of movie with sound to path, over a file of the name holding older
// where it is not empty.
void oneSecondTo(VETimelineExportMovieConverter &converter, const QString &path, const QByteArray &older = {})
{
    if (!older.isEmpty()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(older), older.size());
    }
    converter.setTimeline(movieOf(1.0, std::make_shared<WaveSource>(5, WaveSource::sine(0.5f))));
    converter.setMovieOutputFormat(smallFormat());
    converter.setPath(path);
}

// A cancel that comes once the movie is complete, just before the job puts it in place, keeps
// nothing: no movie at the destination (an older file of the name as it was), no file of the
// job's left, the job cancelled; whether the job runs on its own thread or as a caller's job.
TEST(VETimelineExportMovieConverter, ACancelAfterTheMoviePassKeepsNoMovie)
{
    TestFolder folder;
    const QByteArray older = "an older movie of the name";
    const struct
    {
        const char *name;
        bool ownThread;
        bool olderFile;
    } cases[] = {
        {"its own thread", true, false},
        {"its own thread, over an older file", true, true},
        {"a caller's job", false, false},
        {"a caller's job, over an older file", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file("movie.mp4");
        VETimelineExportMovieConverter converter;
        ASSERT_NO_FATAL_FAILURE(oneSecondTo(converter, path, c.olderFile ? older : QByteArray()));
        HLJob callers([&](HLJobState &state) { return converter.run(state); });
        int hooked = 0;
        converter.setBeforeKeeping([&] {
            ++hooked;
            // The movie is complete beside its place, not yet in it.
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), c.olderFile ? 2 : 1);
            (c.ownThread ? converter.jobState() : callers.sharedState())->cancel();
        });
        if (c.ownThread) {
            converter.startConvert();
            ASSERT_TRUE(waitFinished(converter));
        } else {
            callers.start();
            callers.wait();
        }
        const HLJobState &state = c.ownThread ? *converter.jobState() : callers.state();
        EXPECT_EQ(hooked, 1);
        EXPECT_EQ(state.outcome(), HLJobState::Outcome::Cancelled);
        EXPECT_EQ(state.errorString(), QString());
        if (c.olderFile) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll() == older) << "the older file was replaced";
            file.close();
            EXPECT_TRUE(QFile::remove(path));
        } else {
            EXPECT_FALSE(QFile::exists(path));
        }
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(leftoverSoundFiles().isEmpty());
    }
}

// A Stop that comes once the job has committed to the movie, before the job ends, comes too
// late: the whole movie is in place (over an older file of the name) and the job says it
// succeeded, nothing of a cancel; whether the job runs on its own thread or as a caller's job,
// and whether the Stop comes at once or after the export has returned into the caller's job.
TEST(VETimelineExportMovieConverter, AStopAfterTheCommitComesTooLate)
{
    TestFolder folder;
    const struct
    {
        const char *name;
        bool ownThread;
        bool olderFile;
        bool afterReturn;
    } cases[] = {
        {"its own thread", true, false, false},
        {"its own thread, over an older file", true, true, false},
        {"a caller's job", false, false, false},
        {"a caller's job, over an older file", false, true, false},
        {"a caller's job, once the export has returned", false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file("movie.mp4");
        VETimelineExportMovieConverter converter;
        const QByteArray older = c.olderFile ? QByteArray("an older movie of the name") : QByteArray();
        ASSERT_NO_FATAL_FAILURE(oneSecondTo(converter, path, older));
        int stops = 0;
        HLJob callers([&](HLJobState &state) {
            const bool ok = converter.run(state);
            if (c.afterReturn) {
                ++stops;
                state.cancel();
            }
            return ok;
        });
        const auto stop = [&] { (c.ownThread ? converter.jobState() : callers.sharedState())->cancel(); };
        converter.setAfterKeeping([&] {
            if (!c.afterReturn) {
                ++stops;
                stop();
            }
        });
        if (c.ownThread) {
            converter.startConvert();
            ASSERT_TRUE(waitFinished(converter));
            EXPECT_FALSE(converter.isCancelled());
            EXPECT_EQ(converter.errorString(), QString());
        } else {
            callers.start();
            callers.wait();
        }
        const HLJobState &state = c.ownThread ? *converter.jobState() : callers.state();
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(state.outcome(), HLJobState::Outcome::Succeeded);
        EXPECT_FALSE(state.isCancelled());
        EXPECT_EQ(state.errorString(), QString());
        const auto file = ZKFFMovie::open(path);
        ASSERT_TRUE(file) << "no movie in place";
        EXPECT_TRUE(file->hasVideo());
        EXPECT_TRUE(file->hasAudio());
        EXPECT_NEAR(zk_ff_time_to_double(file->duration()), 1.0, 0.1);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"movie.mp4"});
        EXPECT_TRUE(leftoverSoundFiles().isEmpty());
        EXPECT_TRUE(QFile::remove(path));
    }
}

TEST(VETimelineExportMovieConverter, AFailureSaysWhyAndLeavesNoFile)
{
    TestFolder folder;
    struct Case
    {
        QString path;
        ZKFFMovieFileOutputFormat format;
    };
    ZKFFMovieFileOutputFormat noCodec = smallFormat();
    noCodec.video_codec = 0;
    const Case cases[] = {
        {folder.file("movie.xyz"), smallFormat()},
        {folder.file("missing/movie.mp4"), smallFormat()},
        {folder.file("movie.mp4"), noCodec},
    };
    for (const Case &c : cases) {
        VETimelineExportMovieConverter job;
        job.setTimeline(movieOf(1.0, nullptr));
        job.setMovieOutputFormat(c.format);
        job.setPath(c.path);
        job.startConvert();
        ASSERT_TRUE(waitFinished(job));
        EXPECT_FALSE(job.errorString().isEmpty()) << c.path.toStdString();
        EXPECT_FALSE(QFile::exists(c.path));
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(leftoverSoundFiles().isEmpty());
    }
}

} // namespace

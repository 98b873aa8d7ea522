/*
 * Checks that ZKFFMovie opens generated media of many containers and codecs with the right length,
 * picture size, streams and sound, and that it gives the frame at or before an asked time. Clips
 * are made by MediaFixtures inside a TestFolder, and frameIndexOf or frameNumberOf read back the
 * number drawn into each 25 fps frame, so a decoded picture can be matched to its time.
 * frameSeekCount tells whether an answer came from decoding forward or from repositioning the
 * demuxer, and the frame tests pin that down case by case. Broken, cut and empty inputs must give
 * no movie, or a shorter one that still answers without hanging. The last test fixes how seconds
 * and ticks convert.
 */
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKMediaFile.h"
#include "Frameworks/Korvane/ZKMovieImage.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "tests/Frameworks/Korvane/MovieFrames.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <atomic>
#include <cmath>

#include <limits>
#include <random>

using MediaFixtures::ClipRecipe;

namespace {

// Converts seconds to movie ticks through the default time base; the qint64 cast truncates toward
// zero rather than rounding.
qint64 ticks(double seconds)
{
    return qint64(seconds * double(zk_default_time_base()));
}

// One row of the format table: audioOnly picks makeTone with the tone fields, otherwise
// makeIndexedClip with recipe; video, audio and size are what the opened movie must report.
struct Format
{
    const char *name;
    const char *file;
    ClipRecipe recipe;
    // When true, recipe is ignored and toneCodec, toneRate and toneChannels describe the file.
    bool audioOnly;      // made with makeTone instead
    QStringList toneCodec;
    int toneRate;
    int toneChannels;
    bool video;
    bool audio;
    // Expected videoSize and first-frame size, empty for sound-only rows.
    QSize size;
    // Non-zero means the MP4 is tagged with this rotation after it is made; the rotated row
    // expects 48×64, the other clips' 64×48 with sides swapped.
    int rotation = 0;
};

// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const Format &format, std::ostream *out)
{
    *out << format.name;
}

// Builds a recipe from ffmpeg argument lists, leaving every other recipe field at its default.
ClipRecipe clip(QStringList video, QStringList audio = {}, QStringList extra = {})
{
    ClipRecipe recipe;
    recipe.videoCodec = std::move(video);
    recipe.audioCodec = std::move(audio);
    recipe.extra = std::move(extra);
    return recipe;
}

std::vector<Format> formats()
{
    // Shared H.264 arguments, reused by three rows; the sample-aspect row appends a filter so its
    // 64-pixel width is expected doubled to 128.
    const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    return {
        {"H264AacMp4", "a.mp4", clip(h264, {"-c:a", "aac"}), false, {}, 0, 0, true, true, {64, 48}},
        {"Mpeg4Avi", "b.avi", clip({"-c:v", "mpeg4", "-q:v", "2"}), false, {}, 0, 0, true, false, {64, 48}},
        {"Vp9OpusWebm", "c.webm",
         clip({"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"}, {"-c:a", "libopus"}), false, {},
         0, 0, true, true, {64, 48}},
        {"MjpegPcmMov", "d.mov", clip({"-c:v", "mjpeg"}, {"-c:a", "pcm_s16le"}), false, {}, 0, 0, true, true,
         {64, 48}},
        {"RotatedMp4", "e.mp4", clip(h264), false, {}, 0, 0, true, false, {48, 64}, 90},
        {"WideSampleAspectMp4", "f.mp4", clip(h264 + QStringList{"-vf", "setsar=2"}), false, {}, 0, 0, true,
         false, {128, 48}},
        {"Mp3", "g.mp3", {}, true, {"-c:a", "libmp3lame"}, 44100, 2, false, true, {}},
        {"Wav", "h.wav", {}, true, {"-c:a", "pcm_s16le"}, 44100, 2, false, true, {}},
        {"Flac", "i.flac", {}, true, {"-c:a", "flac"}, 44100, 2, false, true, {}},
        {"Mono22050Wav", "j.wav", {}, true, {"-c:a", "pcm_s16le"}, 22050, 1, false, true, {}},
        {"Surround51Flac", "k.flac", {}, true, {"-c:a", "flac"}, 48000, 6, false, true, {}},
    };
}

class FormatTest : public ::testing::TestWithParam<Format>
{
};

TEST_P(FormatTest, OpensWithItsLengthSizeAndStreams)
{
    const Format &format = GetParam();
    TestFolder folder;
    const QString path = folder.file(format.file);
    // Either fixture kind must succeed, or the rest of the row tells nothing.
    ASSERT_TRUE(format.audioOnly
                    ? MediaFixtures::makeTone(path, 1.0, format.toneRate, format.toneChannels, format.toneCodec)
                    : MediaFixtures::makeIndexedClip(path, format.recipe));
    if (format.rotation) {
        ASSERT_TRUE(MediaFixtures::setMp4Rotation(path, format.rotation));
    }
    const auto movie = ZKFFMovie::open(path);
    ASSERT_TRUE(movie);
    // Each fixture is one second long; 0.08 s of slack covers codec padding and frame rounding.
    EXPECT_NEAR(zk_ff_time_to_double(movie->duration()), 1.0, 0.08);
    EXPECT_EQ(movie->hasVideo(), format.video);
    EXPECT_EQ(movie->hasAudio(), format.audio);
    EXPECT_EQ(movie->videoSize(), format.size);
    // QList::value gives a default entry for an empty list, so a movie with no media fails here
    // instead of reading out of range.
    EXPECT_EQ(movie->medias().value(0).source.path, path);

    if (format.video) {
        const QImage first = frameAt(*movie, 0.0);
        EXPECT_EQ(first.size(), format.size);
        EXPECT_EQ(MediaFixtures::frameIndexOf(first), 0);
        // At 25 fps, 13.5/25 s lies in the middle of frame 13, away from both frame edges.
        EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, 13.5 / 25)), 13);
    }
    if (format.audio) {
        // Sound comes out on both sides, at about the tone's level.
        std::vector<float> samples(2 * 4410);
        ASSERT_TRUE(movie->readSample(samples.data(), 0, 4410));
        float left = 0, right = 0;
        // Even indices are the left channel, odd the right; each side's peak is kept.
        for (size_t i = 0; i < samples.size(); i += 2) {
            left = std::max(left, std::abs(samples[i]));
            right = std::max(right, std::abs(samples[i + 1]));
        }
        EXPECT_GT(left, 0.2f);
        EXPECT_GT(right, 0.2f);
    }
}

INSTANTIATE_TEST_SUITE_P(Korvane, FormatTest, ::testing::ValuesIn(formats()),
                         [](const auto &info) { return std::string(info.param.name); });

class FrameTest : public ::testing::Test
{
protected:
    // Makes one two-second 96×64 clip, 50 frames at 25 fps, shared by every FrameTest.
    static void SetUpTestSuite()
    {
        s_folder = new TestFolder;
        ClipRecipe recipe;
        recipe.seconds = 2.0;
        recipe.size = QSize(96, 64);
        ASSERT_TRUE(MediaFixtures::makeIndexedClip(s_folder->file("clip.mp4"), recipe));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite, while s_folder exists.
    static QString clipPath() { return s_folder->file("clip.mp4"); }
    static TestFolder *s_folder;
};

TestFolder *FrameTest::s_folder = nullptr;

TEST_F(FrameTest, ForwardFramesDecodeInOrderWithoutRepositioning)
{
    const auto movie = ZKFFMovie::open(clipPath());
    ASSERT_TRUE(movie);
    // Each request sits mid-frame, so the expected index is i; reading strictly forward must never
    // reposition.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, (i + 0.5) / 25)), i) << "frame " << i;
    EXPECT_EQ(movie->frameSeekCount(), 0);
    // The frame at or before a time: exactly on a frame's start, and just before the next.
    EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, 1.6)), 40);
    EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, 1.639)), 40);
}

// Frames asked a little later each time decode forward; only a jump back or far ahead (past
// a later keyframe, here every 12 frames) moves the demuxer.
TEST_F(FrameTest, RepositionsOnlyForBackwardOrLongForwardJumps)
{
    struct Case
    {
        double from, to;
        bool repositions;
    };
    // Each pair asks from, then to; repositions says whether the second request moves the demuxer
    // exactly once.
    const Case cases[] = {
        {0.10, 0.50, false}, // the next keyframe (0.48) is close
        {0.50, 0.52, false},
        {0.10, 1.30, true},  // keyframe 0.96 is far ahead: skip the decoding in between
        {1.30, 1.90, false},
        {1.00, 0.50, true},  // backwards
        {1.90, 1.85, true},
    };
    // A fresh movie per case keeps seek counts and decoder position from leaking between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " then " << c.to);
        const auto movie = ZKFFMovie::open(clipPath());
        ASSERT_TRUE(movie);
        // The 1e-6 keeps a product landing a hair below a whole number from truncating one frame
        // low; 1.30 × 25 = 32.5 gives frame 32.
        ASSERT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, c.from)), int(c.from * 25 + 1e-6));
        // Only the seeks caused by the second request are counted.
        const int before = movie->frameSeekCount();
        EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, c.to)), int(c.to * 25 + 1e-6));
        EXPECT_EQ(movie->frameSeekCount() - before, c.repositions ? 1 : 0);
    }
}

// Users that share a movie ask for frames slightly out of order: the frames it keeps behind
// the last one answer a short step back, and decoding goes on forward from where it stood.
TEST_F(FrameTest, KeptFramesAnswerShortStepsBackWithoutRepositioning)
{
    struct Case
    {
        int kept, back;
        bool repositions;
    };
    // kept is how many frames the movie holds behind the last one decoded; back is how far the
    // next request steps back from frame 20.
    const Case cases[] = {
        {0, 1, true}, // nothing kept: any step back moves the demuxer
        {4, 1, false},
        {4, 4, false},
        {4, 5, true}, // further back than what is kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kept << " kept, " << c.back << " back");
        const auto movie = ZKFFMovie::open(clipPath());
        ASSERT_TRUE(movie);
        movie->setFramesKeptBehind(c.kept);
        // Decodes frames 0 to 20 in order, filling the kept frames as it goes.
        for (int i = 0; i <= 20; ++i)
            ASSERT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, (i + 0.5) / 25)), i);
        EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, (20 - c.back + 0.5) / 25)), 20 - c.back);
        // The forward run made no seeks, so the total is the step back's alone.
        EXPECT_EQ(movie->frameSeekCount(), c.repositions ? 1 : 0);
        if (!c.repositions) {
            // After a step back answered from kept frames, frame 21 still follows by decoding
            // forward, with no seek.
            EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, 21.5 / 25)), 21);
            EXPECT_EQ(movie->frameSeekCount(), 0);
        }
    }
}

TEST_F(FrameTest, BackwardAndRandomFramesShowTheirTime)
{
    const auto movie = ZKFFMovie::open(clipPath());
    ASSERT_TRUE(movie);
    // Steps of 7 from 49 visit 49, 42 and so on down to 0, so every request goes backward.
    for (int i = 49; i >= 0; i -= 7)
        EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, (i + 0.5) / 25)), i) << "frame " << i;
    // A fixed seed keeps the random order the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 49);
    for (int n = 0; n < 30; ++n) {
        const int i = pick(random);
        EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, (i + 0.5) / 25)), i) << "frame " << i;
    }
}

TEST_F(FrameTest, OutOfRangeTimesGiveTheFirstOrLastFrame)
{
    const auto movie = ZKFFMovie::open(clipPath());
    ASSERT_TRUE(movie);
    // Asks past the two-second end before asking at 0, so the first frame must be found after a
    // jump beyond the end.
    EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, 5.0)), 49);
    EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, 0.0)), 0);
    EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, 9.0)), 49);
}

TEST_F(FrameTest, FramesAreScaledToTheSizeAsked)
{
    const auto movie = ZKFFMovie::open(clipPath());
    ASSERT_TRUE(movie);
    // Half the clip's 96×64; 0.5 × 25 = 12.5 puts the request inside frame 12.
    movie->setFrameSize(QSize(48, 32));
    const QImage image = frameAt(*movie, 0.5);
    EXPECT_EQ(image.size(), QSize(48, 32));
    EXPECT_EQ(MediaFixtures::frameIndexOf(image), 12);
}

TEST_F(FrameTest, DecodingLaterOnAWorkerThreadStillDelivers)
{
    const auto movie = ZKFFMovie::open(clipPath());
    ASSERT_TRUE(movie);
    // -2 marks that the callback has not run yet; atomic because it may be written from another
    // thread.
    std::atomic<int> index{-2};
    movie->decodeImageAtTime(
        HLMediaTime::fromSeconds(0.3), [&](const std::shared_ptr<ZKMovieImage> &frame) {
            index = MediaFixtures::frameIndexOf(frame->currentImage());
        },
        false);
    // Waits up to 500 × 10 ms, five seconds, and stops early once the callback has written; 0.3 ×
    // 25 = 7.5 expects frame 7.
    for (int wait = 0; wait < 500 && index == -2; ++wait)
        QThread::msleep(10);
    EXPECT_EQ(index, 7);
}

TEST(ZKFFMovieBroken, UnreadableFilesGiveNoMovie)
{
    TestFolder folder;
    ClipRecipe recipe;
    ASSERT_TRUE(MediaFixtures::makeIndexedClip(folder.file("whole.mp4"), recipe));
    QFile whole(folder.file("whole.mp4"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();

    // Writes content under name and returns its path; an open failure is not checked, so an
    // unwritten file simply fails to open later.
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(folder.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return folder.file(name);
    };
    // The index of this file sits at its end: half of it is no movie.
    EXPECT_FALSE(ZKFFMovie::open(write("half.mp4", bytes.left(bytes.size() / 2))));
    EXPECT_FALSE(ZKFFMovie::open(write("empty.mp4", {})));
    EXPECT_FALSE(ZKFFMovie::open(write("notes.txt", "Just some words, not a movie.\n")));
    EXPECT_FALSE(ZKFFMovie::open(write("noise.mov", QByteArray(4096, '\x5a'))));
    EXPECT_FALSE(ZKFFMovie::open(folder.file("missing.mp4")));
    // A folder path, not a file, must not open either.
    EXPECT_FALSE(ZKFFMovie::open(folder.path()));
    EXPECT_FALSE(ZKSegmentMovie::movieWithPath(folder.file("empty.mp4")));
}

TEST(ZKFFMovieBroken, ATruncatedStreamDecodesWhatItHoldsWithoutHanging)
{
    TestFolder folder;
    ClipRecipe recipe;
    recipe.seconds = 2.0;
    recipe.audioCodec = {"-c:a", "aac"};
    // faststart moves the index to the front, so a cut file keeps its whole index but loses media
    // data.
    recipe.extra = {"-movflags", "+faststart"};
    ASSERT_TRUE(MediaFixtures::makeIndexedClip(folder.file("whole.mp4"), recipe));
    QFile whole(folder.file("whole.mp4"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(folder.file("cut.mp4"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Keeps the first 60% of the bytes.
    cut.write(bytes.left(bytes.size() * 6 / 10));
    cut.close();

    const auto movie = ZKFFMovie::open(folder.file("cut.mp4"));
    ASSERT_TRUE(movie); // the index is whole, the data is not
    EXPECT_EQ(MediaFixtures::frameIndexOf(frameAt(*movie, 0.1)), 2);
    frameAt(*movie, 1.9); // whatever is left, but an answer
    std::vector<float> samples(2 * 44100 * 3);
    movie->setCurrentTime(ticks(0.5));
    EXPECT_TRUE(movie->readSample(samples.data(), 0, 44100 * 3));
    // Three seconds from 0.5 s run past the clip's two seconds and past the cut, yet readSample
    // succeeds and the end of the buffer is silence.
    EXPECT_EQ(samples.back(), 0.0f);
}

// A recording cut off before its index was written (cameras write it last) cannot be opened,
// but is told apart from a file that is no movie at all.
TEST(ZKFFMovieBroken, ARecordingCutBeforeItsIndexIsToldApart)
{
    TestFolder folder;
    ClipRecipe recipe;
    recipe.seconds = 2.0;
    recipe.audioCodec = {"-c:a", "aac"};
    // Without faststart the index is written after the media data, so cutting these loses it.
    ASSERT_TRUE(MediaFixtures::makeNumberedClip(folder.file("whole.mp4"), recipe));
    ASSERT_TRUE(MediaFixtures::makeNumberedClip(folder.file("whole.mov"), recipe));
    recipe.extra = {"-movflags", "+faststart"};
    ASSERT_TRUE(MediaFixtures::makeNumberedClip(folder.file("first.mp4"), recipe));
    ASSERT_TRUE(MediaFixtures::writeTone(folder.file("tone.wav")));
    const auto bytes = [&](const char *name) { return MediaFixtures::readBytes(folder.file(name)); };
    const struct
    {
        const char *name;
        QByteArray content;
        bool opens;
        bool lacksIndex;
    } cases[] = {
        {"whole.mp4", bytes("whole.mp4"), true, false},
        {"cut.mp4", bytes("whole.mp4").left(bytes("whole.mp4").size() / 2), false, true},
        {"cut.mov", bytes("whole.mov").left(bytes("whole.mov").size() / 2), false, true},
        {"type only.mp4", bytes("whole.mp4").left(40), false, true},
        {"index first cut.mp4", bytes("first.mp4").left(bytes("first.mp4").size() / 2), true, false},
        {"tone.wav", bytes("tone.wav"), true, false},
        {"notes.mp4", QByteArray("ftyp is a word in these notes, nothing more"), false, false},
        {"empty.mp4", QByteArray(), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The "case " prefix keeps each written case apart from the source files it was cut from.
        const QString path = folder.file(QStringLiteral("case ") + c.name);
        ASSERT_TRUE(MediaFixtures::writeBytes(path, c.content));
        EXPECT_EQ(ZKFFMovie::open(path) != nullptr, c.opens);
        // Only MP4 and MOV cut before their index count as lacking one; a text mentioning the word
        // ftyp, or an empty file, does not.
        EXPECT_EQ(ZKMediaFile::lacksIndex(path), c.lacksIndex);
    }
}

// A movie whose second half is missing is as long as what it holds, not what its header
// promises: its last moments show moving pictures and sound, not a frozen frame in silence.
TEST(ZKFFMovieBroken, ACutShortMovieIsAsLongAsWhatItHolds)
{
    TestFolder folder;
    ClipRecipe recipe;
    recipe.size = QSize(160, 64);
    recipe.seconds = 4.0;
    recipe.audioCodec = {"-c:a", "aac"};
    recipe.extra = {"-movflags", "+faststart"};
    // Four seconds with the index first, so cutting the bytes in half leaves an index promising
    // four seconds over about two seconds of data.
    ASSERT_TRUE(MediaFixtures::makeNumberedClip(folder.file("whole.mp4"), recipe));
    const QByteArray bytes = MediaFixtures::readBytes(folder.file("whole.mp4"));
    ASSERT_TRUE(MediaFixtures::writeBytes(folder.file("cut.mp4"), bytes.left(bytes.size() / 2)));

    const auto movie = ZKFFMovie::open(folder.file("cut.mp4"));
    ASSERT_TRUE(movie);
    const double length = zk_ff_time_to_double(movie->duration());
    // Between 1 and 3 s: what half the bytes hold, never the declared 4 s.
    EXPECT_GT(length, 1.0);
    EXPECT_LT(length, 3.0);
    // What the header promised stays known, so the cut can be told.
    EXPECT_NEAR(zk_ff_time_to_double(movie->declaredDuration()), 4.0, 0.1);
    const auto whole = ZKFFMovie::open(folder.file("whole.mp4"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->declaredDuration(), whole->duration());
    const double last = length - 0.1;
    // Within three frames of the expected number, so the last moments show real pictures rather
    // than a frame held from earlier.
    EXPECT_NEAR(MediaFixtures::frameNumberOf(frameAt(*movie, last)), last * 25, 3);
    std::vector<float> samples(2 * 2205);
    // Reads sound from 0.1 s before the end that duration reports; a peak over 0.2 shows the tone
    // is still there.
    movie->setCurrentTime(ticks(length - 0.1));
    ASSERT_TRUE(movie->readSample(samples.data(), 0, 2205));
    float loudest = 0;
    for (float sample : samples)
        loudest = std::max(loudest, std::abs(sample));
    EXPECT_GT(loudest, 0.2f);
}

TEST(ZKFFMovieEmpty, AnEmptyMovieHasNothingToGive)
{
    // A default-constructed movie has no file behind it.
    ZKFFMovie movie;
    EXPECT_FALSE(movie.hasVideo());
    EXPECT_FALSE(movie.hasAudio());
    EXPECT_EQ(movie.duration(), 0);
    EXPECT_TRUE(movie.medias().isEmpty());
    bool called = false;
    // Even with true the callback must not run when there is nothing to decode.
    movie.decodeImageAtTime(HLMediaTime(), [&](const auto &) { called = true; }, true);
    EXPECT_FALSE(called);
    // The buffer is prefilled with ones so a read that wrote nothing is still distinguishable.
    float buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(movie.readSample(buffer, 0, 4));
}

} // namespace

TEST(ZKTime, secondsAndTicksConvertThroughOnePair)
{
    const struct {
        double seconds;
        qint64 ticks;
    } cases[] = {{0.0, 0}, {1.5, 1500000}, {-2.25, -2250000}, {1.0 / 3.0, 333333}, {0.0000005, 1},
                 {std::nan(""), 0}, {1e300, std::numeric_limits<qint64>::max()},
                 {-1e300, std::numeric_limits<qint64>::min()}};
    for (const auto &c : cases)
        EXPECT_EQ(zk_ff_time_from_double(c.seconds), c.ticks) << c.seconds;
    // Any tick count, up to over 10^11, must survive the trip to seconds and back unchanged.
    for (qint64 ticks : {qint64(0), qint64(1), qint64(-7), qint64(123456789012)})
        EXPECT_EQ(zk_ff_time_from_double(zk_ff_time_to_double(ticks)), ticks);
}

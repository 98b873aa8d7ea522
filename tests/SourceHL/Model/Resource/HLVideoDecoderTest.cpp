#include "SourceHL/Model/Resource/HLVideoDecoder.h"

#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Platform/Foundation/HLMediaTime.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

class HLVideoDecoderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TestFolder;
        MediaFixtures::ClipRecipe recipe;
        recipe.seconds = 2.0;
        ASSERT_TRUE(MediaFixtures::makeIndexedClip(s_folder->file("clip.mp4"), recipe));
        recipe.seconds = 0.04; // one frame
        ASSERT_TRUE(MediaFixtures::makeIndexedClip(s_folder->file("blink.mp4"), recipe));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    static TestFolder *s_folder;
};

TestFolder *HLVideoDecoderTest::s_folder = nullptr;

int indexAt(HLVideoDecoder &decoder, float time)
{
    return MediaFixtures::frameIndexOf(decoder.videoFrameAt(HLMediaTime::fromSeconds(time)));
}

TEST_F(HLVideoDecoderTest, RepositionsOnlyForBackwardOrLongForwardJumps)
{
    const auto decoder = HLVideoDecoder::videoDecoderOf(s_folder->file("clip.mp4"));
    ASSERT_TRUE(decoder);
    EXPECT_NEAR(decoder->dDuration(), 2.0f, 0.05f);
    EXPECT_EQ(decoder->dLastTime(), 0.0f);
    const auto seeks = [&] { return decoder->oMovie()->frameSeekCount(); };

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(indexAt(*decoder, i * 0.04f + 0.02f), i);
    EXPECT_EQ(seeks(), 0);
    EXPECT_EQ(indexAt(*decoder, 0.4f), 10);
    EXPECT_EQ(indexAt(*decoder, 1.5f), 37); // 1.1 s ahead
    EXPECT_EQ(seeks(), 1);
    EXPECT_EQ(indexAt(*decoder, 1.0f), 25); // back
    EXPECT_EQ(seeks(), 2);
    EXPECT_EQ(indexAt(*decoder, 1.9f), 47); // 0.9 s ahead: decodes on
    EXPECT_EQ(seeks(), 2);
    EXPECT_EQ(indexAt(*decoder, 1.0f), 25);
    EXPECT_EQ(seeks(), 3);
    decoder->videoSeek();
    EXPECT_EQ(decoder->dLastTime(), -1.0f);
    EXPECT_EQ(indexAt(*decoder, 1.0f), 25); // the same time, after a seek by the user
    EXPECT_EQ(seeks(), 4);
    EXPECT_EQ(indexAt(*decoder, 0.5f), 12);
    EXPECT_EQ(seeks(), 5);
    EXPECT_EQ(indexAt(*decoder, 1.5f), 37); // exactly 1.0 ahead
    EXPECT_EQ(seeks(), 6);
}

TEST_F(HLVideoDecoderTest, TimesAreClampedIntoTheClip)
{
    const auto decoder = HLVideoDecoder::videoDecoderOf(s_folder->file("clip.mp4"));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(indexAt(*decoder, 7.0f), 49); // served at the start of the last frame
    EXPECT_FLOAT_EQ(decoder->dLastTime(), 1.96f);
    EXPECT_EQ(indexAt(*decoder, -3.0f), 0);
    EXPECT_EQ(indexAt(*decoder, std::nanf("")), 0);
    EXPECT_EQ(decoder->dLastTime(), 0.0f);

    // A clip of one frame is served at 0, not before it.
    const auto blink = HLVideoDecoder::videoDecoderOf(s_folder->file("blink.mp4"));
    ASSERT_TRUE(blink);
    EXPECT_EQ(indexAt(*blink, 0.5f), 0);
    EXPECT_EQ(blink->dLastTime(), 0.0f);
}

// A part of the clip that ends early (a trim's end, exclusive) holds on the last frame that
// starts before its end, also for an end that float seconds put a few microseconds off a frame's
// start. The 25-fps clip's frame i starts at i × 40 ms.
TEST_F(HLVideoDecoderTest, APartEndingEarlyHoldsItsLastFrame)
{
    const auto decoder = HLVideoDecoder::videoDecoderOf(s_folder->file("clip.mp4"));
    ASSERT_TRUE(decoder);
    const struct
    {
        double end;
        int held;
    } cases[] = {
        {1.0, 24},       // frame 25 starts at the end
        {1.000003, 24},  // just after it
        {0.999997, 24},  // just before it
        {0.99, 24},      // inside frame 24
        {1.01, 25},      // inside frame 25
        {5.0, 49},       // past the clip: its last frame
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "ending at " << c.end << " s");
        const HLMediaTime end = HLMediaTime::fromSeconds(c.end);
        for (double past : {0.0, 0.3}) {
            EXPECT_EQ(MediaFixtures::frameIndexOf(decoder->videoFrameAt(end + HLMediaTime::fromSeconds(past), end)),
                      c.held);
        }
        EXPECT_EQ(MediaFixtures::frameIndexOf(decoder->videoFrameAt(HLMediaTime::fromSeconds(0.5), end)), 12);
    }
}

// Every frame of a clip shows, its last ones too, however the times fall: a 30 fps counter
// played at its own rate, and at the rate of a 25 fps movie; also when it was encoded with
// B-frames, whose decoder hands the last pictures out only when drained.
TEST_F(HLVideoDecoderTest, TheLastFramesOfAClipShow)
{
    const struct
    {
        const char *name;
        QStringList x264Params;
    } encodings[] = {
        {"counter.mp4", {}},
        {"counter with B-frames.mp4", {"-x264-params", "bframes=3:b-adapt=0"}},
    };
    for (const auto &encoding : encodings) {
        SCOPED_TRACE(encoding.name);
        MediaFixtures::ClipRecipe recipe;
        recipe.fps = 30;
        recipe.seconds = 6.0;
        recipe.videoCodec += encoding.x264Params;
        ASSERT_TRUE(MediaFixtures::makeNumberedClip(s_folder->file(encoding.name), recipe));
        const auto decoder = HLVideoDecoder::videoDecoderOf(s_folder->file(encoding.name));
        ASSERT_TRUE(decoder);
        const auto numberAt = [&](double seconds) {
            return MediaFixtures::frameNumberOf(decoder->videoFrameAt(HLMediaTime::fromSeconds(seconds)));
        };
        for (int frame = 170; frame < 180; ++frame)
            EXPECT_EQ(numberAt(frame / 30.0), frame);
        EXPECT_EQ(numberAt(5.96), 178);
        EXPECT_EQ(numberAt(5.99), 179);
        EXPECT_EQ(numberAt(6.0), 179);
        EXPECT_EQ(numberAt(9.0), 179);
        EXPECT_NEAR(decoder->dLastTime(), 179 / 30.0, 1e-4);
    }
}

TEST_F(HLVideoDecoderTest, FramesComeAtTheSizeAskedAndKeepOneFrameObject)
{
    const auto decoder = HLVideoDecoder::videoDecoderOf(s_folder->file("clip.mp4"));
    ASSERT_TRUE(decoder);
    decoder->setFrameSize(QSize(32, 24));
    EXPECT_EQ(decoder->videoFrameAt(HLMediaTime::fromSeconds(0.1)).size(), QSize(32, 24));
    const auto kept = decoder->movie_image();
    decoder->videoFrameAt(HLMediaTime::fromSeconds(0.3));
    EXPECT_EQ(decoder->movie_image(), kept);
    EXPECT_FALSE(HLVideoDecoder::videoDecoderOf(s_folder->file("missing.mp4")));
}

TEST_F(HLVideoDecoderTest, SeeksFromAnotherThreadDoNotDisturbFrames)
{
    const auto decoder = HLVideoDecoder::videoDecoderOf(s_folder->file("clip.mp4"));
    ASSERT_TRUE(decoder);
    std::atomic<bool> done{false};
    std::thread seeker([&] {
        while (!done)
            decoder->videoSeek();
    });
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(indexAt(*decoder, i * 0.04f + 0.02f), i);
    done = true;
    seeker.join();
}

} // namespace

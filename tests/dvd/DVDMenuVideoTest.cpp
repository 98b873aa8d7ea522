/*
 * Checks DVDCustomMenu's menu video: how its music is split into repeated segments to fill the
 * menu's length, how a menu without music shows its still picture over silence, and how
 * DVDSoundOnlyMovie copies a music segment. Tone files are written into a temporary TestFolder
 * through MediaFixtures and loaded as ZKSegmentMovie objects. Times are given in
 * zk_default_time_base units.
 */
#include "dvd/DVDCustomMenu.h"
#include "dvd/DVDMenuVideo.h"
#include "dvd/DVDSoundOnlyMovie.h"

#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKMovieImage.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

TEST(DVDMenuVideo, MusicFillsTheMenuLength)
{
    TestFolder folder;
    const QString tone = folder.file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(MediaFixtures::writeTone(tone, 13.0));
    // Each case gives a menu length and a music length, with the expected segment durations in
    // seconds.
    struct Case
    {
        const char *name;
        double menuSeconds;
        double musicSeconds; // of the tone, from 0.5 s on
        std::vector<double> lengths;
    };
    // A 30 s menu with 12 s of music repeats it as 12 + 12 + 6 = 30. A 0.4 s menu, 0.5 s of music
    // or no music at all gives no segments.
    const Case cases[] = {
        {"30 s menu, 12 s music", 30.0, 12.0, {12.0, 12.0, 6.0}},
        {"menu of 0.4 s", 0.4, 12.0, {}},
        {"music of 0.5 s", 30.0, 0.5, {}},
        {"no music", 30.0, 0.0, {}},
    };
    const qint64 tb = zk_default_time_base();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = std::make_shared<DVDCustomMenu>();
        menu->setDuration(c.menuSeconds);
        if (c.musicSeconds > 0) {
            auto music = ZKSegmentMovie::movieWithPath(tone);
            // The segment covers the music's length starting from 0.5 s into the 13 s tone.
            music->setStop(qint64((0.5 + c.musicSeconds) * tb));
            music->setStart(tb / 2);
            music->setFadeIn(tb / 10);
            menu->setMusic(music);
        }
        // The last of the menu's videos is the one checked for its music segments.
        const auto segments = menu->vcmovies().back()->musicVcMovies();
        ASSERT_EQ(segments.size(), c.lengths.size());
        for (size_t i = 0; i < segments.size(); ++i) {
            EXPECT_NEAR(zk_ff_time_to_double(segments[i]->duration()), c.lengths[i], 1e-6);
            // Every segment keeps the music's start and fade-in and shares the same underlying
            // ffmovie.
            EXPECT_EQ(segments[i]->start(), tb / 2);
            EXPECT_EQ(segments[i]->fadeIn(), tb / 10);
            EXPECT_EQ(segments[i]->ffmovie(), menu->music()->ffmovie());
        }
    }
}

TEST(DVDMenuVideo, ShowsTheMenuPictureWithSilenceWithoutMusic)
{
    auto menu = std::make_shared<DVDCustomMenu>();
    menu->setDuration(2.5);
    menu->setMenuSize(QSizeF(72, 54));
    QImage picture(72, 54, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 40, 10));
    menu->setMenuImage(picture);
    const auto video = menu->vcmovies().back();
    EXPECT_EQ(video->duration(), qint64(2.5 * zk_default_time_base()));
    EXPECT_TRUE(video->hasAudio());
    // The picture is checked at the first frame and at 2 s, inside the 2.5 s length.
    for (const qint64 time : {qint64(0), zk_default_time_base() * 2}) {
        QImage frame;
        video->decodeImageAtTime(HLMediaTime(time), [&](const std::shared_ptr<ZKMovieImage> &image) { frame = image->currentImage(); }, true);
        ASSERT_EQ(frame.size(), QSize(72, 54));
        EXPECT_EQ(frame.pixelColor(36, 27), QColor(200, 40, 10));
    }
    // The buffer is prefilled with 0.7, so a zero result proves the video wrote silence into it.
    std::vector<float> sound(2 * 512, 0.7f);
    EXPECT_TRUE(video->readSample(sound.data(), 1, 512));
    EXPECT_EQ(sound, std::vector<float>(2 * 512, 0.0f));
}

// The disc's menu music is written from a sound-only copy of the dialog's segment: the copy
// keeps the music's volume as well as its stretch and fades.
TEST(DVDMenuVideo, TheSoundOnlyCopyKeepsTheMusicsVolume)
{
    TestFolder folder;
    const QString tone = folder.file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(MediaFixtures::writeTone(tone, 3.0));
    const qint64 tb = zk_default_time_base();
    auto music = ZKSegmentMovie::movieWithPath(tone);
    ASSERT_TRUE(music);
    // The segment runs from 0.5 s to 2 s with a 1 s fade-out and a volume of 0.25 on the
    // underlying movie.
    music->setStop(2 * tb);
    music->setStart(tb / 2);
    music->setFadeOut(tb);
    std::dynamic_pointer_cast<ZKFFMovie>(music->ffmovie())->setVolume(0.25);
    const auto copy = DVDSoundOnlyMovie::soundSegmentOf(*music);
    // At each sampled time, the copy's volume must match the original's, fades included.
    for (const double seconds : {0.6, 1.0, 1.5, 1.9})
        EXPECT_FLOAT_EQ(copy->audioVolumeAtTime(qint64(seconds * tb)), music->audioVolumeAtTime(qint64(seconds * tb)))
            << seconds;
    // At 1 s the volume is exactly the 0.25 set on the movie.
    EXPECT_FLOAT_EQ(copy->audioVolumeAtTime(tb), 0.25f);
}

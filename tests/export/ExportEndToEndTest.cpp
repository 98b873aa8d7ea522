/*
 * Exports a small project end to end and checks the written file: a red photo, a 3-s clip with its
 * own solo sound, a blue photo, a title over the first slide, and 4 s of looped music with fades.
 * SetUp builds the timeline, textline, audioline and their renderers. Each test passes them
 * through exportMovieOf to VETimelineExportMovieConverter and polls until the job finishes. The
 * checks read stream ends and rate with libavformat, pixels of chosen frames through ZKFFMovie,
 * and tone amplitudes from the samples soundOf returns. Further tests cover an edit made after the
 * hand-off, a cancel and a failing codec.
 */
#include "export/VEExportHandOff.h"
#include "SourceHL/Model/Package/HLProjectContents.h"
#include "export/VETimelineExportMovie.h"
#include "export/VETimelineExportMovieConverter.h"
#include "ExportProject.h"
#include "ExportTestSources.h"
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKMovieImage.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Audioline/HLAudioEdit.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLRenderContextPool.h"
#include "SourceHL/Model/Render/HLTextlineRender.h"
#include "SourceHL/Model/Render/HLTimelineRender.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/MediaFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <complex>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using namespace std::chrono_literals;

// Both tones fit a whole number of periods into toneAt's 4400-sample window (44 and 88), so each
// tone's measure stays blind to the other.
constexpr double kMusicHz = 441; // a period of 100 samples
constexpr double kClipHz = 882;  // 50 samples

// The amplitude of the tone of frequency hz in the 0.1 s from seconds.
double toneAt(const std::vector<float> &left, double seconds, double hz)
{
    // Seconds become a sample index at 44100 samples a second, so 1.5 s starts at sample 66150.
    const size_t first = size_t(seconds * 44100);
    const size_t count = 4400;
    std::complex<double> sum;
    // A window that runs past the last sample stops early but still divides by the full count, so
    // near the end it reads lower.
    for (size_t i = 0; i < count && first + i < left.size(); ++i)
        sum += double(left[first + i]) * std::polar(1.0, -2 * M_PI * hz * double(i) / 44100.0);
    // One DFT bin scaled by 2/N gives a sine's amplitude: a tone of 0.5 sums to 1100 over 4400
    // samples, and 2 × 1100 / 4400 = 0.5.
    return 2.0 * std::abs(sum) / double(count);
}

// End times in seconds from each stream's start. All fields stay zero when the file cannot be
// opened.
struct StreamInfo
{
    double frameRate = 0;
    double videoEnd = 0;
    double audioEnd = 0;
    bool hasAudio = false;
};

// Reads every packet and keeps, per stream, the largest pts plus duration, so the ends come from
// the written packets.
StreamInfo streamsOf(const QString &path)
{
    StreamInfo info;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return info;
    avformat_find_stream_info(ctx, nullptr);
    AVPacket *packet = av_packet_alloc();
    // Indexed by the packets' stream_index, one slot per stream in the file.
    std::vector<int64_t> ends(ctx->nb_streams, 0);
    while (av_read_frame(ctx, packet) >= 0) {
        // Packets without a timestamp cannot place an end and are skipped.
        if (packet->pts != AV_NOPTS_VALUE)
            ends[size_t(packet->stream_index)] = std::max(ends[size_t(packet->stream_index)], packet->pts + packet->duration);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        // A stream without a start time has a negative start_time, which the max treats as 0. An
        // end of 102400 ticks in a 1/10240 base is 10 s.
        const double end = double(ends[i] - std::max<int64_t>(s->start_time, 0)) * av_q2d(s->time_base);
        // With several streams of one kind, the last one read wins.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            info.frameRate = av_q2d(s->avg_frame_rate);
            info.videoEnd = end;
        } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.hasAudio = true;
            info.audioEnd = end;
        }
    }
    avformat_close_input(&ctx);
    return info;
}

// Decodes the frame at the given time through the callback. A null frame leaves a null image,
// which pixel checks then fail on.
QImage frameAt(ZKFFMovie &movie, double seconds)
{
    QImage image;
    movie.decodeImageAtTime(HLMediaTime::fromSeconds(seconds),
                            [&](const std::shared_ptr<ZKMovieImage> &frame) { image = frame ? frame->currentImage() : QImage(); },
                            true);
    return image;
}

// Compares red, green and blue within the tolerance each, ignoring alpha.
bool near(const QColor &a, const QColor &b, int tolerance = 30)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

class ExportEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ExportProject::setUpTemplates(); }

    void SetUp() override
    {
        ExportProject::setUpPools(folder);
        sizer = HLRenderSizer::renderSizerOf(QSizeF(160, 120), 1200);
        HLRenderContextPool::sharedRenderContextPool().updateLimitContextsBy(sizer->typedRenderSize());
        // The free context size is kept smaller than the 160×120 render size.
        HLRenderContextPool::sharedRenderContextPool().updateFreeContextSize(QSizeF(120, 90));

        // Red photo, a 3-s clip with its own sound (solo), a blue photo.
        timeline = ExportProject::timeline();
        // The clip carries its own tone at kClipHz, so its sound can be told apart from the music.
        const auto clip = ExportProject::importClip(folder, 3.0, kClipHz);
        ASSERT_TRUE(clip);
        ASSERT_TRUE(timeline->addOutTo({ExportProject::importPhoto(folder, Qt::red), clip,
                                        ExportProject::importPhoto(folder, Qt::blue)},
                                       QString()));
        timeline->update(0);
        ASSERT_EQ(timeline->aryItems().size(), 3);
        const auto video = timeline->aryItems()[1];
        // The solo trim is what the sound checks depend on: the music drops while the clip plays.
        ASSERT_TRUE(video->renderItems()[0]->oTrim()->bSolo());
        const ResourceRenderRange range = video->resourceRenderRangeAt(0);
        // The solo range in movie time is the clip's offset in the slideshow plus the start and
        // end of its render range.
        soloStart = timeline->slideshowOffsetOf(video) + range.dStart;
        soloEnd = timeline->slideshowOffsetOf(video) + range.dEnd;

        // A static title over the first slide.
        textline = HLTextlineItem::textline();
        // Textline positions map to seconds divided by ten.
        textline->setupTimeMap([](float position) { return position / 10.0f; });
        const auto title = HLTextItem::textItemOf(QStringLiteral("T1"));
        textline->add(title);
        textline->textItemReMin(QStringLiteral("T1"), 5, 15);
        textline->syncPlayTime();

        // 4 s of music, repeated over the whole movie, with short fades of its own.
        audioline = HLAudiolineItem::audioline();
        audioline->add({ExportProject::importTone(folder, 4.0, kMusicHz)});
        ASSERT_EQ(audioline->aryItems().size(), 1u);
        const auto edit = audioline->aryItems()[0]->oEdit();
        // The music's own fades are 0.3 s, short beside the 3-s final fade-out checked at the end.
        edit->setDFadeIn(0.3f);
        edit->setDFadeOut(0.3f);

        timelineRender = HLTimelineRender::timelineRenderOf(timeline, false, sizer, HLQuartzPool::quartzPoolOf(0),
                                                            HLQuartzPool::quartzPoolOf(2));
        textlineRender = HLTextlineRender::textlineRenderOf(textline, false, sizer, HLQuartzPool::quartzPoolOf(3));
        ASSERT_TRUE(timelineRender && textlineRender);
    }

    // The 10 fps rate is what the rate check expects exactly. The explicit bitrates keep both
    // streams present.
    ZKFFMovieFileOutputFormat format() const
    {
        ZKFFMovieFileOutputFormat f = zk_get_default_movie_file_ouput_format();
        f.width = 160;
        f.height = 120;
        f.framerate = 10;
        f.frameTime = 1;
        f.video_bitrate = 1000000;
        f.audio_bitrate = 192000;
        return f;
    }

    TestFolder folder;
    std::shared_ptr<HLRenderSizer> sizer;
    std::shared_ptr<HLTimelineItem> timeline;
    std::shared_ptr<HLTextlineItem> textline;
    std::shared_ptr<HLAudiolineItem> audioline;
    std::shared_ptr<HLTimelineRender> timelineRender;
    std::shared_ptr<HLTextlineRender> textlineRender;
    float soloStart = 0;
    float soloEnd = 0;
};

TEST_F(ExportEndToEnd, WritesTheProjectAsAMovie)
{
    // More than 8 s, so the fixed check times at 1.0 and 2.0 s fall before the clip.
    const double duration = timeline->dDuration();
    ASSERT_GT(duration, 8.0);
    ASSERT_NEAR(soloEnd - soloStart, 3.0, 0.01);

    for (const char *name : {"project.mp4", "project.mov"}) {
        SCOPED_TRACE(name);
        const QString path = folder.file(name);
        VETimelineExportMovieConverter job;
        const auto source = exportMovieOf({sizer, timeline, textline, audioline}, *timelineRender, *textlineRender,
                                          VEExportCopies::TakenHere{});
        // The movie renders on the converter's workers over copies of the project; the second
        // file renders one frame at a time on the converter's thread, on the first copy.
        if (QString::fromLatin1(name).endsWith(QLatin1String(".mov")))
            source->setFrameBlocks({});
        job.setTimeline(source);
        job.setMovieOutputFormat(format());
        job.setPath(path);
        job.startConvert();
        // The deadline only ends the wait for a hung job; the assertion after it fails then.
        const auto deadline = std::chrono::steady_clock::now() + 5min;
        while (!job.isFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(job.isFinished());
        ASSERT_EQ(job.errorString(), QString());

        // Length and rate; picture and sound end together.
        const StreamInfo streams = streamsOf(path);
        EXPECT_DOUBLE_EQ(streams.frameRate, 10.0);
        // The tolerance allows about one frame at 10 fps.
        EXPECT_NEAR(streams.videoEnd, duration, 0.11);
        ASSERT_TRUE(streams.hasAudio);
        EXPECT_NEAR(streams.audioEnd, streams.videoEnd, 0.05);

        // Slides at chosen times: red with the title over it, red alone, the clip, blue.
        const auto movie = ZKFFMovie::open(path);
        ASSERT_TRUE(movie);
        // The blue photo is the third item.
        const auto last = timeline->aryItems()[2];
        const QImage withTitle = frameAt(*movie, 1.0);
        const QImage plain = frameAt(*movie, 2.0);
        // At 2.0 s the red slide shows without the title, so it serves as the reference for the
        // titled frame.
        EXPECT_TRUE(near(plain.pixelColor(10, 10), Qt::red));
        EXPECT_TRUE(near(plain.pixelColor(80, 60), Qt::red));
        // Pixels that differ by more than 60 in some channel count as the title. More than 50 of
        // them shows the title was drawn, while the red corner shows it does not cover the whole
        // frame.
        int titlePixels = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                titlePixels += !near(withTitle.pixelColor(x, y), plain.pixelColor(x, y), 60);
        EXPECT_GT(titlePixels, 50);
        EXPECT_TRUE(near(withTitle.pixelColor(2, 2), Qt::red));
        // The clip's picture follows its time: frame i of the 25-fps clip shows grey i × 8
        // (readable up to frame 31).
        const auto video = timeline->aryItems()[1];
        for (double into : {0.3, 0.7, 1.1}) {
            // Outside a transition the frame shows the clip alone, so its grey index can be read.
            ASSERT_FALSE(video->isInTransitionAt(float(soloStart + into - timeline->slideshowOffsetOf(video))));
            const QImage clip = frameAt(*movie, soloStart + into);
            // 0.3 s into a 25-fps clip is frame 7.5, allowed ±3.
            EXPECT_NEAR(MediaFixtures::frameIndexOf(clip), into * 25, 3) << into;
        }
        // The middle of the last slide lies clear of any transition into it.
        const float lastMiddle = timeline->slideshowOffsetOf(last) + 0.5f * last->slideshowDuration();
        EXPECT_TRUE(near(frameAt(*movie, lastMiddle).pixelColor(80, 60), Qt::blue));

        // Sound: the music at full level outside the solo range, gone in its middle, back at
        // its end; the clip's own sound only inside it, starting with its picture; the final
        // fade-out over the last 3 s.
        const std::vector<float> left = soundOf(path, duration);
        // At 1.5 s, before the solo range, only the music plays, at amplitude 0.5.
        EXPECT_NEAR(toneAt(left, 1.5, kMusicHz), 0.5, 0.05);
        EXPECT_NEAR(toneAt(left, 1.5, kClipHz), 0.0, 0.02);
        const double middle = (soloStart + soloEnd) / 2;
        // Starting 0.05 s early centres the 0.1-s window on the solo range's middle.
        EXPECT_NEAR(toneAt(left, middle - 0.05, kMusicHz), 0.0, 0.03);
        EXPECT_NEAR(toneAt(left, middle - 0.05, kClipHz), 0.5, 0.05);
        // The window just after soloStart shows the clip's sound starting with its picture.
        EXPECT_NEAR(toneAt(left, soloStart + 0.02, kClipHz), 0.5, 0.06);
        // This window ends 0.02 s before soloStart, so no clip sound may fall in it.
        EXPECT_NEAR(toneAt(left, soloStart - 0.12, kClipHz), 0.0, 0.03);
        EXPECT_NEAR(toneAt(left, soloEnd + 0.05, kClipHz), 0.0, 0.03);
        // The window centred 1.5 s before the end lies halfway through the 3-s fade, so the two
        // tones together sum to half of 0.5.
        const double fadeHalf = duration - 1.55;
        EXPECT_NEAR(toneAt(left, fadeHalf, kMusicHz) + toneAt(left, fadeHalf, kClipHz), 0.25, 0.05);
        // The last window ends 0.02 s before the end, where the fade has reached silence.
        EXPECT_NEAR(toneAt(left, duration - 0.12, kMusicHz), 0.0, 0.03);
    }
}

// The export renders on copies of the project, never on the project the preview and the play
// heads go on using: an edit made after the hand-off does not reach the movie, on one picture
// worker (HL_THREADS=2) as on several.
TEST_F(ExportEndToEnd, AnEditAfterTheHandOffDoesNotReachTheMovie)
{
    // The source is taken before the edit, so it holds the project with all three items.
    const auto source = exportMovieOf({sizer, timeline, textline, audioline}, *timelineRender, *textlineRender,
                                      VEExportCopies::TakenHere{});
    // Only the blue photo stays in the project.
    timeline->remove({timeline->aryItems()[0]->strSSID(), timeline->aryItems()[1]->strSSID()});
    timeline->update(0);
    ASSERT_EQ(timeline->aryItems().size(), 1);
    const qint64 time = zk_ff_time_from_double(2.0);
    // The live renderer already shows the edit: at 2 s only blue remains.
    EXPECT_TRUE(near(timelineRender->renderExport(HLMediaTime(time)).pixelColor(80, 60), Qt::blue));

    // Without frame blocks, on the converter's thread; with them, where a worker asks.
    EXPECT_TRUE(near(source->getImage()(HLMediaTime(time)).pixelColor(80, 60), Qt::red));
    // The same frame, asked for through the movie interface, must also come from the copies.
    QImage asked;
    source->decodeImageAtTime(HLMediaTime(time), [&](const std::shared_ptr<ZKMovieImage> &frame) { asked = frame->currentImage(); },
                              true);
    ASSERT_FALSE(asked.isNull());
    EXPECT_TRUE(near(asked.pixelColor(80, 60), Qt::red));
}

TEST_F(ExportEndToEnd, CancelAndFailureLeaveNoFile)
{
    const QString path = folder.file("cancelled.mp4");
    {
        VETimelineExportMovieConverter job;
        job.setTimeline(exportMovieOf({sizer, timeline, textline, audioline}, *timelineRender, *textlineRender,
                                      VEExportCopies::TakenHere{}));
        job.setMovieOutputFormat(format());
        job.setPath(path);
        job.startConvert();
        // Waiting until progress passes 0.12 puts the cancel in the middle of the job.
        while (job.progress() <= 0.12 && !job.isFinished())
            std::this_thread::sleep_for(1ms);
        // A job already finished here would make the cancel checks meaningless.
        ASSERT_FALSE(job.isFinished());
        job.cancel();
        const auto deadline = std::chrono::steady_clock::now() + 5min; // only stops a hung job
        while (!job.isFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(job.isFinished());
        // The cancel ends the job where it stands, not after the rest of the movie.
        EXPECT_TRUE(job.isCancelled());
        // Stopping below half shows the job did not render on after the cancel.
        EXPECT_LT(job.progress(), 0.5);
        EXPECT_FALSE(QFile::exists(path));
    }
    {
        ZKFFMovieFileOutputFormat bad = format();
        // A zero audio codec makes the job fail, and the error must name the audio codec.
        bad.audio_codec = 0;
        VETimelineExportMovieConverter job;
        job.setTimeline(exportMovieOf({sizer, timeline, textline, audioline}, *timelineRender, *textlineRender,
                                      VEExportCopies::TakenHere{}));
        job.setMovieOutputFormat(bad);
        job.setPath(path);
        job.startConvert();
        // Unlike the other waits, this one has no deadline.
        while (!job.isFinished())
            std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(job.errorString().contains(QStringLiteral("audio codec"))) << job.errorString().toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}

} // namespace

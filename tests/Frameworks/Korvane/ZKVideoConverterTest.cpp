/*
 * Runs the video converter from end to end and checks what it writes by reading the files back
 * with libavformat. Stub sources paint one colour or busy noise and play a tone or a fixed level.
 * They are wrapped in segments and passed to a converter, which is configured with setMovies,
 * setMovieOutputFormat and setPath and then driven by runToEnd (updateConverterContent,
 * startConvert, then polling isFinished). Helpers probe a file's streams and time spans, decode
 * its first picture to RGB, and count DVD pack stream packets that come later than their time
 * stamps. The remaining tests cover snapped settings, cancelling, failures that must leave no
 * file, the bounded fetch-ahead queue of the frame pipeline, and clips whose widths are 8 more
 * than a multiple of 16.
 */
#include "Frameworks/Korvane/MovieSource.h"
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKFFMovieFileOutputFormat.h"
#include "Frameworks/Korvane/ZKFramePipeline.h"
#include "Frameworks/Korvane/ZKMovieImage.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "Frameworks/Korvane/ZKVideoConverter.h"
#include "Frameworks/Korvane/ZKVideoConverterDelegate.h"
#include "tests/Frameworks/Korvane/MovieFrames.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace {

// Ticks per second; times given to sources and segments are seconds times tb.
const qint64 tb = zk_default_time_base();

// A source that paints every frame in one colour and plays a sine tone (or a constant level).
class ToneSource : public MovieSource
{
public:
    // By default the source gives both video and audio; the sound-only test turns video off.
    ToneSource(qint64 duration, QColor colour, bool video = true, bool audio = true)
        : m_duration(duration), m_colour(colour), m_video(video), m_audio(audio)
    {
    }

    bool hasVideo() const override { return m_video; }
    bool hasAudio() const override { return m_audio; }
    qint64 duration() const override { return m_duration; }
    void setCurrentTime(qint64 time) override
    {
        std::lock_guard lock(m_mutex);
        // Converts ticks to a sample index at 44100 Hz, so a seek to tb/2 restarts the tone at
        // sample 22050.
        m_position = time * 44100 / tb;
    }
    void decodeImageAtTime(HLMediaTime time, const FrameAction &action, bool) override
    {
        // A delay is set only by the cancel test, so that conversion is still running when it
        // cancels.
        if (m_delay.count())
            std::this_thread::sleep_for(m_delay);
        {
            std::lock_guard lock(m_mutex);
            // Each asked time is kept in order so tests can check which times were fetched and how
            // many.
            m_requested.push_back(time.ticks());
        }
        QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
        image.fill(m_colour);
        // The picture is handed to the action before this call returns, stamped with the asked
        // time.
        action(std::make_shared<ZKMovieImage>(image, time));
    }
    // Writes interleaved stereo, two floats per frame, so the buffer must hold 2 * frames values;
    // the middle argument is ignored.
    bool readSample(float *buffer, int, int frames) override
    {
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < frames; ++i, ++m_position) {
            // A level of zero means the 440 Hz tone at amplitude 0.5; m_position goes up once per
            // frame, so the wave carries on from one call to the next.
            const float v = m_level != 0 ? m_level : float(0.5 * std::sin(2 * M_PI * 440 * m_position / 44100.0));
            buffer[2 * i] = buffer[2 * i + 1] = v;
        }
        // Always reports success, so the source never signals the end of its sound.
        return true;
    }

    // Returns a copy taken under the lock, so callers can read it while decoding goes on.
    std::vector<qint64> requested() const
    {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }

    // Public so tests can set the picture size, fixed level and decode delay before the conversion
    // starts.
    QSize m_size{64, 48};
    float m_level = 0;               // a constant sample value instead of the tone
    std::chrono::milliseconds m_delay{0};

private:
    qint64 m_duration;
    QColor m_colour;
    bool m_video;
    bool m_audio;
    // Mutable so const requested() can lock; it guards the sample position and the list of asked
    // times, which are used both by decoding and by sample reads.
    mutable std::mutex m_mutex;
    qint64 m_position = 0;
    std::vector<qint64> m_requested;
};

std::shared_ptr<ZKSegmentMovie> segmentOf(std::shared_ptr<MovieSource> source)
{
    // A segment covering the whole source.
    return ZKSegmentMovie::movieWithFFmovie(std::move(source));
}

// Runs a converter to its end.
void runToEnd(ZKVideoConverter &converter)
{
    // The content is updated before the conversion starts, the same order the settings test uses
    // before it reads usedOutputFormat.
    converter.updateConverterContent();
    converter.startConvert();
    // Polls every 5 ms for up to two minutes, so a hung conversion fails the assertion instead of
    // blocking the suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!converter.isFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(converter.isFinished());
}

// The default size, 97x73, is odd on purpose: the settings test shows MP4 with H.264 snapping it
// to 96x72.
ZKFFMovieFileOutputFormat formatOf(const char *video, const char *audio, int width = 97, int height = 73)
{
    ZKFFMovieFileOutputFormat f = zk_get_default_movie_file_ouput_format();
    f.video_codec = zk_get_codec_id_by_name(video);
    f.audio_codec = zk_get_codec_id_by_name(audio);
    f.width = width;
    f.height = height;
    // The frame rate is framerate / frameTime frames per second, here 25 / 1.
    f.framerate = 25;
    f.frameTime = 1;
    f.video_bitrate = 400000;
    return f;
}

// What libavformat finds in a written file.
struct Probe
{
    QString container;
    int streams = 0;
    AVCodecID video = AV_CODEC_ID_NONE;
    AVCodecID audio = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    double frameRate = 0;
    AVRational displayAspect{0, 1};
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;
    qint64 videoPackets = 0;
    double videoEnd = 0; // seconds after the first picture
    double audioEnd = 0; // seconds after the first sample
};

// Returns an all-zero Probe when the file cannot be opened; otherwise reads every packet to
// measure how long each stream really spans.
Probe probe(const QString &path)
{
    Probe p;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return p;
    // Fills in codec parameters and frame rates that the header alone may not give.
    avformat_find_stream_info(ctx, nullptr);
    p.container = QString::fromUtf8(ctx->iformat->name);
    p.streams = int(ctx->nb_streams);
    // The container duration is in AV_TIME_BASE units; it is turned into seconds, or stays 0 when
    // it is unknown.
    p.duration = ctx->duration > 0 ? double(ctx->duration) / AV_TIME_BASE : 0;
    int videoIndex = -1;
    int audioIndex = -1;
    // When a file has several streams of one kind, the last one found is the one reported.
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            videoIndex = int(i);
            p.video = s->codecpar->codec_id;
            p.width = s->codecpar->width;
            p.height = s->codecpar->height;
            // The average rate is preferred; the real base rate is used when the average has a
            // zero numerator.
            p.frameRate = av_q2d(s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate);
            AVRational sar = av_guess_sample_aspect_ratio(ctx, ctx->streams[i], nullptr);
            // An unknown sample aspect is taken as square pixels.
            if (!sar.num)
                sar = {1, 1};
            // Display aspect is width * sar.num : height * sar.den, reduced with terms capped at
            // 1000; for example 720x480 with SAR 32:27 gives 23040:12960, which is 16:9.
            av_reduce(&p.displayAspect.num, &p.displayAspect.den, qint64(p.width) * sar.num,
                      qint64(p.height) * sar.den, 1000);
        } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            audioIndex = int(i);
            p.audio = s->codecpar->codec_id;
            p.sampleRate = s->codecpar->sample_rate;
            p.channels = s->codecpar->ch_layout.nb_channels;
        }
    }
    AVPacket *packet = av_packet_alloc();
    int64_t videoFirst = AV_NOPTS_VALUE, videoLast = AV_NOPTS_VALUE;
    int64_t audioFirst = AV_NOPTS_VALUE, audioLast = AV_NOPTS_VALUE;
    while (av_read_frame(ctx, packet) >= 0) {
        if (packet->pts != AV_NOPTS_VALUE) {
            // A span runs from the earliest pts to the latest pts + duration, so pictures stored
            // out of display order do not shorten it.
            const int64_t end = packet->pts + packet->duration;
            if (packet->stream_index == videoIndex) {
                ++p.videoPackets;
                videoFirst = videoFirst == AV_NOPTS_VALUE ? packet->pts : std::min(videoFirst, packet->pts);
                videoLast = std::max(videoLast, end);
            } else if (packet->stream_index == audioIndex) {
                audioFirst = audioFirst == AV_NOPTS_VALUE ? packet->pts : std::min(audioFirst, packet->pts);
                audioLast = std::max(audioLast, end);
            }
        } else if (packet->stream_index == videoIndex) {
            ++p.videoPackets;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // The span is in stream ticks; the stream's time base turns it into seconds.
    if (videoIndex >= 0 && videoFirst != AV_NOPTS_VALUE)
        p.videoEnd = (videoLast - videoFirst) * av_q2d(ctx->streams[videoIndex]->time_base);
    if (audioIndex >= 0 && audioFirst != AV_NOPTS_VALUE)
        p.audioEnd = (audioLast - audioFirst) * av_q2d(ctx->streams[audioIndex]->time_base);
    avformat_close_input(&ctx);
    return p;
}

// Decodes the first picture of a file as RGB.
QImage firstPicture(const QString &path)
{
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return {};
    avformat_find_stream_info(ctx, nullptr);
    const int index = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    QImage result;
    if (index >= 0) {
        const AVCodec *codec = avcodec_find_decoder(ctx->streams[index]->codecpar->codec_id);
        AVCodecContext *dec = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(dec, ctx->streams[index]->codecpar);
        avcodec_open2(dec, codec, nullptr);
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        bool got = false;
        while (!got && av_read_frame(ctx, packet) >= 0) {
            // One receive per sent packet; a decoder that needs more input fails the receive and
            // the loop goes on.
            if (packet->stream_index == index && avcodec_send_packet(dec, packet) >= 0)
                got = avcodec_receive_frame(dec, frame) >= 0;
            av_packet_unref(packet);
        }
        if (!got) {
            avcodec_send_packet(dec, nullptr);
            got = avcodec_receive_frame(dec, frame) >= 0;
        }
        if (got) {
            // Luma and chroma of the picture's pixels, turned into RGB with BT.601.
            result = QImage(frame->width, frame->height, QImage::Format_RGB32);
            const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
            for (int y = 0; y < frame->height; ++y) {
                for (int x = 0; x < frame->width; ++x) {
                    const double Y = frame->data[0][y * frame->linesize[0] + x] - 16;
                    const int cx = x >> d->log2_chroma_w, cy = y >> d->log2_chroma_h;
                    const double U = frame->data[1][cy * frame->linesize[1] + cx] - 128;
                    const double V = frame->data[2][cy * frame->linesize[2] + cx] - 128;
                    // Rounds to the nearest integer and clamps to 0..255, so out-of-range values
                    // saturate instead of wrapping.
                    auto clip = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
                    result.setPixel(x, y, qRgb(clip(1.164 * Y + 1.596 * V), clip(1.164 * Y - 0.392 * U - 0.813 * V),
                                               clip(1.164 * Y + 2.017 * U)));
                }
            }
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&dec);
    }
    avformat_close_input(&ctx);
    return result;
}

// Compares red, green and blue each within the tolerance and ignores alpha; the default of 24
// allows for lossy coding and the colour conversion.
bool near(QRgb a, QColor b, int tolerance = 24)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
           && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace

TEST(ZKVideoConverterTest, CodecNamesOfTheExportChoices)
{
    // The export names map to libavcodec IDs: "mp4" and "mpeg4" both mean MPEG-4 Part 2, and "mpeg
    // audio" and "mpegaudio" both mean MP2.
    const std::pair<const char *, AVCodecID> names[] = {
        {"h264", AV_CODEC_ID_H264},       {"mpeg4", AV_CODEC_ID_MPEG4},     {"mp4", AV_CODEC_ID_MPEG4},
        {"mpeg2", AV_CODEC_ID_MPEG2VIDEO}, {"mpeg1", AV_CODEC_ID_MPEG1VIDEO}, {"mpeg audio", AV_CODEC_ID_MP2},
        {"mpegaudio", AV_CODEC_ID_MP2},   {"aac", AV_CODEC_ID_AAC},         {"ac3", AV_CODEC_ID_AC3},
        {"mp3", AV_CODEC_ID_MP3},         {"wmv2", AV_CODEC_ID_WMV2},       {"wma1", AV_CODEC_ID_WMAV1},
        {"wma2", AV_CODEC_ID_WMAV2},      {"msmpegv3", AV_CODEC_ID_MSMPEG4V3}, {"flv", AV_CODEC_ID_FLV1},
        {"dv", AV_CODEC_ID_DVVIDEO},      {"pcm audio", AV_CODEC_ID_PCM_S16LE},
    };
    for (const auto &[name, id] : names)
        EXPECT_EQ(zk_get_codec_id_by_name(name), id) << name;
    // Unknown and empty names both give no codec.
    EXPECT_EQ(zk_get_codec_id_by_name("theora"), AV_CODEC_ID_NONE);
    EXPECT_EQ(zk_get_codec_id_by_name(""), AV_CODEC_ID_NONE);

    EXPECT_EQ(zk_get_default_channel_layout(1), qint64(AV_CH_LAYOUT_MONO));
    EXPECT_EQ(zk_get_default_channel_layout(2), qint64(AV_CH_LAYOUT_STEREO));
    // Six channels give a layout with six speaker bits set; zero channels give an empty layout.
    EXPECT_EQ(__builtin_popcountll(zk_get_default_channel_layout(6)), 6);
    EXPECT_EQ(zk_get_default_channel_layout(0), 0);
}

// Settings an encoder or container refuses are snapped, and the caller reads back what is used.
TEST(ZKVideoConverterTest, SnapsRefusedSettings)
{
    // Each row holds the asked settings followed by what usedOutputFormat should report.
    struct Case
    {
        const char *file;
        const char *video;
        const char *audio;
        int width, height, framerate, frameTime, sampleRate, audioBitrate, channels;
        // expected
        int usedWidth, usedHeight, usedRate, usedTime, usedSampleRate, usedAudioBitrate, usedChannels;
    };
    // For example, MP4 with H.264 turns 97x73 into 96x72 and 2997/100 fps into 30000/1001; MPEG-1
    // turns 15 fps into 24000/1001; AC-3 turns 22050 Hz into 32000 Hz; DV and DVD replace the size
    // with 720x480 or 720x576 depending on whether 29.97 or 25 fps is asked.
    const Case cases[] = {
        {"a.mp4", "h264", "aac", 97, 73, 2997, 100, 44100, 128000, 2, 96, 72, 30000, 1001, 44100, 128000, 2},
        {"a.mov", "h264", "aac", 640, 480, 23976, 1000, 44100, 128000, 2, 640, 480, 24000, 1001, 44100, 128000, 2},
        {"a.mkv", "mp4", "aac", 640, 480, 5994, 100, 44100, 128000, 2, 640, 480, 60000, 1001, 44100, 128000, 2},
        {"a.mpg", "mpeg1", "mpeg audio", 320, 240, 15, 1, 22050, 256000, 2, 320, 240, 24000, 1001, 22050, 160000, 2},
        {"a.ts", "mpeg2", "mpegaudio", 320, 240, 30, 1, 48000, 100000, 2, 320, 240, 30, 1, 48000, 96000, 2},
        {"a.mkv", "h264", "ac3", 320, 240, 30, 1, 22050, 250000, 6, 320, 240, 30, 1, 32000, 256000, 6},
        {"a.flv", "flv", "mp3", 320, 240, 30, 1, 48000, 128000, 2, 320, 240, 30, 1, 44100, 128000, 2},
        {"a.wmv", "wmv2", "wma1", 320, 240, 30, 1, 44100, 8000, 2, 320, 240, 30, 1, 44100, 24000, 2},
        {"a.dv", "dv", "pcm audio", 320, 240, 30, 1, 44100, 128000, 1, 720, 480, 30000, 1001, 48000, 1536000, 2},
        {"a.dv", "dv", "pcm audio", 320, 240, 25, 1, 44100, 128000, 2, 720, 576, 25, 1, 48000, 1536000, 2},
        {"a.dvd", "mpeg2", "ac3", 1280, 960, 30000, 1001, 44100, 128000, 2, 720, 480, 30000, 1001, 48000, 448000, 2},
        {"a.dvd", "mpeg2", "ac3", 1280, 960, 25, 1, 44100, 128000, 2, 720, 576, 25, 1, 48000, 448000, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.video + " " + c.audio);
        ZKFFMovieFileOutputFormat f = formatOf(c.video, c.audio, c.width, c.height);
        f.framerate = c.framerate;
        f.frameTime = c.frameTime;
        f.sample_rate = c.sampleRate;
        f.audio_bitrate = c.audioBitrate;
        f.channel_layout = zk_get_default_channel_layout(c.channels);
        ZKVideoConverter converter;
        // No file is written here, because only updateConverterContent runs; rows with the same
        // codecs differ only in the path's extension.
        converter.setPath(QStringLiteral("/tmp/") + c.file);
        converter.setMovieOutputFormat(f);
        converter.updateConverterContent();
        const ZKFFMovieFileOutputFormat used = converter.usedOutputFormat();
        EXPECT_EQ(used.width, c.usedWidth);
        EXPECT_EQ(used.height, c.usedHeight);
        EXPECT_EQ(used.framerate, c.usedRate);
        EXPECT_EQ(used.frameTime, c.usedTime);
        EXPECT_EQ(used.sample_rate, c.usedSampleRate);
        EXPECT_EQ(used.audio_bitrate, c.usedAudioBitrate);
        EXPECT_EQ(used.channel_layout, zk_get_default_channel_layout(c.usedChannels));
        // movieOutputFormat keeps the caller's request, while usedOutputFormat carries the snapped
        // values.
        EXPECT_EQ(converter.movieOutputFormat(), f); // what the caller set stays as it was
    }
}

// A DVD muxes pictures and sound at 10.08 Mbit/s at most. Its pictures get what the 448 kbit/s
// sound and the packs' headers (about 2 %) leave: 9.4304 Mbit/s, under the 9.8 DVD-Video allows
// video alone, which beside the sound would overrun the mux. Asked for more, the profile uses
// the ceiling and says so, as the mean rate and as the encoder's peak.
TEST(ZKVideoConverterTest, DVDVideoGetsWhatTheMuxLeaves)
{
    const int ceiling = 9430400;
    const struct
    {
        int asked;
        int used;
    } cases[] = {{12000000, ceiling}, {9800000, ceiling}, {ceiling, ceiling}, {6000000, 6000000}, {100000, 500000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        ZKFFMovieFileOutputFormat f = formatOf("mpeg2", "ac3", 720, 576);
        f.video_bitrate = c.asked;
        ZKVideoConverter converter;
        converter.setPath(QStringLiteral("/tmp/a.dvd"));
        converter.setMovieOutputFormat(f);
        converter.updateConverterContent();
        const ZKFFMovieFileOutputFormat used = converter.usedOutputFormat();
        EXPECT_EQ(used.video_bitrate, c.used);
        EXPECT_EQ(used.audio_bitrate, 448000);
        // The profile is worked out from the path and the asked format alone, without a converter,
        // and reports the same ceiling for every asked rate.
        const ZKMovieFileProfile profile = ZKMovieFileProfile::of(QStringLiteral("/tmp/a.dvd"), f);
        ASSERT_TRUE(profile.isValid()) << profile.error.toStdString();
        EXPECT_EQ(profile.maxVideoBitrate, ceiling);
    }
}

namespace {

// Pictures busy enough to fill any DVD rate: a gradient under noise that changes every frame.
class BusySource : public ToneSource
{
public:
    using ToneSource::ToneSource;
    void decodeImageAtTime(HLMediaTime time, const FrameAction &action, bool) override
    {
        QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
        // The seed depends only on the frame's time, so each frame gets different noise but the
        // same time always paints the same picture.
        quint32 seed = quint32(time.ticks() / 1000) * 2654435761u + 1;
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // One xorshift step per pixel advances the seed.
                seed ^= seed << 13;
                seed ^= seed >> 17;
                seed ^= seed << 5;
                // Noise lies in -25..25 and sits on a gradient where red rises left to right and
                // green rises top to bottom.
                const int noise = int(seed % 51) - 25;
                row[x] = qRgb(std::clamp(x * 255 / image.width() + noise, 0, 255),
                              std::clamp(y * 255 / image.height() + noise, 0, 255), std::clamp(128 + noise, 0, 255));
            }
        }
        action(std::make_shared<ZKMovieImage>(image, time));
    }
};

// A 33-bit time stamp of a PES header or a pack's clock reference, in 90 kHz ticks.
qint64 stampOf(const uchar *b)
{
    // The 33 bits are spread over five bytes between marker bits: three from b[0], eight from
    // b[1], seven from b[2], eight from b[3] and seven from b[4].
    return qint64((b[0] >> 1) & 7) << 30 | qint64(b[1]) << 22 | qint64(b[2] >> 1) << 15 | qint64(b[3]) << 7 | b[4] >> 1;
}

// The stream packets of an MPEG program stream that arrive after their decoding time: the pack
// carrying them has a system clock reference later than their DTS (or PTS when alone).
int latePackets(const QString &path)
{
    // Returns -1 when the file cannot be read; the file is scanned as whole 2048-byte packs, and
    // any short tail is skipped.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    int late = 0;
    for (qsizetype pack = 0; pack + 2048 <= data.size(); pack += 2048) {
        const uchar *b = bytes + pack;
        // A pack must begin with the pack start code 00 00 01 BA; anything else is skipped.
        if (b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] != 0xba)
            continue;
        // The 33-bit SCR base from an MPEG-2 pack header, with its marker bits skipped; the 27 MHz
        // extension is left out, so it compares in 90 kHz ticks.
        const qint64 scr = qint64((b[4] >> 3) & 7) << 30 | qint64(b[4] & 3) << 28 | qint64(b[5]) << 20
                           | qint64(b[6] >> 3) << 15 | qint64(b[6] & 3) << 13 | qint64(b[7]) << 5 | b[8] >> 3;
        // The first PES header comes after the 14-byte pack header plus the stuffing count in the
        // low three bits of byte 13; each header then moves on by 6 plus its 16-bit length, and
        // the loop stops at the pack's end or at a non-start code.
        for (int p = 14 + (b[13] & 7); p + 19 <= 2048 && b[p] == 0 && b[p + 1] == 0 && b[p + 2] == 1;
             p += 6 + (b[p + 4] << 8 | b[p + 5])) {
            const int id = b[p + 3];
            // Only private stream 1 (0xbd), MPEG audio (0xc0–0xdf) and video (0xe0–0xef) carry
            // media; padding and other streams are ignored.
            const bool media = id == 0xbd || (id & 0xe0) == 0xc0 || (id & 0xf0) == 0xe0;
            // Bit 0x80 of the flags byte means a PTS is present; with 0x40 also set, a DTS follows
            // at offset 14 and is used instead of the PTS at offset 9.
            if (!media || !(b[p + 7] & 0x80))
                continue;
            const qint64 decode = stampOf(b + p + ((b[p + 7] & 0x40) ? 14 : 9));
            late += scr > decode ? 1 : 0;
        }
    }
    return late;
}

} // namespace

// Busy pictures asked at more than a DVD takes: every packet reaches the player before it is
// due, at the 10.08 Mbit/s the disc is read at (9.8 Mbit/s of pictures beside the sound came
// up to a quarter of a second late).
TEST(ZKVideoConverterTest, BusyDVDFileFitsItsMuxRate)
{
    TestFolder folder;
    const QString path = folder.file("title0.dvd");
    // Eight seconds of full-size noise asked at 12 Mbit/s, more than the DVD ceiling allows.
    auto source = std::make_shared<BusySource>(8 * tb, Qt::black);
    source->m_size = QSize(720, 576);
    ZKFFMovieFileOutputFormat f = formatOf("mpeg2", "ac3", 720, 576);
    f.video_bitrate = 12000000;
    ZKVideoConverter converter;
    converter.setMovies({segmentOf(source)});
    converter.setMovieOutputFormat(f);
    converter.setPath(path);
    runToEnd(converter);
    ASSERT_EQ(converter.errorString(), QString());
    EXPECT_EQ(latePackets(path), 0);
    // Bytes * 8 bits over 8 seconds is the mean rate in bit/s, which must pass 9 Mbit/s.
    EXPECT_GT(QFileInfo(path).size() * 8 / 8.0, 9.0e6); // the pictures did fill what they were given
}

// One short movie for every container and codec choice of the export window.
TEST(ZKVideoConverterTest, WritesEveryOfferedContainerAndCodec)
{
    struct Case
    {
        const char *container;
        const char *video;
        const char *audio;
        const char *demuxer;
    };
    // The last field is the demuxer name libavformat reports for the written file.
    const Case cases[] = {
        {"mp4", "h264", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},  {"mp4", "mpeg4", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},
        {"mov", "h264", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},  {"mov", "mpeg4", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},
        {"m4v", "h264", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},  {"m4v", "mpeg4", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},
        {"mpg", "mpeg2", "mpeg audio", "mpeg"},              {"mpg", "mpeg1", "mpeg audio", "mpeg"},
        {"ts", "mpeg2", "mpegaudio", "mpegts"},              {"wmv", "wmv2", "wma2", "asf"},
        {"wmv", "wmv2", "wma1", "asf"},                      {"mkv", "h264", "mp3", "matroska,webm"},
        {"mkv", "h264", "ac3", "matroska,webm"},             {"mkv", "h264", "aac", "matroska,webm"},
        {"mkv", "mp4", "mp3", "matroska,webm"},              {"mkv", "mp4", "ac3", "matroska,webm"},
        {"mkv", "mp4", "aac", "matroska,webm"},              {"flv", "flv", "mp3", "flv"},
        {"flv", "h264", "mp3", "flv"},                       {"asf", "msmpegv3", "wma2", "asf"},
        {"asf", "msmpegv3", "wma1", "asf"},                  {"dv", "dv", "pcm audio", "dv"},
    };
    TestFolder folder;
    // Half a second at 25 fps is 12.5 frames.
    const qint64 duration = tb / 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.container) + " " + c.video + " " + c.audio);
        // The name carries the codecs and the container with spaces removed, so every row writes
        // its own file.
        const QString path = folder.file(QStringLiteral("movie-%1-%2-%3.%4")
                                             .arg(c.video, c.audio, QString(c.audio).remove(' '), c.container)
                                             .remove(' '));
        ZKVideoConverter converter;
        converter.setMovies({segmentOf(std::make_shared<ToneSource>(duration, Qt::red))});
        converter.setMovieOutputFormat(formatOf(c.video, c.audio));
        converter.setPath(path);
        runToEnd(converter);
        ASSERT_EQ(converter.errorString(), QString());
        const ZKFFMovieFileOutputFormat used = converter.usedOutputFormat();
        const Probe p = probe(path);
        EXPECT_EQ(p.container, QString::fromLatin1(c.demuxer));
        EXPECT_EQ(p.streams, 2);
        EXPECT_EQ(p.video, zk_get_codec_id_by_name(c.video));
        EXPECT_EQ(p.audio, zk_get_codec_id_by_name(c.audio));
        EXPECT_EQ(p.width, used.width);
        EXPECT_EQ(p.height, used.height);
        EXPECT_NEAR(p.frameRate, double(used.framerate) / used.frameTime, 0.01);
        EXPECT_EQ(p.sampleRate, used.sample_rate);
        // 12.5 frames: the frame that starts before the end is shown whole.
        const double frame = double(used.frameTime) / used.framerate;
        EXPECT_EQ(p.videoPackets, 13);
        // The picture span may differ from 0.5 s by up to one frame.
        EXPECT_NEAR(p.videoEnd, 0.5, frame);
        // The sound ends with the pictures, give or take the encoder's own padding.
        EXPECT_NEAR(p.audioEnd, 0.52, 2048.0 / used.sample_rate);
        EXPECT_FALSE(firstPicture(path).isNull());
    }
    // Nothing but the movies is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), qsizetype(std::size(cases)));
}

TEST(ZKVideoConverterTest, WritesSoundOnlyFiles)
{
    // Told on the converter's thread, which may still be on its way there when isFinished turns.
    struct Delegate : ZKVideoConverterDelegate
    {
        // Records whether isFinished was already true when told; the promise is fulfilled only on
        // the first call, so a repeat call cannot set it twice.
        void videoConverterDidFinish(ZKVideoConverter *converter) override
        {
            finishedWhenTold = converter->isFinished();
            if (++calls == 1)
                told.set_value();
        }
        std::atomic<int> calls = 0;
        std::atomic<bool> finishedWhenTold = false;
        std::promise<void> told;
    };
    auto delegate = std::make_shared<Delegate>();
    TestFolder folder;
    const QString path = folder.file("sound.m4a");
    ZKVideoConverter converter;
    converter.setDelegate(delegate);
    // Sound only: 0.75 s of tone and no video.
    converter.setMovies({segmentOf(std::make_shared<ToneSource>(tb * 3 / 4, Qt::red, false, true))});
    ZKFFMovieFileOutputFormat f = zk_get_default_movie_file_ouput_format();
    f.audio_bitrate = 256000;
    converter.setMovieOutputFormat(f);
    converter.setPath(path);
    runToEnd(converter);
    // runToEnd returns once isFinished turns, which may be before the delegate has been told, so
    // the test waits for the delegate too.
    ASSERT_EQ(delegate->told.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
    ASSERT_EQ(converter.errorString(), QString());
    const Probe p = probe(path);
    EXPECT_EQ(p.streams, 1);
    EXPECT_EQ(p.audio, AV_CODEC_ID_AAC);
    EXPECT_EQ(p.sampleRate, 44100);
    EXPECT_EQ(p.channels, 2);
    // Within one 1024-sample AAC frame of 0.75 s.
    EXPECT_NEAR(p.duration, 0.75, 1024.0 / 44100);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_TRUE(delegate->finishedWhenTold);

    // A movie for the user, not a private scratch file: the usual permissions apply.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat written {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &written), 0);
    // For example, a mask of 022 gives 0644.
    EXPECT_EQ(written.st_mode & 0777, 0666 & ~mask);
}

// The segments follow each other; each is asked for its frames at its own times, and each
// frame shows its segment.
TEST(ZKVideoConverterTest, ConcatenatesSegmentsWithoutDrift)
{
    TestFolder folder;
    const QString path = folder.file("long.mp4");
    // Three 20 s pieces at 29.97 fps: whole ticks per frame, no summed float seconds.
    std::vector<std::shared_ptr<ToneSource>> sources;
    std::vector<std::shared_ptr<ZKSegmentMovie>> segments;
    for (QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        // Each source is 40 s long and each segment uses 5–25 s of it.
        auto source = std::make_shared<ToneSource>(40 * tb, colour);
        source->m_size = QSize(16, 16);
        auto segment = segmentOf(source);
        segment->setStart(5 * tb);
        segment->setStop(25 * tb);
        sources.push_back(source);
        segments.push_back(segment);
    }
    ZKFFMovieFileOutputFormat f = formatOf("h264", "aac", 32, 24);
    f.framerate = 30000;
    f.frameTime = 1001;
    ZKVideoConverter converter;
    converter.setMovies(segments);
    converter.setMovieOutputFormat(f);
    converter.setPath(path);
    runToEnd(converter);
    ASSERT_EQ(converter.errorString(), QString());
    EXPECT_EQ(converter.progress(), 1.0);

    // 60 s at 30000/1001: frames 0 … 1798 start before the end.
    const qint64 frames = 1799;
    const Probe p = probe(path);
    EXPECT_EQ(p.videoPackets, frames);
    // 1799 * 1001 / 30000 ≈ 59.973 s.
    const double videoLength = frames * 1001.0 / 30000.0;
    EXPECT_NEAR(p.videoEnd, videoLength, 1e-3);
    EXPECT_NEAR(p.audioEnd, videoLength, 1024.0 / 44100);

    // Frames are numbered across the three segments in order; the first segment was asked for 600
    // frames, since frame 599 starts at about 19.987 s.
    qint64 asked = 0;
    for (int s = 0; s < 3; ++s) {
        const std::vector<qint64> times = sources[s]->requested();
        for (qint64 time : times) {
            const qint64 k = asked++;
            // Integer tick math from the frame index avoids drift from summed float steps.
            const qint64 outputTime = k * 1001 * tb / 30000;
            // Source time is the 5 s start plus the output time less 20 s for each earlier
            // segment; for example, frame 600 at 20.02 s falls in segment 1 and asks for 5.02 s.
            ASSERT_EQ(time, 5 * tb + outputTime - s * 20 * tb) << "frame " << k;
        }
    }
    EXPECT_EQ(asked, frames);
}

TEST(ZKVideoConverterTest, SaturatesLoudSoundAndAppliesTheSegmentVolume)
{
    TestFolder folder;
    const QString path = folder.file("loud.dv");
    // 0.2 s at a constant 1.5, above full scale, followed by 0.2 s at a constant -1.0.
    auto loud = std::make_shared<ToneSource>(tb / 5, Qt::white);
    loud->m_level = 1.5f;
    auto quiet = std::make_shared<ToneSource>(tb / 5, Qt::white);
    quiet->m_level = -1.0f;
    auto quietSegment = segmentOf(quiet);
    // The fade-in spans the whole segment, so its midpoint at 0.1 s is at half volume, which gives
    // -0.5 or about -16384.
    quietSegment->setFadeIn(tb / 5); // half volume in its middle
    ZKVideoConverter converter;
    converter.setMovies({segmentOf(loud), quietSegment});
    converter.setMovieOutputFormat(formatOf("dv", "pcm audio"));
    converter.setPath(path);
    runToEnd(converter);
    ASSERT_EQ(converter.errorString(), QString());

    AVFormatContext *ctx = nullptr;
    ASSERT_GE(avformat_open_input(&ctx, path.toUtf8().constData(), nullptr, nullptr), 0);
    avformat_find_stream_info(ctx, nullptr);
    const int index = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    ASSERT_GE(index, 0);
    std::vector<qint16> samples;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(ctx, packet) >= 0) {
        if (packet->stream_index == index) {
            const auto *data = reinterpret_cast<const qint16 *>(packet->data);
            // The packets hold raw 16-bit PCM, interleaved left and right.
            samples.insert(samples.end(), data, data + packet->size / 2);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&ctx);
    // 0.2 s of each at 48 kHz, stereo.
    ASSERT_GE(samples.size(), size_t(2 * 48000 * 4 / 10 - 2 * 1602));
    // Index 2 * 4800 is the left sample at 0.1 s, the middle of the loud segment; the next index
    // is the right sample.
    EXPECT_EQ(samples[2 * 4800], 32767); // 1.5 saturates instead of wrapping
    EXPECT_EQ(samples[2 * 4800 + 1], 32767);
    // Sample frame 14400 is 0.3 s, the middle of the quiet segment.
    EXPECT_NEAR(samples[2 * 14400], -16384, 400);
}

TEST(ZKVideoConverterTest, DVDFileIsAcceptedByDvdauthor)
{
    const QString dvdauthor = QStandardPaths::findExecutable("dvdauthor");
    if (dvdauthor.isEmpty())
        GTEST_SKIP() << "dvdauthor is not installed";
    TestFolder folder;
    const QString path = folder.file("title0.dvd");
    auto source = std::make_shared<ToneSource>(tb, Qt::red);
    // The picture is 4:3 on a 16:9 display, so it fills about 540 of the 720 columns, centred in
    // 90..630.
    source->m_size = QSize(400, 300); // 4:3 on a 16:9 disc: black bars left and right
    ZKFFMovieFileOutputFormat f = formatOf("mpeg2", "ac3", 720, 480);
    f.framerate = 30000;
    f.frameTime = 1001;
    f.aspect = 16.0f / 9.0f;
    f.video_bitrate = 6000000;
    ZKVideoConverter converter;
    converter.setMovies({segmentOf(source)});
    converter.setMovieOutputFormat(f);
    converter.setPath(path);
    runToEnd(converter);
    ASSERT_EQ(converter.errorString(), QString());

    const Probe p = probe(path);
    EXPECT_EQ(p.container, QStringLiteral("mpeg"));
    EXPECT_EQ(p.video, AV_CODEC_ID_MPEG2VIDEO);
    EXPECT_EQ(p.audio, AV_CODEC_ID_AC3);
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.sampleRate, 48000);
    EXPECT_EQ(p.displayAspect.num * 9, p.displayAspect.den * 16);
    // A DVD title must be whole 2048-byte packs.
    EXPECT_EQ(QFileInfo(path).size() % 2048, 0);
    const QImage picture = firstPicture(path);
    ASSERT_FALSE(picture.isNull());
    // The centre shows the picture, while columns 20 and 700 lie in the black bars.
    EXPECT_TRUE(near(picture.pixel(360, 240), Qt::red));
    EXPECT_TRUE(near(picture.pixel(20, 240), Qt::black));
    EXPECT_TRUE(near(picture.pixel(700, 240), Qt::black));

    const QString disc = folder.file("disc");
    // dvdauthor takes the video standard from its environment; NTSC matches 720x480 at 29.97 fps.
    const QStringList ntsc{"VIDEO_FORMAT=NTSC"};
    // -t adds the file as a title, then -T writes the table of contents that gives VIDEO_TS.IFO.
    const ChildProcess title = ChildProcess::run(dvdauthor, {"-o", disc, "-t", path}, true, ntsc);
    EXPECT_EQ(title.exitCode, 0) << title.output.constData();
    EXPECT_FALSE(title.output.contains("ERR:")) << title.output.constData();
    const ChildProcess table = ChildProcess::run(dvdauthor, {"-o", disc, "-T"}, true, ntsc);
    EXPECT_EQ(table.exitCode, 0) << table.output.constData();
    EXPECT_TRUE(QFile::exists(disc + "/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_TRUE(QFile::exists(disc + "/VIDEO_TS/VTS_01_1.VOB"));
}

TEST(ZKVideoConverterTest, CancelStopsQuicklyAndLeavesNothing)
{
    TestFolder folder;
    const QString path = folder.file("cancelled.mp4");
    // A file already at the target path must survive the cancel.
    QFile keep(path);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("earlier file");
    keep.close();
    auto slow = std::make_shared<ToneSource>(20 * tb, Qt::red);
    // A 20 ms delay per frame slows the 20 s movie enough to cancel it partway.
    slow->m_delay = std::chrono::milliseconds(20);
    ZKVideoConverter converter;
    converter.setMovies({segmentOf(slow)});
    converter.setMovieOutputFormat(formatOf("h264", "aac"));
    converter.setPath(path);
    converter.startConvert();
    // Waits until some progress is made, so the cancel comes while encoding is under way.
    while (converter.progress() < 0.02 && !converter.isFinished())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(converter.isFinished()) << converter.errorString().toStdString();
    const size_t askedBefore = slow->requested().size();
    converter.cancel();
    ASSERT_TRUE(converter.jobState()->waitFinished(std::chrono::minutes(1)));
    // Stopped at once: no more pictures asked for than the frames already under way.
    EXPECT_LE(slow->requested().size(), askedBefore + 16);
    // 20 s at 25 fps is 500 frames; fewer than half, 250, must have been asked for.
    EXPECT_LT(slow->requested().size(), size_t(20 * 25 / 2));
    EXPECT_TRUE(converter.isCancelled());
    EXPECT_FALSE(converter.errorString().isEmpty());
    EXPECT_LT(converter.progress(), 1.0);
    // The earlier file is untouched and no partial file is left beside it.
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("earlier file"));
    // Only the earlier file is there: no temporary or partial output remains.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"cancelled.mp4"});
}

TEST(ZKVideoConverterTest, FailuresAreReportedAndNeverLeaveAFile)
{
    TestFolder folder;
    struct Case
    {
        QString path;
        ZKFFMovieFileOutputFormat format;
    };
    ZKFFMovieFileOutputFormat unknownCodec = formatOf("h264", "aac");
    // An unknown name gives no codec, as the codec-name test shows.
    unknownCodec.video_codec = zk_get_codec_id_by_name("no such codec");
    // Rows: a missing folder, an unknown extension, no video codec, a codec the container refuses,
    // and a folder as the path.
    const Case cases[] = {
        {folder.file("missing-folder/out.mp4"), formatOf("h264", "aac")},
        {folder.file("out.xyz"), formatOf("h264", "aac")},
        {folder.file("out.mp4"), unknownCodec},
        {folder.file("out.mp4"), formatOf("wmv2", "aac")}, // no WMV in MP4
        {folder.path(), formatOf("h264", "aac")},          // a folder
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ZKVideoConverter converter;
        converter.setMovies({segmentOf(std::make_shared<ToneSource>(tb / 4, Qt::red))});
        converter.setMovieOutputFormat(c.format);
        converter.setPath(c.path);
        runToEnd(converter);
        EXPECT_FALSE(converter.errorString().isEmpty());
        // The folder must stay empty after each failure, even where the path named a file in it.
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Pictures are fetched ahead of a slow encoder, in order, but never more than the queue's depth.
TEST(ZKVideoConverterTest, FramesAreFetchedAheadInOrderWithinABoundedQueue)
{
    constexpr int count = 60;
    constexpr int depth = 6;
    std::atomic<int> taken{0};
    std::atomic<int> furthestAhead{0};
    std::vector<int> fetchedOrder;
    // Records each index fetched and how far it runs ahead of the frames taken so far; the grey
    // level index * 4 goes up to 236 for index 59, so each frame's luma is above the one before.
    auto fetch = [&](qint64 index) {
        fetchedOrder.push_back(int(index));
        const int ahead = int(index) - taken;
        furthestAhead = std::max(furthestAhead.load(), ahead);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(int(index) * 4, int(index) * 4, int(index) * 4));
        return std::make_shared<ZKMovieImage>(image);
    };
    ZKFramePipeline::Output output;
    output.size = QSize(16, 16);
    ZKFramePipeline pipeline(count, fetch, output, 3, depth);
    pipeline.start();
    // Never set, so take waits for each frame.
    const std::atomic<bool> abort{false};
    int lastLuma = -1;
    for (int k = 0; k < count; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the slow encoder
        // The caller owns the returned frame and frees it below.
        AVFrame *frame = pipeline.take(k, abort);
        ASSERT_NE(frame, nullptr) << "frame " << k;
        // Reads the luma plane at pixel (8, 8).
        const int luma = frame->data[0][8 * frame->linesize[0] + 8];
        EXPECT_GT(luma, lastLuma) << "frame " << k; // each frame is its own picture, in order
        lastLuma = luma;
        av_frame_free(&frame);
        ++taken;
    }
    pipeline.stop();
    EXPECT_EQ(pipeline.error(), QString());
    ASSERT_EQ(fetchedOrder.size(), size_t(count));
    for (int k = 0; k < count; ++k)
        EXPECT_EQ(fetchedOrder[size_t(k)], k);
    // The fetcher ran at least two frames ahead of the encoder, but never more than the queue's
    // depth.
    EXPECT_GE(furthestAhead, 2); // it does work ahead
    EXPECT_LE(furthestAhead, depth);
}

// Clip widths 8 more than a multiple of 16, as phones and cameras make them: swscale writes
// past rows of exactly that length. Each clip is opened as an import opens it, thumbnailed,
// previewed at its own size and a fitted one, and exported at its own size and letterboxed
// onto a DVD frame; every picture shows the frame it should.
class AwkwardSizeTest : public ::testing::TestWithParam<QSize>
{
};

TEST_P(AwkwardSizeTest, ClipIsThumbnailedPreviewedAndExported)
{
    const QSize size = GetParam();
    constexpr int fps = 10;
    constexpr int frames = 4;
    TestFolder folder;
    const QString clip = folder.file("clip.mp4");
    MediaFixtures::ClipRecipe recipe;
    recipe.size = size;
    recipe.fps = fps;
    recipe.seconds = double(frames) / fps;
    // Each frame of the clip carries its number, which frameNumberOf reads back.
    ASSERT_TRUE(MediaFixtures::makeNumberedClip(clip, recipe));

    const auto segment = ZKSegmentMovie::movieWithPath(clip);
    ASSERT_TRUE(segment);
    const auto movie = std::dynamic_pointer_cast<ZKFFMovie>(segment->ffmovie());
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->videoSize(), size);
    // Times fall in the middle of a frame, so frame 2 at 10 fps is read at 0.25 s, away from frame
    // boundaries.
    const auto middleOf = [](int frame) { return (frame + 0.5) / fps; };

    // A thumbnail size that covers 100x100 while keeping the aspect ratio.
    movie->setFrameSize(size.scaled(100, 100, Qt::KeepAspectRatioByExpanding));
    EXPECT_EQ(MediaFixtures::frameNumberOf(frameAt(*movie, 0)), 0);
    // The preview is checked at the clip's own size and fitted inside 640x360.
    for (const QSize shown : {size, size.scaled(640, 360, Qt::KeepAspectRatio)}) {
        movie->setFrameSize(shown);
        for (int frame = 0; frame < frames; ++frame) {
            const QImage image = frameAt(*movie, middleOf(frame));
            ASSERT_EQ(image.size(), shown);
            EXPECT_EQ(MediaFixtures::frameNumberOf(image), frame) << "shown at " << shown.width();
        }
    }
    // The frame size is cleared before export.
    movie->setFrameSize(QSize());

    ZKFFMovieFileOutputFormat own = formatOf("h264", "aac", size.width(), size.height());
    own.framerate = fps;
    ZKFFMovieFileOutputFormat dvd = formatOf("mpeg2", "ac3", 720, 480);
    dvd.framerate = 30000;
    dvd.frameTime = 1001;
    dvd.aspect = 16.0f / 9.0f;
    dvd.video_bitrate = 6000000;
    // The clip is exported once at its own size as MP4 and once letterboxed onto a 16:9 NTSC DVD
    // frame.
    for (const auto &[name, format] : {std::pair{"own.mp4", own}, std::pair{"title.dvd", dvd}}) {
        const QString path = folder.file(name);
        ZKVideoConverter converter;
        converter.setMovies({ZKSegmentMovie::movieWithPath(clip)});
        converter.setMovieOutputFormat(format);
        converter.setPath(path);
        runToEnd(converter);
        ASSERT_EQ(converter.errorString(), QString()) << name;
        const Probe p = probe(path);
        EXPECT_EQ(QSize(p.width, p.height), QSize(format.width, format.height)) << name;
        EXPECT_GT(p.videoPackets, 0) << name;
    }
    // The exported MP4 is opened again to check that each frame shows its own number.
    const auto exported = ZKFFMovie::open(folder.file("own.mp4"));
    ASSERT_TRUE(exported);
    for (int frame = 0; frame < frames; ++frame)
        EXPECT_EQ(MediaFixtures::frameNumberOf(frameAt(*exported, middleOf(frame))), frame);
}

// Each width is 8 more than a multiple of 16: 712 = 44 * 16 + 8, 1080 = 67 * 16 + 8, 1096 = 68 *
// 16 + 8; each case is named by its size, such as 712x400.
INSTANTIATE_TEST_SUITE_P(Widths, AwkwardSizeTest,
                         ::testing::Values(QSize(712, 400), QSize(1080, 1920), QSize(1080, 1080), QSize(1096, 616)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
                         });

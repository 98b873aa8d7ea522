#include "Frameworks/Korvane/ZKMediaFile.h"

#include "Frameworks/Korvane/ZKBareFrame.h"
#include "Frameworks/Korvane/ZKLibrarySetup.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "Platform/Foundation/HLThreads.h"

#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/intreadwrite.h>
}

namespace {

// Demuxers that turn plain text into "video"; a text file is not a movie.
bool isTextDemuxer(const char *name)
{
    for (const char *text : {"tty", "bin", "xbin", "adf", "idf"}) {
        if (std::strcmp(name, text) == 0)
            return true;
    }
    return false;
}

bool isBareAudioDemuxer(const char *name)
{
    for (const char *bare : {"mp3", "aac", "ac3", "eac3", "dts"}) {
        if (std::strcmp(name, bare) == 0)
            return true;
    }
    return false;
}

// Stream time a bare packet plays for: its duration, else the samples its frame header gives.
int64_t frameSpan(const AVPacket *packet, int samples, int rate, AVRational timeBase)
{
    if (packet->duration > 0 || samples <= 0 || rate <= 0)
        return std::max<int64_t>(packet->duration, 0);
    return av_rescale_q(samples, AVRational{1, rate}, timeBase);
}

// Stream time the decoder drops at a packet's end: the encoder's padding, which a LAME header names.
int64_t paddingAtEnd(const AVPacket *packet, int rate, AVRational timeBase)
{
    size_t size = 0;
    const uint8_t *skip = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (!skip || size < 8 || rate <= 0)
        return 0;
    return av_rescale_q(AV_RL32(skip + 4), AVRational{1, rate}, timeBase);
}

} // namespace

std::unique_ptr<ZKMediaFile> ZKMediaFile::open(const QString &path)
{
    zk_setup_libraries();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() == 0)
        return nullptr;

    std::unique_ptr<ZKMediaFile> file(new ZKMediaFile);
    file->m_path = path;
    AVFormatContext *context = avformat_alloc_context();
    if (!context)
        return nullptr;
    context->interrupt_callback.callback = &ZKMediaFile::interruptCallback;
    context->interrupt_callback.opaque = file.get();
    file->armDeadline(std::chrono::seconds(10));
    const QByteArray local = QFile::encodeName(path);
    if (avformat_open_input(&context, local.constData(), nullptr, nullptr) < 0)
        return nullptr; // avformat_open_input frees the context on failure
    file->m_context = context;
    if (isTextDemuxer(context->iformat->name))
        return nullptr;
    if (avformat_find_stream_info(context, nullptr) < 0 || file->pastDeadline())
        return nullptr;
    file->m_seeksExactly = !isBareAudioDemuxer(context->iformat->name);

    file->m_video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    file->m_audio = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (file->m_video >= 0) {
        const AVStream *stream = context->streams[file->m_video];
        // Cover art in a music file is no picture track.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC || stream->codecpar->width <= 0
            || stream->codecpar->height <= 0)
            file->m_video = -1;
    }
    if (file->m_audio >= 0) {
        const AVCodecParameters *par = context->streams[file->m_audio]->codecpar;
        if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0)
            file->m_audio = -1;
    }
    if (file->m_video < 0 && file->m_audio < 0)
        return nullptr;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (int(i) != file->m_video && int(i) != file->m_audio)
            context->streams[i]->discard = AVDISCARD_ALL;
    }

    // A negative start is the codec's priming (Opus pre-skip, Vorbis): the decoder drops it,
    // and the sound heard starts at timestamp 0.
    file->m_origin = context->start_time == AV_NOPTS_VALUE ? 0 : std::max<qint64>(context->start_time, 0);
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        file->m_duration = context->duration;
    } else {
        for (int index : {file->m_video, file->m_audio}) {
            if (index < 0)
                continue;
            const AVStream *stream = context->streams[index];
            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                file->m_duration = std::max<qint64>(file->m_duration,
                                            av_rescale_q(stream->duration, stream->time_base,
                                                         AVRational{1, AV_TIME_BASE}));
        }
    }

    file->m_declaredDuration = file->m_duration;
    if (file->m_seeksExactly)
        file->m_duration = std::min(file->m_duration, file->presentLength());
    else
        file->measureBareStream();

    if (file->m_video >= 0) {
        AVStream *stream = context->streams[file->m_video];
        const int width = stream->codecpar->width;
        const int height = stream->codecpar->height;
        AVRational sar = av_guess_sample_aspect_ratio(context, stream, nullptr);
        double displayWidth = width;
        if (sar.num > 0 && sar.den > 0)
            displayWidth = width * av_q2d(sar);
        const auto *matrix = reinterpret_cast<const int32_t *>(
            av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
        if (matrix) {
            const double angle = -av_display_rotation_get(matrix);
            if (std::isfinite(angle)) {
                int degrees = int(std::lround(angle / 90.0)) * 90 % 360;
                file->m_rotation = degrees < 0 ? degrees + 360 : degrees;
            }
        }
        QSize display(int(std::lround(displayWidth)), height);
        if (file->m_rotation == 90 || file->m_rotation == 270)
            display.transpose();
        file->m_displaySize = display;
    }
    return file;
}

bool ZKMediaFile::lacksIndex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.peek(8).mid(4) != "ftyp")
        return false;
    const qint64 size = file.size();
    // The top-level boxes, each its 32-bit size (1: a 64-bit one follows; 0: to the end) and type.
    for (qint64 position = 0; position + 8 <= size;) {
        if (!file.seek(position))
            return false;
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return false;
        if (head.mid(4, 4) == "moov")
            return false;
        qint64 length = qFromBigEndian<quint32>(head.constData());
        if (length == 1 && head.size() == 16)
            length = qint64(qFromBigEndian<quint64>(head.constData() + 8));
        if (length < 8)
            break; // to the end of the file, or no box at all
        position += length;
    }
    return true;
}

qint64 ZKMediaFile::presentLength() const
{
    // A file cut short keeps the index its header promised (an MP4 whose index comes
    // first): the streams end at the first sample whose bytes are missing.
    const int64_t size = m_context->pb ? avio_size(m_context->pb) : -1;
    if (size <= 0)
        return m_duration;
    qint64 length = 0;
    bool cut = false;
    for (int index : {m_video, m_audio}) {
        if (index < 0)
            continue;
        const AVStream *stream = m_context->streams[index];
        const int count = avformat_index_get_entries_count(stream);
        const AVIndexEntry *last = count > 0 ? avformat_index_get_entry(const_cast<AVStream *>(stream), count - 1) : nullptr;
        qint64 end = m_duration;
        for (int i = 0; last && last->pos + last->size > size && i < count; ++i) {
            const AVIndexEntry *entry = avformat_index_get_entry(const_cast<AVStream *>(stream), i);
            if (entry && entry->pos + entry->size > size && entry->timestamp != AV_NOPTS_VALUE) {
                end = std::max<qint64>(ticksOf(entry->timestamp, stream), 0);
                cut = true;
                break;
            }
        }
        length = std::max(length, end);
    }
    return cut ? length : m_duration;
}

qint64 ZKMediaFile::lastFrameStart()
{
    AVStream *stream = videoStream();
    if (!stream)
        return 0;
    AVStream *sound = audioStream();
    const AVDiscard soundDiscard = sound ? sound->discard : AVDISCARD_ALL;
    if (sound)
        sound->discard = AVDISCARD_ALL;
    armDeadline(std::chrono::seconds(2));
    // Any frame, not just a keyframe: only the packets' stamps are read, nothing is decoded.
    const qint64 target = streamTimeOf(std::max<qint64>(m_duration - AV_TIME_BASE, 0), stream);
    if (av_seek_frame(m_context, m_video, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        avformat_seek_file(m_context, m_video, INT64_MIN, target, target, 0);
    qint64 last = -1;
    AVPacket *packet = av_packet_alloc();
    while (packet && !pastDeadline() && av_read_frame(m_context, packet) >= 0) {
        const qint64 stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == m_video && stamp != AV_NOPTS_VALUE) {
            const qint64 ticks = ticksOf(stamp, stream);
            if (ticks < m_duration)
                last = std::max(last, ticks);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (sound)
        sound->discard = soundDiscard;
    if (last < 0) {
        // No stamps to read: one frame before the end.
        const AVRational rate = av_guess_frame_rate(m_context, stream, nullptr);
        last = m_duration - (rate.num > 0 ? av_rescale(AV_TIME_BASE, rate.den, rate.num) : AV_TIME_BASE / 25);
    }
    return std::max<qint64>(last, 0);
}

void ZKMediaFile::measureBareStream()
{
    // A bare stream has no index: its header's length (an MP3's Xing frame count) or a guess
    // from the bit rate may miss what the file holds by seconds, so its length is where its
    // packets end, counted from the start on a demuxer of its own (demuxed, not decoded), less
    // what the decoder drops: the length a decode gives.
    if (m_audio < 0)
        return;
    AVFormatContext *context = avformat_alloc_context();
    if (!context)
        return;
    context->interrupt_callback = m_context->interrupt_callback;
    const QByteArray local = QFile::encodeName(m_path);
    if (avformat_open_input(&context, local.constData(), m_context->iformat, nullptr) < 0)
        return; // avformat_open_input frees the context on failure
    const bool same = int(context->nb_streams) > m_audio;
    const AVStream *stream = same ? context->streams[m_audio] : nullptr;
    const AVCodecParameters *parameters = audioStream()->codecpar;
    qint64 frameEnd = AV_NOPTS_VALUE; // where the last frame counted ends
    qint64 end = AV_NOPTS_VALUE;      // where its sound ends, without what the decoder drops
    qint64 lastSpan = 0;
    bool cutFrame = false;
    AVPacket *packet = av_packet_alloc();
    while (packet && same && !pastDeadline() && av_read_frame(context, packet) >= 0) {
        if (packet->stream_index == m_audio) {
            const ZKBareFrame frame = ZKBareFrame::read(parameters->codec_id, packet->data, packet->size);
            // The file was cut where a frame's bytes stop short of the length its header gives.
            cutFrame = frame.bytes > packet->size;
            // The AAC decoder refuses such a frame; an MPEG audio decoder plays what there is of it.
            if (!cutFrame || parameters->codec_id != AV_CODEC_ID_AAC) {
                const int rate = frame.sampleRate > 0 ? frame.sampleRate : parameters->sample_rate;
                const qint64 span = frameSpan(packet, frame.samples, rate, stream->time_base);
                // ADTS packets come unstamped (the AAC parser leaves the sample rate to the
                // decoder): each starts where the one before ended.
                const qint64 start = packet->pts != AV_NOPTS_VALUE ? packet->pts : frameEnd;
                if (start != AV_NOPTS_VALUE || span > 0) {
                    lastSpan = span;
                    frameEnd = std::max<qint64>(frameEnd, (start == AV_NOPTS_VALUE ? 0 : start) + span);
                    end = std::max<qint64>(end, frameEnd - paddingAtEnd(packet, rate, stream->time_base));
                }
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (same && !pastDeadline() && end != AV_NOPTS_VALUE) {
        // A guess from the bit rate promises nothing; a header that promises more than one
        // packet past the end belongs to a file cut short, and is kept so the cut can be told.
        const bool guessed = m_context->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
        const qint64 reached = av_rescale_q(frameEnd + lastSpan, stream->time_base, AVRational{1, AV_TIME_BASE});
        m_duration = std::max<qint64>(ticksOf(end, stream), 0);
        if (guessed || reached >= m_declaredDuration)
            m_declaredDuration = m_duration;
        m_endsInsideFrame = cutFrame;
    }
    avformat_close_input(&context);
}

ZKMediaFile::~ZKMediaFile()
{
    if (m_context)
        avformat_close_input(&m_context);
}

AVStream *ZKMediaFile::videoStream() const
{
    return m_video >= 0 ? m_context->streams[m_video] : nullptr;
}

AVStream *ZKMediaFile::audioStream() const
{
    return m_audio >= 0 ? m_context->streams[m_audio] : nullptr;
}

AVCodecContext *ZKMediaFile::openDecoder(const AVStream *stream, bool threaded)
{
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return nullptr;
    AVCodecContext *codec = avcodec_alloc_context3(decoder);
    if (!codec)
        return nullptr;
    if (avcodec_parameters_to_context(codec, stream->codecpar) < 0) {
        avcodec_free_context(&codec);
        return nullptr;
    }
    codec->pkt_timebase = stream->time_base;
    if (threaded) {
        codec->thread_count = HLThreads::forced().value_or(0);
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    if (avcodec_open2(codec, decoder, nullptr) < 0)
        avcodec_free_context(&codec); // leaves codec null
    return codec;
}

qint64 ZKMediaFile::ticksOf(qint64 streamTime, const AVStream *stream) const
{
    return av_rescale_q(streamTime, stream->time_base, AVRational{1, AV_TIME_BASE}) - m_origin;
}

qint64 ZKMediaFile::streamTimeOf(qint64 ticks, const AVStream *stream) const
{
    // Rounded down: a seek target must never land after the time asked for.
    return av_rescale_q_rnd(ticks + m_origin, AVRational{1, AV_TIME_BASE}, stream->time_base,
                            AVRounding(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
}

void ZKMediaFile::armDeadline(std::chrono::milliseconds span)
{
    m_deadline = std::chrono::steady_clock::now() + span;
}

bool ZKMediaFile::pastDeadline() const
{
    return std::chrono::steady_clock::now() > m_deadline;
}

int ZKMediaFile::interruptCallback(void *opaque)
{
    return static_cast<ZKMediaFile *>(opaque)->pastDeadline() ? 1 : 0;
}

#pragma once

#include "Frameworks/Korvane/ZKMediaFile.h"

#include <QImage>

#include <deque>
#include <memory>

class ZKDeinterlacer;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Decodes the picture track of one file for one user. Requests come mostly in playing order:
// the reader decodes forward from where it stands and moves its demuxer only for a backward
// jump, a long forward jump or an explicit reposition. Pictures are scaled straight from the
// decoded frame to the size asked for. Not thread-safe: its owner serialises calls.
class ZKVideoReader
{
public:
    static std::unique_ptr<ZKVideoReader> open(const QString &path);
    ~ZKVideoReader();

    const ZKMediaFile &file() const { return *m_file; }

    // The frame shown at time (the last one starting at or before it; the first frame for a
    // time before it, the last one past the end), as premultiplied ARGB32 of size (the displayed
    // size when size is empty), rotation applied. A null image when nothing can be decoded.
    QImage frameAt(qint64 time, QSize size, qint64 *frameTime = nullptr);
    // The latest time at which frameAt shows a frame that starts before end. frameAt takes a
    // frame stamped just after the time asked for as the one meant; one stamped that close to
    // end, before or after it, starts at end.
    static qint64 lastTimeBefore(qint64 end);
    // The next frameAt decodes from the keyframe at or before time.
    void reposition(qint64 time);
    // Keeps the count pictures decoded last before the current one, so that a request a few
    // frames back (users that share the reader and ask slightly out of order) is answered
    // without moving the demuxer. 0, the default, keeps none.
    void setKeptBehind(int count);
    // How often the demuxer was moved.
    int seekCount() const { return m_seekCount; }

private:
    ZKVideoReader() = default;
    bool seekTo(qint64 time);
    // Moves the demuxer so that the first picture decoded starts at or before time.
    void seekBefore(qint64 time);
    bool needsSeek(qint64 time) const;
    bool decodeInto(AVFrame *frame); // the next decoded frame; false at the end
    bool decodeNext();               // decodes into m_next; false (and ended) at the end
    qint64 frameTicks(const AVFrame *frame); // AV_NOPTS_VALUE when it cannot be known
    QImage convert(const AVFrame *frame, QSize size);
    // The picture shown at time, as frameAt would give it.
    QImage shownImage(const AVFrame *frame, qint64 frameTicks, QSize size, qint64 *frameTime);
    // The kept picture shown at time, when the kept ones reach back to it; nullptr otherwise.
    const AVFrame *keptFrameAt(qint64 time, qint64 *frameTicks) const;
    void keepCurrent();
    void dropKept();

    std::unique_ptr<ZKMediaFile> m_file;
    AVCodecContext *m_codec = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_current = nullptr; // the last frame at or before the last request
    AVFrame *m_next = nullptr;    // decoded ahead, starts after the last request
    qint64 m_currentTime = 0;
    qint64 m_nextTime = 0;
    bool m_hasCurrent = false;
    bool m_hasNext = false;
    bool m_ended = false;
    bool m_draining = false;
    bool m_pendingReposition = false;
    qint64 m_repositionTime = 0;
    qint64 m_lastTicks = 0;
    bool m_ticksKnown = true;       // false after a jump until a stamped picture comes
    bool m_onlySomeStamped = false; // pictures without their own stamp are counted on
    int m_seekCount = 0;
    int m_keptBehind = 0;
    // Pictures decoded just before the current one, oldest first and without gaps.
    std::deque<std::pair<qint64, AVFrame *>> m_kept;

    std::unique_ptr<ZKDeinterlacer> m_deinterlacer; // made at the first interlaced picture
    bool m_deinterlacerEnded = false;
    bool m_deinterlaceFailed = false;

    SwsContext *m_sws = nullptr;
    int m_swsKey[5] = {0, 0, -1, 0, 0};
    QImage m_image; // the last picture made, reused when the same frame is asked again
    qint64 m_imageTime = -1;
    QSize m_imageSize;
    bool m_imageValid = false;
};

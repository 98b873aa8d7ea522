/*
 * Wraps one opened movie and hands out frames by time to several render threads. videoFrameAt
 * clamps the time, decides whether the movie must reposition, decodes, and keeps the delivered
 * frame in one reused image object, all under one mutex. videoSeek only raises an atomic flag,
 * which the next frame request consumes.
 */
#include "SourceHL/Model/Resource/HLVideoDecoder.h"

#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKMovieImage.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"

#include <algorithm>
#include <cmath>

// The duration is read once here and kept as a float.
HLVideoDecoder::HLVideoDecoder(std::shared_ptr<ZKFFMovie> movie)
    : m_movie(std::move(movie)), m_duration(float(zk_ff_time_to_double(m_movie->duration())))
{
}

std::shared_ptr<HLVideoDecoder> HLVideoDecoder::videoDecoderOf(const QString &path)
{
    const std::shared_ptr<ZKSegmentMovie> segment = ZKSegmentMovie::movieWithPath(path);
    if (!segment)
        return nullptr;
    auto movie = std::dynamic_pointer_cast<ZKFFMovie>(segment->ffmovie());
    if (!movie)
        return nullptr;
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<HLVideoDecoder>(new HLVideoDecoder(std::move(movie)));
}

QImage HLVideoDecoder::videoFrameAt(HLMediaTime time, std::optional<HLMediaTime> end)
{
    std::lock_guard lock(m_mutex);
    // Within [0, start of the last frame shown], so that every frame shows and a time past the
    // end is the last frame's.
    HLMediaTime last = m_movie->lastFrameTime();
    if (end)
        last = std::max(HLMediaTime(), std::min(last, ZKFFMovie::lastTimeBefore(*end)));
    const HLMediaTime mediaTime = std::clamp(time, HLMediaTime(), last);

    const HLMediaTime difference = mediaTime - m_lastTime;
    // exchange runs first, so the flag is cleared on every call, even when the jump alone would
    // seek. A step backward gives a negative difference and never seeks here.
    if (m_seekPending.exchange(false) || difference >= HLMediaTime::fromSeconds(1))
        m_movie->seekFrames(mediaTime);
    m_lastTime = mediaTime;

    bool delivered = false;
    m_movie->decodeImageAtTime(
        mediaTime,
        [&](const std::shared_ptr<ZKMovieImage> &frame) {
            delivered = true;
            // The first frame becomes the kept object and later ones are loaded into it, so
            // movie_image keeps returning the same object.
            if (!m_movieImage)
                m_movieImage = frame;
            else
                m_movieImage->loadReferencedMovieImage(*frame);
        },
        true);
    // A decode that calls back nothing yields a null QImage, not the previous frame.
    if (!delivered || !m_movieImage)
        return QImage();
    return m_movieImage->currentImage();
}

void HLVideoDecoder::videoSeek()
{
    m_seekPending = true;
}

void HLVideoDecoder::setFrameSize(QSize size)
{
    m_movie->setFrameSize(size);
}

void HLVideoDecoder::setFramesKeptBehind(int count)
{
    m_movie->setFramesKeptBehind(count);
}

float HLVideoDecoder::dLastTime() const
{
    // Reads the atomic flag without the mutex, so a pending seek is reported without waiting for a
    // render in progress.
    if (m_seekPending)
        return -1.0f;
    std::lock_guard lock(m_mutex);
    return float(m_lastTime.seconds());
}

std::shared_ptr<ZKMovieImage> HLVideoDecoder::movie_image() const
{
    std::lock_guard lock(m_mutex);
    return m_movieImage;
}

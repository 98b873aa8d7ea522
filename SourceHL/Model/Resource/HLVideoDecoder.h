#pragma once

#include "Platform/Foundation/HLMediaTime.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class ZKFFMovie;
class ZKMovieImage;

// The picture of a video file at a time in media ticks. Frames are asked for mostly in playing
// order; the decoder moves the movie's frame position when the time jumps at least one second
// forwards or after a seek by the user; a step back is the movie's to answer (from the frames
// it keeps, else by moving), and otherwise it decodes forward from where it stands. Frames are
// asked for on the render threads (an export's copies share one decoder) while videoSeek
// comes from the main thread.
class HLVideoDecoder
{
public:
    // nullptr when the file cannot be opened as a movie.
    static std::shared_ptr<HLVideoDecoder> videoDecoderOf(const QString &path);

    // The frame at time (clamped into the clip), or a null image when none is delivered. Where
    // the part of the clip shown ends at end (exclusive, as a trim's does), a later time holds
    // on the last frame that starts before it.
    QImage videoFrameAt(HLMediaTime time, std::optional<HLMediaTime> end = std::nullopt);
    // The next frame repositions, whatever its time.
    void videoSeek();

    // Frames are decoded straight to this size (empty: the clip's own display size).
    void setFrameSize(QSize size);
    // Frames kept behind the last one asked for (ZKFFMovie::setFramesKeptBehind).
    void setFramesKeptBehind(int count);

    std::shared_ptr<ZKFFMovie> oMovie() const { return m_movie; }
    float dDuration() const { return m_duration; }
    // The (clamped) time of the last frame asked for; −1 while a seek is pending.
    float dLastTime() const;
    std::shared_ptr<ZKMovieImage> movie_image() const;

private:
    explicit HLVideoDecoder(std::shared_ptr<ZKFFMovie> movie);

    std::shared_ptr<ZKFFMovie> m_movie;
    float m_duration = 0;
    mutable std::mutex m_mutex; // the frame path: last time and the kept frame
    HLMediaTime m_lastTime;
    std::atomic<bool> m_seekPending{false};
    std::shared_ptr<ZKMovieImage> m_movieImage;
};

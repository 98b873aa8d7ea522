/*
 * A MovieSource over one media file, opened lazily. open reads only the file's facts; the video
 * reader opens on the first frame request and the audio reader on the first readSample. Playback
 * is separate: play wraps a ZKSoundFeed in a ZKAudioVoice and hands it to ZKAudioEngine, and while
 * that voice exists it supplies the current position. Three mutexes split the state: m_stateMutex
 * covers position, loop, volumes and voice; m_frameMutex covers the video reader and frame
 * settings; m_sampleMutex covers the audio reader. Seeks are stored as pending and applied by the
 * next decode or read.
 */
#include "Frameworks/Korvane/ZKFFMovie.h"

#include "Frameworks/Korvane/ZKAudioEngine.h"
#include "Frameworks/Korvane/ZKAudioReader.h"
#include "Frameworks/Korvane/ZKAudioVoice.h"
#include "Frameworks/Korvane/ZKMediaFile.h"
#include "Frameworks/Korvane/ZKMovieImage.h"
#include "Frameworks/Korvane/ZKSoundFeed.h"
#include "Frameworks/Korvane/ZKVideoReader.h"
#include "Platform/Foundation/HLDispatch.h"

#include <cmath>
#include <cstring>

namespace {

// NaN, infinite, zero and negative volumes all become 0, meaning silent.
double sanitisedVolume(double volume)
{
    return std::isfinite(volume) && volume > 0 ? volume : 0.0;
}

} // namespace

ZKFFMovie::ZKFFMovie() = default;

ZKFFMovie::~ZKFFMovie()
{
    // Takes any playing voice out of the engine before the movie goes away.
    pause();
}

// The ZKMediaFile is used only to read facts and is released on return. Returns null when the file
// cannot be opened. make_shared matters because decodeImageAtTime needs weak_from_this to succeed
// before it can decode in the background.
std::shared_ptr<ZKFFMovie> ZKFFMovie::open(const QString &path)
{
    const std::unique_ptr<ZKMediaFile> file = ZKMediaFile::open(path);
    if (!file)
        return nullptr;
    auto movie = std::make_shared<ZKFFMovie>();
    movie->m_path = path;
    movie->m_hasVideo = file->videoStream() != nullptr;
    movie->m_hasAudio = file->audioStream() != nullptr;
    movie->m_duration = file->duration();
    movie->m_declaredDuration = file->declaredDuration();
    movie->m_cutShort = file->isCutShort();
    movie->m_videoSize = file->displaySize();
    movie->m_lastFrameTime = HLMediaTime(file->lastFrameStart());
    return movie;
}

qint64 ZKFFMovie::currentTime() const
{
    std::lock_guard lock(m_stateMutex);
    return m_voice ? loopedLocked(m_voice->position()) : m_position;
}

// The caller must hold m_stateMutex. Positions before the loop's stop, and any position when stop
// <= start, are returned unchanged. For example, with start 100, stop 400 and position 550, the
// result is 100 + 450 % 300 = 250.
qint64 ZKFFMovie::loopedLocked(qint64 position) const
{
    if (m_loopStop <= m_loopStart || position < m_loopStop)
        return position;
    return m_loopStart + (position - m_loopStart) % (m_loopStop - m_loopStart);
}

void ZKFFMovie::setPlayLoop(qint64 start, qint64 stop)
{
    std::lock_guard lock(m_stateMutex);
    m_loopStart = std::max<qint64>(start, 0);
    m_loopStop = stop;
    // A voice that is already playing keeps its old feed. The new bounds take effect only at the
    // next play from a paused state.
    m_playFeed.reset(); // made anew at the next play
}

void ZKFFMovie::setCurrentTime(qint64 time)
{
    time = std::max<qint64>(time, 0);
    {
        std::lock_guard lock(m_stateMutex);
        m_position = time;
        if (m_voice)
            m_voice->seek(time);
    }
    // Marks the sound reader for repositioning, which readSample applies on its next call.
    m_sampleSeekTime = time;
    m_sampleSeekPending = true;
}

void ZKFFMovie::play()
{
    p_play(-1);
}

void ZKFFMovie::playFromFrame(qint64 frame)
{
    p_play(std::max<qint64>(frame, 0));
}

// A negative startFrame means none. When a voice already exists, only a given start frame is
// passed on. The feed is reused across plays until setPlayLoop clears it, and the new voice starts
// at m_position with the current gain.
void ZKFFMovie::p_play(qint64 startFrame)
{
    std::lock_guard lock(m_stateMutex);
    if (m_voice) {
        if (startFrame >= 0)
            m_voice->setStartFrame(startFrame);
        return;
    }
    if (!m_playFeed) {
        m_playFeed = m_hasAudio ? ZKSoundFeed::ofFile(m_path) : ZKSoundFeed::silence();
        if (m_loopStop > m_loopStart)
            m_playFeed = ZKSoundFeed::looping(m_playFeed, m_loopStart, m_loopStop);
    }
    m_voice = std::make_shared<ZKAudioVoice>(m_playFeed, m_position, gainLocked());
    if (startFrame >= 0)
        m_voice->setStartFrame(startFrame); // before the mix sees the voice
    ZKAudioEngine::instance().addVoice(m_voice);
}

// Returns 0 when not playing.
int ZKFFMovie::bufferedFrames() const
{
    std::lock_guard lock(m_stateMutex);
    return m_voice ? m_voice->bufferedFrames() : 0;
}

// Has no effect unless a voice is playing.
void ZKFFMovie::stopAtFrame(qint64 frame)
{
    std::lock_guard lock(m_stateMutex);
    if (m_voice)
        m_voice->setStopFrame(frame);
}

void ZKFFMovie::pause()
{
    std::shared_ptr<ZKAudioVoice> voice;
    {
        std::lock_guard lock(m_stateMutex);
        if (!m_voice)
            return;
        // The looped position is saved before the voice is released, so the next play resumes from
        // that same point. The engine removal is done after the lock is released.
        m_position = loopedLocked(m_voice->position());
        voice = std::move(m_voice);
    }
    ZKAudioEngine::instance().removeVoice(voice);
}

bool ZKFFMovie::isPlay() const
{
    std::lock_guard lock(m_stateMutex);
    return m_voice != nullptr;
}

// setPlayVolume and setVolume keep two separate, sanitised gains, and a playing voice's gain is
// recomputed from both through gainLocked.
void ZKFFMovie::setPlayVolume(double volume)
{
    std::lock_guard lock(m_stateMutex);
    m_playVolume = sanitisedVolume(volume);
    if (m_voice)
        m_voice->setGain(gainLocked());
}

double ZKFFMovie::playVolume() const
{
    std::lock_guard lock(m_stateMutex);
    return m_playVolume;
}

void ZKFFMovie::setVolume(double volume)
{
    std::lock_guard lock(m_stateMutex);
    m_volume = sanitisedVolume(volume);
    if (m_voice)
        m_voice->setGain(gainLocked());
}

double ZKFFMovie::volume() const
{
    std::lock_guard lock(m_stateMutex);
    return m_volume;
}

void ZKFFMovie::setFrameSize(QSize size)
{
    std::lock_guard lock(m_frameMutex);
    // Any invalid or empty size is stored as a null QSize.
    m_frameSize = size.isValid() && !size.isEmpty() ? size : QSize();
}

QSize ZKFFMovie::frameSize() const
{
    std::lock_guard lock(m_frameMutex);
    return m_frameSize;
}

void ZKFFMovie::setFramesKeptBehind(int count)
{
    std::lock_guard lock(m_frameMutex);
    m_framesKeptBehind = count;
    if (m_videoReader)
        m_videoReader->setKeptBehind(count);
}

// Only recorded here; the next decodeNow repositions the video reader before reading a frame.
void ZKFFMovie::seekFrames(HLMediaTime time)
{
    std::lock_guard lock(m_frameMutex);
    m_frameSeekPending = true;
    m_frameSeekTime = time;
}

int ZKFFMovie::frameSeekCount() const
{
    std::lock_guard lock(m_frameMutex);
    return m_videoReader ? m_videoReader->seekCount() : 0;
}

// Does nothing without video or without an action. It decodes synchronously when asked to, or when
// no shared_ptr owns the movie. Otherwise the background task holds self, which keeps the movie
// alive until the decode ends.
void ZKFFMovie::decodeImageAtTime(HLMediaTime time, const FrameAction &action, bool waitUntilDone)
{
    if (!m_hasVideo || !action)
        return;
    const std::shared_ptr<ZKFFMovie> self = weak_from_this().lock();
    if (waitUntilDone || !self) {
        decodeNow(time, action);
        return;
    }
    HLDispatch::inBackground([self, time, action] { self->decodeNow(time, action); });
}

// The video reader is opened once. A failure is remembered in m_videoFailed and never retried. The
// decode runs under m_frameMutex, but the action runs after the lock is released, and negative
// times are clamped to 0. A null image calls no action.
void ZKFFMovie::decodeNow(HLMediaTime time, const FrameAction &action)
{
    QImage image;
    qint64 frameTime = 0;
    {
        std::lock_guard lock(m_frameMutex);
        if (!m_videoReader && !m_videoFailed) {
            m_videoReader = ZKVideoReader::open(m_path);
            m_videoFailed = !m_videoReader;
            if (m_videoReader)
                m_videoReader->setKeptBehind(m_framesKeptBehind);
        }
        if (!m_videoReader)
            return;
        if (m_frameSeekPending) {
            m_frameSeekPending = false;
            m_videoReader->reposition(m_frameSeekTime.ticks());
        }
        image = m_videoReader->frameAt(std::max<qint64>(time.ticks(), 0), m_frameSize, &frameTime);
    }
    if (!image.isNull())
        action(std::make_shared<ZKMovieImage>(image, HLMediaTime(frameTime)));
}

HLMediaTime ZKFFMovie::lastTimeBefore(HLMediaTime end)
{
    return HLMediaTime(ZKVideoReader::lastTimeBefore(end.ticks()));
}

// Fills the buffer with silence and returns false when the file has no audio or its reader cannot
// open. This method takes m_stateMutex while holding m_sampleMutex, both inside currentTime and at
// the end, so any code holding both must take them in that order.
bool ZKFFMovie::readSample(float *buffer, int /*nbStream*/, int frames)
{
    if (!buffer || frames <= 0)
        return false;
    std::lock_guard lock(m_sampleMutex);
    if (!m_hasAudio) {
        std::memset(buffer, 0, size_t(frames) * 2 * sizeof(float));
        return false;
    }
    if (!m_audioReader && !m_audioFailed) {
        m_audioReader = ZKAudioReader::open(m_path);
        m_audioFailed = !m_audioReader;
        // A freshly opened reader starts at 0, so it is sent to the movie's current time unless
        // that is 0 or a seek is already pending.
        if (m_audioReader && !m_sampleSeekPending) {
            m_sampleSeekTime = currentTime();
            m_sampleSeekPending = m_sampleSeekTime != 0;
        }
    }
    if (!m_audioReader) {
        std::memset(buffer, 0, size_t(frames) * 2 * sizeof(float));
        return false;
    }
    if (m_sampleSeekPending.exchange(false))
        m_audioReader->seek(m_sampleSeekTime);
    // The reader pads with zeros past the end, and its count of frames read is not used, so true
    // means only that a reader exists.
    m_audioReader->read(buffer, frames);
    std::lock_guard state(m_stateMutex);
    // When not playing, the position advances with what has been read.
    if (!m_voice)
        m_position = m_audioReader->position();
    return true;
}

// Reseeks the reader at its own position: ZKAudioReader::seek clears its buffer and flushes the
// decoder. Nothing is done if another seek is already pending.
void ZKFFMovie::flushOperation()
{
    // Frames need nothing: their decoder repositions itself on a jump.
    std::lock_guard lock(m_sampleMutex);
    if (m_audioReader && !m_sampleSeekPending) {
        m_sampleSeekTime = m_audioReader->position();
        m_sampleSeekPending = true;
    }
}

// Returns a single entry naming the file, or none when there is no path.
QList<ZKMovieMedia> ZKFFMovie::medias() const
{
    if (m_path.isEmpty())
        return {};
    ZKMovieMedia media;
    media.source.path = m_path;
    return {media};
}

ZKMovieEffector ZKFFMovie::effector() const
{
    ZKMovieEffector effector;
    effector.displaySize = m_videoSize;
    return effector;
}

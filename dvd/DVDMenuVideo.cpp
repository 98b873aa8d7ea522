/*
 * Plays a custom menu page as a movie. Pictures come from the menu's own image at each time, and
 * sound comes from the audio movie set on it. Positioning and flushing are passed on to that audio
 * movie when it has a decoder. musicVcMovies builds the segments that MakeDVDVideo converts into
 * that audio movie.
 */
#include "dvd/DVDMenuVideo.h"

#include "dvd/DVDCustomMenu.h"

#include "export/VETimelineExportFrameImage.h"

#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"

#include <algorithm>
#include <cmath>

DVDMenuVideo::DVDMenuVideo(std::shared_ptr<DVDCustomMenu> menu)
    : m_menu(std::move(menu))
{
}

qint64 DVDMenuVideo::duration() const
{
    return qint64(std::trunc(m_menu->duration() * double(zk_default_time_base())));
}

HLMediaTime DVDMenuVideo::currentVideoMediaMaxTime() const
{
    // A fixed ceiling of 36000 s, not the page's length.
    return HLMediaTime::fromSeconds(36000);
}

void DVDMenuVideo::setCurrentTime(qint64 time)
{
    const auto audio = audioMovie();
    if (audio && audio->ffmovie())
        audio->ffmovie()->setCurrentTime(time);
}

void DVDMenuVideo::flushOperation()
{
    const auto audio = audioMovie();
    if (audio && audio->ffmovie())
        audio->ffmovie()->flushOperation();
}

void DVDMenuVideo::decodeImageAtTime(HLMediaTime time, const FrameAction &action, bool)
{
    const QSize size = m_menu->menuSize().toSize();
    action(std::make_shared<VETimelineExportFrameImage>(size, m_menu->imageAtTime(time.ticks()), time));
}

bool DVDMenuVideo::readSample(float *buffer, int, int frames)
{
    const auto audio = audioMovie();
    if (audio && audio->ffmovie() && audio->ffmovie()->hasAudio() && audio->ffmovie()->readSample(buffer, 0, frames))
        return true;
    // A missing or failed read gives silence: two samples per frame are zeroed and true is
    // returned, so the sound track never stops early.
    std::fill(buffer, buffer + 2 * qsizetype(frames), 0.0f);
    return true;
}

std::vector<std::shared_ptr<ZKSegmentMovie>> DVDMenuVideo::musicVcMovies() const
{
    std::vector<std::shared_ptr<ZKSegmentMovie>> result;
    const auto music = m_menu->music();
    if (!music)
        return result;
    const qint64 total = duration();
    const qint64 md = music->duration();
    const qint64 half = qint64(0.5 * double(zk_default_time_base()));
    qint64 covered = 0;
    // md > half also keeps a zero-length music from looping forever. For a 12 s page and 5 s
    // music, copies end at 5, 10 and 15 s, and the third is cut by 3 s. With a 10.3 s page, the
    // 0.3 s left is not filled.
    while (total - covered > half && md > half) {
        auto copy = ZKSegmentMovie::movieWithFFmovie(music->ffmovie());
        copy->setStop(music->stop());
        copy->setStart(music->start());
        copy->setFadeIn(music->fadeIn());
        copy->setFadeOut(music->fadeOut());
        covered += md;
        if (covered > total)
            copy->setStop(copy->stop() - (covered - total));
        result.push_back(copy);
    }
    return result;
}

/*
 * Turns the project into the movie source an export converts. The project overload makes
 * VEExportCopies with one copy per converter picture worker and hands their frame blocks to the
 * movie. The other overload sets size, duration and the first frame block, a mixer of clip sound
 * and music whose solo-ducking fades are made lazily, and the fade-out. A block from
 * exportFrameBlockOf renders one copy's timeline and text line, and exportFrameOf draws the titles
 * over the frame. soloFadesOf converts HLSoloDucking ramps into converter-tick fades.
 */
#include "export/VEExportHandOff.h"

#include "export/HLAudiolineItem+AudioExport.h"
#include "export/VEExportCopies.h"
#include "export/HLTimelineItem+AudioExport.h"
#include "export/VETimelineAudioItem.h"
#include "export/VETimelineAudioItemExport.h"
#include "Frameworks/Korvane/ZKSegmentMovieFade.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "Frameworks/Korvane/ZKVideoConverter.h"
#include "Platform/Foundation/HLAssert.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Audioline/HLSoloDucking.h"
#include "SourceHL/Model/Package/HLProjectContents.h"
#include "SourceHL/Model/Render/HLTextlineRender.h"
#include "SourceHL/Model/Render/HLTimelineItemRendering.h"
#include "SourceHL/Model/Render/HLTimelineRender.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"

#include <QPainter>

#include <algorithm>

namespace {

// A single volume step from `from` at start to `to` at stop, with times in converter ticks.
std::shared_ptr<ZKSegmentMovieFade> rampOf(qint64 start, qint64 stop, double from, double to)
{
    auto fade = std::make_shared<ZKSegmentMovieFade>();
    fade->setFadeStart(start);
    fade->setFadeStop(stop);
    fade->setVolumeStart(from);
    fade->setVolumeStop(to);
    return fade;
}

} // namespace

QList<std::shared_ptr<ZKSegmentMovieFade>> soloFadesOf(const std::vector<HLRanger> &rangers)
{
    QList<std::shared_ptr<ZKSegmentMovieFade>> fades;
    const HLSoloDucking ducking(rangers);
    for (const HLSoloDucking::Ramp &ramp : ducking.ramps())
        fades << rampOf(zk_ff_time_from_double(ramp.dStart), zk_ff_time_from_double(ramp.dStop), ramp.dFrom, ramp.dTo);
    return fades;
}

QImage exportFrameOf(const QImage &frame, const QImage &titles)
{
    // A null frame stays null, and a frame without titles is returned as it is.
    if (titles.isNull() || frame.isNull())
        return frame;
    // The titles go onto a copy of the frame: one copy of its pixels per frame, instead of a
    // cleared picture that the whole frame is then blended into.
    QImage composed = frame.format() == QImage::Format_ARGB32_Premultiplied
                          ? frame.copy()
                          : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Maps the whole titles image onto the whole frame, so titles of another size are scaled; the
    // hint smooths that scaling.
    painter.drawImage(QRectF(composed.rect()), titles, QRectF(titles.rect()));
    painter.end();
    return composed;
}

std::shared_ptr<VETimelineExportMovie> exportMovieOf(QSizeF videoSize, const HLTimelineItem &timeline,
                                                     const HLAudiolineItem &audioline,
                                                     const VETimelineExportMovie::GetImage &frameBlock)
{
    auto movie = std::make_shared<VETimelineExportMovie>();
    movie->setVideoSize(videoSize);
    movie->setDuration(zk_ff_time_from_double(timeline.dDuration()));
    movie->setGetImage(frameBlock);

    // The sound of video clips first, then the music.
    VETimelineAudioItemExport::Audios audios = exportAudios(timeline);
    for (const auto &item : exportAudios(audioline))
        audios.push_back(item);
    auto mixer = std::make_shared<VETimelineAudioItemExport>();
    movie->setAudioExport(mixer);
    mixer->setAudios(audios);
    // Whether a solo clip has sound may take opening it: the conversion finds out on its thread.
    mixer->setAudioFadesMaker([clips = HLTimelineItemRendering::renderingSoloClips(timeline)] {
        return soloFadesOf(HLTimelineItemRendering::soloRangersOf(clips, true));
    });

    // Three seconds, or the whole movie when it is shorter: a 2-second movie fades over its full 2
    // seconds.
    movie->setFadeOut(std::min(zk_ff_time_from_double(3), movie->duration()));
    return movie;
}

VETimelineExportMovie::GetImage exportFrameBlockOf(const std::shared_ptr<HLTimelineRender> &timelineRender,
                                                   const std::shared_ptr<HLTextlineRender> &textlineRender)
{
    // Held weakly so the block does not keep the renderers alive; their owner decides their
    // lifetime.
    const std::weak_ptr<HLTimelineRender> weakTimelineRender = timelineRender;
    const std::weak_ptr<HLTextlineRender> weakTextlineRender = textlineRender;
    return [=](HLMediaTime time) -> QImage {
        const auto timelineRender = weakTimelineRender.lock();
        const auto textlineRender = weakTextlineRender.lock();
        // Once either renderer is gone, exportFrameOf is not reached.
        if (!timelineRender || !textlineRender)
            return QImage();
        return exportFrameOf(timelineRender->renderExport(time), textlineRender->renderExport(time));
    };
}

std::shared_ptr<VETimelineExportMovie> exportMovieOf(const HLProjectContents &project,
                                                     const HLTimelineRender &timelineRender,
                                                     const HLTextlineRender &textlineRender,
                                                     VEExportCopies::Reading reading)
{
    // The sizer gives the video size, the timeline and audioline give duration and sound, and the
    // text line is needed for the copies' renderers.
    HL_ASSERT(project.sizer && project.timeline && project.textline && project.audioline, "wrong paras");
    // One copy per picture worker; of() raises a count below 1 to 1, so blocks.front() below
    // exists.
    const auto copies = VEExportCopies::of(project, timelineRender, textlineRender, ZKVideoConverter::pictureWorkers(),
                                           std::move(reading));
    const auto blocks = copies->frameBlocks();
    // Without the frame blocks, frames are rendered one at a time on the first copy.
    auto movie = exportMovieOf(project.sizer->szRender(), *project.timeline, *project.audioline, blocks.front());
    movie->setFrameBlocks(blocks);
    // The photos that any copy could not draw are reported through the movie.
    movie->setUndrawnPhotos(copies->undrawnPhotos());
    return movie;
}

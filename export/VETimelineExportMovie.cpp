/*
 * Serves the project movie to the converter. decodeImageAtTime builds one frame image per request
 * and hands it to the converter's action: it is queued on the shared frame blocks when they exist,
 * or rendered at once through getImage. Time, flush and sample calls go on to ffaudio when one is
 * set. The frame-blocks pointer is guarded by the mutex, and the other settings by atomic
 * properties.
 */
#include "export/VETimelineExportMovie.h"

#include "export/VEExportFrameBlocks.h"
#include "export/VETimelineAudioItemExport.h"
#include "export/VETimelineExportFrameImage.h"

#include <cstring>

void VETimelineExportMovie::setFrameBlocks(const std::vector<GetImage> &blocks)
{
    std::lock_guard lock(m_mutex);
    // An empty list clears the blocks, so later frames fall back to getImage.
    m_frameBlocks = blocks.empty() ? nullptr : std::make_shared<VEExportFrameBlocks>(blocks);
}

HLMediaTime VETimelineExportMovie::currentVideoMediaMaxTime() const
{
    return HLMediaTime::fromSeconds(36000);
}

void VETimelineExportMovie::setCurrentTime(qint64 time)
{
    if (const auto audio = ffaudio())
        audio->setCurrentTime(time);
}

void VETimelineExportMovie::flushOperation()
{
    if (const auto audio = ffaudio())
        audio->flushOperation();
}

void VETimelineExportMovie::decodeImageAtTime(HLMediaTime time, const FrameAction &action, bool)
{
    const QSizeF size = videoSize();
    const QSize frameSize(qRound(size.width()), qRound(size.height()));
    std::shared_ptr<VEExportFrameBlocks> blocks;
    {
        std::lock_guard lock(m_mutex);
        // The shared pointer is copied under the lock, so the blocks stay alive for the frame's
        // producer even if setFrameBlocks replaces them meanwhile.
        blocks = m_frameBlocks;
    }
    std::shared_ptr<VETimelineExportFrameImage> frame;
    if (blocks) {
        // Queued now, in the converter's order; rendered where the picture is wanted.
        const VEExportFrameBlocks::Ticket ticket = blocks->ask(time);
        frame = std::make_shared<VETimelineExportFrameImage>(
            frameSize, [blocks, ticket] { return blocks->picture(ticket); }, time);
    } else {
        const GetImage block = getImage();
        frame = std::make_shared<VETimelineExportFrameImage>(frameSize, block ? block(time) : QImage(), time);
    }
    if (action)
        action(frame);
}

bool VETimelineExportMovie::readSample(float *buffer, int nbStream, int frames)
{
    if (!buffer || frames <= 0)
        return true;
    // Silence is written first, so without ffaudio the converter gets two channels of zeros per
    // frame; true is returned either way.
    std::memset(buffer, 0, size_t(frames) * 2 * sizeof(float));
    if (const auto audio = ffaudio())
        audio->readSample(buffer, nbStream, frames);
    return true;
}

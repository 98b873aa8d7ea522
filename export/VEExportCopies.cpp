/*
 * Builds, from one snapshot of the project, the copies an export renders on, and hands out one
 * frame block per copy. of() starts the snapshot and keeps only the renderers' settings and pools.
 * With a reading hold the snapshot is taken on its own thread; otherwise it is taken at once, and
 * any exception it throws is stored in the future. frameBlocks() and copies() both go through
 * p_make() under m_mutex, so whichever comes first decodes the snapshot once per copy, shares
 * resources across the copies, and builds a timeline and text line renderer for each. Afterwards
 * the snapshot is dropped.
 */
#include "export/VEExportCopies.h"

#include "export/VEExportHandOff.h"
#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "SourceHL/Model/Render/HLTextlineRender.h"
#include "SourceHL/Common/HLUndrawnPhotos.h"
#include "SourceHL/Model/Render/HLTimelineRender.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"

#include <QHash>

#include <algorithm>

namespace {

// Every render item of every copy takes the first resource item of its identifier, so that a
// file placed several times, in however many copies, is one resource.
void shareResources(std::vector<HLProjectContents> &copies)
{
    // Maps a resource identifier to the first item seen with it; copies are walked in order, so
    // the first copy's items are the ones kept.
    QHash<QString, std::shared_ptr<HLResourceItem>> shared;
    for (const HLProjectContents &copy : copies) {
        for (const auto &item : copy.timeline->mtAryItems()) {
            for (const auto &renderItem : item->renderItems()) {
                const auto resource = renderItem->oResource();
                // Render items without a resource are left untouched.
                if (!resource)
                    continue;
                const auto first = shared.constFind(resource->strResourceID());
                if (first == shared.constEnd())
                    shared.insert(resource->strResourceID(), resource);
                else
                    renderItem->setOResource(*first);
            }
        }
    }
}

} // namespace

std::shared_ptr<VEExportCopies> VEExportCopies::of(const HLProjectContents &project,
                                                   const HLTimelineRender &timelineRender,
                                                   const HLTextlineRender &textlineRender, int count, Reading reading)
{
    // Built with new because the constructor is private, which std::make_shared cannot reach.
    std::shared_ptr<VEExportCopies> copies(new VEExportCopies());
    HLProjectContents::registerCoding();
    if (auto *hold = std::get_if<HLReadingHold>(&reading)) {
        copies->m_snapshot = std::async(std::launch::async, [project, held = std::move(*hold)]() mutable {
                                 // The reading ends on this thread as soon as the snapshot is taken.
                                 const HLReadingHold ending = std::move(held);
                                 return project.snapshot();
                             }).share();
    } else {
        // Taken synchronously here. An exception is stored in the promise, so it comes out of
        // m_snapshot.get() in p_make(), on the first frame, as it would on the async path.
        std::promise<std::shared_ptr<HLKeyedArchiver>> taken;
        try {
            taken.set_value(project.snapshot());
        } catch (...) {
            taken.set_exception(std::current_exception());
        }
        copies->m_snapshot = taken.get_future().share();
    }
    // A count of 0 or below still makes one copy, so frameBlocks() never returns an empty list;
    // exportMovieOf's blocks.front() relies on this.
    copies->m_count = std::max(count, 1);
    copies->m_timelineFreely = timelineRender.bFreely();
    copies->m_textlineFreely = textlineRender.bFreely();
    copies->m_slideshowPool = timelineRender.oSlideshowPool();
    copies->m_transitionPool = timelineRender.oTransitionPool();
    copies->m_textPool = textlineRender.oTextPool();
    return copies;
}

std::vector<VETimelineExportMovie::GetImage> VEExportCopies::frameBlocks()
{
    std::vector<VETimelineExportMovie::GetImage> blocks;
    // Requires ownership by a shared_ptr, which of() guarantees.
    const std::shared_ptr<VEExportCopies> self = shared_from_this();
    for (size_t index = 0; index < size_t(m_count); ++index) {
        // Each block keeps the copies alive; the made block holds its renderers weakly. Its copy
        // renders one frame at a time: the DVD tab's picture may share it with a converter's worker.
        blocks.push_back([self, index, rendering = std::make_shared<std::mutex>()](HLMediaTime time) {
            VETimelineExportMovie::GetImage block;
            {
                std::lock_guard lock(self->m_mutex);
                // If making throws, m_made stays false and the snapshot is kept, so the next frame
                // tries again from the same snapshot.
                self->p_make();
                block = self->m_blocks[index];
            }
            std::lock_guard lock(*rendering);
            return block(time);
        });
    }
    return blocks;
}

const std::vector<HLProjectContents> &VEExportCopies::copies()
{
    std::lock_guard lock(m_mutex);
    // The returned reference stays valid after the lock is released, because p_make() assigns
    // m_copies only once.
    p_make();
    return m_copies;
}

void VEExportCopies::p_make()
{
    if (m_made)
        return;
    // One encoding of the snapshot, read once for each copy.
    const QByteArray data = m_snapshot.get()->encodedData();
    std::vector<HLProjectContents> copies;
    for (int i = 0; i < m_count; ++i)
        copies.push_back(HLProjectContents::fromArchivedData(data));
    // Done before any renderer is built, so every renderer draws from the shared items.
    shareResources(copies);
    std::vector<VETimelineExportMovie::GetImage> blocks;
    std::vector<std::shared_ptr<void>> renderers;
    for (const HLProjectContents &copy : copies) {
        // Each copy gets renderers over its own timeline, text line and sizer; the pools taken
        // from the original renderers are shared by all copies.
        const auto timelineRender = HLTimelineRender::timelineRenderOf(copy.timeline, m_timelineFreely, copy.sizer,
                                                                       m_slideshowPool, m_transitionPool);
        const auto textlineRender =
            HLTextlineRender::textlineRenderOf(copy.textline, m_textlineFreely, copy.sizer, m_textPool);
        HL_ASSERT(timelineRender && textlineRender, "wrong copy");
        // Every copy reports to the one m_undrawnPhotos.
        timelineRender->setOUndrawnPhotos(m_undrawnPhotos);
        blocks.push_back(exportFrameBlockOf(timelineRender, textlineRender));
        // Owned here because exportFrameBlockOf holds renderers only weakly. Without this they
        // would die at the end of the loop, and every block would answer a null image.
        renderers.push_back(timelineRender);
        renderers.push_back(textlineRender);
    }
    // Members are set only after every copy and renderer has been built, so a throw leaves nothing
    // half made.
    m_copies = std::move(copies);
    m_blocks = std::move(blocks);
    m_renderers = std::move(renderers);
    m_snapshot = {};
    m_made = true;
}

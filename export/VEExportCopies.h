#pragma once

#include "export/VETimelineExportMovie.h"
#include "SourceHL/Common/HLReadingHold.h"
#include "SourceHL/Common/HLUndrawnPhotos.h"
#include "SourceHL/Model/Package/HLProjectContents.h"

#include <future>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

class HLKeyedArchiver;
class HLQuartzPool;
class HLTextlineRender;
class HLTimelineRender;

// The copies of the project an export renders on, one for each of the converter's picture
// workers, so that it never renders on the project the preview and the play heads go on using.
// Taken as a snapshot (its pictures are shared, not encoded), which grows with the project: given
// a hold for reading of the edit gate, a thread of its own takes it and lets the hold go; told
// TakenHere, the caller does. The copies themselves are made once, by the first frame asked for,
// on the export's own thread.
// The copies share their resource items, so a clip has one decoder however many copies draw it
// (photos are shared through PhotoCache at the size they are drawn).
class VEExportCopies : public std::enable_shared_from_this<VEExportCopies>
{
public:
    // The snapshot is taken by the caller: nothing else edits the project meanwhile (a project
    // of one's own, as a test's or a benchmark's, with no edit gate).
    struct TakenHere
    {
    };
    // How the snapshot is taken: under the edit gate's hold, or here.
    using Reading = std::variant<HLReadingHold, TakenHere>;

    // Renderers of the copies are made like the two given.
    static std::shared_ptr<VEExportCopies> of(const HLProjectContents &project, const HLTimelineRender &timelineRender,
                                              const HLTextlineRender &textlineRender, int count, Reading reading);

    // One frame block per copy; two threads that call one block take turns. The first frame
    // any of them renders makes every copy (HLArchiveError, thrown from that frame, when they
    // cannot be).
    std::vector<VETimelineExportMovie::GetImage> frameBlocks();

    // The copies, made when they are not yet.
    const std::vector<HLProjectContents> &copies();
    // Where the copies' renderers tell of the photos they could not draw.
    std::shared_ptr<HLUndrawnPhotos> undrawnPhotos() const { return m_undrawnPhotos; }

private:
    VEExportCopies() = default;
    // Makes the copies and their blocks unless made; under m_mutex.
    void p_make();

    std::shared_future<std::shared_ptr<HLKeyedArchiver>> m_snapshot;
    int m_count = 1;
    bool m_timelineFreely = false;
    bool m_textlineFreely = false;
    std::shared_ptr<HLQuartzPool> m_slideshowPool;
    std::shared_ptr<HLQuartzPool> m_transitionPool;
    std::shared_ptr<HLQuartzPool> m_textPool;
    std::shared_ptr<HLUndrawnPhotos> m_undrawnPhotos = std::make_shared<HLUndrawnPhotos>();

    std::mutex m_mutex; // the making
    bool m_made = false;
    std::vector<HLProjectContents> m_copies;
    std::vector<VETimelineExportMovie::GetImage> m_blocks;
    std::vector<std::shared_ptr<void>> m_renderers; // what the blocks hold weakly
};

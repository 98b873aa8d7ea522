#pragma once

#include "export/ui/ConvertProgressFlow.h"

#include <memory>

class DVDOutputJob;

// A DVD-Video folder or an ISO image made under the progress window, in its job; the result
// is shown in the file manager, a failure with its reason. undrawn: where the slideshow on the
// disc tells of the photos it cannot draw.
class DVDFileOutputFlow : public ConvertProgressFlow
{
public:
    DVDFileOutputFlow(std::unique_ptr<DVDOutputJob> output, std::shared_ptr<HLUndrawnPhotos> undrawn);
    ~DVDFileOutputFlow() override;

    bool run(HLJobState &state) override;
    std::shared_ptr<HLUndrawnPhotos> undrawnPhotos() const override { return m_undrawn; }
    void finish(ConvertProgressWindowController &window, const HLJobState &state) override;

private:
    std::unique_ptr<DVDOutputJob> m_output;
    std::shared_ptr<HLUndrawnPhotos> m_undrawn;
};

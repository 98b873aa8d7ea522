#pragma once

#include "export/ui/ConvertProgressFlow.h"

#include <memory>

class VETimelineExportMovieConverter;

// One movie conversion: runs the converter in the flow's own job (so Cancel reaches it as
// the job's cancel), then reveals the movie, but only after success; a failure shows its reason.
class ConvertVideoFlow : public ConvertProgressFlow
{
public:
    explicit ConvertVideoFlow(std::shared_ptr<VETimelineExportMovieConverter> converter);

    bool run(HLJobState &state) override;
    std::shared_ptr<HLUndrawnPhotos> undrawnPhotos() const override;
    void finish(ConvertProgressWindowController &window, const HLJobState &state) override;

private:
    std::shared_ptr<VETimelineExportMovieConverter> m_converter;
};

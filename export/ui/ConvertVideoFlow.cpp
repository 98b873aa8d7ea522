/*
 * Runs one movie conversion as a progress flow. run lets the converter work inside the job and
 * treats a missing output file as a failure. finish is called with the job's final state: it
 * reveals the movie on success, shows the reason on failure, and does nothing after a cancel.
 */
#include "export/ui/ConvertVideoFlow.h"

#include "export/VETimelineExportMovie.h"
#include "export/VETimelineExportMovieConverter.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "Platform/Foundation/HLJob.h"

#include <QFileInfo>

ConvertVideoFlow::ConvertVideoFlow(std::shared_ptr<VETimelineExportMovieConverter> converter)
    : m_converter(std::move(converter))
{
}

bool ConvertVideoFlow::run(HLJobState &state)
{
    if (!m_converter->run(state))
        return false;
    // A converter that reports success but left no file at its path still fails the job, so finish
    // never offers to reveal a path that is not there.
    if (!QFileInfo::exists(m_converter->path())) {
        state.fail(QStringLiteral("The movie was not written"));
        return false;
    }
    return true;
}

std::shared_ptr<HLUndrawnPhotos> ConvertVideoFlow::undrawnPhotos() const
{
    const auto movie = m_converter->timeline();
    return movie ? movie->undrawnPhotos() : nullptr;
}

void ConvertVideoFlow::finish(ConvertProgressWindowController &window, const HLJobState &state)
{
    // After a cancel or a failure an older file of the same name may stand there: leave it.
    if (state.outcome() == HLJobState::Outcome::Succeeded)
        window.selectOutputDVDFile(m_converter->path(), QStringLiteral("The movie is written."));
    else if (state.outcome() == HLJobState::Outcome::Failed)
        window.showFailure(QStringLiteral("The movie could not be exported."), state.errorString());
}

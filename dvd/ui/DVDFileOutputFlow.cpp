/*
 * Wraps an already prepared DVDOutputJob for the progress window: run only forwards to the job,
 * and finish reports the result. On success, the written path is selected in the file manager,
 * with a message chosen by whether that path is a directory or a file; on failure, the state's
 * error string is shown; any other outcome shows nothing.
 */
#include "dvd/ui/DVDFileOutputFlow.h"

#include "dvd/DVDOutputJob.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "Platform/Foundation/HLJob.h"

#include <QFileInfo>

DVDFileOutputFlow::DVDFileOutputFlow(std::unique_ptr<DVDOutputJob> output, std::shared_ptr<HLUndrawnPhotos> undrawn)
    : m_output(std::move(output)), m_undrawn(std::move(undrawn))
{
}

DVDFileOutputFlow::~DVDFileOutputFlow() = default;

bool DVDFileOutputFlow::run(HLJobState &state)
{
    return m_output->run(state);
}

void DVDFileOutputFlow::finish(ConvertProgressWindowController &window, const HLJobState &state)
{
    if (state.outcome() == HLJobState::Outcome::Succeeded)
        window.selectOutputDVDFile(m_output->resultPath(), QFileInfo(m_output->resultPath()).isDir()
                                                               ? QStringLiteral("The DVD folder is written.")
                                                               : QStringLiteral("The ISO image is written."));
    else if (state.outcome() == HLJobState::Outcome::Failed)
        window.showFailure(QStringLiteral("The DVD could not be made."), state.errorString());
}

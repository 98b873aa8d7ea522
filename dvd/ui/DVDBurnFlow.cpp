/*
 * Runs the burning version of the disc output job and decides what the progress window says at the
 * end. run builds a DVDOutputJob with two copy callbacks: wanted asks the user about each further
 * copy through p_wantCopy, and failed shows an outcome only when no alert has appeared since the
 * last accepted copy. The job is kept in an atomic property, so imagePath and isBurning can read
 * it while run blocks. finish uses the question dialogs' alert count to stay silent once the burn
 * has spoken to the user.
 */
#include "dvd/ui/DVDBurnFlow.h"

#include "dvd/DVDOutputJob.h"
#include "dvd/ui/DVDBurnQuestionDialogs.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "Frameworks/Trevanel/DVDBurn.h"
#include "Platform/Foundation/HLJob.h"

#include <QFileInfo>

DVDBurnFlow::DVDBurnFlow(std::shared_ptr<Trevanel> dvd, std::shared_ptr<DVDBurn> burner, QString name,
                         std::shared_ptr<DVDBurnQuestionDialogs> questions, std::shared_ptr<HLUndrawnPhotos> undrawn)
    : m_dvd(std::move(dvd)), m_burner(std::move(burner)), m_name(std::move(name)), m_questions(std::move(questions)),
      m_undrawn(std::move(undrawn))
{
}

DVDBurnFlow::~DVDBurnFlow() = default;

bool DVDBurnFlow::run(HLJobState &state)
{
    DVDDiscCopies copies;
    copies.times = m_burnDVDTimes;
    // imagePath reads m_output, which is set below before the job runs, so the image's size is
    // known by the time a copy is asked for.
    copies.wanted = [this] { return p_wantCopy(QFileInfo(imagePath()).size()); };
    // A burn that failed before it asked or told anything (the disc went meanwhile) would
    // otherwise end without a word.
    copies.failed = [this](const QString &reason) {
        // m_alertsBeforeCopy starts at 0, so for the first disc the alert shows only if no alert
        // at all came before; after a copy accepted at count 3, a failure with the count still at
        // 3 gets one.
        if (m_questions->alertsShown() == m_alertsBeforeCopy)
            m_questions->showOutcome(QStringLiteral("DVD Burn Failed"), reason);
    };
    const std::shared_ptr<DVDOutputJob> output = DVDOutputJob::disc(m_dvd, m_burner, m_name, m_questions, copies);
    m_output.set(output);
    return output->run(state);
}

bool DVDBurnFlow::p_wantCopy(qint64 size)
{
    // Declining the copy leads to the stop question; answering no there brings the copy question
    // back.
    for (;;) {
        if (m_questions->askBurnCopy([&] { return DVDBurnQuestionDialogs::discState(*m_burner, size); })) {
            // The count after the accepted question is the baseline the failed callback compares
            // against.
            m_alertsBeforeCopy = m_questions->alertsShown();
            return true;
        }
        if (m_questions->confirmStopBurning())
            return false;
    }
}

QString DVDBurnFlow::imagePath() const
{
    const auto output = m_output.get();
    return output ? output->imagePath() : QString();
}

bool DVDBurnFlow::isBurning() const
{
    const auto output = m_output.get();
    return output && output->isBurning();
}

// A success always offers the rating window, a failure is shown only if no alert was ever shown,
// and any other outcome shows nothing.
void DVDBurnFlow::finish(ConvertProgressWindowController &window, const HLJobState &state)
{
    // Once the burn has talked to the user (its outcome, a declined retry) nothing more is said.
    if (state.outcome() == HLJobState::Outcome::Succeeded)
        window.showRateApplicationWindow();
    else if (state.outcome() == HLJobState::Outcome::Failed && m_questions->alertsShown() == 0)
        window.showFailure(QStringLiteral("The DVD could not be made."), state.errorString());
}

/*
 * Turns each burn question into an application-modal alert over the progress window, built through
 * WorkerAlert while the asking thread waits for the answer. p_runAlertWindow counts every alert,
 * builds the box from an Alert description, and, when given an update function, checks the drive
 * again about once a second and pushes the new text and Burn button state into the open box. The
 * public questions differ only in their texts, buttons and whether they poll, and discState ranks
 * what is wrong with the drive.
 */
#include "dvd/ui/DVDBurnQuestionDialogs.h"

#include "Frameworks/Trevanel/DVDBurn.h"
#include "SourceHL/Common/HLUndrawnPhotos.h"
#include "widgets/HLAlert.h"
#include "widgets/WorkerAlert.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// The interval handed to WorkerAlert::ask; checking the drive is paced separately by kDrivePoll.
constexpr std::chrono::milliseconds kAnswerCheck{10};
// How often a waiting question looks at the drive again.
constexpr std::chrono::milliseconds kDrivePoll{1000};

} // namespace

DVDBurnQuestionDialogs::DVDBurnQuestionDialogs(QWidget *parent, std::shared_ptr<HLUndrawnPhotos> undrawn)
    : m_parent(parent), m_undrawn(std::move(undrawn))
{
}

bool DVDBurnQuestionDialogs::p_runAlertWindow(const Alert &alert, const std::function<DiscState()> &update)
{
    // Counted before the parent is checked, so alertsShown rises even when no box can be made.
    ++m_alertsShown;
    // The alert and the guarded parent are captured by value; whether the parent still exists is
    // checked only when make runs.
    const auto make = [alert, parent = m_parent]() -> WorkerAlert::Made {
        // The window went before the main thread came to the question: no one is there to ask.
        if (!parent)
            return {};
        auto *box = new HLAlert(QMessageBox::Information, QStringLiteral("Burn DVD"), alert.message,
                                QMessageBox::NoButton, parent);
        // The box deletes itself when it closes, so nothing here frees it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->setInformation(alert.information);
        box->addList(alert.list);
        QPushButton *accept = box->addButton(alert.accept, QMessageBox::AcceptRole);
        accept->setEnabled(alert.acceptEnabled);
        // OK-only alerts have an empty reject text, so they get no escape button.
        if (!alert.reject.isEmpty())
            box->setEscapeButton(box->addButton(alert.reject, QMessageBox::RejectRole));
        box->setDefaultButton(accept);
        return WorkerAlert::Made{box, accept};
    };
    // Starting at now makes the first tick poll the drive at once, so the button's state is
    // corrected without waiting a full second.
    auto nextPoll = std::chrono::steady_clock::now();
    return WorkerAlert::ask(make, kAnswerCheck, [&](const WorkerAlert::Touch &touch) {
        // With ticks every 10 ms and a 1000 ms poll, update runs roughly once per hundred ticks.
        if (update && std::chrono::steady_clock::now() >= nextPoll) {
            const DiscState now = update();
            touch([now](HLAlert &box, QPushButton &accept) {
                box.setInformation(now.text);
                accept.setEnabled(now.canBurn);
            });
            nextPoll = std::chrono::steady_clock::now() + kDrivePoll;
        }
        return false;
    });
}

bool DVDBurnQuestionDialogs::askRetry(const std::function<bool()> &canRetry)
{
    // Retry starts disabled; the first poll enables it once canRetry holds, while the text stays
    // the same.
    const Alert alert{QStringLiteral("Burn Failed"),
                      QStringLiteral("It maybe caused by the DVD Disc or the DVD Driver. You can insert a blank disc "
                                     "and try again."),
                      QStringLiteral("Retry"), QStringLiteral("Cancel"), false};
    // Capturing by reference is sound only because p_runAlertWindow blocks until the alert is
    // answered.
    return p_runAlertWindow(alert, [&] { return DiscState{alert.information, canRetry()}; });
}

void DVDBurnQuestionDialogs::showOutcome(const QString &message, const QString &information)
{
    p_runAlertWindow({message, information, QStringLiteral("OK"), QString(), true}, {});
}

void DVDBurnQuestionDialogs::showBurned()
{
    // What the disc lacks: the photos its slideshow could not draw, which the user chose to go on without.
    const QStringList undrawn = m_undrawn ? m_undrawn->lines() : QStringList();
    // The explanatory line appears only when at least one photo is listed.
    const QString information = undrawn.isEmpty() ? QString() : HLUndrawnPhotos::kNotEveryPhoto;
    p_runAlertWindow({QStringLiteral("DVD Burn Success"), information, QStringLiteral("OK"), QString(), true, undrawn},
                     {});
}

bool DVDBurnQuestionDialogs::askBurnCopy(const std::function<DiscState()> &check)
{
    // The state is read once before showing, so the Burn button starts enabled or disabled
    // correctly; the same check then drives the polling.
    const DiscState now = check();
    return p_runAlertWindow({QStringLiteral("Burn DVD"), now.text, QStringLiteral("Burn"), QStringLiteral("Cancel"),
                             now.canBurn},
                            check);
}

bool DVDBurnQuestionDialogs::confirmStopBurning()
{
    return p_runAlertWindow(
        {QStringLiteral("Are you sure stop burning DVD ?"), QString(), QStringLiteral("YES"), QStringLiteral("NO"), true},
        {});
}

DVDBurnQuestionDialogs::DiscState DVDBurnQuestionDialogs::discState(DVDBurn &burner, qint64 imageSize)
{
    // Checked in order: no disc, then not blank, then too small.
    if (!burner.mediaIsPresent())
        return {QStringLiteral("Please insert other blank DVD ."), false};
    if (!burner.mediaIsBlank())
        return {QStringLiteral("The DVD isn’t blank DVD ,  please insert a blank DVD ."), false};
    // Equal sizes count as too small: a 4,000,000,000-byte image on a disc with exactly
    // 4,000,000,000 writable bytes is refused.
    if (burner.mediaWritableSpace() <= imageSize)
        return {QStringLiteral("The DVD space not enough , please insert other DVD ."), false};
    return {QStringLiteral("Ready to Burn"), true};
}

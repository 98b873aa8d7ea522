#pragma once

#include "dvd/BurnDVDWorkflowQuestions.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class DVDBurn;
class HLUndrawnPhotos;

// The burn's questions as alerts over the progress window. Asked from the burn's thread,
// which waits for the answer; where a button depends on the disc, the waiting thread looks
// at the drive again every poll interval and the alert follows. Once the window they are asked
// over has gone, nothing is shown and each question answers no.
class DVDBurnQuestionDialogs : public BurnDVDWorkflowQuestions
{
public:
    // What a further copy would find in the drive.
    struct DiscState
    {
        QString text;
        bool canBurn = false;
    };

    // undrawn: where the slideshow on the disc tells of the photos it cannot draw, which the
    // burned disc's alert names.
    DVDBurnQuestionDialogs(QWidget *parent, std::shared_ptr<HLUndrawnPhotos> undrawn);

    bool askRetry(const std::function<bool()> &canRetry) override;
    void showOutcome(const QString &message, const QString &information) override;
    void showBurned() override;
    // "Burn DVD": true to burn another copy; Burn is offered while the disc can take it.
    bool askBurnCopy(const std::function<DiscState()> &check);
    // True when the user stops burning copies.
    bool confirmStopBurning();

    static DiscState discState(DVDBurn &burner, qint64 imageSize);

    // How many alerts the user has been shown.
    int alertsShown() const { return m_alertsShown; }

private:
    struct Alert
    {
        QString message;
        QString information;
        QString accept;
        QString reject;
        bool acceptEnabled = true;
        QStringList list = {}; // said after the information
    };
    // True when the first button closed it; update, when given, refreshes the informative
    // text and the first button's state.
    bool p_runAlertWindow(const Alert &alert, const std::function<DiscState()> &update);

    QPointer<QWidget> m_parent;
    std::shared_ptr<HLUndrawnPhotos> m_undrawn;
    std::atomic<int> m_alertsShown{0};
};

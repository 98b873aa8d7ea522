#include "widgets/WorkerAlert.h"

#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLDispatch.h"
#include "widgets/HLAlert.h"

#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The alert as both threads see it: the answer is read by the waiting thread, the box is
// touched on the main thread only.
struct AlertState
{
    std::atomic<int> answer{-1}; // -1 none yet, 1 the accepting button, 0 any other
    QPointer<HLAlert> box;
    QPointer<QPushButton> accept;
};

} // namespace

bool WorkerAlert::ask(std::function<Made()> make, std::chrono::milliseconds check,
                      const std::function<bool(const Touch &touch)> &tick)
{
    HL_ASSERT(!HLDispatch::isMainThread(), "wrong thread");
    auto state = std::make_shared<AlertState>();
    HLDispatch::onMain([state, make = std::move(make)] {
        const Made made = make();
        if (!made.box) {
            state->answer = 0;
            return;
        }
        QObject::connect(made.box, &QMessageBox::buttonClicked, made.box,
                         [state, accept = made.accept](QAbstractButton *clicked) {
                             state->answer = clicked == accept ? 1 : 0;
                         });
        // Closed without a button, or destroyed with its parent: no choice was made.
        const auto unanswered = [state] {
            int none = -1;
            state->answer.compare_exchange_strong(none, 0);
        };
        QObject::connect(made.box, &QMessageBox::finished, made.box, unanswered);
        QObject::connect(made.box, &QObject::destroyed, unanswered);
        state->box = made.box;
        state->accept = made.accept;
        made.box->show();
    });
    const Touch touch = [state](std::function<void(HLAlert &, QPushButton &)> change) {
        HLDispatch::onMain([state, change = std::move(change)] {
            if (state->box && state->accept)
                change(*state->box, *state->accept);
        });
    };
    while (state->answer < 0) {
        if (tick(touch)) {
            HLDispatch::onMain([state] {
                if (state->box)
                    state->box->reject();
            });
            return false;
        }
        std::this_thread::sleep_for(check);
    }
    return state->answer == 1;
}

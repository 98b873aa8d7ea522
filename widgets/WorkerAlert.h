#pragma once

#include <chrono>
#include <functional>

class HLAlert;
class QPushButton;

// An alert asked from a worker thread, which waits for the answer; the alert is made, shown and
// touched on the main thread only, which never waits for it (asking from it is a broken
// invariant: it would wait for itself).
class WorkerAlert
{
public:
    // Main thread: the alert to show, and its accepting button; none where there is nothing
    // left to show it over (its window gone), which answers false at once.
    struct Made
    {
        HLAlert *box = nullptr;
        QPushButton *accept = nullptr;
    };
    // Runs a change of the alert on the main thread, while it is up.
    using Touch = std::function<void(std::function<void(HLAlert &box, QPushButton &accept)>)>;

    // True when the accepting button answered; false for any other button, for an alert
    // destroyed unanswered (its parent gone), and at once for none made. While no answer has
    // come, tick is called on the waiting thread every check; its true closes the alert
    // unanswered, which answers false.
    static bool ask(std::function<Made()> make, std::chrono::milliseconds check,
                    const std::function<bool(const Touch &touch)> &tick);
};

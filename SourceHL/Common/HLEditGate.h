#pragma once

#include "SourceHL/Common/HLReadingHold.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class HLLastOperateQueue;

// What an edit changed, so that whoever follows the model refreshes only what it must.
namespace HLChange {
enum Kind : unsigned {
    None = 0,          // bookkeeping the user cannot see: nothing is announced
    Structure = 1u << 0, // items added, moved or removed on a line
    Timing = 1u << 1,    // durations and places in time
    Style = 1u << 2,     // how an item looks: only the preview changes
    PlayHead = 1u << 3,  // the play position: not an edit of the project
    Project = 1u << 4,   // a whole project came in (new, open): everything follows, nothing is edited
    Preview = 1u << 5,   // a step inside a gesture: the model moved, only the preview follows it
    // The line an edit changed; an edit that names none may have changed any.
    Strip = 1u << 8,     // the slideshow items and their slides
    Textline = 1u << 9,  // the titles
    Audioline = 1u << 10, // the music
    Settings = 1u << 11, // the project's own settings (size, mode)
};
using Kinds = unsigned;
// The kinds that change the project the user would save.
constexpr Kinds kEdits = Structure | Timing | Style;
constexpr Kinds kLines = Strip | Textline | Audioline | Settings;

// One announcement: what changed, on which lines, and the item when one alone changed.
struct Note
{
    Note(Kinds kinds = None, QString item = QString()) : kinds(kinds), strItem(std::move(item)) {}
    Kinds kinds;
    QString strItem;

    // The lines named, or all of them when the edit named none.
    Kinds lines() const { return (kinds & kLines) ? (kinds & kLines) : kLines; }
    bool touches(Kinds line) const { return (lines() & line) != 0; }
    // An edit the lines follow by themselves: a whole project comes with lines of its own, which
    // its owner hands them, and a gesture's step moves only the preview.
    bool isLineEdit() const { return (kinds & kEdits) && !(kinds & (Project | Preview)); }
    // Items of line were added, moved or removed, or their times changed.
    bool places(Kinds line) const { return (kinds & (Structure | Timing)) && touches(line); }
    // Notes of one change joined: their kinds, and the item only when both name the same.
    void join(const Note &other);
};
} // namespace HLChange

// The one door for every change of the model, and its one publisher. Before an edit runs,
// the preview job is stopped and waited for, so the render worker never reads a model that
// is being changed; after it, the change is announced once to the subscribers, even when
// edits nest. The model is changed on the main thread only.
//
// A gesture (a slider dragged, a title slid) is one edit made of many steps. A step never
// waits for the running render: it is applied at once when no render runs, else held and
// applied on the main thread as soon as the render has ended (the render read the model as
// it was, whole). A step applied while the gesture goes on is announced as Preview only; the
// gesture's note is announced once when it ends and its last step is in (steps still held
// when it ends go in with that note alone).
class HLEditGate
{
public:
    using Subscriber = std::function<void(const HLChange::Note &note)>;
    // Keeps what the model derives from its own lines in step; runs in the gate after every
    // edit and step, before the announcement.
    using Finish = std::function<void(const HLChange::Note &note)>;
    // How long the main thread stood waiting for renders.
    struct Waits
    {
        quint64 iCount = 0;
        qint64 iLongestNs = 0;
    };

    explicit HLEditGate(std::shared_ptr<HLLastOperateQueue> queue);
    ~HLEditGate();

    // Stops the preview job, waits for it, runs edit, announces the note (unless its kinds
    // are None) and returns what edit returns. An edit that throws announces nothing.
    template <class Edit>
    decltype(auto) perform(HLChange::Note note, Edit &&edit)
    {
        stopPreview();
        Scope scope(*this, std::move(note));
        if constexpr (std::is_void_v<decltype(std::forward<Edit>(edit)())>) {
            std::forward<Edit>(edit)();
            scope.done();
        } else {
            decltype(auto) result = std::forward<Edit>(edit)();
            scope.done();
            return result;
        }
    }

    // Opens a gesture whose steps make one change of note's kinds; a gesture already open
    // ends first.
    void beginGesture(HLChange::Note note);
    // A step of the open gesture; note joins the gesture's. write must own what it uses: it
    // may run after step has returned.
    void step(const HLChange::Note &note, const std::function<void()> &write);
    // Ends the open gesture: its note is announced once, if a step was made (once its held
    // steps are in).
    void endGesture();
    // A gesture is open and takes steps; one that has ended but still holds steps takes none.
    bool isInGesture() const { return m_bGesture && !m_bEnding; }
    // Steps wait for the running render; stopPreview lets them in.
    bool isHoldingSteps() const { return !m_heldSteps.empty(); }
    // While held steps go in together: a later one follows the step going in.
    bool isLaterStepHeld() const { return m_iLaterSteps > 0; }

    // Drops the pending preview jobs and waits for the running one and for the readings; a
    // held step is applied.
    void stopPreview();

    // A reading of the whole model off the main thread (a save's or an export's snapshot):
    // until the hold given back goes, edits wait for it as they wait for the preview job, and
    // steps are held. Taken on the main thread; the hold may go on any thread, and may outlive
    // the gate.
    HLReadingHold holdForReading();
    bool isBeingRead() const;

    // Told every announcement, on the main thread, in the order subscribed. The number given
    // back takes the subscriber off again.
    int subscribe(Subscriber subscriber);
    void unsubscribe(int subscription);
    void setUpFinish(Finish finish) { m_blkFinish = std::move(finish); }

    // Counts the announced edits of the project (kEdits): a save compares it with the count
    // its snapshot was taken at.
    quint64 iGeneration() const { return m_iGeneration; }
    // The waits for renders since the last clearWaits.
    Waits waits() const { return m_waits; }
    void clearWaits() { m_waits = {}; }

    const std::shared_ptr<HLLastOperateQueue> &queue() const { return m_queue; }

private:
    class Scope
    {
    public:
        Scope(HLEditGate &gate, HLChange::Note note);
        ~Scope();
        // The edit ran to its end: it is announced.
        void done();

    private:
        HLEditGate &m_gate;
        bool m_done = false;
    };
    void p_announce(const HLChange::Note &note);
    void p_applyHeldSteps();
    void p_finishGesture();

    std::shared_ptr<HLLastOperateQueue> m_queue;
    std::vector<std::pair<int, Subscriber>> m_subscribers;
    int m_iLastSubscription = 0;
    Finish m_blkFinish;
    int m_iDepth = 0;
    HLChange::Note m_pending;
    quint64 m_iGeneration = 0;
    Waits m_waits;

    bool m_bGesture = false;
    bool m_bGestureStepped = false;
    bool m_bEnding = false; // ended while a step was still held
    HLChange::Note m_gestureNote;
    std::vector<std::function<void()>> m_heldSteps;
    std::size_t m_iLaterSteps = 0; // of those going in, after the one going in
    // Shared with the queue's idle call, which may come after the gate is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Shared with the holds for reading, which may go after the gate.
    struct Readings;
    std::shared_ptr<Readings> m_readings;
};

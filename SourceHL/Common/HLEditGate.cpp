#include "SourceHL/Common/HLEditGate.h"

#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLDispatch.h"
#include "SourceHL/Common/HLLastOperateQueue.h"

#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

void HLChange::Note::join(const Note &other)
{
    if (kinds == None)
        strItem = other.strItem;
    else if (strItem != other.strItem)
        strItem.clear();
    kinds |= other.kinds;
}

struct HLEditGate::Readings
{
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;

    void waitUntilNone()
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return count == 0; });
    }
};

HLEditGate::HLEditGate(std::shared_ptr<HLLastOperateQueue> queue)
    : m_queue(std::move(queue)), m_readings(std::make_shared<Readings>())
{
    HL_ASSERT(m_queue, "wrong para");
}

HLEditGate::~HLEditGate()
{
    *m_alive = false;
}

void HLEditGate::stopPreview()
{
    HL_ASSERT(HLDispatch::isMainThread(), "wrong thread");
    const auto start = std::chrono::steady_clock::now();
    m_queue->cancel();
    m_queue->wait();
    m_readings->waitUntilNone();
    const qint64 waited = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    ++m_waits.iCount;
    m_waits.iLongestNs = std::max(m_waits.iLongestNs, waited);
    p_applyHeldSteps();
}

HLReadingHold HLEditGate::holdForReading()
{
    HL_ASSERT(HLDispatch::isMainThread(), "wrong thread");
    {
        std::lock_guard lock(m_readings->mutex);
        ++m_readings->count;
    }
    std::weak_ptr<bool> alive = m_alive;
    return HLReadingHold([this, alive, readings = m_readings] {
        {
            std::lock_guard lock(readings->mutex);
            // Ended twice, it would let edits in under another reading, or keep them out for good.
            HL_ASSERT(readings->count > 0, "wrong para");
            --readings->count;
        }
        readings->ended.notify_all();
        // The steps held for the reading go in.
        HLDispatch::onMain([this, alive] {
            if (const auto living = alive.lock(); living && *living)
                p_applyHeldSteps();
        });
    });
}

bool HLEditGate::isBeingRead() const
{
    std::lock_guard lock(m_readings->mutex);
    return m_readings->count > 0;
}

int HLEditGate::subscribe(Subscriber subscriber)
{
    m_subscribers.emplace_back(++m_iLastSubscription, std::move(subscriber));
    return m_iLastSubscription;
}

void HLEditGate::unsubscribe(int subscription)
{
    std::erase_if(m_subscribers, [subscription](const auto &entry) { return entry.first == subscription; });
}

void HLEditGate::beginGesture(HLChange::Note note)
{
    HL_ASSERT(HLDispatch::isMainThread(), "wrong thread");
    if (m_bGesture) {
        endGesture();
        if (m_bGesture)
            stopPreview(); // the last gesture's held step goes in before this one starts
    }
    m_bGesture = true;
    m_bGestureStepped = false;
    m_bEnding = false;
    m_gestureNote = std::move(note);
}

void HLEditGate::step(const HLChange::Note &note, const std::function<void()> &write)
{
    HL_ASSERT(HLDispatch::isMainThread(), "wrong thread");
    HL_ASSERT(m_bGesture && !m_bEnding, "wrong para");
    m_gestureNote.join(note);
    // A render not yet started would show a model about to change: it is dropped.
    m_queue->cancel();
    if (m_heldSteps.empty() && m_queue->isIdle() && !isBeingRead()) {
        m_heldSteps.push_back(write);
        p_applyHeldSteps();
        return;
    }
    m_heldSteps.push_back(write);
    if (m_heldSteps.size() > 1 || isBeingRead())
        return; // the first one held already waits for the worker, or the reading's end lets it in
    std::weak_ptr<bool> alive = m_alive;
    m_queue->whenIdle([this, alive] {
        HLDispatch::onMain([this, alive] {
            if (const auto living = alive.lock(); living && *living)
                p_applyHeldSteps();
        });
    });
}

void HLEditGate::endGesture()
{
    HL_ASSERT(HLDispatch::isMainThread(), "wrong thread");
    if (!m_bGesture || m_bEnding)
        return;
    if (!m_heldSteps.empty()) {
        m_bEnding = true; // announced once its last step is in
        return;
    }
    p_finishGesture();
}

void HLEditGate::p_applyHeldSteps()
{
    if (m_heldSteps.empty() || isBeingRead())
        return; // a reading lets the steps in as it ends
    m_queue->cancel();
    if (!m_queue->isIdle()) {
        // A render started meanwhile (a play tick): try again when it has ended.
        std::weak_ptr<bool> alive = m_alive;
        m_queue->whenIdle([this, alive] {
            HLDispatch::onMain([this, alive] {
                if (const auto living = alive.lock(); living && *living)
                    p_applyHeldSteps();
            });
        });
        return;
    }
    const std::vector<std::function<void()>> steps = std::exchange(m_heldSteps, {});
    {
        // The steps of a gesture that has ended go in with its one note: a preview note just
        // before it would only have the same frame drawn twice.
        const HLChange::Kinds kinds =
            m_bEnding ? HLChange::None : HLChange::Preview | (m_gestureNote.kinds & HLChange::kLines);
        Scope scope(*this, HLChange::Note(kinds, m_gestureNote.strItem));
        const auto noneLater = qScopeGuard([this] { m_iLaterSteps = 0; });
        for (std::size_t i = 0; i < steps.size(); ++i) {
            m_iLaterSteps = steps.size() - 1 - i;
            steps[i]();
        }
        m_bGestureStepped = true;
        if (m_blkFinish)
            m_blkFinish(m_gestureNote);
        scope.done();
    }
    if (m_bEnding)
        p_finishGesture();
}

void HLEditGate::p_finishGesture()
{
    m_bGesture = false;
    m_bEnding = false;
    const HLChange::Note note = std::exchange(m_gestureNote, HLChange::Note());
    if (std::exchange(m_bGestureStepped, false) && (note.kinds & ~HLChange::kLines) != HLChange::None)
        p_announce(note);
}

HLEditGate::Scope::Scope(HLEditGate &gate, HLChange::Note note) : m_gate(gate)
{
    ++m_gate.m_iDepth;
    m_gate.m_pending.join(note);
}

void HLEditGate::Scope::done()
{
    // Whatever the lines derive from each other follows the outermost edit, inside the gate.
    if (m_gate.m_iDepth == 1 && m_gate.m_blkFinish && (m_gate.m_pending.kinds & HLChange::kEdits))
        m_gate.m_blkFinish(m_gate.m_pending);
    m_done = true;
}

HLEditGate::Scope::~Scope()
{
    // Edits nested in one another are one change, announced when the outermost ends.
    if (--m_gate.m_iDepth > 0)
        return;
    const HLChange::Note note = std::exchange(m_gate.m_pending, HLChange::Note());
    if (m_done && note.kinds != HLChange::None)
        m_gate.p_announce(note);
}

void HLEditGate::p_announce(const HLChange::Note &note)
{
    if (note.kinds & HLChange::kEdits)
        ++m_iGeneration;
    // A subscriber may edit again (a seek moves the play head): that is a change of its own.
    const auto subscribers = m_subscribers;
    for (const auto &[subscription, subscriber] : subscribers)
        subscriber(note);
}

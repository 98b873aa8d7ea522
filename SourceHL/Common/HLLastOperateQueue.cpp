#include "SourceHL/Common/HLLastOperateQueue.h"

#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLThreads.h"
#include "SourceHL/Common/HLMachTime.h"

#include <QDebug>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Shared by the queue object and its worker thread, so the worker can outlive the object
// when the object is destroyed from inside a job.
struct HLLastOperateQueue::State
{
    struct Operation
    {
        std::function<void()> job;
        quint64 stamp;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Operation> pending;
    std::vector<std::function<void()>> idleBlocks;
    bool running = false;
    bool stopping = false;
    std::atomic<quint64> iTimestamp{0};
    std::thread::id worker; // once the worker has started
    bool ended = false;     // the worker has returned

    void run();
    bool callingIdle = false; // a waiter returns only once the idle blocks have been called
    // With the lock held: the idle blocks to call now, if the queue has become idle.
    std::vector<std::function<void()>> takeIdleBlocks()
    {
        if (running || !pending.empty())
            return {};
        return std::exchange(idleBlocks, {});
    }
    void callIdleBlocks(std::unique_lock<std::mutex> &lock);
    bool isIdle() const { return pending.empty() && !running && !callingIdle; }
};

namespace {

void callAll(const std::vector<std::function<void()>> &blocks)
{
    for (const auto &block : blocks)
        block();
}

} // namespace

void HLLastOperateQueue::State::callIdleBlocks(std::unique_lock<std::mutex> &lock)
{
    const auto blocks = takeIdleBlocks();
    if (blocks.empty())
        return;
    callingIdle = true;
    lock.unlock();
    callAll(blocks);
    lock.lock();
    callingIdle = false;
}

void HLLastOperateQueue::State::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !pending.empty(); });
        if (stopping)
            return;
        Operation operation = std::move(pending.front());
        pending.pop_front();
        if (operation.stamp != iTimestamp.load()) {
            // Overtaken: dropped unrun. Its captures may hold the last reference to the queue
            // object, so it is released outside the lock.
            lock.unlock();
            operation = {};
            lock.lock();
            callIdleBlocks(lock);
            changed.notify_all();
            continue;
        }
        running = true;
        lock.unlock();
        try {
            operation.job();
        } catch (const std::exception &error) {
            qWarning("HLLastOperateQueue: a job failed: %s", error.what());
        } catch (...) {
            qWarning("HLLastOperateQueue: a job failed");
        }
        operation = {};
        lock.lock();
        running = false;
        callIdleBlocks(lock);
        changed.notify_all();
    }
}

HLLastOperateQueue::HLLastOperateQueue()
    : m_state(std::make_shared<State>())
{
    // A thread of Qt's pool draws its frames' rows itself: a render never queues rows in the
    // pool ahead of the window's painting, which would wait for them.
    HLThreads::startPoolLoop(
        [state = m_state] {
            {
                std::lock_guard lock(state->mutex);
                state->worker = std::this_thread::get_id();
            }
            HLThreads::becomeBackground();
            state->run();
        },
        [state = m_state] {
            std::lock_guard lock(state->mutex);
            state->ended = true;
            state->changed.notify_all();
        });
}

HLLastOperateQueue::~HLLastOperateQueue()
{
    std::deque<State::Operation> dropped;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->stopping = true;
        dropped.swap(m_state->pending);
        m_state->changed.notify_all();
    }
    dropped.clear(); // may release objects that own other queues: outside the lock
    std::unique_lock lock(m_state->mutex);
    // Inside the running job the worker cannot be waited for: it ends once the job returns.
    if (m_state->worker != std::this_thread::get_id())
        m_state->changed.wait(lock, [this] { return m_state->ended; });
}

void HLLastOperateQueue::add(std::function<void()> job)
{
    std::unique_lock lock(m_state->mutex);
    // Stamps grow strictly, so two offers in the same tick cannot both look newest.
    const quint64 last = m_state->iTimestamp.load();
    const quint64 now = HLMachTime::machTime();
    const quint64 stamp = now > last ? now : last + 1;
    m_state->iTimestamp.store(stamp);
    if (!job)
        return;
    m_state->pending.push_back({std::move(job), stamp});
    m_state->changed.notify_all();
}

void HLLastOperateQueue::wait()
{
    std::unique_lock lock(m_state->mutex);
    HL_ASSERT(m_state->worker != std::this_thread::get_id(), "wrong para");
    m_state->changed.wait(lock, [this] { return m_state->isIdle(); });
}

void HLLastOperateQueue::cancel()
{
    std::deque<State::Operation> dropped;
    std::vector<std::function<void()>> idle;
    {
        std::unique_lock lock(m_state->mutex);
        dropped.swap(m_state->pending);
        idle = m_state->takeIdleBlocks();
        m_state->changed.notify_all();
    }
    dropped.clear();
    callAll(idle);
}

bool HLLastOperateQueue::isIdle() const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->isIdle();
}

void HLLastOperateQueue::whenIdle(std::function<void()> block)
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->pending.empty() && !m_state->running) {
        lock.unlock();
        block();
        return;
    }
    m_state->idleBlocks.push_back(std::move(block));
}

quint64 HLLastOperateQueue::iTimestamp() const
{
    return m_state->iTimestamp.load();
}

#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// Runs background jobs one at a time on its own worker thread and skips every job that a
// newer one has overtaken before it could start, so a slow preview render never works
// through a backlog of stale frames. A started job always runs to its end. The worker is a
// thread that Qt's global pool gains for the queue's life: the jobs draw their pictures' rows
// themselves instead of queueing them in that pool ahead of the window's painting.
//
// Destroying the queue cancels what has not started and waits for the running job, except
// when the destruction happens inside that job (its last reference dropped on the worker):
// then the worker finishes on its own instead of waiting for itself.
class HLLastOperateQueue
{
public:
    HLLastOperateQueue();
    ~HLLastOperateQueue();
    HLLastOperateQueue(const HLLastOperateQueue &) = delete;
    HLLastOperateQueue &operator=(const HLLastOperateQueue &) = delete;

    // Offers a job; every job offered earlier and not yet started becomes stale. An empty
    // job only makes the earlier ones stale.
    void add(std::function<void()> job);
    // Blocks until no job is running or pending. Must not be called from a job.
    void wait();
    // Drops the jobs that have not started; a running job goes on to its end.
    void cancel();
    // No job running or pending. Stays true until the next add (from the thread that adds).
    bool isIdle() const;
    // Calls block once no job runs or waits: at once on the caller's thread when none does,
    // else on the worker as its last job ends. Never blocks.
    void whenIdle(std::function<void()> block);

    // The stamp of the most recent offer (monotonic clock ticks, strictly increasing).
    quint64 iTimestamp() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

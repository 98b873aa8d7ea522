#include "Platform/Foundation/HLThreads.h"

#include "Platform/Foundation/HLThreadSanitizer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace HLThreads {

std::optional<int> forced()
{
    static const std::optional<int> value = []() -> std::optional<int> {
        bool ok = false;
        const int threads = qEnvironmentVariableIntValue("HL_THREADS", &ok);
        if (ok && threads > 0)
            return threads;
        return std::nullopt;
    }();
    return value;
}

int count()
{
    if (const auto threads = forced())
        return *threads;
    // The processors this process may run on: fewer than the machine's under taskset.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

QThreadPool *qtPool()
{
    // Sized once, before anything widens it.
    static QThreadPool *const global = [] {
        QThreadPool *pool = QThreadPool::globalInstance();
        if (const auto threads = forced())
            pool->setMaxThreadCount(*threads);
        return pool;
    }();
    return global;
}

namespace {

void widenQtPool(int threads)
{
    // Read and set as one step: loops start and end on several threads at once.
    static std::mutex sizing;
    std::lock_guard lock(sizing);
    QThreadPool *pool = qtPool();
    pool->setMaxThreadCount(pool->maxThreadCount() + threads);
}

} // namespace

QThreadPool *pool()
{
    // Qt's drawing hands a large fill's rows to its global pool and waits for them: long jobs
    // of ours there would hold the window's painting up until one of them ends.
    static QThreadPool ours;
    static const bool sized = [] {
        qtPool();
        ours.setMaxThreadCount(count());
        // Its threads end with the application, as Qt's global pool's do: ended later, at the
        // program's exit, what Qt keeps for each thread (the font caches of drawn titles) is
        // gone before them and their share of it is never freed.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [] { ours.waitForDone(); });
        return true;
    }();
    Q_UNUSED(sized);
    return &ours;
}

namespace {
std::atomic<int> g_poolLoops{0};
} // namespace

int poolLoops()
{
    return g_poolLoops.load();
}

void startPoolLoop(std::function<void()> loop, std::function<void()> ended)
{
    ++g_poolLoops;
    widenQtPool(1);
    // Handed over through Qt's pool, whose locks ThreadSanitizer cannot see.
    auto *handed = new std::pair(std::move(loop), std::move(ended));
    HL_TSAN_RELEASE(handed);
    qtPool()->start(
        [handed]() noexcept {
            HL_TSAN_ACQUIRE(handed);
            std::unique_ptr<std::pair<std::function<void()>, std::function<void()>>> work(handed);
            // The thread goes back to the pool as it came, though the loop may make it background
            // work.
            int policy = SCHED_OTHER;
            sched_param param{};
            const bool kept = pthread_getschedparam(pthread_self(), &policy, &param) == 0;
            work->first();
            work->first = nullptr; // what the loop holds goes before it is said to have ended
            if (kept)
                pthread_setschedparam(pthread_self(), policy, &param);
            widenQtPool(-1);
            --g_poolLoops;
            if (work->second)
                work->second();
        },
        INT_MAX);
}

void becomeBackground()
{
    // A batch thread never preempts another on waking; leaving the ordinary policy for it
    // needs no privilege.
    const sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
}

} // namespace HLThreads

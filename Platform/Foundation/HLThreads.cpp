#include "Platform/Foundation/HLThreads.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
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

QThreadPool *pool()
{
    // Qt's drawing hands a large fill's rows to its global pool and waits for them: long jobs
    // of ours there would hold the window's painting up until one of them ends.
    static QThreadPool ours;
    static const bool sized = [] {
        if (const auto threads = forced())
            QThreadPool::globalInstance()->setMaxThreadCount(*threads);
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

void becomeBackground()
{
    // A batch thread never preempts another on waking; leaving the ordinary policy for it
    // needs no privilege.
    const sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
}

} // namespace HLThreads

#pragma once

#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

// The most threads this process ran at once while a ThreadPeak lived, counted in /proc/self/task
// every 2 ms by a thread of its own, which is not counted.
class ThreadPeak
{
public:
    ThreadPeak()
        : m_sampler([this] {
              while (!m_stop) {
                  m_peak = std::max(m_peak.load(), count() - 1);
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }
    ~ThreadPeak() { stop(); }
    ThreadPeak(const ThreadPeak &) = delete;
    ThreadPeak &operator=(const ThreadPeak &) = delete;

    // Stops counting; the peak seen.
    int stop()
    {
        m_stop = true;
        if (m_sampler.joinable())
            m_sampler.join();
        return m_peak;
    }
    static int count()
    {
        return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_peak{0};
    std::thread m_sampler;
};

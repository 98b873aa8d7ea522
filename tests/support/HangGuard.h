#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// For a wait the test cannot bound itself (one inside the program, on the test's own thread):
// past its deadline the test program ends, naming what hung, so a hang fails within seconds
// rather than at the test runner's timeout.
class HangGuard
{
public:
    explicit HangGuard(std::string what, std::chrono::seconds deadline = std::chrono::seconds(30))
        : m_watch([this, what = std::move(what), deadline] {
              std::unique_lock lock(m_mutex);
              if (m_ended.wait_for(lock, deadline, [this] { return m_done; }))
                  return;
              std::fprintf(stderr, "%s did not end within %lld s\n", what.c_str(), (long long)deadline.count());
              std::fflush(stderr);
              std::_Exit(EXIT_FAILURE);
          })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        m_watch.join();
    }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_watch; // last: it uses the members above
};

#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Holds preview renders at their start, so that what a test or a benchmark does next comes
// while a render runs. Open, renders go on; closed, each render waits on the worker until the
// main thread lets it go or opens the latch. A hang guard ends a hold that nobody ends.
class RenderLatch
{
public:
    // Every render from now on waits at its start.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_held = 0;
    }
    // The held renders go on, and later ones do not wait.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_closed = false;
        ++m_letGo;
        m_changed.notify_all();
    }
    // The renders held now go on; later ones wait again.
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        ++m_letGo;
        m_changed.notify_all();
    }
    // Told on the worker as a render is held, before it waits (to post work to the main thread,
    // which then lets it go); it must not wait itself.
    void setOnHeld(std::function<void()> held)
    {
        std::lock_guard lock(m_mutex);
        m_onHeld = std::move(held);
    }

    // On the render worker, as a render starts.
    void renderStarts()
    {
        std::unique_lock lock(m_mutex);
        if (!m_closed)
            return;
        ++m_held;
        const unsigned long long ticket = m_letGo;
        if (m_onHeld)
            m_onHeld();
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, kHangGuard, [&] { return m_letGo != ticket; }))
            m_overran = true;
    }
    // Whether a render has been held since the latch closed (false after the hang guard).
    bool waitForHeldRender()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kHangGuard, [this] { return m_held > 0; });
    }
    // Whether a hold ended by the hang guard instead of the main thread.
    bool overran() const
    {
        std::lock_guard lock(m_mutex);
        return m_overran;
    }

private:
    static constexpr std::chrono::milliseconds kHangGuard{60000};

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_onHeld;
    bool m_closed = false;
    int m_held = 0;
    unsigned long long m_letGo = 0; // how many times the held renders were let go
    bool m_overran = false;
};

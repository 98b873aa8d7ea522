/*
 * Counts loops started on pool threads and blocks in wait() until every one has ended; the
 * destructor waits because each loop's end callback uses this object.
 */
#include "Platform/Imaging/PainterLoops.h"

#include "Platform/Foundation/HLThreads.h"

namespace ImagingThreads {

PainterLoops::~PainterLoops()
{
    wait();
}

void PainterLoops::start(std::function<void()> loop)
{
    {
        std::lock_guard lock(m_mutex);
        // Counted before the loop starts, so a wait() right after start() never sees zero early.
        ++m_running;
    }
    HLThreads::startPoolLoop(std::move(loop), [this] {
        std::lock_guard lock(m_mutex);
        --m_running;
        m_ended.notify_all();
    });
}

void PainterLoops::wait()
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_running == 0; });
}

} // namespace ImagingThreads

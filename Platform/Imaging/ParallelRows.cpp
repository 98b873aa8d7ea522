#include "Platform/Imaging/ParallelRows.h"

#include "Platform/Foundation/HLThreads.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ImagingThreads {

namespace {

// Below this much work a band is not worth handing to another thread.
constexpr long long kWorkPerBand = 96 * 1024;
// Rows below which a band of a drawing costs more in hand-over and repeated set-up (each band
// lays out the items it meets again) than it saves.
constexpr int kRowsPerPaintBand = 96;
// How long an idle helper keeps looking for the next call before it sleeps: filters come in
// runs (colour, then sharpening), and waking a sleeping thread costs more than the look.
constexpr std::chrono::microseconds kLinger{200};

struct Job
{
    std::function<void(int, int)> band;
    int rows = 0;
    int bandRows = 0;
    int bands = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    std::exception_ptr failure; // the first band that threw

    // Claims and runs bands until none is left. A band that throws still counts as done, so
    // the caller never returns while another thread is inside its data; the caller rethrows.
    void work()
    {
        int ran = 0;
        std::exception_ptr thrown;
        for (int i = next.fetch_add(1); i < bands; i = next.fetch_add(1)) {
            const int begin = i * bandRows;
            try {
                band(begin, std::min(rows, begin + bandRows));
            } catch (...) {
                if (!thrown)
                    thrown = std::current_exception();
            }
            ++ran;
        }
        if (ran > 0) {
            std::lock_guard lock(mutex);
            done += ran;
            if (thrown && !failure)
                failure = thrown;
            if (done == bands)
                finished.notify_all();
        }
    }
};

class BandThreads;
BandThreads &bandThreads();

// Helper threads taken from Qt's pool (HLThreads::startPoolLoop): there a band that draws with
// a QPainter draws its fills' rows itself, where a thread of its own would hand them to the pool
// and wait. A call posts its job and works on it itself; helpers join in as they wake, so a job
// is done even when none of them comes (a busy machine, no application, or calls from several
// threads at once, where a newer job takes the helpers over). The helpers run while an
// application does: Qt's pool waits for its threads when the application ends, so they end
// before, and start again for the next one.
class BandThreads
{
public:
    explicit BandThreads(int helpers) : m_helpers(helpers) {}

    void post(const std::shared_ptr<Job> &job)
    {
        {
            std::lock_guard lock(m_mutex);
            p_startHelpers();
            m_job = job;
            m_posted.fetch_add(1, std::memory_order_release);
        }
        if (m_sleeping.load() > 0)
            m_wake.notify_all();
    }

    // Ends the helpers, each once its band is drawn.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = m_running > 0;
            m_job.reset();
            m_posted.fetch_add(1, std::memory_order_release);
        }
        m_wake.notify_all();
    }

private:
    // Under m_mutex.
    void p_startHelpers()
    {
        if (m_running > 0 || m_helpers == 0 || !QCoreApplication::instance())
            return;
        qAddPostRoutine([] { bandThreads().stop(); });
        m_running = m_helpers;
        for (int i = 0; i < m_helpers; ++i)
            HLThreads::startPoolLoop(
                [this]() noexcept {
                    HLThreads::becomeBackground();
                    p_help();
                },
                [this] {
                    std::lock_guard lock(m_mutex);
                    if (--m_running == 0)
                        m_stopping = false;
                });
    }

    void p_help()
    {
        quint64 seen = 0;
        for (;;) {
            const bool posted = p_linger(seen);
            std::unique_lock lock(m_mutex);
            if (!posted) {
                ++m_sleeping;
                m_wake.wait(lock, [&] { return m_posted.load() != seen; });
                --m_sleeping;
            }
            if (m_stopping)
                return;
            // The job and its number together, so a newer post is never taken for this one.
            const std::shared_ptr<Job> job = m_job;
            seen = m_posted.load();
            lock.unlock();
            if (job)
                job->work();
        }
    }

    // Looks for a newer post than seen for a little while; true when one came.
    bool p_linger(quint64 seen) const
    {
        const auto until = std::chrono::steady_clock::now() + kLinger;
        // Yielding, so that on a machine with more work than cores the look takes no time
        // from threads that have work.
        do {
            if (m_posted.load(std::memory_order_acquire) != seen)
                return true;
            std::this_thread::yield();
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    const int m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<Job> m_job; // the latest job posted
    std::atomic<quint64> m_posted{0};
    std::atomic<int> m_sleeping{0};
    int m_running = 0; // helpers whose loops have not ended
    bool m_stopping = false;
};

thread_local bool t_serial = false;

BandThreads &bandThreads()
{
    // Never destroyed: a caller may still be sharing out bands while the program ends.
    static BandThreads *threads = new BandThreads(std::max(0, HLThreads::count() - 1));
    return *threads;
}

} // namespace

SerialBands::SerialBands() : m_outer(!t_serial)
{
    t_serial = true;
}

SerialBands::~SerialBands()
{
    if (m_outer)
        t_serial = false;
}

namespace {

// Shares job's bands with the helpers, works on them too, and returns once all have ended.
void runShared(const std::shared_ptr<Job> &job)
{
    bandThreads().post(job);
    job->work();
    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done == job->bands; });
    if (job->failure)
        std::rethrow_exception(job->failure);
}

std::shared_ptr<Job> jobOf(int rows, int wanted, std::function<void(int, int)> band)
{
    auto job = std::make_shared<Job>();
    job->band = std::move(band);
    job->rows = rows;
    job->bandRows = (rows + wanted - 1) / wanted;
    job->bands = (rows + job->bandRows - 1) / job->bandRows;
    return job;
}

} // namespace

void forEachBand(int rows, long long workPerRow, const std::function<void(int, int)> &band)
{
    if (rows <= 0)
        return;
    const long long total = std::max(1LL, workPerRow) * rows;
    const int threads = HLThreads::count();
    const int wanted = int(std::min<long long>({total / kWorkPerBand, rows, threads * 2LL}));
    if (wanted <= 1 || threads == 1 || t_serial) {
        band(0, rows);
        return;
    }
    runShared(jobOf(rows, wanted, band));
}

void paintInBands(QImage &image, const std::function<void(QPainter &, int)> &draw)
{
    if (image.isNull())
        return;
    // Detached here, once, before the bands share its rows (which also gives the image a new
    // cache key, as a painter on it would).
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width(), rows = image.height();
    const QImage::Format format = image.format();
    // A painter for each band, on an image that is a window onto the band's rows alone: a
    // device takes one painter at a time.
    auto paint = [&](int top, int end) {
        QImage band(bits + top * stride, width, end - top, stride, format);
        QPainter painter(&band);
        draw(painter, top);
    };
    const int wanted = std::min(HLThreads::count(), rows / kRowsPerPaintBand);
    if (wanted <= 1 || t_serial)
        paint(0, rows);
    else
        runShared(jobOf(rows, wanted, paint));
}

} // namespace ImagingThreads

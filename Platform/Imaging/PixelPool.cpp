#include "Platform/Imaging/PixelPool.h"

#include "Platform/Foundation/HLThreads.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Pictures of one shape differ by a row or two from photo to photo; they share a size class.
constexpr std::size_t kClassStep = std::size_t(64) << 10;
// A frame asks for several sizes (the photos read, the frame drawn, the frame sharpened): the
// latest of them are kept ready.
constexpr std::size_t kReadyClasses = 3;

std::size_t classOf(std::size_t bytes)
{
    return (bytes + kClassStep - 1) / kClassStep * kClassStep;
}

thread_local bool t_plain = false;

} // namespace

struct PixelPool::State
{
    // A buffer a picture holds.
    struct Lent
    {
        std::shared_ptr<State> state;
        unsigned char *data;
        std::size_t size;
    };

    State(int readyCount, std::size_t keptBytes, std::function<void()> beforeMaking,
          std::function<void(const void *)> beforeFreeing)
        : readyCount(readyCount)
        , keptBytes(keptBytes)
        , beforeMaking(std::move(beforeMaking))
        , beforeFreeing(std::move(beforeFreeing))
    {
    }

    const int readyCount;
    const std::size_t keptBytes;
    const std::function<void()> beforeMaking;
    const std::function<void(const void *)> beforeFreeing;
    mutable std::mutex mutex;
    std::condition_variable wake;          // the maker has work, or the pool ends
    mutable std::condition_variable ready; // the maker made a buffer or has nothing to make
    std::map<std::size_t, std::vector<unsigned char *>> unused; // by size class
    std::size_t unusedBytes = 0;
    std::vector<std::size_t> wanted; // the size classes kept ready, the latest asked first
    bool ending = false;
    bool makerFailed = false; // no thread could be started, or it found no memory
    std::thread maker;

    // The size class of the next buffer the maker makes, 0 for none; under the mutex.
    std::size_t toMake() const
    {
        for (const std::size_t size : wanted) {
            if (unusedBytes + size > keptBytes)
                continue;
            const auto found = unused.find(size);
            if (found == unused.end() || int(found->second.size()) < readyCount)
                return size;
        }
        return 0;
    }

    // Every buffer made here is freed here.
    void release(unsigned char *data) const
    {
        if (beforeFreeing)
            beforeFreeing(data);
        std::free(data);
    }

    // Puts size first among the classes kept ready; under the mutex.
    void ask(std::size_t size)
    {
        const auto found = std::find(wanted.begin(), wanted.end(), size);
        if (found != wanted.end())
            wanted.erase(found);
        else if (wanted.size() == kReadyClasses)
            wanted.pop_back();
        wanted.insert(wanted.begin(), size);
    }

    // Keeps an unused buffer, or frees it past the bound or once the pool has ended.
    void keep(unsigned char *data, std::size_t size)
    {
        {
            std::lock_guard lock(mutex);
            if (!ending && unusedBytes + size <= keptBytes) {
                unused[size].push_back(data);
                unusedBytes += size;
                return;
            }
        }
        release(data);
    }

    void makeReady()
    {
        // Background work, never taking the processor from a running thread. Not the idle
        // class: a thread of that class waits seconds to minutes for a processor on a loaded
        // machine, and the program's end waits for each of its threads to get one, its windows
        // shown till then; a thread of the least share waits seconds too.
        HLThreads::becomeBackground();
        std::unique_lock lock(mutex);
        for (;;) {
            ready.notify_all();
            wake.wait(lock, [&] { return ending || toMake() != 0; });
            if (ending)
                return;
            const std::size_t size = toMake();
            lock.unlock();
            if (beforeMaking)
                beforeMaking();
            auto *data = static_cast<unsigned char *>(std::aligned_alloc(64, size));
            if (data)
                std::memset(data, 0, size); // the first touch is the cost kept off the caller
            lock.lock();
            if (!data) {
                makerFailed = true;
                ready.notify_all();
                return;
            }
            if (ending) {
                release(data);
                return;
            }
            unused[size].push_back(data);
            unusedBytes += size;
        }
    }
};

PixelPool::PixelPool(int readyCount, std::size_t keptBytes, std::function<void()> beforeMaking,
                     std::function<void(const void *buffer)> beforeFreeing)
    : m_state(std::make_shared<State>(readyCount, keptBytes, std::move(beforeMaking), std::move(beforeFreeing)))
{
}

PixelPool::~PixelPool()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->ending = true;
        for (auto &[size, list] : m_state->unused)
            for (unsigned char *data : list)
                m_state->release(data);
        m_state->unused.clear();
        m_state->unusedBytes = 0;
    }
    m_state->wake.notify_all();
    // The maker holds the state it works on, so it may end after the pool.
    if (m_state->maker.joinable())
        m_state->maker.detach();
}

PixelPool &PixelPool::shared()
{
    // Never destroyed: pictures in every thread may go back to it while the program ends.
    static PixelPool *pool = new PixelPool(6, std::size_t(48) << 20);
    return *pool;
}

QImage PixelPool::image(QSize size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth == 0)
        return QImage(size, format);
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (bytes < kSmallest || bytes > kLargest || t_plain)
        return QImage(size, format);
    const std::size_t sizeClass = classOf(bytes);
    unsigned char *data = nullptr;
    bool wanting = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->ask(sizeClass);
        if (!m_state->maker.joinable() && !m_state->makerFailed) {
            // Without a thread to make them, no buffer is kept ready; the pool still lends.
            try {
                m_state->maker = std::thread([state = m_state] { state->makeReady(); });
            } catch (const std::system_error &) {
                m_state->makerFailed = true;
            }
        }
        auto &list = m_state->unused[sizeClass];
        if (!list.empty()) {
            data = list.back();
            list.pop_back();
            m_state->unusedBytes -= sizeClass;
        }
        wanting = m_state->toMake() != 0;
    }
    if (wanting)
        m_state->wake.notify_one();
    if (!data)
        data = static_cast<unsigned char *>(std::aligned_alloc(64, sizeClass));
    if (!data)
        return {};
    auto *lent = new (std::nothrow) State::Lent{m_state, data, sizeClass};
    if (!lent) {
        m_state->release(data);
        return {};
    }
    return QImage(
        data, size.width(), size.height(), bytesPerLine, format,
        [](void *info) {
            auto *lent = static_cast<State::Lent *>(info);
            lent->state->keep(lent->data, lent->size);
            delete lent;
        },
        lent);
}

PixelPool::PlainPictures::PlainPictures() : m_outer(!t_plain)
{
    t_plain = true;
}

PixelPool::PlainPictures::~PlainPictures()
{
    if (m_outer)
        t_plain = false;
}

int PixelPool::unusedCount() const
{
    std::lock_guard lock(m_state->mutex);
    int count = 0;
    for (const auto &[size, list] : m_state->unused)
        count += int(list.size());
    return count;
}

void PixelPool::waitUntilReady() const
{
    std::unique_lock lock(m_state->mutex);
    m_state->ready.wait(lock, [&] { return m_state->ending || m_state->makerFailed || m_state->toMake() == 0; });
}

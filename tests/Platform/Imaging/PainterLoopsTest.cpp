#include "Platform/Imaging/PainterLoops.h"

#include "Platform/Foundation/HLDispatch.h"
#include "Platform/Foundation/HLThreads.h"
#include "tests/support/LargeDrawing.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// Loops that hold their threads until released.
struct HeldLoops
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started{0}, onPoolThreads{0};
    ImagingThreads::PainterLoops loops;

    void start(int count)
    {
        for (int i = 0; i < count; ++i) {
            loops.start([this] {
                if (HLThreads::qtPool()->contains(QThread::currentThread()))
                    ++onPoolThreads;
                ++started;
                released.wait();
            });
        }
        while (started < count)
            std::this_thread::yield();
    }
};

} // namespace

TEST(PainterLoops, loopsRunOnPoolThreadsAndThePoolIsGivenBackItsSize)
{
    QThreadPool *pool = HLThreads::qtPool();
    const int size = pool->maxThreadCount();
    HeldLoops held;
    held.start(3);
    EXPECT_EQ(held.onPoolThreads, 3);
    EXPECT_EQ(pool->maxThreadCount(), size + 3);
    held.release.set_value();
    held.loops.wait();
    EXPECT_EQ(pool->maxThreadCount(), size);
}

// Qt hands a large fill's rows to the pool's threads: drawing elsewhere must still finish while
// loops hold as many threads as the pool had.
TEST(PainterLoops, drawingElsewhereFinishesWhileLoopsHoldThePool)
{
    HeldLoops held;
    held.start(HLThreads::qtPool()->maxThreadCount());
    auto drawn = std::async(std::launch::async, drawLargeScaled);
    const bool finished = drawn.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    held.release.set_value();
    ASSERT_TRUE(finished);
    EXPECT_EQ(drawn.get(), QColor(Qt::darkCyan));
}

// A window's painting waits for the rows Qt hands to its pool: background jobs (a clip's
// decodes, the media browser's thumbnails) that hold every thread of the program's pool must
// not hold it up.
TEST(PainterLoops, drawingFinishesWhileBackgroundJobsHoldTheProgramsPool)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const int threads = HLThreads::pool()->maxThreadCount();
    std::atomic<int> started{0};
    for (int i = 0; i < threads; ++i)
        HLDispatch::inBackground([&started, released] {
            ++started;
            released.wait();
        });
    while (started < threads)
        std::this_thread::yield();
    auto drawn = std::async(std::launch::async, drawLargeScaled);
    const bool finished = drawn.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    release.set_value();
    HLThreads::pool()->waitForDone();
    ASSERT_TRUE(finished);
    EXPECT_EQ(drawn.get(), QColor(Qt::darkCyan));
}

#include "Platform/Imaging/ParallelRows.h"

#include "Platform/Foundation/HLThreads.h"

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(ParallelRows, coversEveryRowOnce)
{
    std::vector<std::atomic<int>> visits(5000);
    ImagingThreads::forEachBand(5000, 4000, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            ++visits[y];
    });
    for (const auto &count : visits)
        ASSERT_EQ(count, 1);
}

TEST(ParallelRows, aThrowingBandRethrowsOnlyAfterEveryBandHasEnded)
{
    std::atomic<int> running{0};
    std::atomic<int> ended{0};
    EXPECT_THROW(ImagingThreads::forEachBand(4000, 4000,
                                             [&](int begin, int) {
                                                 ++running;
                                                 if (begin == 0)
                                                     throw std::runtime_error("band failed");
                                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                                 --running;
                                                 ++ended;
                                             }),
                 std::runtime_error);
    // Nothing may still be working on the caller's data once the call has returned.
    EXPECT_EQ(running, 1); // only the band that threw never decremented
    EXPECT_GT(ended, 0);
}

// Export workers filter at the same time: each call still covers its own rows exactly once,
// however the helper threads are shared out between the calls, and nested calls finish too.
TEST(ParallelRows, callsFromSeveralThreadsAtOnceEachCoverTheirRows)
{
    constexpr int callers = 4, rounds = 50, rows = 600;
    std::vector<std::vector<std::atomic<int>>> visits(callers);
    for (auto &rowsOfCaller : visits)
        rowsOfCaller = std::vector<std::atomic<int>>(rows);
    std::vector<std::thread> threads;
    for (int c = 0; c < callers; ++c) {
        threads.emplace_back([&, c] {
            for (int round = 0; round < rounds; ++round) {
                ImagingThreads::forEachBand(rows, 4000, [&](int begin, int end) {
                    for (int y = begin; y < end; ++y)
                        ++visits[size_t(c)][size_t(y)];
                    if (round % 10 == 0) // a band that shares out work of its own
                        ImagingThreads::forEachBand(64, 4000, [](int, int) {});
                });
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const auto &rowsOfCaller : visits)
        for (const auto &count : rowsOfCaller)
            ASSERT_EQ(count, rounds);
}

// Inside a serial scope a call is one band on the calling thread; nested scopes keep the outer
// one in force, and once the outermost ends, large calls are split again.
TEST(ParallelRows, aSerialScopeRunsEveryBandOnItsThread)
{
    using Bands = std::vector<std::pair<int, int>>;
    struct Call
    {
        Bands bands;
        bool elsewhere = false; // a band ran on another thread
    };
    auto call = [] {
        Call result;
        std::mutex mutex;
        const std::thread::id caller = std::this_thread::get_id();
        ImagingThreads::forEachBand(3000, 4000, [&](int begin, int end) {
            std::lock_guard lock(mutex);
            result.bands.emplace_back(begin, end);
            result.elsewhere = result.elsewhere || std::this_thread::get_id() != caller;
        });
        return result;
    };
    {
        const ImagingThreads::SerialBands outer;
        Call inside = call();
        EXPECT_EQ(inside.bands, (Bands{{0, 3000}}));
        EXPECT_FALSE(inside.elsewhere);
        {
            const ImagingThreads::SerialBands inner;
        }
        inside = call();
        EXPECT_EQ(inside.bands, (Bands{{0, 3000}}));
        EXPECT_FALSE(inside.elsewhere);
    }
    if (QThread::idealThreadCount() > 1) {
        EXPECT_GT(call().bands.size(), 1u);
    }
}

// Each band's painter reaches its own rows and no others: every band fills the whole image in a
// colour of its own, and each row ends up in the colour of the one band that holds it. Bands
// drawn away from the caller are drawn on threads of Qt's pool, where Qt does not hand their
// fills' rows on again; a serial scope draws one band.
TEST(ParallelRows, paintedBandsEachReachOnlyTheirRows)
{
    struct Band
    {
        int top = 0, rows = 0;
        bool elsewhere = false, onQtsPool = false;
    };
    auto paint = [](QImage &image) {
        std::vector<Band> bands;
        std::mutex mutex;
        const std::thread::id caller = std::this_thread::get_id();
        ImagingThreads::paintInBands(image, [&](QPainter &painter, int top) {
            painter.translate(0, -top);
            painter.fillRect(image.rect(), QColor::fromHsv((top * 7) % 360, 200, 200));
            std::lock_guard lock(mutex);
            bands.push_back({top, painter.device()->height(), std::this_thread::get_id() != caller,
                             HLThreads::qtPool()->contains(QThread::currentThread())});
        });
        std::sort(bands.begin(), bands.end(), [](const Band &a, const Band &b) { return a.top < b.top; });
        return bands;
    };
    QImage image(300, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const std::vector<Band> bands = paint(image);
    int next = 0;
    for (const Band &band : bands) {
        EXPECT_EQ(band.top, next);
        next = band.top + band.rows;
        EXPECT_TRUE(!band.elsewhere || band.onQtsPool) << "band at " << band.top;
        const QRgb colour = QColor::fromHsv((band.top * 7) % 360, 200, 200).rgba();
        for (int y = band.top; y < next; ++y)
            ASSERT_EQ(image.pixel(150, y), colour) << "row " << y;
    }
    EXPECT_EQ(next, image.height());
    if (HLThreads::count() > 1) {
        EXPECT_GT(bands.size(), 1u);
    }
    const ImagingThreads::SerialBands serial;
    ASSERT_EQ(paint(image).size(), 1u);
    EXPECT_EQ(image.pixel(150, 999), QColor::fromHsv(0, 200, 200).rgba());
}

#include "Platform/Imaging/PixelPool.h"

#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const QSize kPreview(1200, 900); // 4.3 MB, a kept size

TEST(PixelPool, APicturesBufferComesBackForTheNextPictureOfItsSize)
{
    PixelPool pool(0, std::size_t(64) << 20);
    QImage first = pool.image(kPreview, QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(first.size(), kPreview);
    ASSERT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(first.bytesPerLine(), 1200 * 4);
    first.fill(Qt::red); // writable in place
    EXPECT_EQ(first.pixelColor(1199, 899), QColor(Qt::red));
    const uchar *buffer = first.constBits();
    QImage shared = first; // the buffer stays lent while any copy holds it
    first = QImage();
    EXPECT_EQ(pool.unusedCount(), 0);
    shared = QImage();
    EXPECT_EQ(pool.unusedCount(), 1);
    // A row or two more is the same size class; another shape is not.
    const QImage again = pool.image(QSize(1200, 901), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(again.constBits(), buffer);
    EXPECT_EQ(pool.unusedCount(), 0);
    const QImage other = pool.image(QSize(900, 1200), QImage::Format_RGB32);
    EXPECT_NE(other.constBits(), buffer);
}

// A frame asks for a photo's size, then the frame's: both stay ready for the next frame, and
// a fourth size asked for takes the place of the oldest.
TEST(PixelPool, BuffersOfTheLatestSizesAreMadeReadyWithinTheBound)
{
    PixelPool pool(3, std::size_t(64) << 20);
    EXPECT_EQ(pool.unusedCount(), 0);
    QImage taken = pool.image(kPreview, QImage::Format_ARGB32_Premultiplied);
    pool.waitUntilReady();
    EXPECT_EQ(pool.unusedCount(), 3);
    const QImage frame = pool.image(QSize(960, 540), QImage::Format_ARGB32_Premultiplied);
    pool.waitUntilReady();
    EXPECT_EQ(pool.unusedCount(), 6);
    const QImage half = pool.image(QSize(600, 450), QImage::Format_ARGB32_Premultiplied);
    const QImage square = pool.image(QSize(700, 700), QImage::Format_ARGB32_Premultiplied);
    pool.waitUntilReady();
    // The preview's three ready buffers stay unused; none more of its size is made.
    EXPECT_EQ(pool.unusedCount(), 12);
    // Unused buffers never hold more than the bound: four pictures given back to a pool that
    // keeps two buffers' worth keep two.
    PixelPool bounded(0, std::size_t(9) << 20);
    std::vector<QImage> pictures;
    for (int k = 0; k < 4; ++k)
        pictures.push_back(bounded.image(kPreview, QImage::Format_ARGB32_Premultiplied));
    pictures.clear();
    EXPECT_EQ(bounded.unusedCount(), 2);
}

TEST(PixelPool, SmallAndLargePicturesArePlainAndPicturesMayOutliveThePool)
{
    auto pool = std::make_unique<PixelPool>(2, std::size_t(64) << 20);
    EXPECT_TRUE(pool->image(QSize(), QImage::Format_ARGB32_Premultiplied).isNull());
    for (const QSize size : {QSize(100, 100), QSize(4000, 3000)}) {
        QImage plain = pool->image(size, QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(plain.size(), size);
        plain = QImage();
        EXPECT_EQ(pool->unusedCount(), 0) << size.width();
    }
    QImage survivor = pool->image(kPreview, QImage::Format_ARGB32_Premultiplied);
    survivor.fill(Qt::blue);
    pool.reset(); // its buffer is freed when the picture goes
    EXPECT_EQ(survivor.pixelColor(0, 0), QColor(Qt::blue));
    survivor = QImage();
}

// A baseline drawn on one thread takes plain pictures and asks nothing of the pool, which
// goes on lending to the other threads, and to this one again once the plain pictures end.
TEST(PixelPool, PlainPicturesLeaveThePoolAloneOnTheirThreadOnly)
{
    PixelPool pool(2, std::size_t(64) << 20);
    QImage other;
    {
        const PixelPool::PlainPictures plain;
        {
            const PixelPool::PlainPictures inner; // its end leaves the outer one's in force
        }
        QImage picture = pool.image(kPreview, QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(picture.size(), kPreview);
        picture = QImage();
        pool.waitUntilReady();
        EXPECT_EQ(pool.unusedCount(), 0); // its buffer not kept, none made ready
        std::thread([&] { other = pool.image(kPreview, QImage::Format_ARGB32_Premultiplied); }).join();
        pool.waitUntilReady();
        EXPECT_EQ(pool.unusedCount(), 2); // made ready after the other thread's ask
    }
    const uchar *lent = other.constBits();
    other = QImage();
    EXPECT_EQ(pool.unusedCount(), 3);
    const QImage back = pool.image(kPreview, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(back.constBits(), lent);
}

// A maker held before its next buffer, as a machine busy with other work holds a thread of the
// least share: the pool's end returns all the same, the state the maker works on stays while it
// is held, and the maker, once it runs, ends and lets go of everything the pool held.
TEST(PixelPool, ItsEndWaitsForNoMakerAndTheMakerFreesThePoolWhenItRuns)
{
    const HangGuard guard("the end of a pool whose maker is held", std::chrono::seconds(10));
    std::promise<void> held, released, stateFreed;
    std::shared_future<void> release = released.get_future().share();
    std::future<void> freed = stateFreed.get_future();
    std::once_flag first;
    // The hook, and so the signal, goes with the pool's state.
    auto pool = std::make_unique<PixelPool>(
        2, std::size_t(64) << 20,
        [&, release, freedSignal = std::shared_ptr<void>(nullptr, [&stateFreed](void *) { stateFreed.set_value(); })] {
            std::call_once(first, [&] { held.set_value(); });
            release.wait();
        });
    pool->image(kPreview, QImage::Format_ARGB32_Premultiplied); // starts the maker
    held.get_future().wait();
    pool.reset();
    EXPECT_EQ(freed.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the pool's state went while its maker was held, to run on it later";
    released.set_value();
    freed.wait();
}

// A picture that outlives its pool and the pool's maker gives its buffer back once, freed then:
// every buffer the pool and its maker had is freed once, none twice.
TEST(PixelPoolFrees, APictureOutlivingItsPoolAndItsMakerIsFreedOnce)
{
    const HangGuard guard("the end of a pool whose picture outlives it", std::chrono::seconds(10));
    std::mutex lock;
    std::map<const void *, int> frees;
    std::promise<void> held, released, makerFreed, stateFreed;
    std::shared_future<void> release = released.get_future().share();
    std::future<void> freed = stateFreed.get_future();
    std::once_flag first, makerDone;
    const std::thread::id test = std::this_thread::get_id();
    auto pool = std::make_unique<PixelPool>(
        2, std::size_t(64) << 20,
        [&, release, freedSignal = std::shared_ptr<void>(nullptr, [&stateFreed](void *) { stateFreed.set_value(); })] {
            std::call_once(first, [&] { held.set_value(); });
            release.wait();
        },
        [&](const void *buffer) {
            std::lock_guard counting(lock);
            // Said before the second free, which may end the program.
            EXPECT_EQ(++frees[buffer], 1) << "a buffer freed twice";
            // The maker's last act on its state: the buffer it made once the pool had ended.
            if (std::this_thread::get_id() != test)
                std::call_once(makerDone, [&] { makerFreed.set_value(); });
        });
    QImage survivor = pool->image(kPreview, QImage::Format_ARGB32_Premultiplied); // starts the maker
    survivor.fill(Qt::green);
    const void *lent = survivor.constBits();
    held.get_future().wait();
    pool.reset();
    released.set_value();
    makerFreed.get_future().wait();
    EXPECT_EQ(survivor.pixelColor(1199, 899), QColor(Qt::green));
    survivor = QImage();
    freed.wait();
    std::lock_guard counted(lock);
    ASSERT_EQ(frees.size(), 2u); // the survivor's buffer and the one the maker made after the end
    EXPECT_EQ(frees[lent], 1);
}

} // namespace

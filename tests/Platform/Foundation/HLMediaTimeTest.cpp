/*
 * Tests HLMediaTime, a count of integer ticks at kTicksPerSecond per second. The static_asserts
 * keep doubles and raw ticks out of implicit conversion, and require the type to stay trivially
 * copyable. The runtime tests check that fromSeconds rounds to the nearest tick and saturates,
 * that seconds() round-trips, and that arithmetic stays exact in ticks.
 */
#include "Platform/Foundation/HLMediaTime.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

namespace {

// Seconds reach a time only through fromSeconds, and a time reaches seconds only through seconds().
static_assert(!std::is_convertible_v<double, HLMediaTime>);
static_assert(!std::is_convertible_v<float, HLMediaTime>);
static_assert(!std::is_constructible_v<HLMediaTime, double>);
static_assert(!std::is_constructible_v<HLMediaTime, float>);
static_assert(!std::is_convertible_v<qint64, HLMediaTime>, "ticks are named when they become a time");
static_assert(!std::is_convertible_v<HLMediaTime, double>);
static_assert(!std::is_convertible_v<HLMediaTime, qint64>);
static_assert(std::is_trivially_copyable_v<HLMediaTime>);

TEST(HLMediaTime, FromSecondsLandsOnEveryFrameBoundary)
{
    // The frame starts of common rates over two hours, as seconds in a double: each becomes the
    // tick nearest the exact start n·den/num, however far into the movie.
    const struct
    {
        const char *name;
        qint64 num;
        qint64 den;
    } rates[] = {
        {"24", 24, 1}, {"25", 25, 1}, {"30", 30, 1}, {"29.97", 30000, 1001}, {"59.94", 60000, 1001}, {"60", 60, 1},
    };
    const qint64 second = HLMediaTime::kTicksPerSecond;
    for (const auto &rate : rates) {
        SCOPED_TRACE(rate.name);
        // Whole frames in two hours, truncated; for 29.97 that is 7200·30000/1001 = 215784.
        const qint64 frames = 2 * 3600 * rate.num / rate.den;
        for (qint64 n = 0; n <= frames; ++n) {
            // Integer form of round-half-up of n·den·second/num; for 29.97 and n = 1 it gives
            // 2002030000/60000 = 33367, the tick nearest 33366.67.
            const qint64 nearest = (2 * n * rate.den * second + rate.num) / (2 * rate.num);
            // The double is built the way a caller would build it, so any drift from floating
            // division must still round onto the exact tick.
            const HLMediaTime time = HLMediaTime::fromSeconds(double(n) * double(rate.den) / double(rate.num));
            ASSERT_EQ(time.ticks(), nearest) << "frame " << n;
        }
    }
}

TEST(HLMediaTime, FromSecondsRoundsToTheNearestTickAndHoldsTheEnds)
{
    // Results beyond the qint64 range clamp to these ends: 1e13 seconds is 1e19 ticks, past max.
    // NaN has no nearer end and becomes zero.
    const qint64 most = std::numeric_limits<qint64>::max();
    const qint64 least = std::numeric_limits<qint64>::min();
    const struct
    {
        const char *name;
        double seconds;
        qint64 ticks;
    } cases[] = {
        {"zero", 0.0, 0},
        {"one second", 1.0, 1000000},
        {"just under half a tick", 0.49e-6, 0},
        {"half a tick rounds away from zero", 0.5e-6, 1},
        {"negative half a tick", -0.5e-6, -1},
        {"a third", 1.0 / 3.0, 333333},
        {"ten hours", 36000.0, 36000000000},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinity", std::numeric_limits<double>::infinity(), most},
        {"minus infinity", -std::numeric_limits<double>::infinity(), least},
        {"past the range", 1e13, most},
        {"before the range", -1e13, least},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HLMediaTime::fromSeconds(c.seconds).ticks(), c.ticks);
    }
}

TEST(HLMediaTime, SecondsComeBackToTheSameTick)
{
    for (const qint64 ticks : {qint64(0), qint64(1), qint64(-1), qint64(18033367), qint64(36000000001), qint64(-7)}) {
        SCOPED_TRACE(ticks);
        // Covers negative and multi-hour tick counts, where a double's rounding could shift the
        // result by one tick.
        EXPECT_EQ(HLMediaTime::fromSeconds(HLMediaTime(ticks).seconds()), HLMediaTime(ticks));
    }
}

TEST(HLMediaTime, ArithmeticStaysInTicks)
{
    HLMediaTime t(18033367);
    t += HLMediaTime(1);
    EXPECT_EQ(t.ticks(), 18033368);
    t -= HLMediaTime(8);
    // 18033367 + 1 − 8 leaves t at 18033360.
    EXPECT_EQ((t - HLMediaTime(18033360)).ticks(), 0);
    EXPECT_EQ((t + HLMediaTime(40)).ticks(), 18033400);
    EXPECT_EQ((-t).ticks(), -18033360);
    EXPECT_LT(HLMediaTime(1), HLMediaTime(2));
    EXPECT_GT(HLMediaTime(0), HLMediaTime(-1));
    // A default time is zero ticks.
    EXPECT_EQ(HLMediaTime(), HLMediaTime(0));
}

} // namespace

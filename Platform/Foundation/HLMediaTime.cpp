#include "Platform/Foundation/HLMediaTime.h"

#include <cmath>
#include <limits>

HLMediaTime HLMediaTime::fromSeconds(double seconds)
{
    if (std::isnan(seconds))
        return {};
    const double ticks = std::round(seconds * double(kTicksPerSecond));
    // 2^63 is exactly representable; anything at or past it would overflow the conversion.
    constexpr double limit = 9223372036854775808.0;
    if (ticks >= limit)
        return HLMediaTime(std::numeric_limits<qint64>::max());
    if (ticks <= -limit)
        return HLMediaTime(std::numeric_limits<qint64>::min());
    return HLMediaTime(qint64(ticks));
}

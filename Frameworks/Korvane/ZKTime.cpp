/*
 * Converts between seconds and HLMediaTime tick counts, whose ticks per second serve as the
 * default time base.
 */
#include "Frameworks/Korvane/ZKTime.h"

#include "Platform/Foundation/HLMediaTime.h"

qint64 zk_default_time_base()
{
    return HLMediaTime::kTicksPerSecond;
}

double zk_ff_time_to_double(qint64 time)
{
    return HLMediaTime(time).seconds();
}

qint64 zk_ff_time_from_double(double seconds)
{
    return HLMediaTime::fromSeconds(seconds).ticks();
}

/*
 * Tests and clamps times against a render range; the float overload goes through media time and
 * back, so both overloads share one clamping rule.
 */
#include "SourceHL/Model/Timeline/ResourceRenderRange.h"

#include "Platform/Foundation/HLAssert.h"

#include <algorithm>

ResourceRenderRange makeResourceRenderRange(float start, float end)
{
    HL_ASSERT(start >= 0 && end >= start, "wrong paras");
    return ResourceRenderRange{start, end};
}

bool renderRangeContains(ResourceRenderRange range, float time)
{
    return range.dStart <= time && time <= range.dEnd;
}

float renderRangeRenderTime(ResourceRenderRange range, float time)
{
    return float(renderRangeRenderTime(range, HLMediaTime::fromSeconds(time)).seconds());
}

HLMediaTime renderRangeRenderTime(ResourceRenderRange range, HLMediaTime time)
{
    const HLMediaTime start = HLMediaTime::fromSeconds(range.dStart);
    const HLMediaTime end = HLMediaTime::fromSeconds(range.dEnd);
    // Range [2, 5]: time 1 gives 0, time 3.5 gives 1.5, time 7 gives 3.
    return std::min(std::max(time, start), end) - start;
}

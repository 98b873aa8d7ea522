/*
 * Keeps a clip's trim window, its gain and its solo flag, in seconds of the clip. setDTrimMin
 * keeps the start in [0, end - 1]. setDTrimMax keeps the end in [min(start + 1, length), length].
 * Each setter reads the other field's current value, so the order of calls matters. mappedTime
 * turns played time into clip time by adding the start and clamping to the clip length. Decoding
 * reads the raw fields and then runs them through mendDecoded, which throws when they cannot be
 * repaired.
 */
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"


#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include <algorithm>
#include <cmath>

std::shared_ptr<HLRenderEditTrim> HLRenderEditTrim::editTrimOf(float duration)
{
    if (duration == 0)
        return nullptr;
    auto trim = std::make_shared<HLRenderEditTrim>();
    // The length is set before reset, so the default window covers the whole clip; for example,
    // 12.5 gives 0 to 12.5.
    trim->m_dDuration = duration;
    trim->reset();
    return trim;
}

QString HLRenderEditTrim::description() const
{
    return QString::asprintf("%s  -  Min:%.1f  -  Max:%.1f", "HLRenderEditTrim", double(m_dTrimMin),
                             double(m_dTrimMax));
}

bool HLRenderEditTrim::isEqual(const HLRenderEditTrim &other) const
{
    if (this == &other)
        return true;
    // The length is compared too, so trims of clips of different lengths differ even with the same
    // window.
    return m_dDuration == other.m_dDuration && m_dTrimMin == other.m_dTrimMin
           && m_dTrimMax == other.m_dTrimMax && m_dVolume == other.m_dVolume
           && m_bSolo == other.m_bSolo;
}

std::shared_ptr<HLRenderEditTrim> HLRenderEditTrim::copy() const
{
    auto trim = std::make_shared<HLRenderEditTrim>();
    trim->keepTheSame(this);
    return trim;
}

void HLRenderEditTrim::reset()
{
    keepTheSame(nullptr);
}

void HLRenderEditTrim::keepTheSame(const HLRenderEditTrim *other)
{
    if (other) {
        m_dDuration = other->m_dDuration;
        m_dTrimMin = other->m_dTrimMin;
        m_dTrimMax = other->m_dTrimMax;
        m_dVolume = other->m_dVolume;
        m_bSolo = other->m_bSolo;
    } else {
        m_dTrimMin = 0;
        // reset keeps m_dDuration and opens the window to the whole clip.
        m_dTrimMax = m_dDuration;
        m_dVolume = 1.0f;
        m_bSolo = true;
    }
}

void HLRenderEditTrim::setDTrimMin(float value)
{
    // Because the start is bounded by the current end, moving the window later needs setDTrimMax
    // first, and moving it earlier needs setDTrimMin first. For example, with an end of 10, asking
    // for 9.5 stores 9.
    double upper = double(m_dTrimMax) - 1.0;
    // This also catches a NaN end, since the comparison is then false. With an end of 0.6 the
    // bound becomes 0, so the start is always 0.
    if (!(upper > 0))
        upper = 0;
    const float stored = float(std::min(upper, double(std::max(value, 0.0f))));
    if (stored != m_dTrimMin)
        m_dTrimMin = stored;
}

void HLRenderEditTrim::setDTrimMax(float value)
{
    // For example, with a length of 10 and a start of 2, asking for 4 gives a lower bound of 3 and
    // stores 4. With a start of 9.5 the bound is 10, so 10 is stored. For a clip of 0.5 the end is
    // always 0.5.
    const double lower = std::min(double(m_dDuration), double(m_dTrimMin) + 1.0);
    const float stored = float(std::min(double(m_dDuration), std::max(double(value), lower)));
    if (stored != m_dTrimMax)
        m_dTrimMax = stored;
}

void HLRenderEditTrim::setDDuration(float duration)
{
    if (duration > 0 && std::isfinite(duration))
        m_dDuration = duration;
}

void HLRenderEditTrim::setDVolume(float value)
{
    if (std::isinf(value))
        return; // the archive holds finite gains
    // NaN also stores 0, because the comparison fails.
    const float stored = value >= 0 ? value : 0.0f;
    if (stored != m_dVolume)
        m_dVolume = stored;
}

float HLRenderEditTrim::trimedDuraton() const
{
    return m_dTrimMax - m_dTrimMin;
}

float HLRenderEditTrim::mappedTime(float time) const
{
    return float(mappedTime(HLMediaTime::fromSeconds(time)).seconds());
}

HLMediaTime HLRenderEditTrim::mappedTime(HLMediaTime time) const
{
    // The result is clamped from below by HLMediaTime() and from above by the clip length. For
    // example, with a start of 2 and a length of 10, played 3 gives 5, and played 9 gives 10, not
    // 11.
    return std::min(HLMediaTime::fromSeconds(m_dDuration),
                    std::max(HLMediaTime(), time + HLMediaTime::fromSeconds(m_dTrimMin)));
}

float HLRenderEditTrim::trimRatioMin() const
{
    return m_dTrimMin / m_dDuration;
}

void HLRenderEditTrim::updateTrimRatioMin(float ratio)
{
    // The assert only checks the range; the setter still clamps whatever gets through.
    HL_ASSERT(ratio >= 0 && ratio <= 1, "wrong para");
    setDTrimMin(m_dDuration * ratio);
}

float HLRenderEditTrim::trimRatioMax() const
{
    return m_dTrimMax / m_dDuration;
}

void HLRenderEditTrim::updateTrimRatioMax(float ratio)
{
    HL_ASSERT(ratio >= 0 && ratio <= 1, "wrong para");
    setDTrimMax(m_dDuration * ratio);
}

bool HLRenderEditTrim::mendDecoded()
{
    // NaN fails the > 0 test as well as isfinite, so one bad length is caught twice over.
    if (!std::isfinite(m_dDuration) || !(m_dDuration > 0) || !std::isfinite(m_dTrimMin)
        || !std::isfinite(m_dTrimMax) || !std::isfinite(m_dVolume))
        return false;
    // The end is clamped into the clip first, because setDTrimMin bounds the start by the current
    // end. For example, length 10, start 9.8 and end 15 give an end of 10, then a start of 9, and
    // the end stays 10.
    m_dTrimMax = std::clamp(m_dTrimMax, 0.0f, m_dDuration);
    setDTrimMin(m_dTrimMin);
    setDTrimMax(m_dTrimMax);
    setDVolume(m_dVolume);
    return true;
}

void HLRenderEditTrim::encodeWithCoder(HLKeyedArchiver &coder) const
{
    coder.encodeFloat(QStringLiteral("kNSCodingTrimMin"), m_dTrimMin);
    coder.encodeFloat(QStringLiteral("kNSCodingTrimMax"), m_dTrimMax);
    coder.encodeFloat(QStringLiteral("kNSCodingDuration"), m_dDuration);
    coder.encodeFloat(QStringLiteral("kNSCodingVolume"), m_dVolume);
    coder.encodeBool(QStringLiteral("kNSCodingSolo"), m_bSolo);
}

std::shared_ptr<HLRenderEditTrim> HLRenderEditTrim::initWithCoder(HLKeyedUnarchiver &coder)
{
    auto trim = std::make_shared<HLRenderEditTrim>();
    // The fields go in without the setters; mendDecoded then repairs or refuses them all at once.
    trim->m_dTrimMin = coder.decodeFloat(QStringLiteral("kNSCodingTrimMin"));
    trim->m_dTrimMax = coder.decodeFloat(QStringLiteral("kNSCodingTrimMax"));
    trim->m_dDuration = coder.decodeFloat(QStringLiteral("kNSCodingDuration"));
    trim->m_dVolume = coder.decodeFloat(QStringLiteral("kNSCodingVolume"));
    trim->m_bSolo = coder.decodeBool(QStringLiteral("kNSCodingSolo"));
    if (!trim->mendDecoded())
        throw HLArchiveError(QStringLiteral("HLRenderEditTrim: clip length or trim is no usable number"));
    return trim;
}

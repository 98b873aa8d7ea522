#pragma once

#include <QtGlobal>

#include <compare>
#include <concepts>

// Media time: signed ticks, kTicksPerSecond of them per second. A number of seconds becomes a
// time only through fromSeconds and a time becomes seconds only through seconds(), so seconds
// passed where ticks are meant (a factor of a million) do not compile. Arithmetic stays in
// whole ticks: a float at 18 s is 2 µs coarse and would land before a frame boundary.
class HLMediaTime
{
public:
    static constexpr qint64 kTicksPerSecond = 1000000;

    constexpr HLMediaTime() = default;
    constexpr explicit HLMediaTime(qint64 ticks) : m_ticks(ticks) {}
    // A floating-point number is seconds, never ticks.
    template <std::floating_point F>
    explicit HLMediaTime(F) = delete;

    // The nearest tick; NaN gives 0 and values beyond the tick range are held at its ends.
    static HLMediaTime fromSeconds(double seconds);

    constexpr qint64 ticks() const { return m_ticks; }
    double seconds() const { return double(m_ticks) / double(kTicksPerSecond); }

    friend constexpr auto operator<=>(HLMediaTime, HLMediaTime) = default;

    friend constexpr HLMediaTime operator+(HLMediaTime a, HLMediaTime b) { return HLMediaTime(a.m_ticks + b.m_ticks); }
    friend constexpr HLMediaTime operator-(HLMediaTime a, HLMediaTime b) { return HLMediaTime(a.m_ticks - b.m_ticks); }
    friend constexpr HLMediaTime operator-(HLMediaTime a) { return HLMediaTime(-a.m_ticks); }
    constexpr HLMediaTime &operator+=(HLMediaTime b)
    {
        m_ticks += b.m_ticks;
        return *this;
    }
    constexpr HLMediaTime &operator-=(HLMediaTime b)
    {
        m_ticks -= b.m_ticks;
        return *this;
    }

private:
    qint64 m_ticks = 0;
};

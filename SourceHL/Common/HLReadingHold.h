#pragma once

#include <functional>

// A reading of the whole model off the main thread (a save's or an export's snapshot), held:
// while it lasts, edits wait for it and steps are held (HLEditGate::holdForReading). It ends
// when the hold goes, on whatever thread holds it then. A hold always holds a reading: there
// is no empty one to be taken for "no hold". Moved, the reading goes with it.
class HLReadingHold
{
public:
    // end is called once, when the hold goes (the gate's lowers its count of readings); a
    // hold may wrap another's end in its own.
    explicit HLReadingHold(std::function<void()> end);
    ~HLReadingHold();
    HLReadingHold(HLReadingHold &&other) noexcept;
    HLReadingHold &operator=(HLReadingHold &&other) noexcept;
    HLReadingHold(const HLReadingHold &) = delete;
    HLReadingHold &operator=(const HLReadingHold &) = delete;

private:
    std::function<void()> m_end;
};

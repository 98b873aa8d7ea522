/*
 * Ties a reading's end to the hold's lifetime. The end callback runs once, from whichever
 * destructor or move-assignment lets go of it.
 */
#include "SourceHL/Common/HLReadingHold.h"

#include "Platform/Foundation/HLAssert.h"

#include <utility>

HLReadingHold::HLReadingHold(std::function<void()> end) : m_end(std::move(end))
{
    HL_ASSERT(m_end, "wrong para");
}

HLReadingHold::~HLReadingHold()
{
    if (m_end)
        m_end();
}

// The moved-from hold is left with an empty callback, so its destructor ends nothing.
HLReadingHold::HLReadingHold(HLReadingHold &&other) noexcept : m_end(std::exchange(other.m_end, {})) {}

HLReadingHold &HLReadingHold::operator=(HLReadingHold &&other) noexcept
{
    if (this != &other) {
        if (m_end)
            m_end();
        m_end = std::exchange(other.m_end, {});
    }
    return *this;
}

#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <qwindowdefs.h>

#include <optional>

// The clock the window system stamps input with (QInputEvent::timestamp), read by a round trip
// to it. The time read is later than everything the program sent the window system before the
// call (what it drew included), and input stamped at or before it was made before the call,
// however late the main thread reads it. None where there is no such clock to read: the program
// runs on no X server (offscreen, even with DISPLAY naming one), or the server cannot be reached,
// answers with an error or does not answer within a bounded wait; from then on the clock stays
// off, so a call never crashes nor hangs the program. Main thread only.
namespace HLWindowSystemTime {

std::optional<quint64> now();

// The stamp of the window manager's request to close window, where message (of eventType, as a
// native event filter is given it) is one; none for any other message or an unstamped request.
std::optional<quint64> closeRequestStamp(const QByteArray &eventType, void *message, WId window);

// Whether the input stamped at stamp was made at or before time (both read from that clock,
// whose 32-bit milliseconds wrap every 49 days).
constexpr bool stampedBy(quint64 stamp, quint64 time)
{
    return qint32(quint32(stamp) - quint32(time)) <= 0;
}

} // namespace HLWindowSystemTime

#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <qwindowdefs.h>

#include <optional>

// The clock the window system stamps input with (QInputEvent::timestamp), read by a round trip
// to it: input it stamped at or before the time read was made before the call, however late the
// main thread reads it. None where the program runs on no window system of its own (offscreen):
// there no input waits in a queue of one. Main thread only.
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

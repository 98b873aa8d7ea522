#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A line of this process's /proc/self/status in KiB ("VmHWM", "VmSize"); 0 when there is none.
inline long long procStatusKib(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = key + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

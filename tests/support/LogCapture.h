#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects the program's log (qDebug, qWarning …) for as long as it lives, from any thread,
// so a test can tell what went to the log from what the user is told. One at a time.
class LogCapture
{
public:
    LogCapture()
    {
        {
            QMutexLocker locker(&s_mutex);
            s_lines.clear();
        }
        s_previous = qInstallMessageHandler(&LogCapture::collect);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        QMutexLocker locker(&s_mutex);
        return s_lines;
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker locker(&s_mutex);
        s_lines << message;
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

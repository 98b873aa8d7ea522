#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// A keyed archive that cannot be written or read: foreign or damaged file, missing key,
// wrong value type, value out of range, unknown class, file-system failure. The message
// names the key path where reading stopped ("kNSCodingTimelineItem.kNSCodingItems[2]…").
// Where the system refused a write, systemError() is its error number (0 otherwise).
class HLArchiveError : public std::runtime_error
{
public:
    explicit HLArchiveError(const QString &message, const QString &reason = QString(), int systemError = 0)
        : std::runtime_error(message.toStdString()), m_reason(reason), m_systemError(systemError)
    {
    }

    // What the archiver could not store, without where it sits ("string holds U+0000"); empty
    // when the error gives none.
    QString reason() const { return m_reason; }
    int systemError() const { return m_systemError; }

private:
    QString m_reason;
    int m_systemError;
};

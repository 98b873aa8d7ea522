#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// A keyed archive that cannot be written or read: foreign or damaged file, missing key,
// wrong value type, value out of range, unknown class, file-system failure. The message
// names the key path where reading stopped ("kNSCodingTimelineItem.kNSCodingItems[2]…").
class HLArchiveError : public std::runtime_error
{
public:
    explicit HLArchiveError(const QString &message, const QString &reason = QString())
        : std::runtime_error(message.toStdString()), m_reason(reason)
    {
    }

    // What the archiver could not store, without where it sits ("string holds U+0000"); empty
    // when the error gives none.
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

#pragma once

#include <QString>

#include <stdexcept>

// A project package that cannot be read or written. The message is for the user: it names
// the package or the file and says what is wrong with it. Where the system refused a step,
// systemError() is its error number (0 otherwise), from which the user's advice is chosen.
class HLPackageError : public std::runtime_error
{
public:
    explicit HLPackageError(const QString &message, int systemError = 0)
        : std::runtime_error(message.toStdString()), m_systemError(systemError)
    {
    }
    QString message() const { return QString::fromStdString(what()); }
    int systemError() const { return m_systemError; }

private:
    int m_systemError;
};

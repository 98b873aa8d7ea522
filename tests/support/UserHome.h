#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// A user of the program's own while it lives: empty settings, and the XDG user folders
// (Pictures, Music, Documents …) made inside a temporary home. Header-only, so that the
// screens programs use it too.
class UserHome
{
public:
    UserHome() : m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.filePath("settings"));
        QDir(m_home.path()).mkpath("config");
        QFile dirs(m_home.filePath("config/user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly)) {
            for (const char *name : {"Pictures", "Music", "Documents", "Videos"}) {
                QDir(m_home.path()).mkpath(name);
                dirs.write(QByteArray("XDG_") + QByteArray(name).toUpper() + "_DIR=\"" + m_home.filePath(name).toUtf8() + "\"\n");
            }
        }
        dirs.close();
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
    }
    ~UserHome()
    {
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QSettings().clear();
    }
    UserHome(const UserHome &) = delete;
    UserHome &operator=(const UserHome &) = delete;

    // One of the user folders: "Pictures", "Music", "Documents", "Videos".
    QString folder(const QString &name) const { return m_home.filePath(name); }
    // A folder elsewhere, made.
    QString other(const QString &name) const
    {
        QDir(m_home.path()).mkpath(name);
        return m_home.filePath(name);
    }

private:
    QTemporaryDir m_home;
    QByteArray m_oldConfig;
    bool m_hadConfig;
};

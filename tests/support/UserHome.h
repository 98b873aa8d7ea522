#pragma once

#include "tests/support/TestFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

// A user of the test's own while it lives: empty settings, and the XDG user folders
// (Pictures, Music, Documents …) made inside a temporary home.
class UserHome
{
public:
    UserHome() : m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.file("settings"));
        QDir(m_home.path()).mkpath("config");
        QFile dirs(m_home.file("config/user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly)) {
            for (const char *name : {"Pictures", "Music", "Documents", "Videos"}) {
                QDir(m_home.path()).mkpath(name);
                dirs.write(QByteArray("XDG_") + QByteArray(name).toUpper() + "_DIR=\"" + m_home.file(name).toUtf8() + "\"\n");
            }
        }
        dirs.close();
        qputenv("XDG_CONFIG_HOME", m_home.file("config").toUtf8());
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
    QString folder(const QString &name) const { return m_home.file(name); }
    // A folder elsewhere, made.
    QString other(const QString &name) const
    {
        QDir(m_home.path()).mkpath(name);
        return m_home.file(name);
    }

private:
    TestFolder m_home;
    QByteArray m_oldConfig;
    bool m_hadConfig;
};

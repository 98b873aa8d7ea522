/*
 * Keeps each panel's last folder in the settings under "Panels/" and its key. A panel starts there
 * while that path is still a folder, otherwise in the writable standard location, then home.
 */
#include "widgets/HLPanelFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString settingsKey(const QString &key)
{
    return QStringLiteral("Panels/") + key;
}

} // namespace

QString hl_panelStartFolder(const QString &key, QStandardPaths::StandardLocation fits)
{
    const QString last = QSettings().value(settingsKey(key)).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString user = QStandardPaths::writableLocation(fits);
    return !user.isEmpty() && QFileInfo(user).isDir() ? user : QDir::homePath();
}

void hl_rememberPanelFolder(const QString &key, const QString &folder)
{
    // An empty folder leaves the remembered one unchanged; any other is stored absolute and
    // cleaned.
    if (!folder.isEmpty())
        QSettings().setValue(settingsKey(key), QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

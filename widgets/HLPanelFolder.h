#pragma once

#include <QStandardPaths>
#include <QString>

// Where an open or save panel starts: the folder it was last used in, kept under its key in
// the settings; the first time, the user's folder that fits what it opens (Pictures, Music,
// Documents), or home when that folder is missing.
QString hl_panelStartFolder(const QString &key, QStandardPaths::StandardLocation fits);
void hl_rememberPanelFolder(const QString &key, const QString &folder);


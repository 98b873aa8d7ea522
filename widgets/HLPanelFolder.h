#pragma once

#include <QStandardPaths>
#include <QString>

class QFileDialog;

// Where an open or save panel starts: the folder it was last used in, kept under its key in
// the settings; the first time, the user's folder that fits what it opens (Pictures, Music,
// Documents), or home when that folder is missing.
QString hl_panelStartFolder(const QString &key, QStandardPaths::StandardLocation fits);
void hl_rememberPanelFolder(const QString &key, const QString &folder);

// The columns of a widget panel's list of details: the size, kind and date as wide as what
// they show, the name taking the rest, so that none is cut short at the panel's first size.
void hl_fitPanelColumns(QFileDialog &panel);

#include "widgets/HLPanelFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>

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
    if (!folder.isEmpty())
        QSettings().setValue(settingsKey(key), QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

void hl_fitPanelColumns(QFileDialog &panel)
{
    auto *details = panel.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView *header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setResizeContentsPrecision(0); // the rows in view: a photo folder may hold thousands
}

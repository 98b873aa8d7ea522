#include "widgets/HLFilePanel.h"

#include "widgets/HLAlert.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QTreeView>

#include <cerrno>

HLFilePanel::HLFilePanel(QWidget *window, Use use, const QString &title) : QFileDialog(window, title)
{
    setWindowModality(Qt::WindowModal);
    // The same panel on every desktop; the native ones have none of the widgets fixed below.
    setOption(QFileDialog::DontUseNativeDialog);
    // An open panel's model writes nothing: no new folder, no renaming, no drop.
    setOption(QFileDialog::ReadOnly, use == Open);
    p_keepFilesAsTheyAre();
    p_makeFoldersOfTheirOwnName();
    p_endNamesOnReturnOnly();
    p_fitColumns();
}

QString HLFilePanel::openFile(QWidget *window, const QString &title)
{
    HLFilePanel panel(window, Open, title);
    panel.setFileMode(QFileDialog::ExistingFile);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().constFirst();
}

// A save panel's model must write, for New Folder: what else the widgets offer that writes goes.
void HLFilePanel::p_keepFilesAsTheyAre()
{
    // The menu's Rename and Delete: hidden, and cut from what they did, whoever triggers them.
    for (const QLatin1String name : {QLatin1String("qt_rename_action"), QLatin1String("qt_delete_action")}) {
        if (QAction *action = findChild<QAction *>(name)) {
            action->setVisible(false);
            disconnect(action, &QAction::triggered, nullptr, nullptr);
        }
    }
    const QList<QKeySequence> deleteKeys = QKeySequence::keyBindings(QKeySequence::Delete);
    for (QAbstractItemView *view : findChildren<QAbstractItemView *>()) {
        if (view->objectName() != QLatin1String("listView") && view->objectName() != QLatin1String("treeView"))
            continue;
        for (QShortcut *shortcut : view->findChildren<QShortcut *>())
            if (deleteKeys.contains(shortcut->key()))
                delete shortcut;
        // No renaming by F2; New Folder still opens the name editor itself.
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A drop on a folder would move the files dropped into it.
        view->setDragDropMode(QAbstractItemView::NoDragDrop);
    }
}

// Qt's New Folder names the folder after the disk alone. A listing that came in late may still
// show a folder renamed since under its old name; a new folder given that name became a second row
// of it in the model, which named nothing once one of them was renamed or went, and the next paint
// crashed on it. Ours keeps clear of the names shown as well.
void HLFilePanel::p_makeFoldersOfTheirOwnName()
{
    if (auto *button = findChild<QToolButton *>(QStringLiteral("newFolderButton"))) {
        disconnect(button, &QToolButton::clicked, this, nullptr);
        connect(button, &QToolButton::clicked, this, &HLFilePanel::p_makeFolder);
    }
    if (auto *action = findChild<QAction *>(QStringLiteral("qt_new_folder_action"))) {
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, &HLFilePanel::p_makeFolder);
    }
}

// As Qt's New Folder does: made in the folder shown, chosen, and its name open for editing.
void HLFilePanel::p_makeFolder()
{
    auto *list = findChild<QAbstractItemView *>(QStringLiteral("listView"));
    auto *details = findChild<QAbstractItemView *>(QStringLiteral("treeView"));
    auto *model = list ? qobject_cast<QFileSystemModel *>(list->model()) : nullptr;
    if (!model || !details)
        return;
    const QString folder = directory().absolutePath() + QLatin1Char('/');
    const QString base = QFileDialog::tr("New Folder");
    QString name = base;
    for (qlonglong suffix = 2; QFileInfo::exists(folder + name) || model->index(folder + name).isValid(); ++suffix)
        name = base + QString::number(suffix);
    list->clearSelection();
    const QModelIndex made = model->mkdir(list->rootIndex(), name);
    if (!made.isValid()) {
        const QString reason = qt_error_string(errno); // of the mkdir, the model's last call
        HLAlert alert(QMessageBox::Warning, windowTitle(),
                      tr("A new folder cannot be made in “%1”.").arg(directory().dirName()), QMessageBox::Ok, this);
        alert.setInformation(reason);
        alert.exec();
        return;
    }
    list->selectionModel()->select(made, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    details->setCurrentIndex(made);
    (viewMode() == QFileDialog::Detail ? details : list)->edit(made);
}

// The Return that ends a name typed in place goes on from its editor to the view, which enters
// the folder chosen unless it knows it is editing. A row leaving the listing meanwhile (the disk's
// changes are read in late) makes it forget, and the same Return entered the folder by its name
// from before the editor's commit renamed it. A Return the editor had first goes no further.
void HLFilePanel::p_endNamesOnReturnOnly()
{
    for (const QLatin1String name : {QLatin1String("listView"), QLatin1String("treeView")})
        if (auto *view = findChild<QAbstractItemView *>(name))
            view->installEventFilter(this);
}

bool HLFilePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        QWidget *focus = QApplication::focusWidget();
        const bool inEditor = view && focus && focus != view->viewport() && view->viewport()->isAncestorOf(focus);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && inEditor) {
            event->accept();
            return true;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}

// The size, kind and date as wide as what they show, the name taking the rest, so that none is
// cut short at the panel's first size.
void HLFilePanel::p_fitColumns()
{
    auto *details = findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView *header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setResizeContentsPrecision(0); // the rows in view: a photo folder may hold thousands
}

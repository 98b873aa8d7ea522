/*
 * Open and save panels for project packages, built on the file dialog. Package folders are shown
 * as files with a Project type. Three paths keep the user from walking into a package: a filter on
 * double-click and Return in the views, the directoryEntered handler, and the accept override.
 * Each of them calls p_choose instead. run shows the panel and remembers the chosen folder for the
 * mode's next panel.
 */
#include "SourceHL/Control/HLPackagePanel.h"

#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "widgets/HLAlert.h"
#include "widgets/HLPanelFolder.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

namespace {

bool isPackageFolder(const QFileInfo &info)
{
    return info.isDir() && info.suffix() == HLProjectPackage::kArchiveProjectExten;
}

QString folderKey(HLPackagePanel::Mode mode)
{
    return mode == HLPackagePanel::Open ? QStringLiteral("OpenProject") : QStringLiteral("SaveProject");
}

} // namespace

QIcon HLPackagePanel::Icons::icon(const QFileInfo &info) const
{
    // Package folders get the plain file icon so they do not look like folders to step into.
    return isPackageFolder(info) ? QFileIconProvider::icon(QFileIconProvider::File) : QFileIconProvider::icon(info);
}

QString HLPackagePanel::Icons::type(const QFileInfo &info) const
{
    return isPackageFolder(info) ? tr("Project") : QFileIconProvider::type(info);
}

// The widget panel (every HLFilePanel is one): only it lets packages be files.
HLPackagePanel::HLPackagePanel(QWidget *parent, Mode mode)
    : HLFilePanel(parent, mode == Open ? HLFilePanel::Open : HLFilePanel::Save), m_mode(mode)
{
    setIconProvider(&m_icons);
    setNameFilter(tr("Projects (*.%1)").arg(HLProjectPackage::kArchiveProjectExten));
    // Open and save each keep their own remembered start folder, under the key from folderKey.
    setDirectory(hl_panelStartFolder(folderKey(mode), QStandardPaths::DocumentsLocation));
    if (mode == Open) {
        setWindowTitle(tr("Open Project"));
        setFileMode(QFileDialog::ExistingFile);
        setLabelText(QFileDialog::Accept, tr("Open"));
        // The views would walk into a package on a double-click or Return: it is opened first.
        for (QAbstractItemView *view : findChildren<QAbstractItemView *>()) {
            // Only the views named listView and treeView are watched.
            if (view->objectName() != QLatin1String("listView") && view->objectName() != QLatin1String("treeView"))
                continue;
            // Key presses reach the view, while mouse clicks reach its viewport, so both are
            // filtered.
            view->installEventFilter(this);
            view->viewport()->installEventFilter(this);
        }
    } else {
        setWindowTitle(tr("Save Project"));
        setAcceptMode(QFileDialog::AcceptSave);
        setDefaultSuffix(HLProjectPackage::kArchiveProjectExten);
        selectFile(tr("Untitled"));
    }
    connect(this, &QFileDialog::directoryEntered, this, &HLPackagePanel::p_entered);
}

QString HLPackagePanel::run(QWidget *window, Mode mode)
{
    HLPackagePanel panel(window, mode);
    if (panel.exec() != QDialog::Accepted)
        return {};
    // Stores the folder holding the chosen path, not the path itself, so the next panel of this
    // mode starts there.
    hl_rememberPanelFolder(folderKey(mode), QFileInfo(panel.chosenPath()).absolutePath());
    return panel.chosenPath();
}

QString HLPackagePanel::p_packageAt(const QModelIndex &index)
{
    const QString path = index.data(QFileSystemModel::FilePathRole).toString();
    return !path.isEmpty() && isPackageFolder(QFileInfo(path)) ? path : QString();
}

bool HLPackagePanel::eventFilter(QObject *watched, QEvent *event)
{
    QModelIndex index;
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The double-click arrives at the viewport, so the view is the watched object's parent.
        if (auto *view = qobject_cast<QAbstractItemView *>(watched->parent()))
            index = view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        if (view && (key == Qt::Key_Return || key == Qt::Key_Enter))
            index = view->currentIndex();
    }
    const QString package = index.isValid() ? p_packageAt(index) : QString();
    // Anything that is not a package, including ordinary folders, keeps the base panel's handling.
    if (package.isEmpty())
        return HLFilePanel::eventFilter(watched, event);
    p_choose(package);
    return true;
}

void HLPackagePanel::p_entered(const QString &directory)
{
    const QString package = HLProjectPackage::enclosingPackage(directory);
    if (package.isEmpty())
        return;
    // Moves the panel back out to the folder that holds the package.
    setDirectory(QFileInfo(package).path());
    if (m_mode == Open) {
        p_choose(package);
        return;
    }
    selectFile(QFileInfo(package).fileName()); // Save then asks to replace it
}

void HLPackagePanel::accept()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    // Only the first selected file counts.
    const QString path = QDir::cleanPath(QFileInfo(files.constFirst()).absoluteFilePath());
    const QString package = HLProjectPackage::enclosingPackage(path);
    const QFileInfo info(path);
    if (m_mode == Open) {
        if (!package.isEmpty())
            p_choose(package);
        else if (info.isDir())
            setDirectory(path); // an ordinary folder is looked into, not opened
        return;
    }
    // A path inside a package is refused, but the package itself falls through to the replace
    // question below.
    if (!package.isEmpty() && package != path) {
        HLAlert(QMessageBox::Warning, windowTitle(),
                tr("A project cannot be saved inside the project “%1”.").arg(HLProjectPackage::displayName(package)),
                QMessageBox::Ok, this)
            .exec();
        setDirectory(QFileInfo(package).path());
        return;
    }
    // An existing package is left out here, so naming it leads to the replace question instead of
    // stepping into it.
    if (info.isDir() && !isPackageFolder(info)) {
        setDirectory(path); // a folder's name (or none) typed: look into it
        return;
    }
    const QString suffix = QLatin1Char('.') + HLProjectPackage::kArchiveProjectExten;
    // Adds the project extension when it is missing: "Trip" becomes "Trip." plus the extension,
    // and a name that already ends with it is kept.
    const QString target = path.endsWith(suffix) ? path : path + suffix;
    if (!QFileInfo::exists(target) || p_mayReplace(target))
        p_choose(target);
}

bool HLPackagePanel::p_mayReplace(const QString &path)
{
    HLAlert alert(QMessageBox::Warning, windowTitle(),
                  tr("“%1” already exists. Do you want to replace it?").arg(QFileInfo(path).fileName()),
                  QMessageBox::NoButton, this);
    alert.setInformation(tr("Replacing it overwrites its current contents."));
    QPushButton *replace = alert.addButton(tr("Replace"), QMessageBox::AcceptRole);
    QPushButton *cancel = alert.addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is both default and escape, so pressing Return or Escape never overwrites.
    alert.setDefaultButton(cancel);
    alert.setEscapeButton(cancel);
    alert.exec();
    return alert.clickedButton() == replace;
}

void HLPackagePanel::p_choose(const QString &path)
{
    m_chosen = path;
    // m_chosen is set before accepting so run can read it. QDialog::accept is called directly,
    // which skips this class's accept override and the file dialog's own checks.
    QDialog::accept();
}

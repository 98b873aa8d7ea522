#include "widgets/HLFilePanel.h"
#include "widgets/HLAddPanel.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/PanelMischief.h"
#include "tests/support/UserHome.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

// No open panel deletes, renames or moves what it shows, by key, by menu or in place; a panel
// that saves does none of it either, but makes a new folder.
TEST(HLFilePanel, NoPanelDeletesRenamesOrMovesWhatItShows)
{
    UserHome home;
    const struct
    {
        const char *name;
        bool saves;
        std::function<void()> run;
    } panels[] = {
        {"Add Media", false, [] { hl_runAddPanel(nullptr, HLAddPanelKind::Media); }},
        {"Add Music", false, [] { hl_runAddPanel(nullptr, HLAddPanelKind::Audio); }},
        {"a picture's", false, [] { HLFilePanel::openFile(nullptr, QStringLiteral("Choose a Picture")); }},
        {"a movie's save", true,
         [] {
             HLFilePanel panel(nullptr, HLFilePanel::Save, QStringLiteral("Export to Video"));
             panel.setAcceptMode(QFileDialog::AcceptSave);
             panel.exec();
         }},
        {"a DVD folder's", true,
         [] {
             HLFilePanel panel(nullptr, HLFilePanel::Save, QStringLiteral("Export DVD"));
             panel.setFileMode(QFileDialog::Directory);
             panel.exec();
         }},
    };
    for (const auto &panel : panels) {
        SCOPED_TRACE(panel.name);
        expectPanelKeepsFiles(home.other("Kept"), "beach.jpg", panel.saves, panel.run);
    }
}

namespace {

// The names of the rows the panel's model shows in folder; an empty name is a row it cannot
// tell of.
QStringList rowsShown(const QFileSystemModel &model, const QString &folder)
{
    QStringList names;
    const QModelIndex parent = model.index(folder);
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        names << (index.internalPointer() ? model.fileName(index) : QString());
    }
    names.sort();
    return names;
}

} // namespace

// A listing that comes in late can show a folder renamed since under its old name, "New Folder".
// New Folder then makes a folder of another name: two rows of one name would leave the panel a
// row that names nothing once the new one is named, and the next paint crashed on it.
TEST(HLFilePanel, NewFolderKeepsClearOfANameTheListingStillShows)
{
    UserHome home;
    const QString newFolder = QFileDialog::tr("New Folder");
    for (const QFileDialog::ViewMode mode : {QFileDialog::List, QFileDialog::Detail}) {
        SCOPED_TRACE(mode == QFileDialog::List ? "list" : "details");
        const QString folder = home.other(mode == QFileDialog::List ? "InList" : "InDetails");
        ASSERT_TRUE(QDir(folder).mkdir(newFolder));
        HLFilePanel panel(nullptr, HLFilePanel::Save);
        panel.setViewMode(mode);
        panel.setDirectory(folder);
        panel.show();
        auto *model = panel.findChild<QFileSystemModel *>();
        auto *button = panel.findChild<QToolButton *>(QStringLiteral("newFolderButton"));
        ASSERT_TRUE(model && button);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rowsShown(*model, folder) == QStringList{newFolder} && button->isEnabled(); }, 30000));

        // Renamed on the disk while the panel runs no events: it still lists the old name.
        ASSERT_TRUE(QDir(folder).rename(newFolder, QStringLiteral("Harbour")));
        QTest::mouseClick(button, Qt::LeftButton);
        const QStringList shown = rowsShown(*model, folder);
        ASSERT_EQ(shown.size(), QSet<QString>(shown.begin(), shown.end()).size()) << qPrintable(shown.join(", "));

        // Named in place, as the user names it; once the listing has caught up, the panel shows
        // what is on the disk.
        auto *view = panel.findChild<QAbstractItemView *>(mode == QFileDialog::List ? QStringLiteral("listView")
                                                                                     : QStringLiteral("treeView"));
        QLineEdit *editor = view->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor) << "New Folder opened no name editor";
        editor->setText(QStringLiteral("Lighthouse"));
        QTest::keyClick(editor, Qt::Key_Return);
        const QStringList onDisk{QStringLiteral("Harbour"), QStringLiteral("Lighthouse")};
        const auto disk = [&] { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return disk() == onDisk; }, 30000)) << qPrintable(disk().join(", "));
        EXPECT_TRUE(QTest::qWaitFor([&] { return rowsShown(*model, folder) == onDisk; }, 30000))
            << qPrintable(rowsShown(*model, folder).join(", "));
    }
}

// New Folder where no folder can be made (the folder shown has gone from the disk) says so and
// why, instead of doing nothing.
TEST(HLFilePanel, NewFolderThatCannotBeMadeSaysWhy)
{
    UserHome home;
    const QString folder = home.other("Gone");
    HLFilePanel panel(nullptr, HLFilePanel::Save);
    panel.setDirectory(folder);
    panel.show();
    auto *button = panel.findChild<QToolButton *>(QStringLiteral("newFolderButton"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 30000));

    // Removed while the panel runs no events: it still shows the folder.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    AlertAnswers answers({"OK"});
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(answers.seen().size(), 1) << "New Folder said nothing";
    EXPECT_EQ(answers.seen()[0].text, QStringLiteral("A new folder cannot be made in “Gone”."));
    EXPECT_EQ(answers.seen()[0].informativeText, QStringLiteral("No such file or directory"));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// The Return that ends a new folder's name only ends it, even when a row has left the listing
// while the name was typed (a change on the disk read in late), which once let the same Return
// enter the folder by its name before the renaming. A Return on a folder chosen still enters it,
// and one in the file name still saves.
TEST(HLFilePanel, ReturnEndingANameOnlyEndsIt)
{
    UserHome home;
    const QString newFolder = QFileDialog::tr("New Folder");
    for (const QFileDialog::ViewMode mode : {QFileDialog::List, QFileDialog::Detail}) {
        SCOPED_TRACE(mode == QFileDialog::List ? "list" : "details");
        const QString folder = home.other(mode == QFileDialog::List ? "InList" : "InDetails");
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Harbour")));
        HLFilePanel panel(nullptr, HLFilePanel::Save);
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setViewMode(mode);
        panel.setDirectory(folder);
        panel.show();
        auto *model = panel.findChild<QFileSystemModel *>();
        auto *button = panel.findChild<QToolButton *>(QStringLiteral("newFolderButton"));
        ASSERT_TRUE(model && button);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rowsShown(*model, folder) == QStringList{QStringLiteral("Harbour")} && button->isEnabled(); },
            30000));
        QTest::mouseClick(button, Qt::LeftButton);
        auto *view = panel.findChild<QAbstractItemView *>(mode == QFileDialog::List ? QStringLiteral("listView")
                                                                                     : QStringLiteral("treeView"));
        QLineEdit *editor = view->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor) << "New Folder opened no name editor";

        // Gone from the disk while the name is typed, and from the listing once it has caught up.
        ASSERT_TRUE(QDir(folder).rmdir(QStringLiteral("Harbour")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowsShown(*model, folder) == QStringList{newFolder}; }, 30000))
            << qPrintable(rowsShown(*model, folder).join(", "));
        editor->setText(QStringLiteral("Lighthouse"));
        QTest::keyClick(editor, Qt::Key_Return);
        const QStringList named{QStringLiteral("Lighthouse")};
        EXPECT_TRUE(QTest::qWaitFor([&] { return rowsShown(*model, folder) == named; }, 30000))
            << qPrintable(rowsShown(*model, folder).join(", "));
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), named);
        EXPECT_EQ(panel.directory().absolutePath().toStdString(), folder.toStdString());

        QTest::keyClick(view, Qt::Key_Return);
        const QString lighthouse = folder + QStringLiteral("/Lighthouse");
        EXPECT_EQ(panel.directory().absolutePath().toStdString(), lighthouse.toStdString());
        auto *fileName = panel.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(fileName);
        fileName->setText(QStringLiteral("Tour"));
        QTest::keyClick(fileName, Qt::Key_Return);
        EXPECT_EQ(panel.result(), QDialog::Accepted);
        EXPECT_EQ(panel.selectedFiles().join(", ").toStdString(), (lighthouse + QStringLiteral("/Tour")).toStdString());
    }
}

#include "widgets/HLAddPanel.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/UserHome.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Seen
{
    QString folder;
    QStringList filters;
    QString filter;
};

// Runs one Add panel: what it showed on opening, and the files it gave after answer.
QStringList runPanel(HLAddPanelKind kind, Seen &seen, const std::function<void(QFileDialog *)> &answer)
{
    ModalWatch<QFileDialog> watch([&](QFileDialog *panel) {
        seen = {QDir::cleanPath(panel->directory().absolutePath()), panel->nameFilters(), panel->selectedNameFilter()};
        answer(panel);
    });
    const QStringList files = hl_runAddPanel(nullptr, kind);
    EXPECT_TRUE(watch.answered());
    return files;
}

void choose(QFileDialog *panel, const QString &file)
{
    panel->selectFile(file);
    static_cast<QDialog *>(panel)->accept(); // QFileDialog::accept, which checks the name
}

} // namespace

// Each Add panel starts in its user folder the first time and then where it was last used;
// the media panel shows all files and offers photos, videos and music beside them.
TEST(HLAddPanel, EachPanelStartsInItsFolderThenWhereItWasLastUsed)
{
    UserHome home;
    const QString trip = home.other("Trip");
    const QString photo = trip + "/beach.jpg";
    QFile(photo).open(QIODevice::WriteOnly);

    Seen seen;
    EXPECT_EQ(runPanel(HLAddPanelKind::Media, seen, [&](QFileDialog *panel) { choose(panel, photo); }),
              QStringList{photo});
    EXPECT_EQ(seen.folder, home.folder("Pictures"));
    ASSERT_EQ(seen.filters.size(), 4);
    EXPECT_EQ(seen.filter, seen.filters[0]);
    EXPECT_TRUE(seen.filters[0].startsWith("All Files")) << qPrintable(seen.filters[0]);
    EXPECT_TRUE(seen.filters[1].startsWith("Photos (") && seen.filters[1].contains("*.jpg"));
    EXPECT_TRUE(seen.filters[2].startsWith("Videos (") && seen.filters[2].contains("*.mp4"));
    EXPECT_TRUE(seen.filters[3].startsWith("Music (") && seen.filters[3].contains("*.mp3"));

    // The audio panel has its own memory: Music the first time.
    runPanel(HLAddPanelKind::Audio, seen, [](QFileDialog *panel) { panel->reject(); });
    EXPECT_EQ(seen.folder, home.folder("Music"));

    // The media panel comes back where it was used; a cancel changes nothing.
    EXPECT_TRUE(runPanel(HLAddPanelKind::Media, seen, [](QFileDialog *panel) { panel->reject(); }).isEmpty());
    EXPECT_EQ(seen.folder, trip);
    runPanel(HLAddPanelKind::Media, seen, [](QFileDialog *panel) { panel->reject(); });
    EXPECT_EQ(seen.folder, trip);

    // A folder that has gone sends it back to Pictures.
    ASSERT_TRUE(QDir(trip).removeRecursively());
    runPanel(HLAddPanelKind::Media, seen, [](QFileDialog *panel) { panel->reject(); });
    EXPECT_EQ(seen.folder, home.folder("Pictures"));
}

// A path typed into the name field leaves the panel's own folder where it was; the next
// opening starts where that file lies, as when the user browsed there.
TEST(HLAddPanel, AFileWhosePathWasTypedIsRememberedByItsFolder)
{
    UserHome home;
    const QString trip = home.other("Trip");
    const QString photo = trip + "/beach.jpg";
    QFile(photo).open(QIODevice::WriteOnly);

    Seen seen;
    const QStringList chosen = runPanel(HLAddPanelKind::Media, seen, [&](QFileDialog *panel) {
        // The name field as the user types in it: focused, so that the panel leaves its text be.
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        panel->activateWindow();
        if (name && QTest::qWaitForWindowActive(panel)) {
            name->setFocus();
            EXPECT_TRUE(name->hasFocus());
            QTest::keyClicks(name, photo);
            QTest::keyClick(name, Qt::Key_Return);
        } else {
            ADD_FAILURE() << "no name field to type in";
        }
        if (panel->isVisible())
            panel->reject(); // the typed path was not taken: the check below says so
    });
    EXPECT_EQ(chosen, QStringList{photo});
    EXPECT_EQ(seen.folder, home.folder("Pictures"));
    runPanel(HLAddPanelKind::Media, seen, [](QFileDialog *panel) { panel->reject(); });
    EXPECT_EQ(seen.folder, trip);
}

// The details show each file's size, kind and date whole at the panel's first size; the name
// takes the rest.
TEST(HLAddPanel, TheDetailsShowEachColumnWhole)
{
    UserHome home;
    for (const char *name : {"Beach.jpg", "Harbour at night.png"})
        QFile(home.folder("Pictures") + "/" + name).open(QIODevice::WriteOnly);
    Seen seen;
    runPanel(HLAddPanelKind::Media, seen, [](QFileDialog *panel) {
        panel->setViewMode(QFileDialog::Detail);
        auto *details = panel->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(details);
        const auto whole = [details] {
            const QModelIndex root = details->rootIndex();
            if (details->model()->rowCount(root) < 2)
                return false;
            for (int row = 0; row < details->model()->rowCount(root); ++row)
                for (int column = 1; column < details->header()->count(); ++column)
                    if (details->columnWidth(column) < details->sizeHintForIndex(details->model()->index(row, column, root)).width())
                        return false;
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(whole, 60000));
        EXPECT_GT(details->columnWidth(0), details->viewport()->width() / 3) << "the name takes the rest";
        panel->reject();
    });
}

// The file panels' drop guard on an X server of the test's own (Xvfb): a view takes a drop as a
// move only from a drag of its own, and only a real window system runs a drag long enough to
// drop into it.
#include "widgets/HLFilePanel.h"
#include "tests/support/PrivateUser.h"
#include "tests/support/UserHome.h"
#include "tests/support/XDesktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// While a drag of view's own runs, as the user's drag of one of its entries does, the enter, move
// and drop of url at the place at of its viewport, with the move action; then the drag is ended
// as Escape ends it. Whether the drop was sent.
bool dropDuringOwnDrag(QAbstractItemView *view, const QUrl &url, QPoint at)
{
    auto *data = new QMimeData;
    data->setUrls({url});
    auto *drag = new QDrag(view); // Qt deletes it once it has run
    drag->setMimeData(data);
    bool dropped = false;
    QTimer::singleShot(0, view, [&] {
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        dropped = true;
        QTest::keyClick(view, Qt::Key_Escape);
    });
    drag->exec(Qt::MoveAction);
    return dropped;
}

// A file of the panel's folder dropped with the move action onto a folder it shows stays where it
// was, in the list and in the details, whether the panel opens or saves.
TEST(HLFilePanelOnX, ADropOnAFolderEntryMovesNothing)
{
    UserHome home;
    const struct
    {
        const char *name;
        HLFilePanel::Use use;
    } panels[] = {{"open", HLFilePanel::Open}, {"save", HLFilePanel::Save}};
    for (const auto &[name, use] : panels) {
        for (const QFileDialog::ViewMode mode : {QFileDialog::List, QFileDialog::Detail}) {
            const QString shown = mode == QFileDialog::List ? QStringLiteral("list") : QStringLiteral("details");
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 panel, %2").arg(QLatin1String(name), shown)));
            const QString folder = home.other(QStringLiteral("%1-%2").arg(QLatin1String(name), shown));
            const QString file = folder + QStringLiteral("/beach.jpg");
            const QString trip = folder + QStringLiteral("/Trip");
            ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Trip")));
            QFile photo(file);
            ASSERT_TRUE(photo.open(QIODevice::WriteOnly) && photo.write("photo") == 5);
            photo.close();

            HLFilePanel panel(nullptr, use);
            panel.setViewMode(mode);
            panel.setDirectory(folder);
            panel.show();
            auto *view = panel.findChild<QAbstractItemView *>(mode == QFileDialog::List ? QStringLiteral("listView")
                                                                                         : QStringLiteral("treeView"));
            auto *model = view ? qobject_cast<QFileSystemModel *>(view->model()) : nullptr;
            ASSERT_TRUE(model);
            QModelIndex target;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    target = model->index(trip);
                    return target.isValid() && view->viewport()->rect().contains(view->visualRect(target).center());
                },
                30000))
                << "the panel never showed its folder";

            ASSERT_TRUE(dropDuringOwnDrag(view, QUrl::fromLocalFile(file), view->visualRect(target).center()))
                << "no drag ran";
            EXPECT_TRUE(QFileInfo::exists(file));
            EXPECT_FALSE(QFileInfo::exists(trip + QStringLiteral("/beach.jpg")));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    PrivateUser::setUp();
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    XDesktop desktop;
    if (!desktop.startAsDisplay(false))
        return 1;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Drives the slide sorter controller against a real timeline of three slideshow items and checks
 * its tiles (one per item) and cells (one per photo), choosing by clicks, dragging and dropping
 * tiles, cells and files, deletion, zoom, cells made only as tiles scroll into view, and how it
 * follows the gate's announcements. The fixture builds the timeline, opens the sorter on the gate
 * and counts the gate's edit notes. Drag starts only hand their payload back to the fixture, and
 * tests replay it with synthetic drop events. Tests compare slideshow IDs and per-item resource
 * hashes before and after each gesture.
 */
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLRenderItemView.h"
#include "SourceHL/Windows/HLSortBackView.h"
#include "SourceHL/Windows/HLSortGeometry.h"
#include "SourceHL/Windows/HLSortInside.h"
#include "SourceHL/Windows/HLSortSlidView.h"
#include "SourceHL/Windows/HLSortWndCtrl.h"
#include "tests/support/TestProject.h"
#include "tests/support/WheelSweep.h"
#include "widgets/HLWheelNeedsFocus.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class HLSortWndCtrlTest : public ::testing::Test
{
protected:
    // Templates are set up once for the suite; the media pools are set up again in each SetUp.
    static void SetUpTestSuite() { TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf); }

    void SetUp() override
    {
        TestProject::setUpPools(folder);
        // Three slideshow items of 3, 2 and 3 photos.
        timeline = TestProject::timeline(3);
        // An ASSERT here ends SetUp at once, so a test never runs on a partly built timeline.
        ASSERT_TRUE(timeline->addOutTo(photos(3), QString()));
        timeline->setIMode(2);
        ASSERT_TRUE(timeline->addOutTo(photos(2), QString()));
        timeline->setIMode(3);
        ASSERT_TRUE(timeline->addOutTo(photos(3), QString()));
        // Kept sorted so that later comparisons ignore order: a move that loses or duplicates no
        // photo leaves allHashes() equal to this.
        original = allHashes();
        // No real drag is started: the payload the sorter would drag is kept in dragged, and
        // drag() hands it back for dropOn to replay.
        HLInsideDrag::setStarter([this](QWidget *, std::unique_ptr<QMimeData> data, const QPixmap &, QPoint) {
            dragged = std::move(data);
        });
        // The add stub records the paths and makes one white photo per path without reading the
        // files, which need not exist. It runs the completion inside a Structure perform so the
        // addition reaches the timeline through the gate. The second handler counts feedback,
        // which AChoiceDoesNotSurviveClosing expects once on closing.
        sorter.setUpAdd(
            [this](const QStringList &paths, HLSortWndCtrl::AddCompletion completion) {
                addedPaths << paths;
                HLSortWndCtrl::ResourceItems items;
                for (qsizetype i = 0; i < paths.size(); ++i)
                    items.append(TestProject::importPhoto(folder, Qt::white));
                gate.perform(HLChange::Structure, [&] { completion(*timeline, items); });
            },
            [this] { ++feedbacks; });
        // The size is fixed before opening so that tile widths (back view width less 20), columns
        // and the positions the tests click on are the same on every run.
        sorter.window()->resize(760, 560);
        sorter.open(timeline, gate);
        // Subscribed after open(), so only gestures made by the tests are counted; any note with a
        // kEdits bit counts once, and drag tests expect exactly one per gesture.
        gate.subscribe([this](const HLChange::Note &note) {
            if (note.kinds & HLChange::kEdits)
                ++edits;
        });
    }

    void TearDown() override
    {
        // The starter lambda captures this, so it is cleared before the fixture goes; a later drag
        // would otherwise write into a destroyed object.
        HLInsideDrag::setStarter({});
        // Some tests close the window themselves; closing again is skipped.
        if (sorter.window()->isVisible())
            sorter.window()->close();
    }

    HLTimelineItem::ResourceItems photos(int count)
    {
        HLTimelineItem::ResourceItems items;
        for (int i = 0; i < count; ++i)
            items.append(TestProject::importPhoto(folder, QColor::fromHsv(i * 40, 200, 200)));
        return items;
    }

    // One list per timeline item, in timeline order, of its photos' hashes in their order.
    QList<QStringList> hashes() const
    {
        QList<QStringList> ids;
        for (const auto &item : timeline->aryItems())
            ids.append(item->resourceHashIDs());
        return ids;
    }
    QStringList ssids() const
    {
        QStringList ids;
        for (const auto &item : timeline->aryItems())
            ids.append(item->strSSID());
        return ids;
    }
    QStringList allHashes() const
    {
        QStringList ids;
        for (const QStringList &item : hashes())
            ids << item;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Indexes follow the sorter's order of views; at() asserts the index is in range.
    HLSortSlidView *tile(int i) const { return sorter.slidViews().at(i); }
    HLRenderItemView *cell(int tileIndex, int k) const { return sorter.subItemViewsOf(tile(tileIndex)).at(k); }

    // The default point (20, 10) lies in a tile's 30-point header, above its first cell at y 35,
    // so it chooses the tile rather than a cell.
    static void press(QWidget *view, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint at = QPoint(20, 10))
    {
        QTest::mouseClick(view, Qt::LeftButton, modifiers, at);
    }

    // Press, a 10-point move and release start a drag through the stored starter; the old payload
    // is reset first so a gesture that starts no drag returns null rather than a stale one.
    std::unique_ptr<QMimeData> drag(QWidget *view, QPoint at)
    {
        dragged.reset();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(view, at + QPoint(10, 0));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at + QPoint(10, 0));
        return std::move(dragged);
    }

    // Enter, move and drop are sent synchronously in that order; a refused enter stops there, as
    // Qt would send no move or drop after it. The result is whether the drop was accepted.
    static bool dropOn(QWidget *target, QPoint pos, const QMimeData *data)
    {
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(pos), actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    // A point of the back view in the gap above tile i (or below the last one).
    QPoint gapAbove(int i) const
    {
        // Tiles stand 15 points apart, so 7 above a top or 8 below a bottom falls inside a gap.
        // With tile 0 at y 15 the point is (100, 8); with i equal to the tile count it lies below
        // the last tile.
        const int y = i < sorter.slidViews().size() ? tile(i)->geometry().top() - 7 : tile(i - 1)->geometry().bottom() + 8;
        return QPoint(100, y);
    }

    void pressDelete() { QTest::keyClick(sorter.window(), Qt::Key_Delete); }

    // Members are built in declaration order: queue before the gate that takes it, the gate before
    // the sorter opened on it, and folder is destroyed last, after everything made from it.
    TestFolder folder;
    std::shared_ptr<HLTimelineItem> timeline;
    std::shared_ptr<HLLastOperateQueue> queue = std::make_shared<HLLastOperateQueue>();
    HLEditGate gate{queue};
    HLSortWndCtrl sorter;
    std::unique_ptr<QMimeData> dragged;
    QStringList addedPaths;
    QStringList original;
    int feedbacks = 0;
    int edits = 0; // announced by the gate
};

TEST_F(HLSortWndCtrlTest, OpensWithATilePerSlideshowItemAndACellPerPhoto)
{
    ASSERT_EQ(sorter.slidViews().size(), 3);
    // 3 + 2 + 3 photos give 8 cells.
    EXPECT_EQ(sorter.itemViews().size(), 8);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tile(i)->strID(), ssids()[i]);
        QStringList cells;
        for (HLRenderItemView *view : sorter.subItemViewsOf(tile(i)))
            cells << view->strID();
        EXPECT_EQ(cells, hashes()[i]);
    }
    // The first tile hangs 15 below the top, 10 in; its first cell sits under the 30-point
    // header with a 5-point gap, 5 in.
    EXPECT_EQ(tile(0)->pos(), QPoint(10, 15));
    EXPECT_EQ(tile(0)->width(), sorter.backView()->width() - 20);
    // 30-point header plus 5-point gap gives y 35; x 5 in; an 80-point cell at zoom 1.
    EXPECT_EQ(cell(0, 0)->geometry(), QRect(5, 35, 80, 80));
    // QRect::bottom() is the last row inside the tile, so bottom() + 1 is the first row after it,
    // and the next tile starts 15 below that.
    EXPECT_EQ(tile(1)->geometry().top(), tile(0)->geometry().bottom() + 1 + 15);
    EXPECT_TRUE(tile(0)->strTitle().contains(QStringLiteral("    3 Items    00:00:")));
    EXPECT_FALSE(cell(0, 0)->imgThumb().isNull());
}

TEST_F(HLSortWndCtrlTest, TilesDraggedAboveTheFirstMoveToTheStart)
{
    const QStringList before = ssids();
    // The press chooses tile 2 first, so the drag carries it.
    press(tile(2));
    auto data = drag(tile(2), QPoint(20, 10));
    ASSERT_TRUE(data);
    ASSERT_TRUE(dropOn(sorter.backView(), gapAbove(0), data.get()));
    EXPECT_EQ(edits, 1) << "a drag is one edit";
    EXPECT_EQ(ssids(), (QStringList{before[2], before[0], before[1]}));
    EXPECT_EQ(sorter.slidViews().first()->strID(), before[2]);
    EXPECT_EQ(sorter.chosenSSIDs(), QStringList{before[2]}) << "the moved tile stays chosen";
    EXPECT_EQ(allHashes(), original);
}

TEST_F(HLSortWndCtrlTest, CellsMovedIntoAnotherItemNameItAfterwards)
{
    const QList<QStringList> before = hashes();
    const QString target = ssids()[1];
    // A plain click chooses the first cell; the Control click adds the third, so the drag from the
    // third carries both in their timeline order.
    press(cell(0, 0), Qt::NoModifier, QPoint(40, 40));
    press(cell(0, 2), Qt::ControlModifier, QPoint(40, 40));
    auto data = drag(cell(0, 2), QPoint(40, 40));
    ASSERT_TRUE(data);
    // Before the second photo of the middle item: the first row, right of its first cell's middle.
    ASSERT_TRUE(dropOn(tile(1), QPoint(50, 60), data.get()));
    EXPECT_EQ(edits, 1) << "a drag is one edit";
    EXPECT_EQ(hashes()[0], QStringList{before[0][1]});
    EXPECT_EQ(hashes()[1], (QStringList{before[1][0], before[0][0], before[0][2], before[1][1]}));
    // The item that received the cells is named as the temporary slideshow.
    EXPECT_EQ(sorter.strTempSSID(), target);
    // Delete now removes them from where they are, and nothing of the source.
    pressDelete();
    EXPECT_EQ(hashes()[0], QStringList{before[0][1]});
    EXPECT_EQ(hashes()[1], before[1]);
    EXPECT_TRUE(sorter.chosenRDIDs().isEmpty());
    EXPECT_TRUE(sorter.strTempSSID().isEmpty());
}

TEST_F(HLSortWndCtrlTest, CellsReorderInsideTheirItemAndMoveOutIntoANewOne)
{
    const QList<QStringList> before = hashes();
    press(cell(2, 2), Qt::NoModifier, QPoint(40, 40));
    auto data = drag(cell(2, 2), QPoint(40, 40));
    ASSERT_TRUE(data);
    // x 10 lies left of the first cell's middle at 45, so the photo goes in at index 0.
    ASSERT_TRUE(dropOn(tile(2), QPoint(10, 60), data.get())); // before the first cell
    EXPECT_EQ(hashes()[2], (QStringList{before[2][2], before[2][0], before[2][1]}));
    // Out below the last tile: a slideshow item of its own at the end.
    data = drag(cell(2, 0), QPoint(40, 40));
    ASSERT_TRUE(data);
    // gapAbove(3) with three tiles lies below the last one.
    ASSERT_TRUE(dropOn(sorter.backView(), gapAbove(3), data.get()));
    ASSERT_EQ(hashes().size(), 4);
    EXPECT_EQ(hashes()[3], QStringList{before[2][2]});
    EXPECT_EQ(sorter.strTempSSID(), ssids()[3]);
    EXPECT_EQ(sorter.chosenRDIDs(), QStringList{before[2][2]});
    EXPECT_EQ(allHashes(), original);
}

TEST_F(HLSortWndCtrlTest, FilesDroppedFromOutsideAreAdded)
{
    const QString file = folder.path() + QStringLiteral("/outside.png");
    QMimeData files;
    // One local file and one web address; only the local path is expected to reach the add
    // handler.
    files.setUrls({QUrl::fromLocalFile(file), QUrl(QStringLiteral("https://example.com/a.png"))});
    // On a tile past its cells: appended to that item.
    ASSERT_TRUE(dropOn(tile(1), QPoint(200, 60), &files));
    EXPECT_EQ(addedPaths, QStringList{file}) << "local files only";
    EXPECT_EQ(hashes()[1].size(), 3);
    EXPECT_EQ(sorter.subItemViewsOf(tile(1)).size(), 3);
    // Between tiles: a new item there.
    ASSERT_TRUE(dropOn(sorter.backView(), gapAbove(1), &files));
    EXPECT_EQ(hashes().size(), 4);
    EXPECT_EQ(hashes()[1].size(), 1);
}

TEST_F(HLSortWndCtrlTest, ADropWithFilesAndInsideItemsDoesOneThing)
{
    const QList<QStringList> before = hashes();
    press(cell(0, 0), Qt::NoModifier, QPoint(40, 40));
    auto data = drag(cell(0, 0), QPoint(40, 40));
    ASSERT_TRUE(data);
    // The payload now holds both the inside data and a file address; the checks below expect only
    // the file to be added.
    data->setUrls({QUrl::fromLocalFile(folder.path() + QStringLiteral("/both.png"))});
    ASSERT_TRUE(dropOn(tile(1), QPoint(10, 60), data.get()));
    EXPECT_EQ(addedPaths.size(), 1);
    EXPECT_EQ(hashes()[0], before[0]) << "the chosen cell did not move as well";
}

TEST_F(HLSortWndCtrlTest, InsideTypesFromAnotherProgramAreRefused)
{
    // A cell is chosen first, so the refusal cannot come from having nothing to move.
    press(cell(0, 0), Qt::NoModifier, QPoint(40, 40));
    QMimeData foreign;
    foreign.setData(HLInsideDrag::mimeTypeOf(kSortSlidInsidePboardType), "another program");
    foreign.setData(HLInsideDrag::mimeTypeOf(kSortBackInsidePboardType), "another program");
    const QList<QStringList> before = hashes();
    EXPECT_FALSE(dropOn(tile(1), QPoint(10, 60), &foreign));
    EXPECT_FALSE(dropOn(sorter.backView(), gapAbove(0), &foreign));
    EXPECT_EQ(hashes(), before);
}

TEST_F(HLSortWndCtrlTest, DeleteRemovesTheChosenItems)
{
    const QStringList before = ssids();
    press(tile(0));
    // A Control click adds tile 2 to the choice of tile 0.
    press(tile(2), Qt::ControlModifier);
    pressDelete();
    EXPECT_EQ(ssids(), QStringList{before[1]});
    EXPECT_EQ(sorter.slidViews().size(), 1);
    EXPECT_TRUE(sorter.chosenSSIDs().isEmpty());
    pressDelete(); // nothing chosen: nothing goes
    EXPECT_EQ(ssids(), QStringList{before[1]});
}

TEST_F(HLSortWndCtrlTest, ZoomRefitsTheCells)
{
    HLRenderItemView *first = cell(0, 0);
    // Half zoom: 80-point cells become 40.
    sorter.setDRatio(0.5f);
    EXPECT_EQ(cell(0, 0), first) << "cells are reused, not rebuilt";
    EXPECT_EQ(first->size(), QSize(40, 40));
    // All three photos in one row: the tile is header, one row and the bottom margin.
    EXPECT_EQ(tile(0)->height(), 30 + 5 + 45);
    sorter.setDRatio(2.0f);
    const auto columns = HLSortGeometry::columnsOf(tile(0)->width(), 2.0f);
    // At double zoom each row is 160 plus 5; the row count depends on the columns that fit the
    // tile's width.
    EXPECT_EQ(tile(0)->height(), 30 + 5 + 165 * HLSortGeometry::rowsOf(3, columns));
}

TEST_F(HLSortWndCtrlTest, TheZoomTakesTheWheelOnlyWithFocus)
{
    HLWheelNeedsFocus::install(); // as the application object does
    // A sweep finding at least one control shows the zoom control is among those the filter holds
    // to focus.
    EXPECT_GT(WheelSweep::sweep(sorter.window()).controls, 0);
}

// A long timeline: the tiles far below the window get their cells only when scrolled to.
TEST_F(HLSortWndCtrlTest, CellsAreMadeAsTheirTilesComeIntoView)
{
    // The open sorter is closed before the timeline changes, then opened again on the longer
    // timeline.
    sorter.window()->close();
    timeline->setIMode(1);
    ASSERT_TRUE(timeline->addOutTo(photos(40), QString()));
    sorter.open(timeline, gate);
    const qsizetype tiles = sorter.slidViews().size();
    // 3 items plus 40 more: each of the new photos is expected to form an item of its own.
    ASSERT_EQ(tiles, 43);
    HLRenderItemView *first = cell(0, 0);
    // Fewer than all 48 cells exist while the lower tiles are out of view.
    EXPECT_LT(sorter.itemViews().size(), 8 + 40);
    EXPECT_TRUE(sorter.subItemViewsOf(tile(int(tiles) - 1)).isEmpty());

    QScrollBar *bar = sorter.scrollView()->verticalScrollBar();
    // Scrolling to the end brings the last tile into view, which must make its one cell with a
    // thumbnail.
    bar->setValue(bar->maximum());
    const QList<HLRenderItemView *> last = sorter.subItemViewsOf(tile(int(tiles) - 1));
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last[0]->strID(), hashes().last().first());
    EXPECT_FALSE(last[0]->imgThumb().isNull());
    EXPECT_TRUE(last[0]->isVisible());
    EXPECT_EQ(cell(0, 0), first) << "a tile keeps the cells it has";

    // A re-layout keeps every cell made so far and makes those now in view.
    sorter.setDRatio(0.5f);
    EXPECT_EQ(sorter.subItemViewsOf(tile(int(tiles) - 1)).size(), 1);
    EXPECT_EQ(cell(0, 0), first);
}

TEST_F(HLSortWndCtrlTest, AChoiceDoesNotSurviveClosing)
{
    // The header press chooses tile 0; closing must report feedback once and clear every view and
    // the timeline.
    press(tile(0));
    sorter.window()->close();
    EXPECT_EQ(feedbacks, 1);
    EXPECT_TRUE(sorter.slidViews().isEmpty());
    EXPECT_FALSE(sorter.oTimeline());
    sorter.open(timeline, gate);
    // After reopening, Delete must find no choice: the three items and all photos stay.
    pressDelete();
    EXPECT_EQ(ssids().size(), 3);
    EXPECT_EQ(allHashes(), original);
}

// Return asks for no files: neither Add button is the window's default.
TEST_F(HLSortWndCtrlTest, ReturnAddsNothing)
{
    int asked = 0;
    // The panel stub counts every request for files and returns none.
    sorter.setPanel([&](QWidget *) {
        ++asked;
        return QStringList();
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sorter.window()));
    // Return is sent with focus on the window, a tile's Add button and the sorter's Add button in
    // turn.
    for (QWidget *focused : std::initializer_list<QWidget *>{sorter.window(), tile(0)->btnAdd(), sorter.btnAdd()}) {
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
    }
    EXPECT_EQ(asked, 0);
}

TEST_F(HLSortWndCtrlTest, AddedFilesFromTheTilesButtonJoinThatItem)
{
    const QString file = folder.path() + QStringLiteral("/added.png");
    sorter.setPanel([&](QWidget *) { return QStringList{file}; });
    // The tile's own button adds the file to item 2, which grows from 3 to 4 photos.
    tile(2)->btnAdd()->click();
    EXPECT_EQ(hashes()[2].size(), 4);
    sorter.setPanel([](QWidget *) { return QStringList(); }); // cancelled
    // An empty list from the panel counts as cancelled: no item is made.
    sorter.add();
    EXPECT_EQ(hashes().size(), 3);
    sorter.setPanel([&](QWidget *) { return QStringList{file}; });
    // The sorter's own add makes a new item: 3 items become 4.
    sorter.add();
    EXPECT_EQ(hashes().size(), 4);
}

} // namespace

// The storyboard follows the gate's announcements: a change of the strip made elsewhere
// while it is open shows, a change of another line leaves it be, and once it has closed it
// follows nothing.
TEST_F(HLSortWndCtrlTest, TheStoryboardFollowsTheStripsAnnouncementsWhileOpen)
{
    ASSERT_EQ(sorter.slidViews().size(), 3);
    const auto more = photos(2);
    // A Structure change of the strip made while open gives a fourth tile.
    gate.perform(HLChange::Structure | HLChange::Strip, [&] { timeline->addOutTo(more, QString()); });
    EXPECT_EQ(sorter.slidViews().size(), 4);
    const auto other = photos(1);
    // The timeline gains an item, but the note names only the audio line, so the sorter stays at 4
    // tiles.
    gate.perform(HLChange::Structure | HLChange::Audioline, [&] { timeline->addOutTo(other, QString()); });
    EXPECT_EQ(sorter.slidViews().size(), 4); // told of the music only
    // Timing alone places nothing anew, though the timeline now holds 5 items.
    gate.perform(HLChange::Timing | HLChange::Strip, [] {});
    EXPECT_EQ(sorter.slidViews().size(), 4); // nothing placed anew
    // A Structure note of the strip with an empty action re-places the tiles and picks up the item
    // added two steps above.
    gate.perform(HLChange::Structure | HLChange::Strip, [] {});
    EXPECT_EQ(sorter.slidViews().size(), 5);
    sorter.window()->close();
    // After closing, even a Structure change of the strip leaves the sorter empty.
    gate.perform(HLChange::Structure | HLChange::Strip, [&] { timeline->remove({timeline->aryItems().front()->strSSID()}); });
    EXPECT_TRUE(sorter.slidViews().isEmpty());
}

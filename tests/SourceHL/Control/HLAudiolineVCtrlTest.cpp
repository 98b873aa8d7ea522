/*
 * Drives the audio line's controller through its view with real Qt events, then checks the model
 * and what the controller reports back. The suite imports five one-second tones once. Each test
 * puts them on a fresh audio line and hooks the controller's warning and status callbacks to
 * counters. Inner drags go to a starter that captures them instead of running them, and file-drop
 * notifications are collected. Edits announced through the gate that touch the audio line make the
 * controller refresh its cells, as its owner would.
 */
#include "Platform/Foundation/HLNotificationCenter.h"
#include "SourceHL/Control/HLAudiolineVCtrl.h"

#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/View/HLAudioItemView.h"
#include "SourceHL/View/HLAudiolineBackView.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "tests/support/TestProject.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Five clips of 1 s each in a row 1200 points wide.
class HLAudiolineVCtrlTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite, so the folder and the tones outlive every test until
    // TearDownTestSuite frees them.
    static void SetUpTestSuite()
    {
        folder = new TestFolder;
        TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf);
        TestProject::setUpPools(*folder);
        for (int i = 0; i < 5; ++i)
            tones.push_back(TestProject::importTone(*folder, 1.0));
    }
    static void TearDownTestSuite()
    {
        tones.clear();
        delete folder;
    }
    void SetUp() override
    {
        // The line follows the gate's announcements, as the main window makes it.
        gate.subscribe([this](const HLChange::Note &note) {
            // Only edit kinds touching the audio line refresh the cells; announcements about other
            // lines leave them alone.
            if ((note.kinds & HLChange::kEdits) && note.touches(HLChange::Audioline))
                ctrl.updateUI();
        });
        ASSERT_EQ(tones.size(), 5u);
        for (const auto &tone : tones)
            ASSERT_TRUE(tone);
        audioline = HLAudiolineItem::audioline();
        audioline->add(tones);
        ctrl.setupWarning([this] { ++warnings; });
        ctrl.setupStatus([this](const QString &auid) { statuses << auid; }, [this] { ++edits; },
                         [this] { ++contents; });
        // The model must be given before the first updateUI, which builds the cells from it.
        ctrl.updateModel(audioline);
        ctrl.updateUI();
        // Cells are 200 wide, so five fill 0 to 1000 and leave empty room up to 1200, where a drop
        // goes to the end.
        ctrl.view()->resize(1200, 50);
        ctrl.view()->show();
        // This starter stands in for the system drag loop: it keeps the source and payload so a
        // test can drop that payload itself with dropAt.
        HLInsideDrag::setStarter([this](QWidget *source, std::unique_ptr<QMimeData> data, const QPixmap &, QPoint) {
            dragSource = source;
            dragData = std::move(data);
        });
        HLNotificationCenter::defaultCenter().addObserver(
            this, AudiolineVCtrlBackInsertNotification,
            [this](const QString &, const QVariantMap &info) { announced << info; });
    }
    void TearDown() override
    {
        // Both the starter and the observer capture this fixture, so both are reset before it is
        // destroyed.
        HLInsideDrag::setStarter({});
        HLNotificationCenter::defaultCenter().removeObserver(this);
    }

    QStringList order() const
    {
        QStringList ids;
        for (const auto &item : audioline->aryItems())
            ids << item->strAUID();
        return ids;
    }
    // Enter, move and drop at x, as a real drag delivers them; whether the drop was taken.
    bool dropAt(int x, const QMimeData *data)
    {
        QDragEnterEvent enter(QPoint(x, 25), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(ctrl.view(), &enter);
        // A refused enter ends here, so an unwanted payload never reaches the drop handler and the
        // result is false.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(x, 25), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(ctrl.view(), &drop);
        return drop.isAccepted();
    }

    static inline TestFolder *folder = nullptr;
    static inline std::vector<std::shared_ptr<HLResourceItem>> tones;
    std::shared_ptr<HLAudiolineItem> audioline;
    HLEditGate gate{std::make_shared<HLLastOperateQueue>()};
    // Declared after gate, so the gate is built first and the controller gets a live one.
    HLAudiolineVCtrl ctrl{gate};
    int warnings = 0, edits = 0, contents = 0;
    QStringList statuses;
    QWidget *dragSource = nullptr;
    std::unique_ptr<QMimeData> dragData;
    QList<QVariantMap> announced;
};

TEST_F(HLAudiolineVCtrlTest, CellsRunLeftToRightWhateverTheClipsLast)
{
    const auto &views = ctrl.aryAudioItemViews();
    ASSERT_EQ(views.size(), 5);
    for (int k = 0; k < 5; ++k) {
        // Cell k starts at 200 * k, e.g. the third covers 400 to 600, and holds the k-th clip of
        // the model.
        EXPECT_EQ(views[k]->geometry(), QRect(200 * k, 0, 200, 50));
        EXPECT_EQ(views[k]->strID(), order()[k]);
    }
    // Play mode 0 shows the looping text under every clip; mode 1 the clip's own range.
    EXPECT_EQ(views[1]->shownInfo(), "Loop play all audios");
    audioline->setEnType(1);
    ctrl.updateUI();
    // Changing the play mode updates the existing cells' text rather than replacing them.
    EXPECT_EQ(ctrl.aryAudioItemViews()[1], views[1]); // the cells are kept
    EXPECT_EQ(views[1]->shownInfo(), "{00:00:01 -- 00:00:02}");
}

TEST_F(HLAudiolineVCtrlTest, CaptionsOfTheClipsRange)
{
    HLAudioItemView *view = HLAudioItemView::audioItemViewOf("a", "Song");
    ASSERT_TRUE(view);
    // The title shows stop minus start in whole seconds: 3675 - 75.5 = 3599.5 gives 00:59:59.
    // Hours do not wrap, so 108005 s reads 30:00:05.
    const struct
    {
        float start, stop;
        const char *title, *info;
    } cases[] = {
        {75.5f, 3675, "Song  00:59:59", "{00:01:15 -- 01:01:15}"},
        {0, 0, "Song  00:00:00", "{00:00:00 -- 00:00:00}"},
        {0, 36000 * 3 + 5, "Song  30:00:05", "{00:00:00 -- 30:00:05}"},
    };
    for (const auto &c : cases) {
        view->updateStart(c.start, c.stop);
        EXPECT_EQ(view->strTitle(), c.title);
        EXPECT_EQ(view->strInfo(), c.info);
    }
    // A negative start, or a stop before the start, is refused with logic_error.
    EXPECT_THROW(view->updateStart(-1, 2), std::logic_error);
    EXPECT_THROW(view->updateStart(3, 2), std::logic_error);
    EXPECT_EQ(HLAudioItemView::audioItemViewOf("a", QString()), nullptr);
    EXPECT_EQ(HLAudioItemView::audioItemViewOf(QString(), "Song"), nullptr);
    // This view was made outside the controller, so the test deletes it.
    delete view;
}

TEST_F(HLAudiolineVCtrlTest, ChoosingAndDoubleClicking)
{
    HLAudioItemView *third = ctrl.aryAudioItemViews()[2];
    // The double click's first press chooses the third clip and reports its id; only a double
    // click on an already chosen cell reports an edit.
    QTest::mouseDClick(third, Qt::LeftButton, {}, QPoint(100, 25));
    EXPECT_EQ(statuses, QStringList{order()[2]});
    EXPECT_EQ(edits, 0); // the double click's first press chose it
    QTest::mouseDClick(third, Qt::LeftButton, {}, QPoint(100, 25));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(ctrl.strAUID(), order()[2]);
    // Choosing another cell unchooses the third and adds a second status.
    QTest::mouseClick(ctrl.aryAudioItemViews()[0], Qt::LeftButton, {}, QPoint(100, 25));
    EXPECT_FALSE(third->bIsChosen());
    EXPECT_EQ(statuses.size(), 2);
    EXPECT_EQ(warnings, 0);
}

TEST_F(HLAudiolineVCtrlTest, CarryingAClipMovesItBeforeTheCellAtTheDrop)
{
    const QStringList before = order();
    HLAudioItemView *first = ctrl.aryAudioItemViews()[0];
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(100, 25));
    QTest::mouseMove(first, QPoint(101, 25)); // any movement carries it at once
    ASSERT_EQ(dragSource, first);
    // Starting the carry leaves the order alone; only the drop moves the clip.
    EXPECT_EQ(order(), before);
    EXPECT_EQ(warnings, 0);
    // Right half of the third cell: before the fourth clip.
    EXPECT_TRUE(dropAt(500, dragData.get()));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(101, 25));
    // Clip 0 is taken out and put before the old fourth clip, giving 1, 2, 0, 3, 4. Its cell is
    // reused at x 400, contents is reported once, and nothing is announced since no files came.
    EXPECT_EQ(order(), (QStringList{before[1], before[2], before[0], before[3], before[4]}));
    EXPECT_EQ(ctrl.aryAudioItemViews()[2], first);
    EXPECT_EQ(first->geometry().x(), 400);
    EXPECT_EQ(contents, 1);
    EXPECT_TRUE(announced.isEmpty());
    // Far right of the last cell: to the end.
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(10, 25));
    QTest::mouseMove(first, QPoint(30, 25));
    EXPECT_TRUE(dropAt(1150, dragData.get()));
    EXPECT_EQ(order().last(), before[0]);
    // After a drop the drop marker is reset to -1.
    EXPECT_EQ(ctrl.view()->iDropIndex(), -1);
}

TEST_F(HLAudiolineVCtrlTest, DroppedFilesAreAnnouncedWithTheClipTheyGoBefore)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/music/a.mp3"), QUrl::fromLocalFile("/notes/b.txt")});
    QDragEnterEvent enter(QPoint(99, 25), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(ctrl.view(), &enter);
    // x 99 is left of cell 0's midpoint at 100, so the marker is 0; at x 100 it becomes 1.
    EXPECT_EQ(ctrl.view()->iDropIndex(), 0);
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(QPoint(100, 25), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(ctrl.view(), &move);
    EXPECT_EQ(ctrl.view()->iDropIndex(), 1);

    EXPECT_TRUE(dropAt(99, &files));
    ASSERT_EQ(announced.size(), 1);
    // The paths are announced as given, the text file included, with the id of the clip they go
    // before.
    EXPECT_EQ(announced[0].value("Paths").toStringList(), (QStringList{"/music/a.mp3", "/notes/b.txt"}));
    EXPECT_EQ(announced[0].value("AUID").toString(), order()[0]);
    // Past the last cell there is no clip to go before, so the announcement has no AUID.
    EXPECT_TRUE(dropAt(5000, &files));
    ASSERT_EQ(announced.size(), 2);
    EXPECT_FALSE(announced[1].contains("AUID"));
    EXPECT_EQ(contents, 0); // the main window imports; this line changes nothing
    // Each file drop warns once: two drops, two warnings.
    EXPECT_EQ(warnings, 2);

    // Anything else, and clips of another program, are refused without a marker.
    QMimeData text;
    text.setText("hello");
    EXPECT_FALSE(dropAt(300, &text));
    QMimeData foreign;
    // The inner type arriving without a drag started here is refused like plain text.
    foreign.setData(HLInsideDrag::mimeTypeOf(HLInsideDrag::kAudiolineInsidePboardType), order()[0].toUtf8());
    EXPECT_FALSE(dropAt(300, &foreign));
    EXPECT_EQ(ctrl.view()->iDropIndex(), -1);
}

TEST_F(HLAudiolineVCtrlTest, DeletingTheChosenClip)
{
    // With nothing chosen, deleting does nothing and warns nothing.
    ctrl.deleteTheChosen();
    EXPECT_EQ(warnings, 0);
    const QString second = order()[1];
    QTest::mouseClick(ctrl.aryAudioItemViews()[1], Qt::LeftButton, {}, QPoint(100, 25));
    ctrl.deleteTheChosen();
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(order().size(), 4);
    EXPECT_FALSE(order().contains(second));
    EXPECT_EQ(ctrl.aryAudioItemViews().size(), 4);
    // The cells after the deleted one close up, so the old third cell now starts at 200.
    EXPECT_EQ(ctrl.aryAudioItemViews()[1]->geometry().x(), 200);
    // After the deleted id, the cleared choice is reported as an empty id.
    EXPECT_EQ(statuses, (QStringList{second, QString()}));
    EXPECT_EQ(contents, 1);
}

} // namespace

// The crop view on real widgets: moves, resizes from each corner and edge, arrow-key nudges,
// its limit and its minimum, through synthetic mouse and key events.
#include "SourceHL/Editors/HLCropView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Rect = HLCropGeometry::Rect;

// The crop view sits in a 400 by 300 parent. Its picture limit is (50, 50, 300, 200), and its
// displayed frame is (100, 100, 100, 60), both y-up. Every Rect is x, y, width, height, with y
// counted from the bottom.
class HLCropViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(400, 300);
        crop = new HLCropView(&parent);
        // Each feedback callback adds one to feedbacks, so the tests can count the reports of each
        // action.
        crop->setup([this] { ++feedbacks; });
        crop->setLimitedRect({50, 50, 300, 200}); // the picture, y-up
        crop->setRctDisplayFrame({100, 100, 100, 60});
        parent.show();
        // The parent is awaited until it is exposed so that the synthetic events reach the view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // y-up in the crop view to the parent's y-down.
    QPoint inParent(double x, double y) const
    {
        // This flips y against the view's height. For example, in the 72-high view, y = 3 becomes
        // 69 in y-down view coordinates before mapping to the parent.
        return crop->mapToParent(QPoint(int(x), crop->height() - int(y)));
    }
    // Presses at (x, y) of the view (y-up) and drags by each (dx, dy) (y-up) from there; the
    // events go to the view wherever it has moved to.
    void drag(double x, double y, const QList<QPoint> &steps)
    {
        // Each step is measured from the press point and not added to the last step. Every point
        // is mapped back into the view's own coordinates because the view moves with the frame.
        const QPoint at = inParent(x, y);
        QTest::mousePress(crop, Qt::LeftButton, {}, crop->mapFromParent(at));
        QPoint last = at;
        for (const QPoint step : steps) {
            last = at + QPoint(step.x(), -step.y());
            QTest::mouseMove(crop, crop->mapFromParent(last));
        }
        // The release happens at the last step's point, or at the press point when there are no
        // steps.
        QTest::mouseRelease(crop, Qt::LeftButton, {}, crop->mapFromParent(last));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(crop, k, modifiers); }

    QWidget parent;
    HLCropView *crop = nullptr;
    int feedbacks = 0;
};

TEST_F(HLCropViewTest, ASmallRectangleGrowsToTheMinimum)
{
    // The 10 by 10 frame is grown to the 24 by 24 minimum. The view's frame rect adds 6 on each
    // side, so 60 − 6 = 54 and 24 + 12 = 36. The geometry's y is the flip 300 − 54 − 36.
    crop->setRctDisplayFrame({60, 60, 10, 10});
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{60, 60, 24, 24}));
    EXPECT_EQ(crop->frameRect(), (Rect{54, 54, 36, 36}));
    EXPECT_EQ(crop->dCropRatio(), 1);
    EXPECT_EQ(crop->geometry(), QRect(54, 300 - 54 - 36, 36, 36));
    EXPECT_EQ(feedbacks, 0);
}

TEST_F(HLCropViewTest, EachCornerAndEdgeResizesWithTheOppositeSidesInPlace)
{
    // The view is 112 by 72, which is the 100 by 60 frame plus the 6-point band on each side.
    const double w = 112, h = 72;
    struct Case
    {
        const char *what;
        double x, y;
        QPoint step;
        Rect display;
        qint64 resizeType, stationary;
    };
    // Corners give resize type 0, the left and right edges give 1, and the top and bottom edges
    // give 2. An edge drag ignores the other axis. For example, the left edge moved by (−10, 30)
    // changes only x and width.
    const Case cases[] = {
        {"lower left", 3, 3, {-10, -10}, {90, 90, 110, 70}, 0, 2},
        {"upper left", 3, h - 3, {-10, 10}, {90, 100, 110, 70}, 0, 3},
        {"upper right", w - 3, h - 3, {10, 10}, {100, 100, 110, 70}, 0, 0},
        {"lower right", w - 3, 3, {10, -10}, {100, 90, 110, 70}, 0, 1},
        {"left edge", 5, h / 2 + 1, {-10, 30}, {90, 100, 110, 60}, 1, 3},
        {"right edge", w - 5, h / 2 + 1, {-20, 30}, {100, 100, 80, 60}, 1, 0},
        {"top edge", w / 2 + 1, h - 5, {30, 15}, {100, 100, 100, 75}, 2, 0},
        {"bottom edge", w / 2 + 1, 5, {30, 15}, {100, 115, 100, 45}, 2, 1},
    };
    for (const Case &c : cases) {
        crop->setRctDisplayFrame({100, 100, 100, 60});
        feedbacks = 0;
        drag(c.x, c.y, {c.step});
        EXPECT_EQ(crop->enumResizeType(), c.resizeType) << c.what;
        EXPECT_EQ(crop->enumStationaryType(), c.stationary) << c.what;
        EXPECT_EQ(crop->rctDisplayFrame(), c.display) << c.what;
        EXPECT_EQ(feedbacks, 1) << c.what; // the drag step; neither the press nor the release
    }
}

TEST_F(HLCropViewTest, AResizeStopsAtThePicturesEdgeAndAtTheMinimum)
{
    // The lower-left corner is pulled 500 points out and held at the picture's (50, 50) corner.
    // Pushed 500 points in, it stops at the 24-point minimum: 200 − 24 = 176 and 160 − 24 = 136.
    drag(3, 3, {{-500, -500}});
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{50, 50, 150, 110})); // upper right stays at (200, 160)
    crop->setRctDisplayFrame({100, 100, 100, 60});
    drag(3, 3, {{500, 500}});
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{176, 136, 24, 24}));
    // A resize ratio of 2 doubles that minimum to 48, which puts the corner at 152, 112.
    crop->setDResizeRatio(2);
    crop->setRctDisplayFrame({100, 100, 100, 60});
    drag(3, 3, {{500, 500}});
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{152, 112, 48, 48}));
}

TEST_F(HLCropViewTest, APressOnTheBandsInnerEdgeIsDecidedAfresh)
{
    const double w = 112, h = 72;
    // The corner grab first leaves resize type 0 behind. The next press must not reuse it.
    drag(3, 3, {}); // a corner grab first
    ASSERT_EQ(crop->enumResizeType(), 0);
    // x = w − 12 lies just inside the frame next to the right band. That press is taken as a
    // resize of the right edge, and the y part of the step is ignored.
    drag(w - 12, h / 2 - 5, {{10, 20}});
    EXPECT_EQ(crop->enumDragType(), 1);
    EXPECT_EQ(crop->enumResizeType(), 1);
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{100, 100, 110, 60})); // only the right edge moved
}

TEST_F(HLCropViewTest, DraggingTheInsideMovesItWithinThePicture)
{
    // A press inside the frame moves it by the step, here (20, 10), taking (100, 100) to (120,
    // 110).
    drag(56, 36, {{20, 10}});
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{120, 110, 100, 60}));
    EXPECT_EQ(feedbacks, 1);
    // Both steps take it past the left limit, so it stays at x = 50. Pushed by 500, it stops at
    // 350 − 100 = 250 and 250 − 60 = 190.
    drag(56, 36, {{-300, 0}, {-290, 0}});
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{50, 110, 100, 60})); // held on the left edge
    drag(56, 36, {{500, 500}});
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{250, 190, 100, 60}));
    EXPECT_EQ(crop->dCropRatio(), 100.0 / 60.0);
}

// A drag's reports lie between its bounds, a release away from the last move reports the place
// it ends on, and a key's nudge has no bounds.
TEST_F(HLCropViewTest, ADragsReportsLieBetweenItsBounds)
{
    QStringList log;
    crop->setup([&] { log << "moved"; });
    crop->setupDrag([&] { log << "begin"; }, [&] { log << "end"; });
    // One begin, one moved for each move and one end. The frame ends at 100 + 30 = 130, because
    // steps are measured from the press.
    drag(56, 36, {{20, 10}, {30, 10}});
    EXPECT_EQ(log, (QStringList{"begin", "moved", "moved", "end"}));
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{130, 110, 100, 60}));

    log.clear();
    const QPoint at = inParent(56, 36);
    QTest::mousePress(crop, Qt::LeftButton, {}, crop->mapFromParent(at));
    QTest::mouseMove(crop, crop->mapFromParent(at + QPoint(10, 0)));
    // A release 10 points beyond the last move adds one more moved and carries the frame on to
    // 150.
    QTest::mouseRelease(crop, Qt::LeftButton, {}, crop->mapFromParent(at + QPoint(20, 0)));
    EXPECT_EQ(log, (QStringList{"begin", "moved", "moved", "end"}));
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{150, 110, 100, 60}));

    log.clear();
    key(Qt::Key_Left);
    EXPECT_EQ(log, QStringList{"moved"});
}

TEST_F(HLCropViewTest, ArrowKeysNudgeOnePointAndStopAtTheEdge)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double x, y;
    };
    // Each arrow moves the frame 1 point whatever modifier is held. Down lowers y because y is up.
    for (const Case c : {Case{Qt::Key_Left, {}, 99, 100}, {Qt::Key_Right, Qt::ShiftModifier, 101, 100},
                         {Qt::Key_Down, Qt::ControlModifier, 100, 99}, {Qt::Key_Up, Qt::AltModifier, 100, 101}}) {
        crop->setRctDisplayFrame({100, 100, 100, 60});
        feedbacks = 0;
        key(c.key, c.modifiers);
        EXPECT_EQ(crop->rctDisplayFrame(), (Rect{c.x, c.y, 100, 60})) << c.key;
        EXPECT_EQ(feedbacks, 1);
    }
    // At the picture's left edge, Left leaves the frame as it is. A key that is not an arrow
    // neither moves the frame nor reports.
    crop->setRctDisplayFrame({50, 100, 100, 60});
    key(Qt::Key_Left);
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{50, 100, 100, 60}));
    feedbacks = 0;
    key(Qt::Key_A);
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{50, 100, 100, 60}));
    EXPECT_EQ(feedbacks, 0);
}

TEST_F(HLCropViewTest, AFixedRatioRefitsAroundTheCentreAndResizesKeepingIt)
{
    // Ratio 1 refits around the centre (150, 130) with side 100, which gives (100, 80, 100, 100).
    // The frame then counts as not customised, and one feedback is sent.
    crop->updateDisplayByRatio(1);
    EXPECT_FALSE(crop->bIsCustomed());
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{100, 80, 100, 100}));
    EXPECT_EQ(feedbacks, 1);
    // The press lands on the upper-right corner of the now 112 by 112 view. A step of 20 in x
    // alone grows both sides to 120 and keeps the lower left at (100, 80).
    drag(112 - 3, 112 - 3, {{20, 0}});
    EXPECT_EQ(crop->rctDisplayFrame(), (Rect{100, 80, 120, 120}));
}

TEST(HLLimitedViewTest, ADragStopsOnTheLimitAndComesBackOnlyAsFarAsThePointerDoes)
{
    QWidget parent;
    parent.resize(300, 200);
    auto *view = new HLLimitedView(&parent);
    view->setFrameRect({100, 50, 100, 40});
    view->setLimitedRect({80, 20, 200, 160});
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // The frame is (100, 50, 100, 40) inside the limit (80, 20, 200, 160). Moving 60 left from the
    // press is stopped at x = 80, and moving back to 10 left puts it at 90, measured from the
    // press and not from the stop.
    const QPoint press(50, 20);
    const QPoint at = view->mapToParent(press);
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    QTest::mouseMove(view, view->mapFromParent(at - QPoint(60, 0)));
    EXPECT_EQ(view->frameRect(), (Rect{80, 50, 100, 40}));
    QTest::mouseMove(view, view->mapFromParent(at - QPoint(10, 0))); // measured from the press
    EXPECT_EQ(view->frameRect(), (Rect{90, 50, 100, 40}));
    QTest::mouseRelease(view, Qt::LeftButton, {}, view->mapFromParent(at - QPoint(10, 0)));
    // The release resets the drag start point to a default Point.
    EXPECT_EQ(view->pntDragStartPoint(), (HLCropGeometry::Point{}));

    // Another key clamps in place and is not handed on; a limit set later pulls it in.
    view->setLimitedRect({120, 20, 150, 160});
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(view, &other);
    EXPECT_TRUE(other.isAccepted());
    EXPECT_EQ(view->frameRect(), (Rect{120, 50, 100, 40}));
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(view->frameRect(), (Rect{120, 51, 100, 40}));
}

} // namespace

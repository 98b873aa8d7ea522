/*
 * Tests a view that draws a title over a widget and lets the user drag it or nudge it with the
 * arrow keys. The view reports the title's new centre as ratios of a limited frame. The fixture
 * builds item T1 with text, font, size, colour and centre 0.5/0.5, and sizes the view 400x300. Its
 * callback writes reported ratios back into the item's edit and counts each report. Mouse events
 * are sent at widget points converted from the view's y-up points.
 */
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/View/HLTextDisplayView.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class HLTextDisplayViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        item = HLTextItem::textItemOf(QStringLiteral("T1"));
        // Stops SetUp here on a null item, before edit() dereferences it.
        ASSERT_TRUE(item);
        edit().setStrText(QStringLiteral("Title"));
        edit().setStrFont(QStringLiteral("DejaVu Sans"));
        edit().setDFontSize(40);
        edit().setClFont(Qt::white);
        edit().setDCenterX(0.5f);
        edit().setDCenterY(0.5f);
        view.resize(400, 300);
        // The owner's part: it stores the new place (through the gate in the program).
        view.setUp([this](std::optional<float> x, std::optional<float> y) {
            // The view may report one coordinate alone; an absent one leaves that stored ratio as
            // it was.
            if (x)
                edit().setDCenterX(*x);
            if (y)
                edit().setDCenterY(*y);
            // Counts every report, including ones that move nothing, such as a letter key.
            ++feedbacks;
        });
        // The item is set before updateDisplay; until the display is built, the frame has zero
        // size, as the last test shows.
        view.setOItem(item);
        view.updateDisplay();
        view.show();
    }

    HLTextEdit &edit() { return *item->oTextEdit(); }

    // The widget point (y down) of a y-up view point.
    QPoint widgetPoint(float x, float y) const { return QPoint(qRound(x), qRound(view.height() - y)); }

    std::shared_ptr<HLTextItem> item;
    HLTextDisplayView view;
    int feedbacks = 0;
};

TEST_F(HLTextDisplayViewTest, DragFromInsideMovesTheCentreByTheDrag)
{
    // The limited frame is wider than the 400-point view, so the title can be pushed past the
    // view's edges.
    const HLViewRect limited = view.limitedFrame();
    ASSERT_GT(limited.width, 400);
    const HLViewPoint start = view.currentCenter();
    QTest::mousePress(&view, Qt::LeftButton, {}, widgetPoint(start.x, start.y));
    QTest::mouseMove(&view, widgetPoint(start.x + 10, start.y - 5));
    // A stored ratio is the centre's offset into the limited frame divided by its width: a drag of
    // +10 gives (start.x + 10 - limited.x) / limited.width.
    EXPECT_NEAR(edit().dCenterX(), (start.x + 10 - limited.x) / limited.width, 1e-6);
    // Widget y grows downward, so the point at start.y - 5 here is 5 points lower in the view's
    // y-up space.
    EXPECT_NEAR(edit().dCenterY(), (start.y - 5 - limited.y) / limited.height, 1e-6);
    EXPECT_GE(feedbacks, 1);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, widgetPoint(start.x + 10, start.y - 5));
}

TEST_F(HLTextDisplayViewTest, ADragsMovesLieBetweenItsBoundsAndOneFromOutsideHasNone)
{
    QStringList log;
    // Replaces the fixture's callback, so this test logs moves instead of counting them.
    view.setUp([&](std::optional<float>, std::optional<float>) { log << "moved"; });
    view.setUpDrag([&] { log << "begin"; }, [&] { log << "end"; });
    const HLViewPoint start = view.currentCenter();
    QTest::mousePress(&view, Qt::LeftButton, {}, widgetPoint(start.x, start.y));
    QTest::mouseMove(&view, widgetPoint(start.x + 10, start.y));
    QTest::mouseMove(&view, widgetPoint(start.x + 20, start.y));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, widgetPoint(start.x + 20, start.y));
    EXPECT_EQ(log, (QStringList{"begin", "moved", "moved", "end"}));
    log.clear();
    // A press outside the title at (5, 5) starts no drag, so neither the begin nor the end
    // callback fires.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&view, QPoint(100, 100));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(HLTextDisplayViewTest, DragFromOutsideMovesNothing)
{
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&view, QPoint(100, 100));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FLOAT_EQ(edit().dCenterX(), 0.5f);
    EXPECT_FLOAT_EQ(edit().dCenterY(), 0.5f);
    EXPECT_EQ(feedbacks, 0);
}

TEST_F(HLTextDisplayViewTest, DragStopsWhereTheTitleTouchesTheEdgeFromOutside)
{
    const HLViewPoint start = view.currentCenter();
    QTest::mousePress(&view, Qt::LeftButton, {}, widgetPoint(start.x, start.y));
    // A drag far past the corner clamps the ratios to 0 and 1 instead of carrying them beyond.
    QTest::mouseMove(&view, widgetPoint(start.x - 3000, start.y + 3000));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, widgetPoint(start.x - 3000, start.y + 3000));
    EXPECT_FLOAT_EQ(edit().dCenterX(), 0.0f);
    EXPECT_FLOAT_EQ(edit().dCenterY(), 1.0f);
    const HLViewRect frame = view.displayFrame();
    // At ratio 0 the frame's right edge sits on x = 0; at ratio 1 its bottom sits on y = 300, the
    // top of the y-up view.
    EXPECT_NEAR(frame.maxX(), 0, 1e-3); // right edge on the view's left edge
    EXPECT_NEAR(frame.y, 300, 1e-3);    // bottom edge on the view's top edge
}

TEST_F(HLTextDisplayViewTest, ArrowKeysMoveOnePointAndAnyKeyReports)
{
    const float width = view.limitedFrame().width;
    const float height = view.limitedFrame().height;
    QTest::keyClick(&view, Qt::Key_Right);
    // One key press moves one point, so the ratio changes by 1/width; a 500-wide frame would add
    // 0.002.
    EXPECT_NEAR(edit().dCenterX(), 0.5f + 1 / width, 1e-6);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_NEAR(edit().dCenterY(), 0.5f + 1 / height, 1e-6);
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_NEAR(edit().dCenterX(), 0.5f, 1e-6);
    EXPECT_NEAR(edit().dCenterY(), 0.5f, 1e-6);
    // Four keys moved the centre there and back, and each press reported once.
    EXPECT_EQ(feedbacks, 4);

    // A letter moves nothing but still reports, and re-clamps a ratio outside [0, 1].
    edit().setDCenterX(1.5f);
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_FLOAT_EQ(edit().dCenterX(), 1.0f);
    EXPECT_NEAR(edit().dCenterY(), 0.5f, 1e-6);
    EXPECT_EQ(feedbacks, 5);
}

TEST_F(HLTextDisplayViewTest, ZeroSizeViewNeverStoresNotANumber)
{
    // With empty text and a zero-size view, the limited frame can be empty; a step of 1/width
    // would then be no number.
    edit().setStrText(QString());
    edit().setDCenterX(0.3f);
    edit().setDCenterY(0.7f);
    view.updateDisplay();
    view.resize(0, 0);
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_FALSE(std::isnan(edit().dCenterX()));
    EXPECT_FALSE(std::isnan(edit().dCenterY()));
    EXPECT_FLOAT_EQ(edit().dCenterX(), 0.3f);
    EXPECT_FLOAT_EQ(edit().dCenterY(), 0.7f);
    // The keys still report, once each, though the ratios stay put.
    EXPECT_EQ(feedbacks, 2);
}

TEST_F(HLTextDisplayViewTest, ANewItemShowsOnlyTheFrameUntilItIsBuilt)
{
    auto other = HLTextItem::textItemOf(QStringLiteral("T2"));
    other->oTextEdit()->setDCenterX(0.5f);
    other->oTextEdit()->setDCenterY(0.5f);
    view.setOItem(other);
    const HLViewRect frame = view.displayFrame();
    // A new item whose display was never built has a zero-size frame at its centre ratio: half of
    // 400x300 is (200, 150).
    EXPECT_EQ(frame.width, 0);
    EXPECT_EQ(frame.height, 0);
    EXPECT_FLOAT_EQ(frame.x, 200);
    EXPECT_FLOAT_EQ(frame.y, 150);
}

} // namespace

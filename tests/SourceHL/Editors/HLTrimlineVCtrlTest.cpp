// The trim line on real widgets: presses and drags on the strip and the handles, over the
// trim records of a clip and of a music clip, with a player that logs what it is told.
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "SourceHL/Editors/HLMovieTrimPlayer.h"
#include "SourceHL/Editors/HLTrimUnitView.h"
#include "SourceHL/Editors/HLTrimlineVCtrl.h"
#include "SourceHL/Editors/HLTrimlineView.h"
#include "SourceHL/Model/Audioline/HLAudioEdit.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace G = HLTrimlineGeometry;

namespace {

// The strip's width in points; every ratio in these tests is a point offset divided by 400.
constexpr int kStripWidth = 400;

// A player that reports the playing flag and ratio the test sets, and logs each ratio it is told
// as "player r".
class LogPlayer : public TrimlinePlayerProtocol
{
public:
    bool isTrimPlaying() const override { return playing; }
    float trimPlayRatio() const override { return ratio; }
    void updateTrimPlayRatio(float r) override
    {
        ratio = r;
        // Logging into the shared list puts player moves in order with the reports and selection
        // writes.
        log->append(QStringLiteral("player %1").arg(r));
    }
    bool playing = false;
    float ratio = 0;
    QStringList *log = nullptr;
};

// A selection that logs its writes, for the order of a drag step.
class LogSelection : public TrimlineSelectionProtocol
{
public:
    // Holds a min and max ratio; each update stores the value and logs "min r" or "max r".
    LogSelection(float min, float max, QStringList *log) : min(min), max(max), log(log) {}
    float trimRatioMin() const override { return min; }
    float trimRatioMax() const override { return max; }
    void updateTrimRatioMin(float r) override { min = r, log->append(QStringLiteral("min %1").arg(r)); }
    void updateTrimRatioMax(float r) override { max = r, log->append(QStringLiteral("max %1").arg(r)); }
    float min, max;
    QStringList *log;
};

class HLTrimlineVCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host's width adds one side margin on each side, which leaves the strip exactly 400
        // points wide, as checked below.
        host.resize(kStripWidth + 2 * HLTrimlineVCtrl::kSideMargin, 80);
        ctrl.view()->setParent(&host);
        ctrl.view()->setGeometry(0, 10, host.width(), 44);
        host.show();
        // Waits for exposure so handle geometry and coordinate mapping are real before any press.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // The player appends to log on every ratio it is told, so the log is set before the player
        // is handed over.
        player->log = &log;
        ctrl.updatePlayer(player);
        ctrl.setBIsEnable(true);
        // Each reported unit type is logged as its integer value.
        ctrl.setupDidChange([this](HLTrimlineVCtrl::TrimUnitType type) { log.append(QStringLiteral("report %1").arg(type)); });
        ASSERT_EQ(ctrl.vTrimline()->width(), kStripWidth);
    }

    void pressStrip(float ratio)
    {
        // y 15 lies inside the 44-point-high view; x is the ratio times the strip width.
        QTest::mouseClick(ctrl.vTrimline(), Qt::LeftButton, {}, QPoint(int(ratio * kStripWidth), 15));
    }
    // A point inside the handle's polygon, y-down in the handle.
    static QPoint grip(HLTrimUnitView *unit)
    {
        // Each handle type gets a grip point inside its own shape.
        switch (unit->enumType()) {
        case G::TrimUnitMin: return {14, 13};
        case G::TrimUnitMax: return {2, 13};
        default: return {8, 9};
        }
    }
    // Presses the handle and drags it by each of the steps (points, from the press); the
    // events go to the pressed handle, wherever it has moved to.
    void drag(HLTrimUnitView *unit, const QList<int> &steps)
    {
        // at is the press point in host coordinates, fixed before any move, so each step is
        // measured from the press.
        const QPoint at = unit->mapTo(&host, grip(unit));
        QTest::mousePress(unit, Qt::LeftButton, {}, grip(unit));
        for (int step : steps)
            QTest::mouseMove(unit, unit->mapFrom(&host, at + QPoint(step, 0)));
        // With no steps, the release lands where the press was.
        QTest::mouseRelease(unit, Qt::LeftButton, {}, unit->mapFrom(&host, at + QPoint(steps.isEmpty() ? 0 : steps.last(), 0)));
    }
    void setSelections(const std::vector<HLTrimlineVCtrl::Selection> &selections)
    {
        // Selections are set first, then the first one (or none) is chosen, then the handles are
        // laid out.
        ctrl.updateSeletions(selections);
        ctrl.selectSeletion(selections.empty() ? nullptr : selections.front());
        ctrl.updateInterface();
    }

    QWidget host;
    HLTrimlineVCtrl ctrl;
    std::shared_ptr<LogPlayer> player = std::make_shared<LogPlayer>();
    QStringList log;
};

TEST_F(HLTrimlineVCtrlTest, WithoutSelectionsAStripPressMovesThePlayerEvenInLoopPlay)
{
    ctrl.setBTrimLoopPlay(true);
    player->playing = true;
    pressStrip(0.37f);
    // One player move and one report, and no selection write.
    EXPECT_EQ(log, QStringList({"player 0.37", "report 1"}));
    EXPECT_TRUE(ctrl.aryUnitMins().isEmpty());
    EXPECT_TRUE(ctrl.vUnitMid()->isVisible());
    // The play handle's tip stands on the new ratio.
    EXPECT_NEAR(ctrl.vUnitMid()->dNow(), 0.37, 1e-6);
}

TEST_F(HLTrimlineVCtrlTest, AStripPressWhilePlayingInLoopStaysInTheSelection)
{
    setSelections({std::make_shared<LogSelection>(0.2f, 0.6f, &log)});
    ctrl.setBTrimLoopPlay(true);
    struct Case
    {
        float press;
        float playing, paused;
    };
    // With a 0.2–0.6 selection, presses at 0.1 and at 0.7 while playing in loop both send the
    // player to the start, 0.2. When paused, the pressed ratio stands. 0.4 is inside the
    // selection, so it stands either way.
    for (const Case c : {Case{0.1f, 0.2f, 0.1f}, {0.7f, 0.2f, 0.7f}, {0.4f, 0.4f, 0.4f}}) {
        player->playing = true;
        pressStrip(c.press);
        EXPECT_FLOAT_EQ(player->ratio, c.playing) << c.press;
        player->playing = false;
        pressStrip(c.press);
        EXPECT_FLOAT_EQ(player->ratio, c.paused) << c.press;
    }
}

TEST_F(HLTrimlineVCtrlTest, AStripThatIsNotEnabledIgnoresPresses)
{
    // When disabled, a press moves no player and reports nothing.
    ctrl.setBIsEnable(false);
    pressStrip(0.5f);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(HLTrimlineVCtrlTest, DraggingAClipsEndKeepsTheRecordsSecondAndMovesThePlayerFirst)
{
    // A 10 s clip trimmed to 2–6 s; 400 points over 10 s gives 40 points per second.
    auto trim = HLRenderEditTrim::editTrimOf(10);
    trim->setDTrimMin(2);
    trim->setDTrimMax(6);
    int writes = 0;
    // The hook counts each write and runs it, so the record changes only through it.
    auto selection = std::make_shared<HLTrimRecordSelection<HLRenderEditTrim>>(trim, [&](HLChange::Kinds, const std::function<void()> &write) {
        ++writes;
        write();
    });
    setSelections({selection});
    // Sync play makes a drag move the player along with the handle.
    ctrl.setBTrimSyncPlay(true);
    HLTrimUnitView *max = ctrl.aryUnitMaxs().at(0);
    // setSelections chose this selection, so its handles show as chosen.
    EXPECT_TRUE(max->bIsChoosen());
    // 1 s is 40 points: drag the end 40 left (to 5 s), then 200 left (stops at 3 s).
    drag(max, {-40, -200});
    // The end stops one second after the 2 s start, at 3 s.
    EXPECT_FLOAT_EQ(trim->dTrimMax(), 3);
    // One write per drag step, even when the step is clamped.
    EXPECT_EQ(writes, 2);
    EXPECT_NEAR(max->dNow(), 0.3, 1e-6); // pulled back to the record's end
    ASSERT_GE(log.size(), 5);
    EXPECT_EQ(log[0], "report 2"); // the press
    // After the first step, 5 s out of 10 is a ratio of 0.5, told to the player before the report.
    EXPECT_EQ(log[1], "player 0.5");
    EXPECT_EQ(log[2], "report 1");
    EXPECT_FLOAT_EQ(player->ratio, 0.2f); // the last step's ratio: the drag limit, the start

    // Dragging past the clip's end stops on it.
    log.clear();
    // +400 points would reach 13 s; the end stops at the clip's 10 s, a ratio of 1.0.
    drag(max, {400});
    EXPECT_FLOAT_EQ(trim->dTrimMax(), 10);
    EXPECT_NEAR(max->dNow(), 1.0, 1e-6);
}

TEST_F(HLTrimlineVCtrlTest, DraggingAMusicClipsStartKeepsItASecondBeforeTheEndAndAboveZero)
{
    // A 20 s music clip ending at 8 s; 400 points over 20 s gives 20 points per second.
    auto edit = HLAudioEdit::audioEditOf(QStringLiteral("song"), 20);
    edit->setDTrimMax(8);
    auto selection = std::make_shared<HLTrimRecordSelection<HLAudioEdit>>(edit, [](HLChange::Kinds, const std::function<void()> &write) { write(); });
    setSelections({selection});
    HLTrimUnitView *min = ctrl.aryUnitMins().at(0);
    // 1 s is 20 points; without sync play the steps report the handle's own type.
    drag(min, {60});
    // 60 points is 3 s.
    EXPECT_FLOAT_EQ(edit->dTrimMin(), 3);
    EXPECT_EQ(log.last(), "report 0");
    EXPECT_FALSE(log.join(' ').contains("player"));
    drag(min, {400});
    // The start stops at 8 − 1 = 7 s, a ratio of 7/20 = 0.35.
    EXPECT_FLOAT_EQ(edit->dTrimMin(), 7);
    EXPECT_NEAR(min->dNow(), 0.35, 1e-6);
    drag(min, {-400});
    // A drag far to the left stops at 0.
    EXPECT_FLOAT_EQ(edit->dTrimMin(), 0);
}

TEST_F(HLTrimlineVCtrlTest, WritesGoOnlyThroughTheOwnersHook)
{
    auto trim = HLRenderEditTrim::editTrimOf(10);
    // This hook never runs the write it is given.
    auto selection = std::make_shared<HLTrimRecordSelection<HLRenderEditTrim>>(trim, [](HLChange::Kinds, const std::function<void()> &) {});
    setSelections({selection});
    drag(ctrl.aryUnitMaxs().at(0), {-100});
    // The record therefore keeps its end at 10.
    EXPECT_FLOAT_EQ(trim->dTrimMax(), 10);
}

TEST_F(HLTrimlineVCtrlTest, PressingAHandleChoosesItsSelectionAndSetsItsLimits)
{
    auto first = std::make_shared<LogSelection>(0.1f, 0.3f, &log);
    auto second = std::make_shared<LogSelection>(0.5f, 0.8f, &log);
    setSelections({first, second});
    // A drag with no steps is just a press and release on the second selection's end.
    drag(ctrl.aryUnitMaxs().at(1), {});
    EXPECT_EQ(ctrl.oSelection(), second);
    EXPECT_FALSE(ctrl.aryUnitMins().at(0)->bIsChoosen());
    EXPECT_TRUE(ctrl.aryUnitMins().at(1)->bIsChoosen());
    EXPECT_TRUE(ctrl.aryUnitMaxs().at(1)->bIsChoosen());
    EXPECT_EQ(ctrl.aryUnitMaxs().at(1)->imageName(), "TrimMaxCh");
    // The end handle ranges from its own start, 0.5, to the strip's end, 1.0.
    EXPECT_FLOAT_EQ(ctrl.aryUnitMaxs().at(1)->dMin(), 0.5f);
    EXPECT_FLOAT_EQ(ctrl.aryUnitMaxs().at(1)->dMax(), 1.0f);
    drag(ctrl.aryUnitMins().at(1), {});
    // The start handle ranges from the first selection's end, 0.3, to its own end, 0.8.
    EXPECT_FLOAT_EQ(ctrl.aryUnitMins().at(1)->dMin(), 0.3f);
    EXPECT_FLOAT_EQ(ctrl.aryUnitMins().at(1)->dMax(), 0.8f);
    // The second's start cannot cross the first's end.
    drag(ctrl.aryUnitMins().at(1), {-300});
    EXPECT_FLOAT_EQ(second->min, 0.3f);
    EXPECT_FLOAT_EQ(first->max, 0.3f);
}

// A range handle's drag writes between its bounds; the play handle writes nothing and has none.
TEST_F(HLTrimlineVCtrlTest, ARangeHandlesDragIsBoundedAndThePlayHandlesIsNot)
{
    setSelections({std::make_shared<LogSelection>(0.2f, 0.6f, &log)});
    // The begin and end callbacks log around each range drag.
    ctrl.setupDrag([this] { log << "begin"; }, [this] { log << "end"; });
    drag(ctrl.aryUnitMaxs().at(0), {-40, -80});
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), "begin");
    EXPECT_EQ(log.last(), "end");
    EXPECT_EQ(log.count("begin") + log.count("end"), 2);
    // The two steps give two max writes between begin and end.
    EXPECT_EQ(log.filter(QStringLiteral("max ")).size(), 2);
    log.clear();
    // The play handle is moved 100 points; it gets neither begin nor end.
    drag(ctrl.vUnitMid(), {100});
    EXPECT_FALSE(log.contains("begin") || log.contains("end"));
    EXPECT_FALSE(log.isEmpty()); // it moved the player
}

TEST_F(HLTrimlineVCtrlTest, APressOutsideAHandlesPolygonIsNoGrab)
{
    setSelections({std::make_shared<LogSelection>(0.2f, 0.6f, &log)});
    HLTrimUnitView *min = ctrl.aryUnitMins().at(0);
    const QPoint corner(2, 2); // top-left, above the triangle's slope
    QTest::mousePress(min, Qt::LeftButton, {}, corner);
    QTest::mouseMove(min, corner + QPoint(40, 0));
    QTest::mouseRelease(min, Qt::LeftButton, {}, corner + QPoint(40, 0));
    // A press outside the shape starts no drag, so nothing is logged and the start stays at 0.2.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_NEAR(min->dNow(), 0.2, 1e-6);
}

TEST_F(HLTrimlineVCtrlTest, ThePlayHandleScrubsThePlayerAndShowsChosenWhilePressed)
{
    HLTrimUnitView *mid = ctrl.vUnitMid();
    const QPoint at = mid->mapTo(&host, grip(mid));
    // The chosen image shows as soon as the handle is pressed.
    QTest::mousePress(mid, Qt::LeftButton, {}, grip(mid));
    EXPECT_EQ(mid->imageName(), "TrimMidCh");
    QTest::mouseMove(mid, mid->mapFrom(&host, at + QPoint(100, 0)));
    QTest::mouseMove(mid, mid->mapFrom(&host, at + QPoint(200, 0)));
    QTest::mouseRelease(mid, Qt::LeftButton, {}, mid->mapFrom(&host, at + QPoint(200, 0)));
    EXPECT_EQ(mid->imageName(), "TrimMidUn");
    // The press reports first; each step then moves the player (100/400 = 0.25, then 200/400 =
    // 0.5) and reports. The release adds nothing.
    EXPECT_EQ(log, QStringList({"report 1", "player 0.25", "report 1", "player 0.5", "report 1"}));
}

TEST_F(HLTrimlineVCtrlTest, ReplacingSelectionsReusesHandlesByIndex)
{
    auto a = std::make_shared<LogSelection>(0.1f, 0.3f, &log);
    auto b = std::make_shared<LogSelection>(0.5f, 0.8f, &log);
    setSelections({a, b});
    const QPointer<HLTrimUnitView> firstMin = ctrl.aryUnitMins().at(0), secondMin = ctrl.aryUnitMins().at(1);
    // Shrinking to one selection keeps the same first handle object and leaves the chosen
    // selection as it was.
    ctrl.updateSeletions({a});
    EXPECT_EQ(ctrl.aryUnitMins().at(0), firstMin);
    EXPECT_EQ(ctrl.oSelection(), a); // left as it was
    // The dropped handle is either deleted or no longer has a parent.
    EXPECT_TRUE(!secondMin || !secondMin->parent());
    ctrl.updateSeletions({a, b, std::make_shared<LogSelection>(0.85f, 0.9f, &log)});
    ASSERT_EQ(ctrl.aryUnitMaxs().size(), 3);
    // A newly made handle starts with limits 0 and 1, and its start handle is a child of
    // vDownBack.
    EXPECT_EQ(ctrl.aryUnitMaxs().at(2)->dMin(), 0.0);
    EXPECT_EQ(ctrl.aryUnitMaxs().at(2)->dMax(), 1.0);
    EXPECT_EQ(ctrl.aryUnitMins().at(2)->parent(), ctrl.vDownBack());
}

TEST_F(HLTrimlineVCtrlTest, AMoviePlayerSeeksClampedTicks)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(MediaFixtures::makeTone(path, 2, 44100, 1, {"-c:a", "pcm_s16le"}));
    auto movie = ZKFFMovie::open(path);
    ASSERT_TRUE(movie);
    HLMovieTrimPlayer moviePlayer(movie);
    // Ratio 0.5 lands at 1.0 s, so the tone lasts two seconds.
    moviePlayer.updateTrimPlayRatio(0.5f);
    EXPECT_NEAR(zk_ff_time_to_double(movie->currentTime()), 1.0, 1e-3);
    EXPECT_NEAR(moviePlayer.trimPlayRatio(), 0.5, 1e-3);
    // A ratio below zero seeks to time 0; a ratio above one leaves the player's ratio at most 1.
    moviePlayer.updateTrimPlayRatio(-0.2f);
    EXPECT_EQ(movie->currentTime(), 0);
    moviePlayer.updateTrimPlayRatio(1.5f);
    EXPECT_LE(moviePlayer.trimPlayRatio(), 1.0f);
    // Seeking never starts playback.
    EXPECT_FALSE(moviePlayer.isTrimPlaying());
}

} // namespace

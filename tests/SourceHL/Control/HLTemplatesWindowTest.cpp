// The template chooser and the slideshow and transition editors in the main window on a real
// project: hovering plays, Apply changes the chosen item's template once through the gate and
// the preview and the export show it, the editors' tiles play the chooser's previews, and
// apply-to-all asks first and is answered both ways.
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLPlayLoop.h"
#include "SourceHL/Editors/HLDurationControl.h"
#include "SourceHL/Editors/HLSlideshowEditVCtrl.h"
#include "SourceHL/Editors/HLTextEditVCtrl.h"
#include "SourceHL/Editors/HLTransitionEditVCtrl.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextInfo.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"
#include "SourceHL/View/HLDisplayVCtrl.h"
#include "SourceHL/View/HLDisplayView.h"
#include "SourceHL/View/HLQuartzPreviewView.h"
#include "SourceHL/Windows/HLQuartzPreviewVCtrl.h"
#include "SourceHL/Windows/HLQuartzsPreviewVCtrl.h"
#include "SourceHL/Windows/HLTemplateInfoView.h"
#include "export/VETimelineExportMovie.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/SampleProject.h"
#include "tests/support/TestProject.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Upper bound in milliseconds for every wait in these tests (the settle loop and the QTRY waits
// for hover playback), so a render that never arrives fails the next check instead of hanging the
// run.
constexpr int kHangGuardMs = 60000;

// Each test gets a fresh controller on a sample project and two counters fed by callbacks: edit
// notes from the gate (announcements) and frames shown by the play loop (frames). Tests compare
// them before and after an action to prove it passed through the gate a given number of times and
// re-rendered the preview.
class HLTemplatesWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { QCoreApplication::setApplicationName(QStringLiteral("slideshow-test-templates")); }
    // Order matters: the pools must exist before SampleProject::make uses media, and
    // setEdited(false) and the gate subscription come after replaceProject, so loading the project
    // neither marks it edited nor counts as an announcement.
    void SetUp() override
    {
        ctrl = std::make_unique<HLMainWndCtrl>();
        TestProject::setUpPools(media);
        const HLProjectContents project = SampleProject::make(media, QStringLiteral("KenBurns"));
        ASSERT_TRUE(project.timeline) << "fixtures could not be made";
        // At least two items are required because several tests check that item 1 is untouched
        // while item 0 changes.
        ASSERT_GE(project.timeline->aryItems().size(), 2);
        ctrl->replaceProject(project);
        ctrl->setEdited(false);
        ctrl->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctrl->window()));
        // Only notes whose kinds include the kEdits bit are counted; notes carrying other kinds
        // alone leave announcements unchanged.
        ctrl->gate().subscribe([this](const HLChange::Note &note) {
            if (note.kinds & HLChange::kEdits)
                ++announcements;
        });
        ctrl->playLoop().setupFrameShown([this] { ++frames; });
    }
    void TearDown() override
    {
        // Drains queued operations before the controller is destroyed, so no queued work still
        // runs once ctrl is gone.
        ctrl->oLastOperateQueue()->wait();
        ctrl.reset();
    }

    // No bounds check: index must be below the item count, which SetUp asserts is at least 2.
    std::shared_ptr<HLSlideshowItem> item(int index) const { return ctrl->oTimeline()->aryItems()[index]; }
    HLQuartzsPreviewVCtrl &chooser() const { return *ctrl->vCtrlQuartzs(); }
    HLQuartzPreviewVCtrl &grid(QuartzUIType tab) const { return *chooser().p_previewVCtrlOf(tab); }
    // Empty strings leave that part of the choice unset, so choose(id) picks an item's slideshow
    // and choose(QString(), id) picks the transition of the item with that id, as the tests use
    // them.
    void choose(const QString &sssid, const QString &tssid = {}, const QString &ttid = {})
    {
        HLContentChoice choice;
        choice.strSSSID = sssid;
        choice.strTSSID = tssid;
        choice.strTTID = ttid;
        choice.bCanEdit = true;
        ctrl->updateChoice(choice);
    }
    // The preview after every render asked for so far has been shown.
    QImage settledPreview()
    {
        QElapsedTimer guard;
        guard.start();
        int seen = -1;
        while (seen != frames && guard.elapsed() < kHangGuardMs) {
            seen = frames;
            ctrl->oLastOperateQueue()->wait();
            QCoreApplication::processEvents();
        }
        // The image the display view is showing at that moment.
        return ctrl->window()->vCtrlDisplay->vDisplayImage()->imgDisplay();
    }
    QImage exportedFrameAt(double seconds)
    {
        QImage frame;
        // The block samples the movie's image function at the given time; frame stays null unless
        // p_export calls the block before returning, which the callers' isNull checks catch.
        ctrl->blkExportMovie = [&](const std::shared_ptr<VETimelineExportMovie> &movie) {
            frame = movie->getImage()(HLMediaTime::fromSeconds(seconds));
        };
        ctrl->p_export();
        return frame;
    }
    // ASSERT_NE returns only from this helper; the calling test goes on after a missing tile.
    void clickTile(QuartzUIType tab, const QString &name)
    {
        HLQuartzPreviewView *tile = grid(tab).quartzPreviewOf(name);
        ASSERT_NE(tile, nullptr) << name.toStdString();
        QTest::mouseClick(tile, Qt::LeftButton);
    }
    // Mean absolute per-channel difference on a 0–255 scale, sampling every fourth row and column;
    // null or differently sized images give the maximum, 255.
    static double difference(const QImage &a, const QImage &b)
    {
        if (a.isNull() || b.isNull() || a.size() != b.size())
            return 255;
        // Both images are converted to RGB32 so pixel() reads the same channel layout whatever
        // their source formats.
        const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
        double sum = 0;
        for (int row = 0; row < x.height(); row += 4)
            for (int col = 0; col < x.width(); col += 4) {
                const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        // For a 10×10 image rows and columns 0, 4 and 8 are sampled, and 10/4+1 = 3 matches that
        // count, giving 3·3·3 = 27 channel values in the divisor.
        return sum / ((x.height() / 4 + 1) * (x.width() / 4 + 1) * 3.0);
    }

    // Members are destroyed in reverse order, so ctrl goes before the media folder it was loaded
    // from.
    TestFolder media;
    std::unique_ptr<HLMainWndCtrl> ctrl;
    int announcements = 0;
    int frames = 0;
};

TEST_F(HLTemplatesWindowTest, TheChooserShowsTheChosenItemsTemplateAndHoverPlays)
{
    EXPECT_TRUE(chooser().view()->isVisible());
    // With no item chosen nothing can be chosen or applied.
    QTest::mouseClick(grid(0).aryPreviewViews().first(), Qt::LeftButton);
    EXPECT_TRUE(grid(0).strChosenName().isNull());
    EXPECT_FALSE(chooser().btnApply()->isEnabled());
    // Choosing item 0's slideshow switches the chooser to the slideshow tab and selects the
    // template the sample project was made with.
    choose(item(0)->strSSID());
    EXPECT_EQ(chooser().enTmpUIType(), QuartzUITypeSlideshow);
    EXPECT_EQ(grid(0).strChosenName(), QStringLiteral("KenBurns"));
    EXPECT_TRUE(chooser().btnApply()->isEnabled()); // re-applying resets the item to its template
    HLQuartzPreviewView *tile = grid(0).aryPreviewViews().first();
    // Local, scene and global positions are all set to the same point; the event is sent straight
    // to the tile, so no real pointer is needed.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(tile, &enter);
    EXPECT_TRUE(grid(0).isPreviewing());
    // The moving image fills in asynchronously after the hover starts, so the check is polled up
    // to kHangGuardMs.
    QTRY_VERIFY_WITH_TIMEOUT(!tile->imgDynamic().isNull(), kHangGuardMs);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tile, &leave);
    EXPECT_FALSE(grid(0).isPreviewing());
    EXPECT_TRUE(tile->imgDynamic().isNull());
    // Showing the media browser hides the chooser; showing it again brings it back.
    ctrl->media();
    EXPECT_FALSE(chooser().view()->isVisible());
    ctrl->media();
    EXPECT_TRUE(chooser().view()->isVisible());
    // Nothing in this test is an edit, so the gate announced nothing.
    EXPECT_EQ(announcements, 0);
}

TEST_F(HLTemplatesWindowTest, ApplyChangesTheSlideshowTemplateOnceAndThePreviewAndExportShowIt)
{
    choose(item(0)->strSSID());
    // Baselines are taken after rendering settles so the later comparison reflects the new
    // template, not an unfinished frame.
    const QImage before = settledPreview();
    const QImage exportedBefore = exportedFrameAt(1.0);
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(exportedBefore.isNull());
    const int framesBefore = frames;
    clickTile(0, QStringLiteral("SixUp"));
    ASSERT_TRUE(chooser().btnApply()->isEnabled());
    QTest::mouseClick(chooser().btnApply(), Qt::LeftButton);
    EXPECT_EQ(item(0)->oSlideshowInfo()->strName(), QStringLiteral("SixUp"));
    EXPECT_NE(item(1)->oSlideshowInfo()->strName(), QStringLiteral("SixUp"));
    // One Apply makes exactly one edit note, and item 1 keeps its template.
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(ctrl->isEdited());
    const QImage after = settledPreview();
    EXPECT_GT(frames, framesBefore);
    // Threshold 2.0 on the 0–255 mean rules out tiny rendering noise while requiring a visible
    // change in both the preview and the exported frame.
    EXPECT_GT(difference(before, after), 2.0);
    EXPECT_GT(difference(exportedBefore, exportedFrameAt(1.0)), 2.0);
    // The chooser follows: the applied template is the chosen one.
    EXPECT_EQ(grid(0).strChosenName(), QStringLiteral("SixUp"));
    EXPECT_EQ(chooser().strNowName(), QStringLiteral("SixUp"));
}

TEST_F(HLTemplatesWindowTest, ApplyChangesATransitionKeepingItsLengthAndATitlesTemplate)
{
    // The length is set before the swap so the check below shows a new transition template keeps
    // the item's length.
    item(0)->setDTransition(1.7f);
    choose(QString(), item(0)->strSSID());
    EXPECT_EQ(chooser().enTmpUIType(), QuartzUITypeTransition);
    EXPECT_EQ(grid(2).strChosenName(), QStringLiteral("Dissolve"));
    clickTile(2, QStringLiteral("WipeLeft"));
    // apply() is called directly rather than through the button click used in the test above.
    chooser().apply();
    EXPECT_EQ(item(0)->oTransitionInfo()->strName(), QStringLiteral("WipeLeft"));
    EXPECT_FLOAT_EQ(item(0)->dTransition(), 1.7f);
    EXPECT_EQ(announcements, 1);

    const auto titles = ctrl->oTextline()->aryItems();
    ASSERT_FALSE(titles.isEmpty());
    const auto title = titles.first();
    // The generation is captured first; a higher value afterwards shows applying the title
    // template marked the text edit dirty.
    const quint64 generation = title->oTextEdit()->iDirtyGeneration();
    choose(QString(), QString(), title->strTTID());
    // Clicking the text template view switches the chooser to the text tab before a text tile can
    // be clicked.
    QTest::mouseClick(chooser().p_templateViewOf(QuartzUITypeText), Qt::LeftButton);
    clickTile(3, QStringLiteral("Typewriter"));
    chooser().apply();
    ASSERT_TRUE(title->oTextInfo());
    EXPECT_EQ(title->oTextInfo()->strName(), QStringLiteral("Typewriter"));
    EXPECT_GT(title->oTextEdit()->iDirtyGeneration(), generation);
    // Cumulative count: one for the transition and one for the title.
    EXPECT_EQ(announcements, 2);
}

TEST_F(HLTemplatesWindowTest, TheEditorsTilesPlayTheChoosersPreviews)
{
    // The title plays a template, chosen and applied in the chooser.
    const auto title = ctrl->oTextline()->aryItems().value(0);
    ASSERT_TRUE(title);
    choose(QString(), QString(), title->strTTID());
    QTest::mouseClick(chooser().p_templateViewOf(QuartzUITypeText), Qt::LeftButton);
    clickTile(QuartzUITypeText, QStringLiteral("Typewriter"));
    chooser().apply();
    ASSERT_TRUE(title->oTextInfo());

    // tab selects the chooser grid that should drive the hover; type is the number passed to
    // previewViewOf to find the chooser's own tile for the same template.
    struct Case
    {
        const char *what;
        std::function<void()> choose;
        std::function<HLQuartzPreviewView *()> tile;
        QuartzUIType tab;
        std::int64_t type;
        QString name;
    };
    const Case cases[] = {
        {"slideshow", [&] { choose(item(0)->strSSID()); },
         [&] { return ctrl->vCtrlSlideshowEdit()->quartz()->vQuartzPreview(); }, QuartzUITypeSlideshow, 0,
         QStringLiteral("KenBurns")},
        {"transition", [&] { choose(QString(), item(0)->strSSID()); },
         [&] { return ctrl->vCtrlTransitionEdit()->quartz()->vQuartzPreview(); }, QuartzUITypeTransition, 2,
         QStringLiteral("Dissolve")},
        {"title", [&] { choose(QString(), QString(), title->strTTID()); },
         [&] { return ctrl->vCtrlTextEdit()->vDynamicQuartzPreview; }, QuartzUITypeText, 3, QStringLiteral("Typewriter")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.choose();
        // Editing may already be on from an earlier case, so it is only started when it is not.
        if (!ctrl->bIsEditing())
            ctrl->p_startEditing();
        ASSERT_TRUE(ctrl->bIsEditing());
        EXPECT_FALSE(chooser().view()->isVisible());
        HLQuartzPreviewView *tile = c.tile();
        EXPECT_TRUE(tile->isVisible());
        const HLQuartzPreviewView *source = chooser().previewViewOf(c.type, c.name);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(tile->strTitle(), c.name);
        // Equal cache keys show the editor tile holds the same static image as the chooser's tile,
        // not a separately rendered one.
        EXPECT_EQ(tile->imgStatic().cacheKey(), source->imgStatic().cacheKey());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(tile, &enter);
        // Hovering an editor tile makes the chooser grid for that tab render its preview into that
        // tile.
        EXPECT_EQ(grid(c.tab).vDisplayView(), tile);
        QTRY_VERIFY_WITH_TIMEOUT(!tile->imgDynamic().isNull(), kHangGuardMs);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(tile, &leave);
        EXPECT_TRUE(tile->imgDynamic().isNull());
    }
}

TEST_F(HLTemplatesWindowTest, TheSlideshowEditorsWritesReachTheModelOnceAndApplyToAllAsks)
{
    choose(item(0)->strSSID());
    ctrl->p_startEditing();
    HLSlideshowEditVCtrl &editor = *ctrl->vCtrlSlideshowEdit();
    const int framesBefore = frames;
    // Slider units are tenths of a second: 70 gives 7.0 seconds, and 13 and 25 below give 1.3 and
    // 2.5.
    editor.durationDisplay()->slider()->setValue(70);
    EXPECT_FLOAT_EQ(item(0)->dSlideshowDisplay(), 7.0f);
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(ctrl->isEdited());
    settledPreview();
    EXPECT_GT(frames, framesBefore);
    // Toggling the photo border is a second edit, one more announcement.
    editor.btnPhotoBorder()->click();
    EXPECT_EQ(announcements, 2);

    const float other = item(1)->dSlideshowDisplay();
    ASSERT_NE(other, 7.0f);
    {
        // Each entry answers one alert in order by button label; here Cancel is chosen.
        AlertAnswers answers({{QStringLiteral("Cancel"), QStringLiteral("Choose")}});
        editor.btnApplyToAllDis()->click();
        ASSERT_TRUE(answers.allAnswered());
        EXPECT_EQ(answers.seen()[0].informativeText,
                  QStringLiteral("Do you want to apply photo show duration to all slideshow items?"));
        EXPECT_EQ(answers.seen()[0].buttons, (QStringList{"OK", "Cancel"}));
    }
    // Cancelling changes no item and announces nothing.
    EXPECT_FLOAT_EQ(item(1)->dSlideshowDisplay(), other);
    EXPECT_EQ(announcements, 2);
    {
        AlertAnswers answers({{QStringLiteral("OK"), QStringLiteral("Choose")}});
        editor.btnApplyToAllDis()->click();
        ASSERT_TRUE(answers.allAnswered());
    }
    for (const auto &each : ctrl->oTimeline()->aryItems())
        EXPECT_FLOAT_EQ(each->dSlideshowDisplay(), 7.0f);
    // Accepting apply-to-all is one edit note for the whole timeline, not one per item.
    EXPECT_EQ(announcements, 3);
    {
        AlertAnswers answers({{QStringLiteral("OK"), QStringLiteral("Choose")}});
        editor.durationAnimate()->slider()->setValue(13);
        editor.btnApplyToAllAni()->click();
        ASSERT_TRUE(answers.allAnswered());
        EXPECT_EQ(answers.seen()[0].informativeText,
                  QStringLiteral("Do you want to apply photo transition duration to all slideshow items?"));
    }
    for (const auto &each : ctrl->oTimeline()->aryItems())
        EXPECT_FLOAT_EQ(each->dSlideshowAnimate(), 1.3f);
}

TEST_F(HLTemplatesWindowTest, TheTransitionEditorsApplyToAllIsAnsweredBothWays)
{
    choose(QString(), item(0)->strSSID());
    ctrl->p_startEditing();
    HLTransitionEditVCtrl &editor = *ctrl->vCtrlTransitionEdit();
    ASSERT_TRUE(editor.isNowEditing());
    // 25 tenths gives a 2.5 second transition on item 0 only.
    editor.duration()->slider()->setValue(25);
    EXPECT_FLOAT_EQ(item(0)->dTransition(), 2.5f);
    EXPECT_EQ(announcements, 1);
    const float other = item(1)->dTransition();
    {
        // Two alerts in order, one per button click, both cancelled.
        AlertAnswers answers({{QStringLiteral("Cancel"), QStringLiteral("Choose")},
                              {QStringLiteral("Cancel"), QStringLiteral("Choose")}});
        editor.btnApplyToAllDuration()->click();
        editor.btnApplyToAllInformation()->click();
        ASSERT_TRUE(answers.allAnswered());
        EXPECT_EQ(answers.seen()[0].informativeText,
                  QStringLiteral("Do you want to apply transition duration to all transition items?"));
        EXPECT_EQ(answers.seen()[1].informativeText,
                  QStringLiteral("Do you want to apply transition template to all transition items?"));
    }
    EXPECT_FLOAT_EQ(item(1)->dTransition(), other);
    EXPECT_EQ(announcements, 1);
    const int wipe = editor.quartz()->aryNames().indexOf(QStringLiteral("WipeLeft"));
    // Emitting activated with the index of WipeLeft acts as choosing it in the combo box, one edit
    // on item 0.
    emit editor.quartz()->ppBtnQuartzNames()->activated(wipe);
    EXPECT_EQ(announcements, 2);
    {
        // Both alerts are answered OK.
        AlertAnswers answers({QStringLiteral("OK"), QStringLiteral("OK")});
        editor.btnApplyToAllDuration()->click();
        editor.btnApplyToAllInformation()->click();
        ASSERT_TRUE(answers.allAnswered());
    }
    for (const auto &each : ctrl->oTimeline()->aryItems()) {
        EXPECT_FLOAT_EQ(each->dTransition(), 2.5f);
        EXPECT_EQ(each->oTransitionInfo()->strName(), QStringLiteral("WipeLeft"));
    }
    // Two edits so far plus one per accepted apply-to-all gives four.
    EXPECT_EQ(announcements, 4);
}

} // namespace

// The title and music clip panes in the main window: the Edit command opens them on the chosen
// title or clip; each change through their controls goes through the gate once, marks the
// project, and a title's shows in the preview.
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Control/HLAudioImport.h"
#include "SourceHL/Control/HLAudiolineVCtrl.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLTextlineVCtrl.h"
#include "SourceHL/Editors/HLAudioEditVCtrl.h"
#include "SourceHL/Editors/HLImageEditVCtrl.h"
#include "SourceHL/Editors/HLSlideshowEditVCtrl.h"
#include "SourceHL/Editors/HLTransitionEditVCtrl.h"
#include "SourceHL/Editors/HLTrimUnitView.h"
#include "SourceHL/Editors/HLTrimlineVCtrl.h"
#include "widgets/HLColorWell.h"
#include "SourceHL/Editors/HLTextEditVCtrl.h"
#include "SourceHL/Model/Audioline/HLAudioEdit.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLAudioItemView.h"
#include "SourceHL/View/HLTextDisplayView.h"
#include "SourceHL/View/HLTextItemView.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WheelSweep.h"
#include "widgets/HLWheelNeedsFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Limit, in milliseconds, for each wait on work that ends later (imports and the finished signal),
// so a hang fails that step after a minute instead of stalling the whole suite.
constexpr int kHangGuardMs = 60000;

// Each test gets a fresh main window, shown and exposed, with one grey photo already imported; it
// also counts the edit gate's notes, so expectOneEdit can tell how many announcements a single
// user action made.
class HLItemEditorsTest : public ::testing::Test
{
protected:
    // Builds the media once for the whole suite: an 8-second stereo tone at 44100 Hz and a 160×120
    // photo filled with grey 90,90,90, which never passes the pure-green test in greenCentre.
    static void SetUpTestSuite()
    {
        QCoreApplication::setApplicationName(QStringLiteral("slideshow-test-item-editors"));
        media = new TestFolder;
        tone = media->file(QStringLiteral("Tune.wav"));
        // The tone must run past 6 s, because the music test trims it to the range 2 s to 6 s.
        ASSERT_TRUE(MediaFixtures::makeTone(tone, 8.0, 44100, 2, {"-c:a", "pcm_s16le"}));
        photo = media->file(QStringLiteral("grey.png"));
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(90, 90, 90));
        ASSERT_TRUE(image.save(photo));
    }
    static void TearDownTestSuite() { delete media; }
    // The window is sized and waited on until it is exposed, so that grabs, clicks and key presses
    // hit laid-out widgets.
    void SetUp() override
    {
        ctrl = std::make_unique<HLMainWndCtrl>();
        ctrl->window()->resize(1200, 800);
        ctrl->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctrl->window()));
        // A note counts unless its kinds are exactly PlayHead or include the Preview bit. So a
        // note of PlayHead alone is skipped, a note carrying Preview is skipped, and a note of
        // PlayHead together with any other kind, without Preview, is counted.
        ctrl->gate().subscribe([this](const HLChange::Note &note) {
            if (note.kinds != HLChange::PlayHead && !(note.kinds & HLChange::Preview))
                ++announcements;
        });
        // The imported photo gives the strip a cell and gives the preview a grey ground for the
        // titles drawn over it.
        ctrl->mediaImport().p_addVideosAndImagesOutTo({photo}, QString());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !ctrl->mediaImport().isImporting(); }, kHangGuardMs));
        settle();
    }
    // Closes any modal left open and drains the last-operation queue, so no queued step runs after
    // the controller is destroyed.
    void TearDown() override
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        ctrl->oLastOperateQueue()->wait();
        ctrl.reset();
    }

    // Waits for the queued operations, then runs two event passes, so that events posted while
    // handling the first pass are also delivered before anything is checked.
    void settle()
    {
        ctrl->oLastOperateQueue()->wait();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static void press(QWidget *view)
    {
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
    }
    QImage preview() const { return ctrl->window()->vDisplayBackView->grab().toImage(); }
    // Where the preview shows pure green, as the mean of its points; none without any.
    std::optional<QPointF> greenCentre() const
    {
        const QImage image = preview().convertToFormat(QImage::Format_RGB32);
        QPointF sum;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A point counts as green only with green over 200 and both red and blue under 60.
                // The mean of more than 20 such points is returned. For example, 30 points with x
                // summing to 3000 give a centre x of 100, while 20 points or fewer give nothing.
                if (c.green() > 200 && c.red() < 60 && c.blue() < 60) {
                    sum += QPointF(x, y);
                    ++count;
                }
            }
        return count > 20 ? std::optional<QPointF>(sum / count) : std::nullopt;
    }

    // Runs a change, then checks it was announced once, marked the project and, when asked,
    // changed the preview.
    void expectOneEdit(const char *what, const std::function<void()> &change, bool shows)
    {
        // Settling first keeps announcements from earlier work out of the count. Clearing the
        // modified flag makes the check below show that this change set it. The preview is grabbed
        // before the change, for the comparison.
        settle();
        ctrl->setEdited(false);
        announcements = 0;
        const QImage before = preview();
        change();
        settle();
        EXPECT_EQ(announcements, 1) << what;
        EXPECT_TRUE(ctrl->window()->isWindowModified()) << what;
        if (shows) {
            EXPECT_NE(preview(), before) << what;
        }
    }

    // Suite-wide media, made in SetUpTestSuite and deleted in TearDownTestSuite; ctrl and
    // announcements are per test.
    static TestFolder *media;
    static QString tone;
    static QString photo;
    std::unique_ptr<HLMainWndCtrl> ctrl;
    int announcements = 0;
};

TestFolder *HLItemEditorsTest::media = nullptr;
QString HLItemEditorsTest::tone;
QString HLItemEditorsTest::photo;

TEST_F(HLItemEditorsTest, ATitleIsEditedThroughItsPaneAndItsOverlay)
{
    // Adds one title. Pressing its cell then chooses it, and the Edit button opens the pane on
    // whatever is chosen.
    QTest::mouseClick(ctrl->window()->btnAddText, Qt::LeftButton);
    ASSERT_EQ(ctrl->oTextline()->aryItems().size(), 1);
    const auto title = ctrl->oTextline()->aryItems()[0];
    HLTextEdit &style = *title->oTextEdit();
    press(ctrl->vCtrlTextline()->aryTextItemViews().value(0));
    settle();
    QTest::mouseClick(ctrl->window()->btnEdit, Qt::LeftButton);
    HLTextEditVCtrl &pane = *ctrl->vCtrlTextEdit();
    ASSERT_TRUE(pane.isNowEditing());
    EXPECT_EQ(pane.editingID(), title->strTTID());
    EXPECT_TRUE(pane.view()->isVisible());
    // While editing, the overlay must be a child of the preview's back view; once editing stops,
    // it is left with no parent.
    HLTextDisplayView *overlay = pane.vTextDisplay();
    ASSERT_EQ(overlay->parentWidget(), ctrl->window()->vDisplayBackView);
    EXPECT_TRUE(overlay->isVisible());

    HLTextItemView *cell = ctrl->vCtrlTextline()->aryTextItemViews().value(0);
    const QImage cellBefore = cell->grab().toImage();
    expectOneEdit("a letter typed", [&] { QTest::keyClicks(pane.edtText, "W"); }, true);
    EXPECT_TRUE(style.strText().contains(QLatin1Char('W')));
    EXPECT_NE(cell->grab().toImage(), cellBefore); // the title's cell shows the new text
    // Pure green lets greenCentre find the title's text on the grey photo, which the drag checks
    // below rely on.
    expectOneEdit("colour chosen", [&] { pane.clwlFontColor->chooseColor(QColor(0, 255, 0)); }, true);
    EXPECT_EQ(style.clFont(), QColor(0, 255, 0));
    ASSERT_TRUE(greenCentre());
    // End on the focused font menu picks its last entry, and PageDown moves the size slider by a
    // page; each must make exactly one edit.
    expectOneEdit("font chosen",
                  [&] {
                      pane.ppBtnFontNames->setFocus();
                      QTest::keyClick(pane.ppBtnFontNames, Qt::Key_End);
                  },
                  true);
    expectOneEdit("size slid",
                  [&] {
                      pane.sldFontSize->setFocus();
                      QTest::keyClick(pane.sldFontSize, Qt::Key_PageDown);
                  },
                  true);
    // Each click toggles its box. The checks after show that the plate ends on and the shadow ends
    // off.
    expectOneEdit("plate on", [&] { QTest::mouseClick(pane.btnStaticBack, Qt::LeftButton, {}, QPoint(5, 5)); }, true);
    expectOneEdit("shadow off", [&] { QTest::mouseClick(pane.btnStaticShadow, Qt::LeftButton, {}, QPoint(5, 5)); },
                  true);
    EXPECT_TRUE(style.bStaticBack());
    EXPECT_FALSE(style.bStaticShadow());

    // Dragged in two moves 50 points left and 30 up on the preview, one edit; then one point
    // right with a key.
    const QPointF before = *greenCentre();
    // The drag presses at the overlay's centre, moves in two steps with a settle between, and
    // releases at (-50, -30). The green centre must shift by the same amount within 2 points, so
    // overlay points match preview pixels one to one, and the two moves together must make only
    // one announcement.
    const QPoint centre = overlay->rect().center();
    expectOneEdit("dragged",
                  [&] {
                      QTest::mousePress(overlay, Qt::LeftButton, {}, centre);
                      QTest::mouseMove(overlay, centre + QPoint(-25, -15));
                      settle();
                      QTest::mouseMove(overlay, centre + QPoint(-50, -30));
                      QTest::mouseRelease(overlay, Qt::LeftButton, {}, centre + QPoint(-50, -30));
                  },
                  true);
    const QPointF dragged = *greenCentre();
    EXPECT_NEAR(dragged.x() - before.x(), -50, 2);
    EXPECT_NEAR(dragged.y() - before.y(), -30, 2);
    expectOneEdit("arrow key",
                  [&] {
                      overlay->setFocus();
                      QTest::keyClick(overlay, Qt::Key_Right);
                  },
                  true);
    // One Right key press must move the text by 1 point, within half a point.
    EXPECT_NEAR(greenCentre()->x() - dragged.x(), 1, 0.5);

    // Down on the template menu moves to a dynamic type and Home returns to the static one. The
    // preview is not compared for either. The second press needs no setFocus, because focus stays
    // on the menu.
    expectOneEdit("template",
                  [&] {
                      pane.ppBtnQuartzNames->setFocus();
                      QTest::keyClick(pane.ppBtnQuartzNames, Qt::Key_Down);
                  },
                  false);
    EXPECT_EQ(style.enType(), HLTextEdit::HLTextEditTypeDynamic);
    expectOneEdit("static again", [&] { QTest::keyClick(pane.ppBtnQuartzNames, Qt::Key_Home); }, false);
    EXPECT_EQ(style.enType(), HLTextEdit::HLTextEditTypeStatic);

    // Stopping takes the overlay off the preview; the title keeps its edits.
    QTest::mouseClick(pane.btnDone, Qt::LeftButton);
    EXPECT_FALSE(ctrl->bIsEditing());
    EXPECT_FALSE(pane.isNowEditing());
    EXPECT_EQ(overlay->parentWidget(), nullptr);
    EXPECT_EQ(style.clFont(), QColor(0, 255, 0));
}

TEST_F(HLItemEditorsTest, AMusicClipIsTrimmedFadedAndSetLouderThroughItsPane)
{
    // The spy is made before the import starts, so a finished signal sent at any point after that
    // is caught. The callback appends the imported items to the audio line.
    QSignalSpy finished(&ctrl->audioImport(), &HLAudioImport::finished);
    ctrl->audioImport().p_addAudios({tone}, [](HLAudiolineItem &line, const auto &items) { line.add(items); });
    ASSERT_TRUE(finished.wait(kHangGuardMs));
    ASSERT_EQ(ctrl->oAudioline()->aryItems().size(), 1u);
    const auto clip = ctrl->oAudioline()->aryItems()[0];
    HLAudioEdit &edit = *clip->oEdit();
    press(ctrl->vCtrlAudioline()->aryAudioItemViews().value(0));
    settle();
    QTest::mouseClick(ctrl->window()->btnEdit, Qt::LeftButton);
    HLAudioEditVCtrl &pane = *ctrl->vCtrlAudioEdit();
    ASSERT_TRUE(pane.isNowEditing());
    EXPECT_TRUE(pane.view()->isVisible());
    EXPECT_FALSE(pane.vCustomBack->isVisibleTo(pane.view())); // clips end to end

    // Focus, then select all, so the typed text replaces the field's whole content; Return commits
    // it as one edit.
    const auto type = [](QLineEdit *field, const QString &text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    // The test expects "2" to read as 2 s and "0:06" as 6 s.
    expectOneEdit("trim start", [&] { type(pane.edtTrimStart, "2"); }, false);
    expectOneEdit("trim end", [&] { type(pane.edtTrimEnd, "0:06"); }, false);
    EXPECT_FLOAT_EQ(edit.dTrimMin(), 2.0f);
    EXPECT_FLOAT_EQ(edit.dTrimMax(), 6.0f);
    // The start's handle dragged left in two moves is one edit.
    HLTrimUnitView *start = pane.vCtrlTrimline().aryUnitMins().value(0);
    ASSERT_TRUE(start);
    expectOneEdit("start handle dragged",
                  [&] {
                      // The handle moves under the mouse as it is dragged. So the grip point is
                      // fixed in window coordinates, and each step is mapped back into the
                      // handle's current frame; this keeps the moves 10 and 20 points left of
                      // where the press was made. The result must fall strictly between 0 s and 2
                      // s and count as one edit.
                      const QPoint grip(14, 13); // inside the handle's triangle
                      const QPoint at = start->mapTo(start->window(), grip);
                      QTest::mousePress(start, Qt::LeftButton, {}, grip);
                      for (int step : {-10, -20}) {
                          QTest::mouseMove(start, start->mapFrom(start->window(), at + QPoint(step, 0)));
                          settle();
                      }
                      QTest::mouseRelease(start, Qt::LeftButton, {}, start->mapFrom(start->window(), at + QPoint(-20, 0)));
                  },
                  false);
    EXPECT_LT(edit.dTrimMin(), 2.0f);
    EXPECT_GT(edit.dTrimMin(), 0.0f);
    // Resets the start to 2 s, which the later playback and layout checks build on.
    expectOneEdit("start typed again", [&] { type(pane.edtTrimStart, "2"); }, false);
    // Down on the fade-in menu takes the next entry, which the test expects to be 4 s; Home on the
    // fade-out menu takes the first entry, 0 s.
    expectOneEdit("fade in",
                  [&] {
                      pane.ppBtnFadeIn->setFocus();
                      QTest::keyClick(pane.ppBtnFadeIn, Qt::Key_Down);
                  },
                  false);
    expectOneEdit("fade out",
                  [&] {
                      pane.ppBtnFadeOut->setFocus();
                      QTest::keyClick(pane.ppBtnFadeOut, Qt::Key_Home);
                  },
                  false);
    EXPECT_EQ(edit.dFadeIn(), 4.0f);
    EXPECT_EQ(edit.dFadeOut(), 0.0f);
    // Typing 50 must give a volume of 0.5, and the slider must follow to 50.
    expectOneEdit("volume", [&] { type(pane.edtVolume, "50"); }, false);
    EXPECT_EQ(edit.dVolume(), 0.5f);
    EXPECT_EQ(pane.sldVolume->value(), 50);
    // The pane's own preview plays at the volume, faded in from the trim start.
    pane.p_playFeedback();
    // Playback starts at the trim start with a 4 s fade-in, so the movie's volume right after
    // starting must be close to 0, not 0.5.
    EXPECT_NEAR(pane.oAudio().movie()->volume(), 0.0, 0.02);

    // Editing ends: the shortened clip is laid out again, end to end from 0.
    ctrl->setEdited(false);
    QTest::mouseClick(pane.btnDone, Qt::LeftButton);
    EXPECT_FALSE(pane.isNowEditing());
    EXPECT_FLOAT_EQ(clip->dPlayMin(), 0.0f);
    EXPECT_FLOAT_EQ(clip->dPlayMax(), 4.0f);
    EXPECT_TRUE(ctrl->window()->isWindowModified());
}

// In all five panes a wheel over a control it could change (a menu, a slider) that has no
// focus scrolls the pane, which may be taller than its place, and leaves the value alone; a
// control with focus takes the wheel.
TEST_F(HLItemEditorsTest, AWheelOverAControlWithoutFocusScrollsThePane)
{
    HLWheelNeedsFocus::install(); // as the application object does
    QTest::mouseClick(ctrl->window()->btnAddText, Qt::LeftButton);
    QSignalSpy finished(&ctrl->audioImport(), &HLAudioImport::finished);
    ctrl->audioImport().p_addAudios({tone}, [](HLAudiolineItem &line, const auto &items) { line.add(items); });
    ASSERT_TRUE(finished.wait(kHangGuardMs));
    // The window shrinks to its minimum size, so the four panes that sit in scroll views become
    // taller than their place and get a scroll bar with a maximum above 0.
    ctrl->window()->resize(ctrl->window()->minimumSize());
    // The id of the first strip item, which comes from the photo imported in SetUp; both the
    // slideshow choice and the transition choice use it.
    const QString ssid = ctrl->oTimeline()->aryItems().value(0)->strSSID();
    struct Case
    {
        const char *what;
        HLContentChoice choice;
        QWidget *view;
        bool scrolls; // the pane lies in a scroll view
    };
    // Each choice sets only its own id field, so updateChoice opens the matching pane.
    HLContentChoice slideshow, transition, photo, title, music;
    slideshow.strSSSID = ssid;
    transition.strTSSID = ssid;
    photo.strRDID = ctrl->oTimeline()->resourceHashIDs().value(0);
    title.strTTID = ctrl->oTextline()->aryItems().value(0)->strTTID();
    music.strAUID = ctrl->oAudioline()->aryItems().at(0)->strAUID();
    const Case cases[] = {
        {"slideshow", slideshow, ctrl->vCtrlSlideshowEdit()->view(), true},
        {"transition", transition, ctrl->vCtrlTransitionEdit()->view(), false},
        {"photo", photo, ctrl->vCtrlImageEdit()->view(), true},
        {"title", title, ctrl->vCtrlTextEdit()->view(), true},
        {"music", music, ctrl->vCtrlAudioEdit()->view(), true},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        // bCanEdit is set so editing can start. p_startEditing is called only when editing is not
        // already running across cases.
        c.choice.bCanEdit = true;
        ctrl->updateChoice(c.choice);
        if (!ctrl->bIsEditing())
            ctrl->p_startEditing();
        ASSERT_TRUE(c.view->isVisible());
        // For the slideshow choice, the border and back boxes are switched on, so their controls
        // are shown and the sweep reaches them too.
        if (c.choice.strSSSID == ssid) { // the photo frame's controls too
            for (QCheckBox *on : {ctrl->vCtrlSlideshowEdit()->btnPhotoBorder(), ctrl->vCtrlSlideshowEdit()->btnPhotoBack()})
                if (!on->isChecked())
                    QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(5, 5));
        }
        // Only the transition pane has no scroll area. For the others, a scroll-bar maximum above
        // 0 shows there is something to scroll.
        QScrollArea *area = c.view->findChild<QScrollArea *>();
        ASSERT_EQ(area != nullptr, c.scrolls);
        if (area) {
            ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the pane is taller than its place";
        }
        // The sweep must find at least one control. It must report scrolling only where the pane
        // lies in a scroll area.
        const WheelSweep::Tally tally = WheelSweep::sweep(c.view);
        EXPECT_GT(tally.controls, 0);
        EXPECT_EQ(tally.scrolled > 0, c.scrolls);
    }
}

} // namespace

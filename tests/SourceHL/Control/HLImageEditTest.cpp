// The photo and video editor in the main window: opened by a double click on a cell, every
// change through its real controls reaches the model once through the gate, marks the project
// edited and shows in the display that fills the preview area.
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Control/HLProjectDocument.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Editors/HLCropView.h"
#include "SourceHL/Editors/HLImageEditGeometry.h"
#include "SourceHL/Editors/HLImageEditVCtrl.h"
#include "SourceHL/Editors/HLTrimUnitView.h"
#include "SourceHL/Editors/HLTrimlineVCtrl.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLRenderEditCrop.h"
#include "SourceHL/Model/Timeline/HLRenderEditEffect.h"
#include "SourceHL/Model/Timeline/HLRenderEditRotate.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLDisplayView.h"
#include "SourceHL/View/HLRenderItemView.h"
#include "StripFixture.h"
#include "tests/support/FinishWait.h"
#include "tests/support/MediaFixtures.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Extends the strip fixture with a count of gate notes that carry edit kinds; expectOneEdit and
// expectNoEdit reset and read that count around each user step, so every test here measures how
// many times a step reached the model through the gate.
class HLImageEditTest : public StripFixture
{
protected:
    void SetUp() override
    {
        StripFixture::SetUp();
        // Subscribing after the base setup means ctrl() already exists; only notes whose kinds
        // share bits with kEdits are counted, so notes of other kinds that a step raises do not
        // count toward the expected one.
        ctrl().gate().subscribe([this](const HLChange::Note &note) {
            if (note.kinds & HLChange::kEdits)
                ++announcements;
        });
    }

    // A 1920 × 960 photo, red on the left and blue on the right, and a 6 s clip with sound.
    void addPhotoAndClip()
    {
        // The photo is written under the fixture's folder and then imported together with the 6 s
        // clip in one call; the import must finish before items are read, and the assertion checks
        // that both became render items of the first hash list.
        const QString photo = folder.file(QStringLiteral("in/halves.png"));
        ASSERT_TRUE(MediaFixtures::writeImage(photo, MediaFixtures::halves(1920, 960), "PNG"));
        const QString clip = writeClip(6.0);
        ctrl().mediaImport().p_addVideosAndImagesOutTo({photo, clip}, QString());
        waitForImport();
        ASSERT_EQ(ctrl().oTimeline()->renderItemsOf(hashes().value(0)).size(), 2);
    }
    std::shared_ptr<HLRenderItem> itemAt(int index) const
    {
        // Takes the hash at index in the first list and returns its first render item; value() on
        // an index past the end or on an empty result gives an empty hash or a null pointer
        // instead of failing.
        return ctrl_const().oTimeline()->renderItemsOf({hashes().value(0).value(index)}).value(0);
    }
    // ctrl() is a non-const accessor, so this const helper casts away const to reach it, which
    // lets itemAt stay const.
    const HLMainWndCtrl &ctrl_const() const { return const_cast<HLImageEditTest *>(this)->ctrl(); }

    void open(int index)
    {
        // The cell is pressed first so it becomes the choice, then double-clicked at (40, 40)
        // inside it, which starts editing; processEvents lets queued layout and paint work land
        // before the caller checks the pane.
        press(cell(0, index));
        QTest::mouseDClick(cell(0, index), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        ASSERT_TRUE(ctrl().bIsEditing());
        ASSERT_TRUE(pane().isNowEditing());
        QCoreApplication::processEvents();
    }
    HLImageEditVCtrl &pane() { return *ctrl().vCtrlImageEdit(); }
    // Lets the preview job end and what waited for it reach the window.
    void settle()
    {
        // Each round waits for the last-operation queue and then delivers posted events, so work
        // that those events queue again is also waited for, up to three rounds deep.
        for (int i = 0; i < 3; ++i) {
            ctrl().oLastOperateQueue()->wait();
            QCoreApplication::processEvents();
        }
    }

    // Types text into a field as a user does and leaves it with the return key.
    static void type(QLineEdit *field, const QString &text)
    {
        // Ctrl+A selects the current text so the typed text replaces it instead of being appended;
        // Return then ends the entry as a user would.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Runs a user step; expects it to reach the model once, through the gate, and mark the project.
    void expectOneEdit(const char *what, const std::function<void()> &step)
    {
        // The edited flag and the counter are cleared first, so the checks see only what the step
        // did; SCOPED_TRACE names the step in any failure raised inside it.
        SCOPED_TRACE(what);
        ctrl().setEdited(false);
        announcements = 0;
        step();
        // Exactly one: a step that wrote the model on every mouse move or key would give a count
        // above one and fail here.
        EXPECT_EQ(announcements, 1);
        EXPECT_TRUE(ctrl().isEdited());
    }
    // A step that must leave the model as it was.
    void expectNoEdit(const char *what, const std::function<void()> &step)
    {
        SCOPED_TRACE(what);
        ctrl().setEdited(false);
        announcements = 0;
        step();
        EXPECT_EQ(announcements, 0);
        EXPECT_FALSE(ctrl().isEdited());
    }

    // The display's picture and a pixel at a fraction of it.
    QColor shown(double fx, double fy)
    {
        // A fraction is scaled by width - 1 and height - 1, so 0 is the first pixel and 1 the
        // last; on a 1920-wide picture fx 0.1 gives column int(0.1 × 1919) = 191.
        const QImage &image = pane().vImageDisplay->imgDisplay();
        return image.pixelColor(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
    }
    // The thresholds are loose so that scaled, blended or effect-changed pixels still classify;
    // isGrey only asks that red, green and blue lie within 20 of each other.
    static bool isRed(const QColor &c) { return c.red() > 180 && c.blue() < 80; }
    static bool isBlue(const QColor &c) { return c.blue() > 180 && c.red() < 80; }
    static bool isGrey(const QColor &c) { return std::abs(c.red() - c.blue()) < 20 && std::abs(c.red() - c.green()) < 20; }

    int announcements = 0;
};

TEST_F(HLImageEditTest, PhotoIsCroppedTurnedFlippedAndColouredThroughItsControls)
{
    addPhotoAndClip();
    const auto item = itemAt(0);
    open(0);
    QWidget *host = ctrl().window()->vDisplayBackView;
    // While editing, the display is parented into the window's back view; the end of the test
    // checks that Done takes it out again.
    EXPECT_EQ(pane().vDisplay->parentWidget(), host);
    EXPECT_TRUE(pane().vDisplay->isVisible());
    EXPECT_FALSE(pane().vTrim->isVisible()) << "a photo has no trim";
    EXPECT_EQ(pane().edtCropW->text(), QStringLiteral("1920"));
    // Before any edit the picture shows as written: red at 10 % across, blue at 90 %.
    EXPECT_TRUE(isRed(shown(0.1, 0.5)));
    EXPECT_TRUE(isBlue(shown(0.9, 0.5)));

    // A horizontal flip swaps the halves, so the pixel at 10 % across now reads blue.
    expectOneEdit("flip", [&] { QTest::mouseClick(pane().btnRotateH, Qt::LeftButton); });
    EXPECT_TRUE(item->oRotate()->bFlipH());
    EXPECT_TRUE(isBlue(shown(0.1, 0.5)));
    EXPECT_TRUE(isRed(shown(0.9, 0.5)));

    expectOneEdit("turn left", [&] { QTest::mouseClick(pane().btnRotateL, Qt::LeftButton); });
    EXPECT_EQ(item->oRotate()->iRotation(), 90);
    // A quarter turn makes the 1920 × 960 picture 960 wide and 1920 tall, so the crop width field
    // now reports 960.
    EXPECT_GT(pane().vImageDisplay->imgDisplay().height(), pane().vImageDisplay->imgDisplay().width());
    EXPECT_NE(isRed(shown(0.5, 0.1)), isRed(shown(0.5, 0.9))) << "the halves are now above each other";
    EXPECT_EQ(pane().edtCropW->text(), QStringLiteral("960")) << "the crop is of the turned picture";
    // On a quarter-turned picture the horizontal flip is the record's vertical one.
    expectOneEdit("flip turned", [&] { QTest::mouseClick(pane().btnRotateH, Qt::LeftButton); });
    // After the quarter turn, the same horizontal-flip button sets the record's vertical flag.
    EXPECT_TRUE(item->oRotate()->bFlipV());
    expectOneEdit("reset turn", [&] { QTest::mouseClick(pane().btnRotateReset, Qt::LeftButton); });
    EXPECT_EQ(item->oRotate()->iRotation(), 0);
    EXPECT_TRUE(isRed(shown(0.1, 0.5)));

    // Home moves the slider to its minimum, a saturation of 0, which the field shows as 0.0 and
    // the picture as grey.
    expectOneEdit("saturation to nothing", [&] { QTest::keyClick(pane().sldEffect[HLImageEditVCtrl::Saturation], Qt::Key_Home); });
    EXPECT_EQ(item->oEffect()->dSaturation(), 0.0f);
    EXPECT_EQ(pane().edtEffect[HLImageEditVCtrl::Saturation]->text(), QStringLiteral("0.0"));
    EXPECT_TRUE(isGrey(shown(0.1, 0.5)));
    expectOneEdit("typed effect", [&] { type(pane().edtEffect[HLImageEditVCtrl::Brightness], QStringLiteral("1.26")); });
    // 1.26 typed is shown with one decimal as 1.3, and the record holds the value read back from
    // that text, 1.3, not 1.26.
    EXPECT_FLOAT_EQ(item->oEffect()->dBrightness(), 1.3f) << "read back from the written text";
    expectOneEdit("reset effect", [&] { QTest::mouseClick(pane().btnEffectReset, Qt::LeftButton); });
    EXPECT_TRUE(isRed(shown(0.1, 0.5)));
    // Every value is at its default here, so none of the three resets may announce anything or
    // mark the project.
    expectNoEdit("resets of what is as it was", [&] {
        for (QToolButton *reset : {pane().btnEffectReset, pane().btnRotateReset, pane().btnCropReset})
            QTest::mouseClick(reset, Qt::LeftButton);
    });

    // 960 of the 1920-wide picture gives a width ratio of 0.5, and the crop frame in the view
    // becomes half the display frame, within one point.
    expectOneEdit("typed crop width", [&] { type(pane().edtCropW, QStringLiteral("960")); });
    EXPECT_FLOAT_EQ(item->oCrop()->dRatioW(), 0.5f);
    EXPECT_EQ(pane().edtCropW->text(), QStringLiteral("960"));
    const HLCropGeometry::Rect d = pane().imageDisplayFrame();
    EXPECT_NEAR(pane().vImageCrop->rctDisplayFrame().width, d.width / 2, 1);
    // The preview area shows the crop: the picture outside it darkened, inside not.
    const QImage grabbed = host->grab().toImage();
    // The sample row runs through the middle of the back view; 10 % across the display frame lies
    // inside the crop on the red half, and 90 % lies outside it on the blue half, which must be
    // dimmed to a blue between 60 and 150.
    const QPoint origin = pane().vImageBack->mapTo(host, QPoint(0, 0));
    const int y = origin.y() + pane().vImageBack->height() / 2;
    const QColor inside = grabbed.pixelColor(origin.x() + int(d.x + d.width * 0.1), y);
    const QColor outside = grabbed.pixelColor(origin.x() + int(d.x + d.width * 0.9), y);
    EXPECT_TRUE(isRed(inside)) << inside.name().toStdString();
    EXPECT_LT(outside.blue(), 150) << "darkened blue: " << outside.name().toStdString();
    EXPECT_GT(outside.blue(), 60);

    // A shown width is rounded: leaving it as shown must not write it back.
    expectOneEdit("crop a third", [&] {
        // The third is written straight through the gate as a Style change, and editing is
        // restarted so the fields reload from the record.
        ctrl().gate().perform(HLChange::Style, [&] { item->oCrop()->setDRatioW(0.3333f); });
    });
    pane().stopEditing();
    pane().startEditing(item, host);
    // 0.3333 × 1920 = 639.94, shown as 639.
    EXPECT_EQ(pane().edtCropW->text(), QStringLiteral("639"));
    // Return on the unchanged text and leaving the field must not write 639 / 1920 = 0.33281 over
    // the 0.3333 in the record.
    expectNoEdit("a visit to the width field", [&] {
        pane().edtCropW->setFocus();
        QTest::keyClick(pane().edtCropW, Qt::Key_Return);
        pane().edtEffect[0]->setFocus();
    });
    EXPECT_EQ(item->oCrop()->dRatioW(), 0.3333f);
    // Letters are refused: the field returns to 639 and the record keeps its value.
    expectNoEdit("letters in the width field", [&] { type(pane().edtCropW, QStringLiteral("abc")); });
    EXPECT_EQ(pane().edtCropW->text(), QStringLiteral("639"));
    EXPECT_EQ(item->oCrop()->dRatioW(), 0.3333f);

    // Turning clears the crop.
    expectOneEdit("turn right", [&] { QTest::mouseClick(pane().btnRotateR, Qt::LeftButton); });
    // After the turn the crop is back to the whole picture, a width ratio of 1.
    EXPECT_EQ(item->oCrop()->dRatioW(), 1.0f);

    // Stopping raises the renderers' mark and never lowers it.
    const quint64 before = item->iDirtyGeneration();
    QTest::mouseClick(pane().btnDone, Qt::LeftButton); // Done ends the editing of the edit area
    EXPECT_FALSE(ctrl().bIsEditing());
    EXPECT_FALSE(pane().isNowEditing());
    EXPECT_GT(item->iDirtyGeneration(), before);
    // Once editing stops, the display has no parent, so it no longer sits in the preview area.
    EXPECT_EQ(pane().vDisplay->parentWidget(), nullptr) << "the display left the preview area";
}

// Every handle of the crop rectangle dragged inwards in two moves, each on its own photo: one
// edit, the record holds the rectangle drawn, as the view shows it, and so does the project
// saved and opened again.
TEST_F(HLImageEditTest, EachHandleDraggedInStepsIsTheCropRecordedAndSaved)
{
    using Rect = HLCropGeometry::Rect;
    struct Case
    {
        const char *what;
        // fy is measured upwards, so 0 is the bottom band and 1 the top band; y is flipped when
        // the press point is built.
        double fx, fy;    // the press, as fractions of the crop view (y-up), on its grab band
        double left, bottom, right, top; // how far each edge goes in, in points
    };
    // Corners move two edges and edge handles one; sides move in by 100 points and top and bottom
    // by 60.
    const Case cases[] = {
        {"lower left", 0, 0, 100, 60, 0, 0},   {"upper left", 0, 1, 100, 0, 0, 60},
        {"upper right", 1, 1, 0, 0, 100, 60},  {"lower right", 1, 0, 0, 60, 100, 0},
        {"left edge", 0, 0.5, 100, 0, 0, 0},   {"right edge", 1, 0.5, 0, 0, 100, 0},
        {"top edge", 0.5, 1, 0, 0, 0, 60},     {"bottom edge", 0.5, 0, 0, 60, 0, 0},
    };
    constexpr int kCases = int(std::size(cases));
    // One photo per case, so every drag starts from an uncropped frame.
    addItems({kCases});
    const QStringList photos = hashes().value(0);
    ASSERT_EQ(photos.size(), kCases);
    const auto items = ctrl().oTimeline()->renderItemsOf(photos);
    QList<HLImageEditGeometry::CropRatios> drawn;
    for (int i = 0; i < kCases; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        // From the second case on, Done closes the previous photo before the next one is opened.
        if (ctrl().bIsEditing())
            QTest::mouseClick(pane().btnDone, Qt::LeftButton);
        open(i);
        ASSERT_EQ(pane().oItem(), items[i]);
        HLCropView *crop = pane().vImageCrop;
        const Rect d = pane().imageDisplayFrame();
        ASSERT_EQ(crop->rctDisplayFrame(), d) << "uncropped";
        // 3 points inside the view from the grabbed side: the edge follows the pointer exactly.
        const auto inside = [](double f, double side) { return f == 0 ? 3 : f == 1 ? side - 3 : side / 2 + 1; };
        const QPoint press = crop->mapToParent(
            QPoint(int(inside(c.fx, crop->width())), crop->height() - int(inside(c.fy, crop->height()))));
        // In widget coordinates x grows to the right and y grows downwards; for the upper right
        // case, left 0 and right 100 give x = -100, and top 60 and bottom 0 give y = +60.
        const QPoint travel(int(c.left - c.right), int(c.top - c.bottom)); // y-down
        expectOneEdit("drag", [&] {
            QTest::mousePress(crop, Qt::LeftButton, {}, crop->mapFromParent(press));
            // The press point is kept in parent coordinates and mapped again at each move, because
            // the view itself moves while it is dragged.
            for (const QPoint to : {press + travel / 2, press + travel}) // the view moves under the pointer
                QTest::mouseMove(crop, crop->mapFromParent(to));
            QTest::mouseRelease(crop, Qt::LeftButton, {}, crop->mapFromParent(press + travel));
            settle(); // a step held behind the preview render goes in, and the drag is announced
        });
        // The expected frame is in y-up points: x grows by the left inset, y by the bottom inset,
        // and width and height shrink by both of their insets.
        const Rect expected{d.x + c.left, d.y + c.bottom, d.width - c.left - c.right, d.height - c.bottom - c.top};
        EXPECT_EQ(crop->rctDisplayFrame(), expected);
        const auto want = *HLImageEditGeometry::cropRatiosOf(d, expected);
        const auto &record = *items[i]->oCrop();
        EXPECT_NEAR(record.dRatioX(), want.x, 1e-6);
        EXPECT_NEAR(record.dRatioY(), want.y, 1e-6);
        EXPECT_NEAR(record.dRatioW(), want.w, 1e-6);
        EXPECT_NEAR(record.dRatioH(), want.h, 1e-6);
        // The recorded ratios are kept so that, after the project is saved and opened, they can be
        // compared exactly and not only within 1e-6.
        drawn.append({record.dRatioX(), record.dRatioY(), record.dRatioW(), record.dRatioH()});
    }
    QTest::mouseClick(pane().btnDone, Qt::LeftButton);

    const QString package = folder.file(QStringLiteral("Cropped.qlbyprj"));
    {
        QSignalSpy saved(&ctrl().document(), &HLProjectDocument::saveFinished);
        // The save and the open each run until their finished signal arrives, and the first
        // argument of that signal must be true.
        ctrl().document().p_saveProjectTo(package);
        ASSERT_TRUE(finishesInTime(saved, "the save"));
        ASSERT_TRUE(saved.first().first().toBool());
    }
    {
        QSignalSpy opened(&ctrl().document(), &HLProjectDocument::openFinished);
        ctrl().document().p_openProjectFrom(package);
        ASSERT_TRUE(finishesInTime(opened, "the open"));
        ASSERT_TRUE(opened.first().first().toBool());
    }
    // The reopened items are compared with the drawn ratios index by index, so they must come back
    // in the order they were cropped.
    const auto reopened = ctrl().oTimeline()->renderItemsOf(ctrl().oTimeline()->resourceHashIDs());
    ASSERT_EQ(reopened.size(), kCases);
    for (int i = 0; i < kCases; ++i) {
        const auto &record = *reopened[i]->oCrop();
        EXPECT_EQ((HLImageEditGeometry::CropRatios{record.dRatioX(), record.dRatioY(), record.dRatioW(), record.dRatioH()}),
                  drawn[i])
            << cases[i].what;
    }
}

TEST_F(HLImageEditTest, CropSyncWaitsForALaidOutDisplay)
{
    addPhotoAndClip();
    const auto item = itemAt(0);
    // Without a host the display is never laid out and has no size.
    pane().startEditing(item, nullptr); // no host: the display has no size
    pane().vImageCrop->setRctDisplayFrame({10, 10, 30, 30});
    expectNoEdit("a crop change over an empty display", [&] {
        // The click and the arrow key each report a crop change, but with an empty display none of
        // them may reach the record, which stays at a width ratio of 1.
        QTest::mouseClick(pane().vImageCrop, Qt::LeftButton); // reports its change
        pane().vImageCrop->setFocus();
        QTest::keyClick(pane().vImageCrop, Qt::Key_Left);
    });
    EXPECT_EQ(item->oCrop()->dRatioW(), 1.0f);
    pane().stopEditing();
}

TEST_F(HLImageEditTest, ClipIsTrimmedSetInVolumeAndSoloAndPlaysItsPreview)
{
    addPhotoAndClip();
    const auto item = itemAt(1);
    const auto trim = item->oTrim();
    ASSERT_TRUE(trim);
    open(1);
    EXPECT_TRUE(pane().vTrim->isVisible());
    EXPECT_TRUE(pane().vVideoBack->isVisible());
    // The 6 s clip shows as 00:06.
    EXPECT_EQ(pane().tldPlayDuration->text(), QStringLiteral("00:06"));
    EXPECT_EQ(pane().edtVideoVolume->text(), QStringLiteral("100%"));

    // 150 typed becomes a volume of 1.5, shown as 150 % and set on the slider as 150.
    expectOneEdit("typed volume", [&] { type(pane().edtVideoVolume, QStringLiteral("150")); });
    EXPECT_FLOAT_EQ(trim->dVolume(), 1.5f);
    EXPECT_EQ(pane().edtVideoVolume->text(), QStringLiteral("150%"));
    EXPECT_EQ(pane().sldVideoVolume->value(), 150);
    // The text already shown, with its % sign, is no change.
    expectNoEdit("a visit to the volume field", [&] { type(pane().edtVideoVolume, QStringLiteral("150%")); });
    // 400 % is held at a volume of 3.0.
    expectOneEdit("volume over the top", [&] { type(pane().edtVideoVolume, QStringLiteral("400")); });
    EXPECT_FLOAT_EQ(trim->dVolume(), 3.0f);
    // The click lands 8 points in from the left edge of the solo button, halfway down.
    expectOneEdit("solo off", [&] { QTest::mouseClick(pane().btnVideoSolo, Qt::LeftButton, {}, QPoint(8, pane().btnVideoSolo->height() / 2)); });
    EXPECT_FALSE(trim->bSolo());

    // 0:02 and 5 are both read as seconds, 2 and 5, and the end is shown back as 00:05.00.
    expectOneEdit("typed start", [&] { type(pane().edtTrimStart, QStringLiteral("0:02")); });
    expectOneEdit("typed end", [&] { type(pane().edtTrimEnd, QStringLiteral("5")); });
    EXPECT_FLOAT_EQ(trim->dTrimMin(), 2.0f);
    EXPECT_FLOAT_EQ(trim->dTrimMax(), 5.0f);
    EXPECT_EQ(pane().edtTrimEnd->text(), QStringLiteral("00:05.00"));
    // Times that are no finite number change nothing; a negative one is the start.
    for (const char *text : {"nan", "inf", "-inf"}) {
        expectNoEdit(text, [&] { type(pane().edtTrimEnd, QString::fromLatin1(text)); });
        EXPECT_FLOAT_EQ(trim->dTrimMax(), 5.0f) << text;
    }
    expectNoEdit("a visit to the start field", [&] { type(pane().edtTrimStart, QStringLiteral("00:02.00")); });
    // -5 becomes a start of 0; the start is then set back to 2.
    expectOneEdit("negative start", [&] { type(pane().edtTrimStart, QStringLiteral("-5")); });
    EXPECT_EQ(trim->dTrimMin(), 0.0f);
    expectOneEdit("start again", [&] { type(pane().edtTrimStart, QStringLiteral("2")); });
    // The end's handle dragged left in two moves is one edit.
    HLTrimUnitView *end = pane().vCtrlTrimline()->aryUnitMaxs().value(0);
    ASSERT_TRUE(end);
    expectOneEdit("end handle dragged", [&] {
        const QPoint grip(2, 13); // inside the handle's triangle
        // The grip is kept in window coordinates, because the handle moves under the pointer
        // during the drag.
        const QPoint at = end->mapTo(end->window(), grip);
        QTest::mousePress(end, Qt::LeftButton, {}, grip);
        for (int step : {-10, -20})
            QTest::mouseMove(end, end->mapFrom(end->window(), at + QPoint(step, 0)));
        QTest::mouseRelease(end, Qt::LeftButton, {}, end->mapFrom(end->window(), at + QPoint(-20, 0)));
        settle();
    });
    // Dragged 20 points to the left, the end lies between the start at 2 s and its old place at 5
    // s.
    EXPECT_LT(trim->dTrimMax(), 5.0f);
    EXPECT_GT(trim->dTrimMax(), 2.0f);
    // Setting the end back to 5 s gives the loop check below a known range from 2 s to 5 s.
    expectOneEdit("end typed again", [&] { type(pane().edtTrimEnd, QStringLiteral("5")); });

    // The preview plays its own movie and loops in the kept range, driven tick by tick here.
    const auto &movie = pane().oVideo().movie();
    ASSERT_TRUE(movie);
    EXPECT_NE(movie.get(), item->oResource()->video().get()) << "the editor's own movie";
    // The editor's movie takes the volume of 3.0 set earlier.
    EXPECT_DOUBLE_EQ(movie->volume(), 3.0);
    QTest::mouseClick(pane().btnVideoPlay, Qt::LeftButton);
    EXPECT_TRUE(pane().oVideo().isPlay());
    EXPECT_TRUE(pane().oVideo().timer().isActive());
    // Invoking timeout directly runs one playback step without waiting for the timer.
    const auto tick = [&] { QMetaObject::invokeMethod(&pane().oVideo().timer(), "timeout"); };
    // At 4.95 s, just before the 5 s end, one step wraps playback back to about 2 s.
    movie->setCurrentTime(zk_ff_time_from_double(4.95));
    tick();
    EXPECT_NEAR(zk_ff_time_to_double(movie->currentTime()), 2.0, 0.2) << "back to the start near the end";
    EXPECT_NEAR(MediaFixtures::frameIndexOf(pane().vImageDisplay->imgDisplay()), 50, 5) << "the frame at 2 s";
    QTest::mouseClick(pane().btnVideoPlay, Qt::LeftButton);
    EXPECT_FALSE(pane().oVideo().isPlay());

    // A volume shown rounded is not written back by a visit.
    expectOneEdit("an exact volume", [&] { ctrl().gate().perform(HLChange::Style, [&] { trim->setDVolume(1.234f); }); });
    pane().stopEditing();
    pane().startEditing(item, ctrl().window()->vDisplayBackView);
    EXPECT_EQ(pane().edtVideoVolume->text(), QStringLiteral("123%"));
    expectNoEdit("a visit to the volume field", [&] {
        pane().edtVideoVolume->setFocus();
        QTest::keyClick(pane().edtVideoVolume, Qt::Key_Return);
    });
    EXPECT_EQ(trim->dVolume(), 1.234f);

    // Reset brings back a start of 0, a volume of 1 and solo on; a second reset then finds nothing
    // to change.
    expectOneEdit("reset", [&] { QTest::mouseClick(pane().btnTrimReset, Qt::LeftButton); });
    EXPECT_EQ(trim->dTrimMin(), 0.0f);
    EXPECT_FLOAT_EQ(trim->dVolume(), 1.0f);
    EXPECT_TRUE(trim->bSolo());
    expectNoEdit("reset again", [&] { QTest::mouseClick(pane().btnTrimReset, Qt::LeftButton); });
}

TEST_F(HLImageEditTest, AVideoWithoutTrimIsEditedAsAPhoto)
{
    addPhotoAndClip();
    const auto item = itemAt(1);
    // The trim is removed through the gate with no change kind, outside any counted step.
    ctrl().gate().perform(HLChange::None, [&] { item->setOTrim(nullptr); });
    pane().startEditing(item, ctrl().window()->vDisplayBackView);
    ASSERT_TRUE(pane().isNowEditing());
    EXPECT_FALSE(pane().isVideo());
    EXPECT_TRUE(pane().vCtrlTrimline()->arySelections().empty()) << "no null in the trim line";
    EXPECT_FALSE(pane().vTrim->isVisible());
    EXPECT_FALSE(pane().vVideoBack->isVisible());
    // The video controls do nothing on an item without a trim.
    expectNoEdit("play, set start, volume", [&] {
        pane().videoPlay();
        pane().trimStart();
        pane().videoVolume(2.0f);
    });
    EXPECT_FALSE(pane().oVideo().isPlay());
    // Rotation is still an edit on such an item.
    expectOneEdit("a turn still works", [&] { QTest::mouseClick(pane().btnRotateL, Qt::LeftButton); });
    pane().stopEditing();
}

} // namespace

// The title pane on a real title over a host: each control writes the style once through the
// hook and raises its dirty mark; the overlay shows and moves the title; the text field never
// comes back to itself; stopping never lowers the mark.
#include "widgets/HLColorWell.h"
#include "SourceHL/Common/HLFontHelper.h"
#include "SourceHL/Editors/HLTextEditVCtrl.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextInfo.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/View/HLTextDisplayView.h"
#include "tests/support/DirectEditorContext.h"
#include "tests/support/TestProject.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a fresh pane for each test over the "T1" title. The hook logs each write's kinds into
// writes, and each sync call is logged into synced. Both the host and the pane's view are shown,
// so geometry and grabs come from real widgets.
class HLTextEditVCtrlTest : public ::testing::Test
{
protected:
    // The templates are loaded once for the whole suite, with the MiddleHalf probe layout, before
    // any pane is built.
    static void SetUpTestSuite() { TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf); }
    void SetUp() override
    {
        // The title is looked up by name; a null result stops the test before any pane is made.
        title = HLTextItem::textItemOf(QStringLiteral("T1"));
        ASSERT_TRUE(title);
        // The hook only appends the kinds, so each test can check that an action caused exactly
        // the writes it expects.
        pane = std::make_unique<HLTextEditVCtrl>(directEditorContext([this](HLChange::Kinds kinds) { writes << kinds; }));
        // The preview view is ignored; the callback records "kind name", or "none" when the pane
        // passes no name, so a test can read the last sync as text.
        pane->setUpSync([this](HLQuartzPreviewView *, int kind, const std::optional<QString> &name) {
            synced << (name ? QStringLiteral("%1 %2").arg(kind).arg(*name) : QStringLiteral("none"));
        });
        // The host is 640×480, the size the overlay geometry expectations are worked from.
        host.resize(640, 480);
        host.show();
        // The pane's own view is shown too, so its controls take real sizes and receive key and
        // mouse events.
        pane->view()->resize(320, 700);
        pane->view()->show();
    }
    // The pane is destroyed here, ahead of the members, while the host its overlay may sit in
    // still exists.
    void TearDown() override { pane.reset(); }

    // This assumes the title has a text edit record; every write the tests check lands in it.
    HLTextEdit &style() const { return *title->oTextEdit(); }
    // Grabs the overlay as an image, so a step can be judged visible by comparing the grabs taken
    // before and after it.
    QImage overlay() const { return pane->vTextDisplay()->grab().toImage(); }

    QWidget host;
    std::shared_ptr<HLTextItem> title;
    std::unique_ptr<HLTextEditVCtrl> pane;
    QList<HLChange::Kinds> writes;
    QStringList synced;
};

TEST_F(HLTextEditVCtrlTest, TheOverlayTakesTheProjectsShapeOverTheHost)
{
    // A 16:9 shape on a 640×480 host takes the full width 640 and a height of 640·9/16 = 360,
    // centred with (480−360)/2 = 60 above.
    pane->startEditing(title, &host, 1280.0f / 720.0f);
    HLTextDisplayView *overlay = pane->vTextDisplay();
    EXPECT_EQ(overlay->parentWidget(), &host);
    EXPECT_EQ(overlay->geometry(), QRect(0, 60, 640, 360));
    // Here the scale is 640 over 600; the portrait case below, 360 over 337.5, works out to the
    // same 16/15.
    EXPECT_FLOAT_EQ(overlay->dResize(), 640.0f / 600.0f);
    host.resize(640, 480); // unchanged host: same place
    pane->stopEditing();
    // A 3:4 portrait shape takes the full height 480 and a width of 480·3/4 = 360, centred at
    // (640−360)/2 = 140.
    pane->startEditing(title, &host, 720.0f / 960.0f);
    EXPECT_EQ(overlay->geometry(), QRect(140, 0, 360, 480));
    EXPECT_FLOAT_EQ(overlay->dResize(), 360.0f / 337.5f);
    host.resize(800, 480); // the overlay follows its host
    // At 800 wide the overlay is recentred to (800−360)/2 = 220 without a new startEditing.
    EXPECT_EQ(overlay->geometry(), QRect(220, 0, 360, 480));
    pane->stopEditing();
    // Stopping takes the overlay off the host, disables the text field, and puts the font list and
    // colour well back to their idle values.
    EXPECT_EQ(overlay->parentWidget(), nullptr);
    EXPECT_FALSE(pane->edtText->isEnabled());
    EXPECT_EQ(pane->ppBtnFontNames->currentIndex(), 0); // the system's first font when idle
    EXPECT_EQ(pane->clwlFontColor->color(), QColor(Qt::white));
}

// A name the list lacks (from another machine, the default "LucidaGrande", a PostScript
// name, a family by a foundry's name) shows the face the title is drawn in.
TEST_F(HLTextEditVCtrlTest, AFontThisSystemLacksShowsTheFaceTheTitleIsDrawnIn)
{
    // Compares what the font system actually draws: the family with any " [foundry]" suffix cut
    // off, plus the style name. Two requests that end on the same face therefore compare equal.
    const auto faceOf = [](const QFont &font) {
        const QFontInfo drawn(font);
        return drawn.family().section(QStringLiteral(" ["), 0, 0) + u'/' + drawn.styleName();
    };
    // Each case pairs a stored font name with the text the list must show. The first two expected
    // texts are whatever this system resolves; the rest name the face the test expects in its
    // place.
    const struct
    {
        QString stored, shown;
    } cases[] = {
        {QStringLiteral("LucidaGrande"), QFontInfo(hl_fontWithName(QStringLiteral("LucidaGrande"), 11)).family()},
        {QStringLiteral("No Such Face"), QFontInfo(hl_fontWithName(QStringLiteral("No Such Face"), 11)).family()},
        {QStringLiteral("Helvetica-Bold"), QStringLiteral("Liberation Sans Bold")},
        {QStringLiteral("Times-Italic"), QStringLiteral("Liberation Serif Italic")},
        {QStringLiteral("Arial-BoldItalicMT"), QStringLiteral("Liberation Sans Bold Italic")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("DejaVu Serif [PfEd]"), QStringLiteral("DejaVu Serif")},
    };
    for (const auto &c : cases) {
        // The name is set straight on the record before editing starts, so the pane must place a
        // name it never offered.
        style().setStrFont(c.stored);
        pane->startEditing(title, &host, 4.0f / 3.0f);
        EXPECT_EQ(pane->ppBtnFontNames->currentText(), c.shown) << qPrintable(c.stored);
        EXPECT_FALSE(pane->ppBtnFontNames->currentText().isEmpty()) << qPrintable(c.stored);
        // The row's font must draw the same face as a font built from the stored name at size 11.
        EXPECT_EQ(faceOf(pane->ppBtnFontNames->currentData(Qt::FontRole).value<QFont>()),
                  faceOf(hl_fontWithName(c.stored, 11)))
            << qPrintable(c.stored);
        // The stored name stays as it was.
        EXPECT_EQ(style().strFont(), c.stored); // only shown: the title keeps its font's name
        pane->stopEditing();
    }
    // Showing a substituted name is never an edit, so no case writes anything.
    EXPECT_TRUE(writes.isEmpty());
}

// The list offers every face, bold and italic ones too, each shown in its own face and none
// cut short; the face chosen is the name the title keeps.
TEST_F(HLTextEditVCtrlTest, TheFontListOffersFacesAndWritesTheChosenOne)
{
    pane->startEditing(title, &host, 4.0f / 3.0f);
    // The list holds single faces rather than families, so a bold face has its own row whose font
    // is bold.
    const int bold = pane->ppBtnFontNames->findText(QStringLiteral("DejaVu Sans Bold"));
    ASSERT_GE(bold, 0);
    EXPECT_TRUE(pane->ppBtnFontNames->itemData(bold, Qt::FontRole).value<QFont>().bold());
    const int italic = pane->ppBtnFontNames->findText(QStringLiteral("DejaVu Serif Italic"));
    ASSERT_GE(italic, 0);
    EXPECT_TRUE(pane->ppBtnFontNames->itemData(italic, Qt::FontRole).value<QFont>().italic());
    // A name is never set in symbols: a symbol face's name (ghostscript's "Standard Symbols
    // PS") is shown in the list's own font.
    for (int row = 0; row < pane->ppBtnFontNames->count(); ++row) {
        const QFont shown = pane->ppBtnFontNames->itemData(row, Qt::FontRole).value<QFont>();
        // A row whose font resolves to a family with the Symbol writing system would draw its name
        // as symbols, so no row may have one.
        EXPECT_FALSE(QFontDatabase::writingSystems(QFontInfo(shown).family()).contains(QFontDatabase::Symbol))
            << qPrintable(pane->ppBtnFontNames->itemText(row));
    }
    // Open, the list is wide enough for every name drawn in its own face.
    pane->ppBtnFontNames->showPopup();
    const QAbstractItemView *list = pane->ppBtnFontNames->view();
    // The sizes are only real once the popup's view is visible, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString name = index.data().toString();
        // needs is the width the name takes when drawn in its own row font.
        const int needs = QFontMetrics(index.data(Qt::FontRole).value<QFont>()).horizontalAdvance(name);
        // Each row's hint covers its name, and the viewport fits every hint, so no name is cut
        // short.
        EXPECT_GE(list->sizeHintForIndex(index).width(), needs) << qPrintable(name);
        EXPECT_LE(list->sizeHintForIndex(index).width(), list->viewport()->width()) << qPrintable(name);
    }
    pane->ppBtnFontNames->hidePopup();
    // textActivated is emitted as a user's pick would emit it, after the popup is closed.
    emit pane->ppBtnFontNames->textActivated(QStringLiteral("DejaVu Sans Bold"));
    EXPECT_EQ(style().strFont(), QStringLiteral("DejaVu Sans Bold"));
    pane->stopEditing();
    pane->startEditing(title, &host, 4.0f / 3.0f);
    // On reopening, the written name must match a list row exactly.
    EXPECT_EQ(pane->ppBtnFontNames->currentText(), QStringLiteral("DejaVu Sans Bold"));
    pane->stopEditing();
}

TEST_F(HLTextEditVCtrlTest, EveryControlWritesTheStyleOnceAndRaisesItsMark)
{
    pane->startEditing(title, &host, 4.0f / 3.0f);
    // The offset choices are fixed texts: twelve of them, ending on "10.0". The X offset starts on
    // "1.0".
    const auto shadowOffsets = HLTextEditVCtrl::shadowOffsetTexts();
    ASSERT_EQ(shadowOffsets.size(), 12);
    EXPECT_EQ(shadowOffsets.last(), QStringLiteral("10.0"));
    EXPECT_EQ(pane->ppBtnStaticShadowOffsetX->currentText(), QStringLiteral("1.0"));
    // Each step pairs an action with a check on the record. shown is false only where the overlay
    // cannot change.
    const struct
    {
        const char *what;
        std::function<void()> act;
        std::function<bool()> done;
        bool shown = true; // the overlay draws no blur: the shadow's size shows in the renders only
    } steps[] = {
        {"a letter typed", [&] { QTest::keyClicks(pane->edtText, "!"); },
         [&] { return style().strText().contains(QLatin1Char('!')); }},
        {"font chosen",
         [&] {
             pane->ppBtnFontNames->setFocus();
             // End jumps to the last row, so the check compares against that row's text.
             QTest::keyClick(pane->ppBtnFontNames, Qt::Key_End);
         },
         [&] { return style().strFont() == pane->ppBtnFontNames->itemText(pane->ppBtnFontNames->count() - 1); }},
        {"size slid",
         [&] {
             pane->sldFontSize->setFocus();
             // PageUp moves the size by a page step; the check only asks that it ends above 60.
             QTest::keyClick(pane->sldFontSize, Qt::Key_PageUp);
         },
         [&] { return style().dFontSize() > 60.0f; }},
        {"colour chosen", [&] { pane->clwlFontColor->chooseColor(Qt::green); },
         [&] { return style().clFont() == QColor(Qt::green); }},
        {"plate on", [&] { QTest::mouseClick(pane->btnStaticBack, Qt::LeftButton, {}, QPoint(5, 5)); },
         [&] { return style().bStaticBack() && pane->sldStaticBackAlpha->isEnabled(); }},
        {"plate colour", [&] { pane->clwlStaticBackColor->chooseColor(Qt::blue); },
         [&] { return style().clStaticBack() == QColor(Qt::blue); }},
        {"shadow off", [&] { QTest::mouseClick(pane->btnStaticShadow, Qt::LeftButton, {}, QPoint(5, 5)); },
         [&] { return !style().bStaticShadow() && !pane->sldStaticShadowSize->isEnabled(); }},
        {"shadow on", [&] { QTest::mouseClick(pane->btnStaticShadow, Qt::LeftButton, {}, QPoint(5, 5)); },
         [&] { return style().bStaticShadow(); }},
        {"shadow offset",
         [&] {
             pane->ppBtnStaticShadowOffsetX->setFocus();
             QTest::keyClick(pane->ppBtnStaticShadowOffsetX, Qt::Key_End);
         },
         [&] { return style().dStaticShadowOffsetX() == 10.0f; }},
        {"shadow size typed beyond the slider",
         [&] {
             pane->edtStaticShadowSize->setFocus();
             pane->edtStaticShadowSize->selectAll();
             // 55 is past the slider's top, so on Return both the record and the field are held at
             // 10.0.
             QTest::keyClicks(pane->edtStaticShadowSize, "55");
             QTest::keyClick(pane->edtStaticShadowSize, Qt::Key_Return);
         },
         [&] { return style().dStaticShadowRadius() == 10.0f && pane->edtStaticShadowSize->text() == "10.0"; },
         false},
    };
    // The steps run in order on one title, so each starts where the last one left off; for
    // example, "shadow on" relies on "shadow off" before it.
    for (const auto &step : steps) {
        writes.clear();
        // The writes and the generation are reset or read for each step, so each step is judged on
        // its own.
        const quint64 generation = style().iDirtyGeneration();
        const QImage before = overlay();
        step.act();
        // Exactly one Style write: not zero, and no echo from one control updating another.
        EXPECT_EQ(writes, QList<HLChange::Kinds>{HLChange::Style}) << step.what;
        EXPECT_TRUE(step.done()) << step.what;
        // The dirty generation only counts upward; every step must raise it.
        EXPECT_GT(style().iDirtyGeneration(), generation) << step.what;
        if (step.shown) {
            EXPECT_NE(overlay(), before) << step.what;
        }
    }
}

TEST_F(HLTextEditVCtrlTest, TheTitleMovesWithTheMouseAndTheArrowKeys)
{
    pane->startEditing(title, &host, 4.0f / 3.0f);
    HLTextDisplayView *overlay = pane->vTextDisplay();
    const QPoint centre = overlay->rect().center();
    writes.clear();
    // A drag from the centre 60 points left and 40 up.
    QTest::mousePress(overlay, Qt::LeftButton, {}, centre);
    QTest::mouseMove(overlay, centre + QPoint(-60, -40));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, centre + QPoint(-60, -40));
    // The whole press, move and release makes a single write, not one per move.
    EXPECT_EQ(writes, QList<HLChange::Kinds>{HLChange::Style});
    EXPECT_LT(style().dCenterX(), 0.5f);
    EXPECT_GT(style().dCenterY(), 0.5f); // up on the screen is up in the record
    // The X slider works in thousandths of the centre ratio and follows the drag.
    EXPECT_EQ(pane->sldCenterX->value(), qRound(style().dCenterX() * 1000));

    const float x = style().dCenterX();
    overlay->setFocus();
    writes.clear();
    // An arrow key on the focused overlay nudges the title right, with its own single write.
    QTest::keyClick(overlay, Qt::Key_Right);
    EXPECT_EQ(writes, QList<HLChange::Kinds>{HLChange::Style});
    EXPECT_GT(style().dCenterX(), x);
}

TEST_F(HLTextEditVCtrlTest, ATemplateAndBackToStatic)
{
    pane->startEditing(title, &host, 4.0f / 3.0f);
    // The list needs "Static" plus at least one template.
    ASSERT_GT(pane->aryQuartzNames().size(), 1);
    EXPECT_EQ(pane->aryQuartzNames().first(), QStringLiteral("Static"));
    const QString name = pane->aryQuartzNames().at(1);
    // Clears both logs so the last sync and the writes come from this choice alone.
    synced.clear();
    writes.clear();
    pane->ppBtnQuartzNames->setFocus();
    QTest::keyClick(pane->ppBtnQuartzNames, Qt::Key_Down); // over the separator to the first template
    EXPECT_EQ(writes, QList<HLChange::Kinds>{HLChange::Style});
    // A template switches the record to dynamic and gives the title a text info named after it.
    EXPECT_EQ(style().enType(), HLTextEdit::HLTextEditTypeDynamic);
    ASSERT_TRUE(title->oTextInfo());
    EXPECT_EQ(title->oTextInfo()->strName(), name);
    // The static background controls hide and the dynamic ones show.
    EXPECT_TRUE(pane->vStaticBack->isHidden());
    EXPECT_FALSE(pane->vDynamicBack->isHidden());
    EXPECT_EQ(synced.last(), QStringLiteral("3 ") + name);

    writes.clear();
    // Home goes back to "Static": the text info is dropped and the sync passes no name.
    QTest::keyClick(pane->ppBtnQuartzNames, Qt::Key_Home);
    EXPECT_EQ(writes, QList<HLChange::Kinds>{HLChange::Style});
    EXPECT_EQ(style().enType(), HLTextEdit::HLTextEditTypeStatic);
    EXPECT_FALSE(title->oTextInfo());
    EXPECT_FALSE(pane->vStaticBack->isHidden());
    EXPECT_EQ(synced.last(), QStringLiteral("none"));
}

// A pane opened first thing, never shown before, lays its controls out as it does at its next
// opening, static title or template: no band of room left by the part it hides.
TEST_F(HLTextEditVCtrlTest, TheFirstOpeningLaysThePaneOutAsTheNext)
{
    // Runs once with a static title and once with a template chosen, because each hides a
    // different part of the pane.
    for (const bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic ? "a template" : "static");
        if (dynamic) { // chosen in the shown pane, before the fresh one opens the title
            pane->startEditing(title, &host, 4.0f / 3.0f);
            pane->ppBtnQuartzNames->setFocus();
            QTest::keyClick(pane->ppBtnQuartzNames, Qt::Key_Down);
            ASSERT_EQ(style().enType(), HLTextEdit::HLTextEditTypeDynamic);
            pane->stopEditing();
        }
        // fresh has a default direct context and is not shown until open(), so its first layout is
        // the one under test.
        HLTextEditVCtrl fresh(directEditorContext());
        QWidget *view = fresh.view();
        view->resize(320, 900);
        // The caption is found by its text, since the pane offers no member for it.
        QLabel *caption = nullptr;
        for (QLabel *label : view->findChildren<QLabel *>())
            if (label->text() == "Text")
                caption = label;
        ASSERT_NE(caption, nullptr);
        // Records the geometry of the caption, the text field, both lists and the Done button.
        const auto layoutOf = [&] {
            QList<QRect> places;
            for (QWidget *control : {static_cast<QWidget *>(caption), static_cast<QWidget *>(fresh.edtText),
                                     static_cast<QWidget *>(fresh.ppBtnQuartzNames),
                                     static_cast<QWidget *>(fresh.ppBtnFontNames), static_cast<QWidget *>(fresh.btnDone)})
                places << control->geometry();
            return places;
        };
        // Starts editing, shows the view, then flushes events so layout has run before any
        // geometry is read.
        const auto open = [&] {
            fresh.startEditing(title, &host, 4.0f / 3.0f);
            view->show(); // as the main window shows the pane once it edits
            QCoreApplication::processEvents();
        };
        open();
        const QList<QRect> first = layoutOf();
        // The height of the field's parent catches a leftover band even when those five controls
        // stay where they are.
        const int firstHeight = fresh.edtText->parentWidget()->height();
        EXPECT_EQ(fresh.vDynamicBack->isHidden(), !dynamic);
        fresh.stopEditing();
        // It is hidden and opened again; this second opening is the one the first must match.
        view->hide();
        open();
        EXPECT_EQ(first, layoutOf());
        EXPECT_EQ(firstHeight, fresh.edtText->parentWidget()->height());
        // The caption, no taller than its line, sits right above its field at the grid's spacing.
        EXPECT_EQ(caption->height(), caption->sizeHint().height());
        // geometry().bottom() is y + height − 1, so y − bottom − 1 is the empty gap in pixels,
        // which must be 8.
        EXPECT_EQ(fresh.edtText->y() - caption->geometry().bottom() - 1, 8);
        fresh.stopEditing();
    }
}

TEST_F(HLTextEditVCtrlTest, DeletingTheTextLeavesTextHereOnceWithoutComingBack)
{
    pane->startEditing(title, &host, 4.0f / 3.0f);
    int changes = 0;
    // Counts textChanged so that any rewrite of the field from the record would show.
    QObject::connect(pane->edtText, &QPlainTextEdit::textChanged, [&] { ++changes; });
    writes.clear();
    pane->edtText->setFocus();
    pane->edtText->selectAll();
    // Deleting everything leaves the field empty, and the pane puts "Text Here" in its place.
    QTest::keyClick(pane->edtText, Qt::Key_Delete);
    EXPECT_EQ(pane->edtText->toPlainText(), QStringLiteral("Text Here"));
    EXPECT_EQ(style().strText(), QStringLiteral("Text Here"));
    EXPECT_LE(changes, 2); // the deletion and the stand-in, nothing echoed back
    // The default text is "Text Here": the stand-in is no change at all.
    EXPECT_TRUE(writes.isEmpty());

    // Return and Tab must go into the text as characters rather than move focus or end the edit.
    QTest::keyClick(pane->edtText, Qt::Key_Return);
    QTest::keyClick(pane->edtText, Qt::Key_Tab);
    EXPECT_TRUE(style().strText().contains(QLatin1Char('\n')));
    EXPECT_TRUE(style().strText().contains(QLatin1Char('\t')));
}

TEST_F(HLTextEditVCtrlTest, StoppingNeverLowersTheMarkAndAnUntouchedTitleIsNotRaised)
{
    // The generation before any editing.
    const quint64 untouched = style().iDirtyGeneration();
    pane->startEditing(title, &host, 4.0f / 3.0f);
    pane->stopEditing();
    // Opening and closing with no change neither raises the generation nor writes.
    EXPECT_EQ(style().iDirtyGeneration(), untouched);
    EXPECT_TRUE(writes.isEmpty());

    pane->startEditing(title, &host, 4.0f / 3.0f);
    // One colour choice raises the generation, and stopping then leaves it raised.
    pane->clwlFontColor->chooseColor(Qt::red);
    const quint64 raised = style().iDirtyGeneration();
    EXPECT_GT(raised, untouched);
    pane->stopEditing();
    EXPECT_EQ(style().iDirtyGeneration(), raised);
}

} // namespace

// The pane kit: typed numbers, the scroll layout, the key chain and the pane backgrounds.
#include "SourceHL/Editors/HLEditPaneLayout.h"
#include "SourceHL/Editors/HLResponderChain.h"
#include "SourceHL/Editors/HLTypedNumberField.h"
#include "SourceHL/Editors/HLUIEditBackView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One typed entry: the text typed, the text the field shows after the editing ends, whether the
// change callback ran, and the value it was given when it did.
struct TypedCase
{
    const char *typed;
    const char *shown;
    bool reported;
    float value;
};

// Begins an editing on "2.50", types, ends; what the field shows and reports.
void expectTyped(const QString &suffix, const QString &start, const std::vector<TypedCase> &cases)
{
    // A fresh field and number for each case, so no report or kept text from one case reaches the
    // next.
    for (const TypedCase &c : cases) {
        QLineEdit field;
        // Two decimals, clamped to 0.5..10, as the "25" and "0.1" cases show.
        HLTypedNumberField number(&field, 2, {true, 0.5f, 10.0f}, suffix);
        QList<float> reports;
        number.setupValue([&](float value) { reports.append(value); });
        // The starting text is set before the beginning, so the beginning keeps it as the text to
        // restore.
        field.setText(start);
        number.controlTextDidBeginEditing();
        field.setText(QString::fromUtf8(c.typed));
        number.controlTextDidEndEditing();
        EXPECT_EQ(field.text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(reports.size(), c.reported ? 1 : 0) << c.typed;
        if (c.reported && !reports.isEmpty()) {
            EXPECT_FLOAT_EQ(reports.front(), c.value) << c.typed;
        }
        // The kept text is cleared on every ending, whether or not a number was taken.
        EXPECT_TRUE(number.strTempStringValue().isEmpty());
    }
}

TEST(HLTypedNumberFieldTest, TakesNumbersClampedWithFixedDecimalsAndRestoresOthers)
{
    // "-4" is restored rather than clamped to 0.5, so a minus sign is not taken as part of a
    // number; "2.5" is rewritten as "2.50" but not reported, being the value already there.
    expectTyped({}, QStringLiteral("2.50"),
                {{"3", "3.00", true, 3},
                 {"3.456", "3.46", true, 3.46f},
                 {"25", "10.00", true, 10},   // clamped
                 {"0.1", "0.50", true, 0.5f}, // clamped
                 {"1.2.3", "2.50", false, 0}, // no number: the kept text
                 {"-4", "2.50", false, 0},
                 {"abc", "2.50", false, 0},
                 {"2.50", "2.50", false, 0}, // unchanged: nothing happens
                 {"2.5", "2.50", false, 0}}); // the same value written back
}

TEST(HLTypedNumberFieldTest, AUnitSuffixIsOptionalWhenTypedAndAlwaysWrittenBack)
{
    // "50%" goes in and is clamped to 10, then shown with the suffix; "4x" is not a number, so
    // "2.50%" comes back.
    expectTyped(QStringLiteral("%"), QStringLiteral("2.50%"),
                {{"4%", "4.00%", true, 4}, {"4", "4.00%", true, 4}, {"4x", "2.50%", false, 0}, {"50%", "10.00%", true, 10}});
}

TEST(HLTypedNumberFieldTest, EndingWithoutABeginningChangesNothing)
{
    QLineEdit field;
    // One decimal, clamped to 0..5.
    HLTypedNumberField number(&field, 1, {true, 0, 5}, {});
    int reports = 0;
    number.setupValue([&](float) { ++reports; });
    field.setText(QStringLiteral("abc"));
    // With no beginning there is no kept text, so the ending neither restores, reformats nor
    // reports.
    number.controlTextDidEndEditing();
    EXPECT_EQ(field.text(), "abc");
    EXPECT_EQ(reports, 0);
}

TEST(HLTypedNumberFieldTest, TheFieldsFocusAndReturnKeyDriveTheEditing)
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    HLTypedNumberField number(field, 1, {true, 0, 5}, {});
    // 1.25 at one decimal is shown as "1.2": the setter writes the formatted value into the field.
    number.setValue(1.25f);
    EXPECT_EQ(field->text(), "1.2");
    QList<float> reports;
    number.setupValue([&](float value) { reports.append(value); });
    window.show();
    // Focus events reach only a shown, exposed window; the focus-in starts the editing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    field->setFocus();
    // Ctrl+A selects the whole text so "7" replaces it; Return ends the editing, and 7 is clamped
    // to 5.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "7");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "5.0");
    EXPECT_EQ(reports, QList<float>({5.0f}));
}

TEST(HLTypedNumberFieldTest, TypingIntoAFieldNeverFocusedKeepsTheTextShownBeforeTheFirstKey)
{
    // An unshown field gets keys without a focus event: the text kept is the one before them.
    QLineEdit field;
    // Zero decimals, clamped to 0..1920.
    HLTypedNumberField number(&field, 0, {true, 0, 1920}, {});
    number.setValue(639);
    QList<float> reports;
    number.setupValue([&](float value) { reports.append(value); });
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, "abc");
    QTest::keyClick(&field, Qt::Key_Return);
    // "abc" is not a number, so the text from before the first key, 639, is put back and nothing
    // is reported.
    EXPECT_EQ(field.text(), "639");
    EXPECT_TRUE(reports.isEmpty());
}

TEST(HLEditPaneLayoutTest, TheDocumentTakesThePanelsWidthAndTheTallerHeightWithThePanelOnTop)
{
    QWidget pane;
    HLEditPaneLayout layout(&pane);
    // A 250 × 400 scroll area over a 240 × 300 panel: the back view takes the panel's width and
    // the taller of 300 and 400.
    layout.sclEdit()->setGeometry(0, 0, 250, 400);
    layout.vBase()->resize(240, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_EQ(layout.vBack()->size(), QSize(240, 400));
    EXPECT_EQ(layout.vBase()->pos(), QPoint(0, 0));
    layout.vBase()->resize(240, 700);
    EXPECT_EQ(layout.vBack()->size(), QSize(240, 700));
    layout.vBase()->resize(240, 100);
    // The panel shrinks to 100 and the viewport grows to 500: the back view follows the viewport
    // and the panel stays at the top.
    layout.sclEdit()->resize(250, 500);
    EXPECT_EQ(layout.vBack()->size(), QSize(240, 500));
    EXPECT_EQ(layout.vBase()->pos(), QPoint(0, 0));
}

// A part hidden after the panel was sized leaves no room between the rows once the panel is
// fitted again, and a part shown again gets its room back.
TEST(HLEditPaneLayoutTest, AFittedPanelIsAsTallAsItsShownRows)
{
    QWidget pane;
    QGridLayout *grid = nullptr;
    // withGrid hands back the grid through its last argument; 240 is the panel width.
    HLEditPaneLayout *layout = HLEditPaneLayout::withGrid(&pane, 240, grid);
    auto *first = new QLabel(QStringLiteral("First"));
    auto *part = new QWidget;
    part->setFixedHeight(120);
    auto *last = new QLabel(QStringLiteral("Last"));
    grid->addWidget(first, 0, 0);
    grid->addWidget(part, 1, 0);
    grid->addWidget(last, 2, 0);
    layout->fitPanelHeight();
    pane.resize(250, 400);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // The height with every row shown, the reference for the later checks.
    const int full = layout->vBase()->height();
    part->hide();
    layout->fitPanelHeight();
    // Lets the layout place the rows before their geometry is read.
    QCoreApplication::processEvents();
    EXPECT_LE(layout->vBase()->height(), full - 120);
    // At most two spacings between the first and last rows, so no 120-point hole is left.
    EXPECT_LE(last->geometry().top() - first->geometry().bottom(), 2 * grid->verticalSpacing());
    part->show();
    layout->fitPanelHeight();
    EXPECT_EQ(layout->vBase()->height(), full);
}

TEST(HLResponderChainTest, KeysTheControlsLeaveReachTheControllerOnce)
{
    QObject controller;
    QWidget view;
    auto *child = new QWidget(&view); // a control that takes no keys
    QList<int> keys;
    auto handler = [&](QKeyEvent *event) {
        keys.append(event->key());
        return true;
    };
    HLResponderChain *chain = HLResponderChain::hlAdjustResponderChain(&controller, &view, handler);
    // A second call for the same controller and view returns the same chain, so the handler is not
    // added twice and each key reaches it once.
    EXPECT_EQ(HLResponderChain::hlAdjustResponderChain(&controller, &view, handler), chain);
    QTest::keyClick(child, Qt::Key_Left);
    EXPECT_EQ(keys, QList<int>({Qt::Key_Left}));
    // A control that takes the key keeps it.
    auto *field = new QLineEdit(&view);
    // The line edit takes the key itself, so the handler's list stays at one key.
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(keys.size(), 1);
}

// The grey of pixel (x, y-down) as a level of 255.
int greyAt(const QImage &image, int x, int y)
{
    // The red channel stands for the grey level; the backgrounds checked here are drawn in greys.
    return qRed(image.pixel(x, y));
}

TEST(HLUIEditBackViewTest, TopLineSitsOnTheTopPixelRowWhateverTheFraction)
{
    // 30.7 and 30 both give 29.5, the centre of the top pixel row.
    EXPECT_EQ(hlEditTopLineY(30.7), 29.5);
    EXPECT_EQ(hlEditTopLineY(30), 29.5);
}

TEST(HLUIEditBackViewTest, BothBackgroundsDrawTheirFillAndTheThreeLines)
{
    HLUIEditBackView back;
    back.resize(40, 30);
    const QImage flat = back.grab().toImage();
    // Levels of 255: 0.03 for the top line and the dark left line, 0.18 for the light left line,
    // 0.16 for the fill.
    EXPECT_EQ(greyAt(flat, 20, 0), qRound(0.03 * 255));  // top line
    EXPECT_EQ(greyAt(flat, 0, 15), qRound(0.03 * 255));  // dark left line
    EXPECT_EQ(greyAt(flat, 1, 15), qRound(0.18 * 255));  // light left line
    EXPECT_EQ(greyAt(flat, 20, 15), qRound(0.16 * 255)); // fill
    HLUIEditBottomView bottom;
    bottom.resize(40, 30);
    const QImage bar = bottom.grab().toImage();
    EXPECT_EQ(greyAt(bar, 20, 0), qRound(0.03 * 255));
    EXPECT_EQ(greyAt(bar, 1, 15), qRound(0.18 * 255));
    // The bottom bar shades from top to bottom, ending near 0.14 of 255.
    EXPECT_LT(greyAt(bar, 20, 29), greyAt(bar, 20, 2)); // darker at the bottom
    EXPECT_NEAR(greyAt(bar, 20, 29), 0.14 * 255, 1.5);
}

} // namespace

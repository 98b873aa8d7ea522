/*
 * Drives the settings, size and tip dialogs through their controllers as a user would. Each
 * fixture registers a callback that stores what Apply reports in an optional, so a test can tell a
 * reported choice from none. The settings tests check what a dialog shows on opening and what
 * Apply hands on. The size tests check typed sides as each field's editing ends; AlertAnswers
 * answers the alerts and records them. Further tests check wheel handling on the menus and which
 * button takes Return. The tip test sends QSettings to a test folder to check its stored values.
 */
#include "SourceHL/Windows/HLSettingWndCtrl.h"
#include "SourceHL/Windows/HLSizeWndCtrl.h"
#include "SourceHL/Windows/TipWndCtr.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WheelSweep.h"
#include "widgets/HLWheelNeedsFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

struct Setting
{
    quint64 mode;
    qint64 type;
    // The defaulted equality lets EXPECT_EQ compare an optional Setting against a case's expected
    // pair.
    bool operator==(const Setting &) const = default;
};

class HLSettingWndCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog.setup([this](quint64 mode, qint64 type) { reported = Setting{mode, type}; });
    }
    HLSettingWndCtrl dialog;
    std::optional<Setting> reported;
};

TEST_F(HLSettingWndCtrlTest, ShowsTheValuesAndReportsTheChoiceOnApply)
{
    struct Case
    {
        quint64 mode;
        qint64 type;
        QString shownMode;
        QString shownType;
        QString chosenMode; // empty: as shown
        Setting expected;
    };
    // Mode 200 switched to 15 reports 15. Type 7 shows as custom and Apply reports it as type 1.
    const Case cases[] = {
        {0, 0, "No Limit", "Loop Play All Audios", "", {0, 0}},
        {200, 1, "200", "Custom Play Duration", "15", {15, 1}},
        {10, 7, "10", "Custom Play Duration", "", {10, 1}},
        // Off the list: shown as itself, and Apply keeps it.
        {7, 0, "7", "Loop Play All Audios", "", {7, 0}},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so a case that reports nothing is not hidden by an earlier
        // report.
        reported.reset();
        dialog.open(c.mode, c.type);
        EXPECT_EQ(dialog.ppBtnMode()->currentText(), c.shownMode) << c.mode;
        EXPECT_EQ(dialog.ppBtnType()->currentText(), c.shownType) << c.type;
        if (!c.chosenMode.isEmpty())
            dialog.ppBtnMode()->setCurrentText(c.chosenMode);
        dialog.btnApply()->click();
        // Apply closes the dialog as well as reporting.
        EXPECT_FALSE(dialog.window()->isVisible());
        EXPECT_EQ(reported, c.expected) << c.mode;
    }
}

TEST_F(HLSettingWndCtrlTest, ClosingOrCancelReportsNothing)
{
    dialog.open(5, 0);
    dialog.ppBtnMode()->setCurrentText(QStringLiteral("50"));
    // A change followed by closing the window, or by Cancel, reports nothing.
    dialog.window()->close();
    dialog.open(5, 0);
    dialog.cancel();
    EXPECT_FALSE(reported);
}

class HLSizeWndCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog.setup([this](QSizeF size) { reported = size; });
    }

    // Types text into the field as a user would and ends its editing with Return.
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        // Selecting everything first makes the typed text replace the field's value instead of
        // adding to it.
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        // Return ends the editing, which is when the side is checked.
        QTest::keyClick(field, Qt::Key_Return);
    }

    HLSizeWndCtrl dialog;
    std::optional<QSizeF> reported;
};

TEST_F(HLSizeWndCtrlTest, OpensOnThePresetOrTheCustomEntry)
{
    dialog.open(QSizeF(1280, 720));
    // Index 6 is the 1280x720 preset; 720.6 matches no preset, so it opens on the custom entry
    // with its fraction dropped.
    EXPECT_EQ(dialog.ppBtnSize()->currentIndex(), 6);
    EXPECT_EQ(dialog.edtWidth()->text(), "1280");
    EXPECT_EQ(dialog.edtHeight()->text(), "720");
    dialog.open(QSizeF(720.6, 480));
    EXPECT_EQ(dialog.edtWidth()->text(), "720");
    EXPECT_EQ(dialog.ppBtnSize()->currentIndex(), dialog.customIndex());
    // Choosing preset 3 fills in 800x450; choosing the custom entry then leaves the fields as they
    // are.
    dialog.size(3);
    EXPECT_EQ(dialog.edtWidth()->text(), "800");
    EXPECT_EQ(dialog.edtHeight()->text(), "450");
    dialog.size(dialog.customIndex());
    EXPECT_EQ(dialog.edtWidth()->text(), "800");
    // An odd size stored before shows as the size the encoder writes.
    dialog.open(QSizeF(1001, 777));
    EXPECT_EQ(dialog.edtWidth()->text(), "1000");
    EXPECT_EQ(dialog.edtHeight()->text(), "776");
}

TEST_F(HLSizeWndCtrlTest, TypedSidesAreCheckedWhenTheirEditingEnds)
{
    struct Case
    {
        QString typed;
        QString after;
        QString alert; // empty: none
    };
    // A rejected side goes back to the 640 the dialog opened with and raises one alert. An
    // accepted one is stored as the even side written: "31" shows 30.
    const Case cases[] = {
        {"29", "640", "The value is too small."},
        {"4001", "640", "The value is too large."},
        {"12a", "640", "The value is invalid, please provide a valid value."},
        {"1.2.3", "640", "The value is invalid, please provide a valid value."},
        {"", "640", "The value is too small."},
        {"0640", "640", ""},
        {"640.9", "640", ""},
        {"30", "30", ""},
        {"1001", "1000", ""},
        {"31", "30", ""},
    };
    for (const Case &c : cases) {
        dialog.open(QSizeF(640, 480));
        dialog.window()->activateWindow();
        // One "OK" is queued only when an alert is expected; seen() records each alert shown, so
        // the count is asserted.
        AlertAnswers answers(c.alert.isEmpty() ? QStringList() : QStringList{QStringLiteral("OK")});
        type(dialog.edtWidth(), c.typed);
        EXPECT_EQ(dialog.edtWidth()->text(), c.after) << c.typed.toStdString();
        ASSERT_EQ(answers.seen().size(), c.alert.isEmpty() ? 0 : 1) << c.typed.toStdString();
        if (!c.alert.isEmpty()) {
            EXPECT_EQ(answers.seen().first().text, "Oops!");
            EXPECT_EQ(answers.seen().first().informativeText, c.alert);
        }
        // After any edit the pop-up shows the custom entry, a preset's size too.
        EXPECT_EQ(dialog.ppBtnSize()->currentIndex(), dialog.customIndex()) << c.typed.toStdString();
        // Cancel closes the dialog, so each case opens it fresh at 640x480.
        dialog.cancel();
    }
}

TEST_F(HLSizeWndCtrlTest, ApplyRefusesAnUncheckedSideAndStaysOpen)
{
    for (const QString &text : {QStringLiteral("5"), QStringLiteral("12a")}) {
        dialog.open(QSizeF(640, 480));
        dialog.edtHeight()->setFocus();
        QTest::keyClicks(dialog.edtHeight(), text); // no Return: still editing
        AlertAnswers answers({QStringLiteral("OK")});
        // Apply checks a side still being edited, alerts once, keeps the dialog open and puts back
        // 480.
        dialog.apply();
        EXPECT_EQ(answers.seen().size(), 1) << text.toStdString();
        EXPECT_TRUE(dialog.window()->isVisible());
        EXPECT_EQ(dialog.edtHeight()->text(), "480");
        EXPECT_FALSE(reported);
    }
    dialog.edtWidth()->setFocus();
    dialog.edtWidth()->selectAll();
    QTest::keyClicks(dialog.edtWidth(), QStringLiteral("800"));
    // The height went back to 480, so the width typed here is applied with it.
    dialog.apply();
    EXPECT_FALSE(dialog.window()->isVisible());
    EXPECT_EQ(reported, QSizeF(800, 480));
}

// An odd size typed goes out as the even size the encoder writes, which the fields show.
TEST_F(HLSizeWndCtrlTest, AnOddSizeIsAppliedAsTheSizeWritten)
{
    dialog.open(QSizeF(640, 480));
    dialog.edtWidth()->setFocus();
    dialog.edtWidth()->selectAll();
    QTest::keyClicks(dialog.edtWidth(), QStringLiteral("1001"));
    dialog.edtHeight()->setFocus();
    dialog.edtHeight()->selectAll();
    QTest::keyClicks(dialog.edtHeight(), QStringLiteral("777")); // still editing
    // Apply checks both sides still being edited and lowers them to even before it reports.
    dialog.apply();
    EXPECT_EQ(dialog.edtWidth()->text(), "1000");
    EXPECT_EQ(dialog.edtHeight()->text(), "776");
    EXPECT_EQ(reported, QSizeF(1000, 776));
}

// The menus of the settings and size dialogs keep their choice under a wheel the user gave
// them no focus for, at every opening: the menu a dialog focuses as it opens is not the user's.
TEST(HLDialogsWheelTest, AWheelChangesOnlyAMenuTheUserFocused)
{
    // Installs the wheel rule on the application, as the running program does, before any dialog
    // opens.
    HLWheelNeedsFocus::install(); // as the application object does
    HLSettingWndCtrl setting;
    setting.setup([](quint64, qint64) {});
    HLSizeWndCtrl size;
    size.setup([](QSizeF) {});
    const std::pair<QWidget *, std::function<void()>> dialogs[] = {
        {setting.window(), [&] { setting.open(0, 0); }},
        {size.window(), [&] { size.open(QSizeF(1280, 960)); }},
    };
    for (const auto &[window, open] : dialogs) {
        // Each dialog opens twice, since the rule must hold at every opening.
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(testing::Message() << window->metaObject()->className() << ", opening " << opening);
            open();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            // The sweep must reach at least one control, so the check cannot pass without testing
            // anything.
            EXPECT_GT(WheelSweep::sweep(window).controls, 0);
            window->close();
        }
    }
}

// Return in a dialog presses its OK or nothing: no other of its buttons is the default, nor
// becomes it when it has the focus.
TEST(HLDialogsReturnTest, OnlyTheOKTakesReturn)
{
    HLSettingWndCtrl setting;
    setting.setup([](quint64, qint64) {});
    HLSizeWndCtrl size;
    size.setup([](QSizeF) {});
    TipWndCtr tip;
    const std::pair<QWidget *, QString> dialogs[] = {
        {setting.window(), QStringLiteral("Apply")},
        {size.window(), QStringLiteral("Apply")},
        {tip.window(), QStringLiteral("Rate It Now")},
    };
    for (const auto &[window, ok] : dialogs) {
        // Every push button but the OK must be neither the default nor able to become it on focus.
        for (const QPushButton *button : window->findChildren<QPushButton *>()) {
            if (button->text() != ok)
                EXPECT_FALSE(button->autoDefault() || button->isDefault()) << button->text().toStdString();
        }
    }
}

TEST(TipWndCtrTest, StoredValuesAndTheSilentEntry)
{
    TestFolder folder;
    // Points QSettings at an empty test folder under its own organization name, so both stored
    // counts start at 0.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QCoreApplication::setOrganizationName(QStringLiteral("test-tip"));
    EXPECT_EQ(TipWndCtr::usedCount(), 0);
    EXPECT_EQ(TipWndCtr::nonotShowRate(), 0);
    TipWndCtr tip;
    // Builds the dialog's window so its checkbox exists before it is touched.
    tip.window();
    tip.chkDonotShow()->setChecked(true);
    // Checking or clearing the box stores 1 or 0 at once, with no Apply.
    EXPECT_EQ(QSettings().value(TipWndCtr::kDonotShowKey).toInt(), 1);
    tip.chkDonotShow()->setChecked(false);
    EXPECT_EQ(QSettings().value(TipWndCtr::kDonotShowKey).toInt(), 0);
    TipWndCtr::setUsedCount(4);
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    // With a used count of 4, asking for the rate window opens no top-level window and changes
    // neither stored value.
    TipWndCtr::showRateApplicationWindow();
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
    EXPECT_EQ(TipWndCtr::usedCount(), 4);
    EXPECT_EQ(TipWndCtr::nonotShowRate(), 0);
}

} // namespace

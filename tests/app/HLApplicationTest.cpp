#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLDispatch.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "app/AppDelegate.h"
#include "app/HLApplication.h"
#include "tests/support/PrivateUser.h"
#include "tests/support/WheelSweep.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Runs events until done() or a generous number of rounds has passed.
template <class Done>
void runUntil(Done done)
{
    for (int round = 0; round < 500 && !done(); ++round)
        QTest::qWait(10);
}

// In every window of the program a wheel over a menu without focus scrolls what holds it.
TEST(HLApplicationTest, AWheelChangesOnlyAFocusedControl)
{
    QScrollArea area;
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    auto *menu = new QComboBox;
    menu->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    layout->addWidget(menu);
    layout->addSpacing(800);
    area.setWidget(panel);
    area.resize(200, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    const WheelSweep::Tally tally = WheelSweep::sweep(&area);
    EXPECT_EQ(tally.controls, 1);
    EXPECT_EQ(tally.scrolled, 1);
}

// A window focuses its first control as it opens: the wheel leaves that one alone too, until
// the user clicks it (which brings no focus event: it had focus already).
TEST(HLApplicationTest, AClickGivesTheWheelTheControlAWindowFocusedAsItOpened)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *spin = new QSpinBox;
    spin->setRange(0, 10);
    spin->setValue(5);
    layout->addWidget(spin);
    layout->addWidget(new QSpinBox);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(spin->hasFocus());
    WheelSweep::turn(spin, 1);
    EXPECT_EQ(spin->value(), 5);
    QTest::mouseClick(spin->findChild<QLineEdit *>(), Qt::LeftButton);
    WheelSweep::turn(spin, 1);
    EXPECT_EQ(spin->value(), 6);
}

// A menu between two buttons, with a label whose shortcut focuses it; the window focuses the
// first button as it opens.
struct MenuForm
{
    QWidget window;
    QPushButton *before = new QPushButton(QStringLiteral("Before"));
    QLabel *label = new QLabel(QStringLiteral("&Music:"));
    QComboBox *menu = new QComboBox;
    QPushButton *after = new QPushButton(QStringLiteral("After"));

    MenuForm()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *widget : {static_cast<QWidget *>(before), static_cast<QWidget *>(label),
                                static_cast<QWidget *>(menu), static_cast<QWidget *>(after)})
            layout->addWidget(widget);
        label->setBuddy(menu);
        menu->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    }

    // Clicks the menu, which opens its list, and closes the list with the keys.
    void chooseWithKeys(std::initializer_list<Qt::Key> keys)
    {
        QTest::mouseClick(menu, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return menu->view()->isVisible(); }));
        for (Qt::Key key : keys)
            QTest::keyClick(menu->view(), key);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !menu->view()->isVisible(); }));
    }
};

// Every way the user gives a menu focus gives it the wheel, also after its list opened and
// closed; focus that the program or Qt moved there does not, even where Qt calls it a Tab (the
// focus a control being disabled or hidden hands on).
TEST(HLApplicationTest, TheWheelFollowsTheFocusTheUserGave)
{
    const struct
    {
        const char *gesture;
        std::function<void(MenuForm &)> give;
        bool users;
    } rows[] = {
        {"Tab", [](MenuForm &f) { QTest::keyClick(f.before, Qt::Key_Tab); }, true},
        {"Backtab",
         [](MenuForm &f) {
             QTest::mouseClick(f.after, Qt::LeftButton);
             QTest::keyClick(f.after, Qt::Key_Backtab);
         },
         true},
        {"its label's shortcut", [](MenuForm &f) { QTest::keyClick(f.before, Qt::Key_M, Qt::AltModifier); }, true},
        {"a click, its list closed with Escape", [](MenuForm &f) { f.chooseWithKeys({Qt::Key_Escape}); }, true},
        {"a click, a choice from its list", [](MenuForm &f) { f.chooseWithKeys({Qt::Key_Down, Qt::Key_Return}); },
         true},
        {"the program", [](MenuForm &f) { f.menu->setFocus(); }, false},
        {"the button before it disabled",
         [](MenuForm &f) {
             QTest::mouseClick(f.before, Qt::LeftButton);
             f.before->setEnabled(false);
         },
         false},
        {"the button before it hidden",
         [](MenuForm &f) {
             QTest::mouseClick(f.before, Qt::LeftButton);
             f.before->hide();
         },
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.gesture);
        MenuForm form;
        form.window.show();
        form.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));
        row.give(form);
        ASSERT_TRUE(form.menu->hasFocus());
        QSignalSpy changes(form.menu, &QComboBox::currentIndexChanged);
        WheelSweep::turn(form.menu, -1);
        EXPECT_EQ(!changes.isEmpty(), row.users);
    }
}

TEST(HLApplicationTest, AssertionInAButtonHandlerShowsAnAlertAndTheProgramGoesOn)
{
    QPushButton failing(QStringLiteral("Fail"));
    QPushButton working(QStringLiteral("Work"));
    int failedEdits = 0;
    int clicks = 0;
    QObject::connect(&failing, &QPushButton::clicked, [&] {
        HL_ASSERT(failedEdits > 0, "wrong para"); // checked before anything changes
        ++failedEdits;
    });
    QObject::connect(&working, &QPushButton::clicked, [&] { ++clicks; });
    failing.show();
    working.show();

    QString alertText;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            alertText = alert->text() + QLatin1Char('\n') + alert->informativeText();
            alert->accept();
        }
    });
    answer.start(10);

    QTest::mouseClick(&failing, Qt::LeftButton);
    runUntil([&] { return !alertText.isEmpty(); });
    EXPECT_TRUE(alertText.contains(QStringLiteral("wrong para"))) << qPrintable(alertText);
    EXPECT_EQ(failedEdits, 0); // the action was abandoned

    QTest::mouseClick(&working, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(HLApplicationTest, AssertionInAQueuedJobIsReported)
{
    auto *app = static_cast<HLApplication *>(qApp);
    QStringList reports;
    app->setFailureReport([&](const QString &message) { reports << message; });
    bool laterJobRan = false;
    HLDispatch::onMain([] { HL_ASSERT(false, "wrong index"); });
    HLDispatch::onMain([&] { laterJobRan = true; });
    runUntil([&] { return !reports.isEmpty() && laterJobRan; });
    EXPECT_EQ(reports, QStringList({QStringLiteral("wrong index")}));
    EXPECT_TRUE(laterJobRan);
    app->setFailureReport(HLApplication::showFailureAlert);
}

TEST(AppDelegateTest, EditMenuHoldsTheCommandsOfTheLines)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    QMenu *edit = nullptr;
    for (QAction *top : delegate.wCtrlMain().window()->menuBar()->actions())
        if (top->text() == QStringLiteral("&Edit"))
            edit = top->menu();
    ASSERT_TRUE(edit);
    QStringList titles;
    for (QAction *action : edit->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Add Text", "Add Audio…", "Delete"}));
    const QAction *remove = edit->actions().last();
    EXPECT_EQ(remove->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
    EXPECT_FALSE(remove->isEnabled()); // nothing is chosen
}

} // namespace

int main(int argc, char **argv)
{
    PrivateUser::setUp();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HLApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

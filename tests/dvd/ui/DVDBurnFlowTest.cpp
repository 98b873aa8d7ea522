/*
 * Tests burning from the export window's DVD tab against fake drives and a libburn pseudo drive
 * backed by a file, plus the copy question's disc-state text. burnThroughTheTab catches the flow
 * the tab makes, sets its copy count, and queues the clicks that choose the DVD export and start
 * the burn. AlertAnswers answers the flow's message boxes in the listed order by button and title,
 * and may run a callback first to change a drive or the device list mid-burn. After the burn, each
 * test checks burn counts, the alerts seen and the tab's state.
 */
#include "dvd/ui/DVDBurnFlow.h"
#include "dvd/ui/DVDBurnQuestionDialogs.h"
#include "dvd/ui/ExportDVDWndCtrl.h"
#include "tests/dvd/ui/DVDWindowControls.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "export/ui/ExportWndCtrl.h"
#include "Frameworks/Trevanel/DVDBurn.h"
#include "Frameworks/Trevanel/DVDLibburnDevice.h"
#include "tests/dvd/DVDFakeDrive.h"
#include "tests/dvd/DVDReadSummary.h"
#include "tests/export/ui/ExportWindowTestMovie.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Starts a burn from the DVD tab of the export window, which runs the flow before it returns.
void burnThroughTheTab(ExportWndCtrl &exportCtrl, ExportDVDWndCtrl &tab, int copies,
                       std::shared_ptr<DVDBurnFlow> *made = nullptr)
{
    std::shared_ptr<DVDBurnFlow> flow;
    // The tab hands over the flow here, and the copy count is set on it at once. flow is a local
    // taken by reference, so the callback is only useful while this function runs.
    tab.setFlowMade([&](const std::shared_ptr<ConvertProgressFlow> &f) {
        flow = std::dynamic_pointer_cast<DVDBurnFlow>(f);
        ASSERT_TRUE(flow);
        flow->setBurnDVDTimes(copies);
        if (made)
            *made = flow;
    });
    // Queued before exportMovie so it runs once the export window is up. It selects the DVD
    // export, switches the type to burning on a device and starts the burn.
    QTimer::singleShot(0, [&] {
        exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
        control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToDevice);
        EXPECT_TRUE(tabIsReady(tab));
        tab.dvdStartBurn();
        if (!flow) // no burn began: the window would wait for the user, and the test hang
            exportCtrl.window()->reject();
    });
    // A 2 s, 640 by 480 test movie is exported. The call returns only after the queued code has
    // run and the flow has ended.
    exportCtrl.exportMovie(windowTestMovie(2, QSizeF(640, 480)));
    ASSERT_TRUE(flow);
    // The progress window must be hidden once the flow is over.
    EXPECT_FALSE(exportCtrl.progressCtrl().window()->isVisible());
}

} // namespace

// A failed burn asks to retry; each further copy asks for a blank disc first, and Cancel there
// asks whether to stop. A drive event in the tab meanwhile leaves the flow's burner alone.
TEST(DVDBurnFlow, RetriesAfterAFailureAndAsksForEachFurtherCopy)
{
    auto a = std::make_shared<FakeDrive>(QStringLiteral("Drive A"));
    auto b = std::make_shared<FakeDrive>(QStringLiteral("Drive B"));
    // Drive A's first burn fails and its later burns succeed.
    a->failures = 1;
    // Held by the tab's lister too: a search for burners may outlast the tab.
    const auto devices = std::make_shared<Devices>(Devices{a});
    ExportWndCtrl exportCtrl;
    ExportDVDWndCtrl tab(exportCtrl, [devices] { return *devices; });
    QString burnStatus;
    // The script traces three copies. Copy one fails and is retried successfully. Copy two first
    // meets a disc that isn't blank: Burn is disabled, the callback blanks the disc, and Burn goes
    // ahead. Copy three is cancelled, NO resumes the question, and a second Cancel followed by YES
    // stops.
    AlertAnswers answers({
        {QStringLiteral("Retry"), QStringLiteral("Burn Failed"),
         [&](QMessageBox *) {
             exportCtrl.progressCtrl().updateConvertVideoStatus();
             burnStatus = exportCtrl.progressCtrl().convertVideoStatus()->text();
             *devices = {b, a};
             tab.devicesDidChanged();
         }},
        {QStringLiteral("OK"), QStringLiteral("DVD Burn Success")},
        {QStringLiteral("Burn"), QStringLiteral("Burn DVD"),
         [&](QMessageBox *box) {
             EXPECT_EQ(box->informativeText(), QStringLiteral("The DVD isn’t blank DVD ,  please insert a blank DVD ."));
             for (QAbstractButton *button : box->buttons()) {
                 if (button->text() == "Burn") {
                     EXPECT_FALSE(button->isEnabled());
                 }
             }
             a->blank = true;
         }},
        {QStringLiteral("OK"), QStringLiteral("DVD Burn Success")},
        {QStringLiteral("Cancel"), QStringLiteral("Burn DVD")},
        {QStringLiteral("NO"), QStringLiteral("Are you sure stop burning DVD ?")},
        {QStringLiteral("Cancel"), QStringLiteral("Burn DVD")},
        {QStringLiteral("YES"), QStringLiteral("Are you sure stop burning DVD ?")},
    });
    burnThroughTheTab(exportCtrl, tab, 3);
    EXPECT_TRUE(answers.allAnswered()) << answers.said().toStdString();
    EXPECT_EQ(burnStatus, "Burn DVD ...");
    // Three burns: the failed one, its retry and the second copy. The third copy never starts.
    EXPECT_EQ(a->burns.load(), 3);
    EXPECT_EQ(b->burns.load(), 0);
    ASSERT_TRUE(tabIsReady(tab));
    EXPECT_EQ(control<QComboBox>(tab, "exportDvdBurnDeviceBtn")->count(), 2);
    EXPECT_EQ(tab.dvdBurn()->device(), a); // the list kept the selected drive's title
}

TEST(DVDBurnFlow, OneCopyEndsAfterTheFirstDiscAndCancelledRetryIsQuiet)
{
    auto drive = std::make_shared<FakeDrive>();
    drive->failures = 1;
    const auto devices = std::make_shared<Devices>(Devices{drive});
    ExportWndCtrl exportCtrl;
    ExportDVDWndCtrl tab(exportCtrl, [devices] { return *devices; });
    AlertAnswers answers({{QStringLiteral("Cancel"), QStringLiteral("Burn Failed")}});
    burnThroughTheTab(exportCtrl, tab, 1);
    EXPECT_TRUE(answers.allAnswered());
    // No further alert: the user said no to a retry.
    EXPECT_EQ(answers.seen().size(), 1);
    // The failed attempt is the only burn, because one copy was asked for and the retry was
    // refused.
    EXPECT_EQ(drive->burns.load(), 1);
}

// A further copy whose disc went between the question and the burn says why nothing was burned.
TEST(DVDBurnFlow, AFurtherCopyThatCannotStartTellsWhy)
{
    auto drive = std::make_shared<FakeDrive>();
    const auto devices = std::make_shared<Devices>(Devices{drive});
    ExportWndCtrl exportCtrl;
    ExportDVDWndCtrl tab(exportCtrl, [devices] { return *devices; });
    // After the first copy the disc is blanked so that the next copy's question offers Burn.
    // Pressing Burn then removes the disc, so the second burn cannot start and a failure alert
    // says why.
    AlertAnswers answers({
        {QStringLiteral("OK"), QStringLiteral("DVD Burn Success"), [&](QMessageBox *) { drive->blank = true; }},
        {QStringLiteral("Burn"), QStringLiteral("Burn DVD"), [&](QMessageBox *) { drive->present = false; }},
        {QStringLiteral("OK"), QStringLiteral("DVD Burn Failed")},
    });
    burnThroughTheTab(exportCtrl, tab, 2);
    ASSERT_TRUE(answers.allAnswered()) << answers.said().toStdString();
    EXPECT_EQ(answers.seen().last().informativeText, QStringLiteral("No disc,please insert a blank disc."));
    EXPECT_EQ(drive->burns.load(), 1);
}

TEST(DVDBurnFlow, BurnsIntoALibburnPseudoDriveByteForByte)
{
    TestFolder folder;
    const QString burned = folder.file("burned.img");
    const auto devices = std::make_shared<Devices>(
        Devices{std::make_shared<DVDLibburnDevice>(QStringLiteral("stdio:") + burned, QStringLiteral("File"))});
    ExportWndCtrl exportCtrl;
    ExportDVDWndCtrl tab(exportCtrl, [devices] { return *devices; });
    std::shared_ptr<DVDBurnFlow> flow;
    QByteArray image;
    int prompts = 0;
    // The rate prompt is replaced by a counter and reset after the burn, so other tests do not see
    // the hook.
    ConvertProgressWindowController::setRatePrompt([&] { ++prompts; });
    AlertAnswers answers({{QStringLiteral("OK"), QStringLiteral("DVD Burn Success"),
                           [&](QMessageBox *) { image = MediaFixtures::readBytes(flow->imagePath()); }}});
    burnThroughTheTab(exportCtrl, tab, 0, &flow);
    ConvertProgressWindowController::setRatePrompt({});
    EXPECT_EQ(prompts, 1) << "the rate prompt's entry after the burn";
    ASSERT_TRUE(answers.allAnswered());
    ASSERT_FALSE(image.isEmpty());
    EXPECT_EQ(MediaFixtures::readBytes(burned), image);
    EXPECT_FALSE(QFileInfo::exists(flow->imagePath())); // the flow's folder is gone
    // The burned file must read back through libdvdread as a disc with one title.
    const DVDReadSummary summary = DVDReadSummary::of(burned);
    ASSERT_TRUE(summary.opened);
    EXPECT_EQ(summary.titleCount, 1);
}

TEST(DVDBurnQuestionDialogs, CopyQuestionTellsWhatTheDriveHolds)
{
    auto drive = std::make_shared<FakeDrive>();
    DVDBurn burner;
    burner.setDevice(drive);
    const qint64 image = 1000;
    struct Case
    {
        bool present;
        bool blank;
        qint64 space;
        QString text;
        bool canBurn;
    };
    // The cases pass a 1000-byte image. A missing disc is reported even when the drive also says
    // blank, space equal to the image is too little, and one byte more is enough to burn.
    const Case cases[] = {
        {false, true, 5000, QStringLiteral("Please insert other blank DVD ."), false},
        {true, false, 5000, QStringLiteral("The DVD isn’t blank DVD ,  please insert a blank DVD ."), false},
        {true, true, image, QStringLiteral("The DVD space not enough , please insert other DVD ."), false},
        {true, true, image + 1, QStringLiteral("Ready to Burn"), true},
    };
    for (const Case &c : cases) {
        drive->present = c.present;
        drive->blank = c.blank;
        drive->space = c.space;
        const auto state = DVDBurnQuestionDialogs::discState(burner, image);
        EXPECT_EQ(state.text, c.text);
        EXPECT_EQ(state.canBurn, c.canBurn) << c.text.toStdString();
    }
}

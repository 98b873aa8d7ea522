// An internal check that fails while an open's, a save's or an import's result goes in is stopped
// at the event's edge and reported, as in the program: the sheet goes down all the same, and a
// second launch waiting for the outcome hears that its project was not opened.
#include "Platform/Foundation/HLAssert.h"
#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLProgressWndCtrl.h"
#include "SourceHL/Control/HLProjectDocument.h"
#include "SourceHL/Control/HLSheet.h"
#include "SourceHL/Control/HLWindowBusy.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "app/AppDelegate.h"
#include "app/HLApplication.h"
#include "app/HLSingleInstance.h"
#include "tests/app/HandOver.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/FinishWait.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WindowAnswers.h"

#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

namespace {

using HandOverTest::HandOver;

// The window fails as it shows a project's new name, which both an open and a save do once
// their files are done.
TEST(HLFailedFinish, TheBusySheetGoesDownAndTheWaitingLaunchHearsNo)
{
    QCoreApplication::setApplicationName(QStringLiteral("slideshow-test-failed-finish"));
    auto *app = static_cast<HLApplication *>(qApp);
    QStringList reports;
    app->setFailureReport([&reports](const QString &message) { reports << message; });
    const auto restore = qScopeGuard([app] { app->setFailureReport(HLApplication::showFailureAlert); });
    bool failing = false;
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    HLMainWndCtrl &ctrl = delegate.wCtrlMain();
    HLMainWindow *window = ctrl.window();
    HLProjectDocument &document = ctrl.document();
    TestFolder out;
    const QString saved = out.file(QStringLiteral("Saved.qlbyprj"));
    {
        QSignalSpy finished(&document, &HLProjectDocument::saveFinished);
        document.p_saveProjectTo(saved);
        ASSERT_TRUE(finishesInTime(finished, "the save"));
    }
    document.p_new();
    const QString name = HandOverTest::uniqueName();
    HLSingleInstance instance;
    ASSERT_TRUE(instance.listen(name, [&delegate](const QString &path, const HLSingleInstance::Answer &answer) {
        delegate.applicationOpenFile(path, answer);
    }));
    QObject::connect(window, &QWidget::windowTitleChanged, [&failing] { HL_ASSERT(!failing, "wrong para"); });

    // The refusal goes out before the failure is reported, so once the report is in the
    // waiting launch has its answer at once: a launch left waiting is seen in seconds.
    const auto refusedOnceReported = [&reports](const std::shared_future<HandOver> &handed) {
        if (!QTest::qWaitFor([&reports] { return !reports.isEmpty(); }, int(kFinishDeadline.count())))
            return ::testing::AssertionFailure() << "no failure was reported";
        const HandOver heard = HandOverTest::handOverResult(handed, std::chrono::seconds(20));
        if (heard != HandOver::Refused)
            return ::testing::AssertionFailure() << "the waiting launch heard " << int(heard) << ", not a refusal";
        return ::testing::AssertionSuccess();
    };
    const struct
    {
        const char *finish;
        std::function<::testing::AssertionResult()> handOver;
    } cases[] = {
        {"the open's", [&] { return refusedOnceReported(HandOverTest::startHandOver(name, saved)); }},
        // Unsaved changes, saved first under a new name at the question's Save.
        {"the save's",
         [&] {
             QTest::mouseClick(window->btnAddText, Qt::LeftButton);
             AlertAnswers question({QStringLiteral("Save")});
             PanelAnswer panel({out.file(QStringLiteral("Again"))});
             const auto heard = refusedOnceReported(HandOverTest::startHandOver(name, saved));
             EXPECT_TRUE(question.allAnswered());
             EXPECT_TRUE(panel.answered());
             return heard;
         }},
    };
    for (const auto &[finish, handOver] : cases) {
        SCOPED_TRACE(finish);
        ASSERT_EQ(window->windowTitle(), QStringLiteral("Untitled[*]"));
        reports.clear();
        failing = true;
        const ::testing::AssertionResult heard = handOver();
        failing = false;
        ASSERT_TRUE(heard);
        EXPECT_EQ(reports, QStringList{QStringLiteral("wrong para")});
        ASSERT_FALSE(HLBusyWndCtrl::sharedBusyWndCtrl().window()->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(document.isBusy());
        ctrl.setEdited(false);
        document.p_new();
    }
}

// The same check failing as an import's items go in: its progress sheet goes down and the
// window is free again, so that the next import runs and lands.
TEST(HLFailedFinish, AnImportsSheetGoesDownAndTheWindowIsFreeAgain)
{
    QCoreApplication::setApplicationName(QStringLiteral("slideshow-test-failed-import"));
    auto *app = static_cast<HLApplication *>(qApp);
    QStringList reports;
    app->setFailureReport([&reports](const QString &message) { reports << message; });
    const auto restore = qScopeGuard([app] { app->setFailureReport(HLApplication::showFailureAlert); });
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    HLMainWndCtrl &ctrl = delegate.wCtrlMain();
    TestFolder media;
    const QString photo = media.file(QStringLiteral("photo.png"));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    ASSERT_TRUE(picture.save(photo));

    ctrl.mediaImport().p_addVideosAndImages({photo}, [](HLTimelineItem &, const HLMediaImport::ResourceItems &) {
        HL_ASSERT(false, "wrong para");
    });
    ASSERT_TRUE(QTest::qWaitFor([&reports] { return !reports.isEmpty(); }, int(kFinishDeadline.count())))
        << "no failure was reported";
    EXPECT_EQ(reports, QStringList{QStringLiteral("wrong para")});
    EXPECT_FALSE(ctrl.mediaImport().isImporting());
    EXPECT_FALSE(HLProgressWndCtrl::sharedProgressWndCtrl().window()->isVisible()) << "a Cancel of a finished job";
    EXPECT_TRUE(HLWindowBusy::isFree(ctrl.window())) << "the window stayed busy";
    EXPECT_TRUE(ctrl.oTimeline()->resourceItems().empty());

    ctrl.mediaImport().p_addVideosAndImagesOutTo({photo}, QString());
    ASSERT_TRUE(ctrl.mediaImport().isImporting());
    ASSERT_TRUE(QTest::qWaitFor([&ctrl] { return !ctrl.mediaImport().isImporting(); }, int(kFinishDeadline.count())));
    EXPECT_EQ(ctrl.oTimeline()->resourceItems().size(), 1);
}

} // namespace

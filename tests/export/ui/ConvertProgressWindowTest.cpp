/*
 * Tests of the conversion progress window, driven either by SteppedFlow, whose progress and end
 * the test sets, or by a real movie converter writing into a test folder. runFlow and
 * convertVideoWithConverter block until the job ends. Each test therefore queues its actions on Qt
 * timers, which fire inside that call while the job is still running. The tests check how progress
 * is clamped and labelled, which keys cancel, and what is left at the target after a cancel or a
 * failure. They also check when the written movie is announced, revealed in the file manager and
 * followed by the rate prompt.
 */
#include "export/VETimelineExportMovieConverter.h"
#include "export/ui/ConvertProgressFlow.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "ExportWindowTestMovie.h"
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Platform/Foundation/HLJob.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// A flow whose progress the test sets; it ends when the test lets it.
class SteppedFlow : public ConvertProgressFlow
{
public:
    // run spins without processing events, and the timer lambdas still get to run, so these fields
    // are read by the job while the GUI thread writes them; that is why they are atomic.
    std::atomic<double> shown{0};
    // Setting release is the only way run ends with success; otherwise it waits for a cancel.
    std::atomic<bool> release{false};
    std::atomic<bool> burning{false};

    // Cancellation is checked again after the loop, so a release and a cancel arriving together
    // still count as a cancel.
    bool run(HLJobState &state) override
    {
        while (!release && !state.isCancelled())
            std::this_thread::sleep_for(1ms);
        return !state.isCancelled();
    }
    double progress(const HLJobState &) const override { return shown; }
    bool isBurning() const override { return burning; }
    void finish(ConvertProgressWindowController &, const HLJobState &state) override { outcome = state.outcome(); }
    // This starts as Running, so an outcome still Running after runFlow shows that finish was
    // never called.
    HLJobState::Outcome outcome = HLJobState::Outcome::Running;
};

TEST(ConvertProgressWindow, ShowsClampedProgressAndTheStatusOfTheStep)
{
    ConvertProgressWindowController ctrl;
    auto flow = std::make_shared<SteppedFlow>();
    struct Step
    {
        double progress;
        bool burning;
        const char *percent;
        int bar;
        const char *status;
    };
    // The window clamps progress while the flow runs: 0.25 gives "25%" and bar 250, 1.2 is held at
    // "99%" and 990, and -0.5 shows "0%" and 0. Only the third step, with burning set, switches
    // the status to "Burn DVD ...".
    const Step steps[] = {{0.25, false, "25%", 250, "Convert Video ..."},
                          {1.2, false, "99%", 990, "Convert Video ..."},
                          {-0.5, true, "0%", 0, "Burn DVD ..."}};
    // A zero-delay shot fires once runFlow is waiting, so every step is checked while the flow is
    // still running.
    QTimer::singleShot(0, [&] {
        for (const Step &s : steps) {
            flow->shown = s.progress;
            flow->burning = s.burning;
            ctrl.updateBurnProgress();
            EXPECT_EQ(ctrl.convertVideoProgressLabel()->text(), QString::fromLatin1(s.percent));
            EXPECT_EQ(ctrl.progressIndicator()->value(), s.bar);
            EXPECT_EQ(ctrl.convertVideoStatus()->text(), QString::fromLatin1(s.status));
        }
        // Burning is cleared first so that the status comes from the custom text and not from the
        // burn step.
        flow->burning = false;
        ctrl.setCustomProgressText(QStringLiteral("Exporting to Video …"));
        ctrl.updateConvertVideoStatus();
        EXPECT_EQ(ctrl.convertVideoStatus()->text(), "Exporting to Video …");
        // The release comes last, so the flow can end only after every check has run.
        flow->release = true;
    });
    ctrl.runFlow(flow);
    EXPECT_EQ(flow->outcome, HLJobState::Outcome::Succeeded);
    // The run has ended, so the label reads "100%", which no running step could show.
    EXPECT_EQ(ctrl.convertVideoProgressLabel()->text(), "100%");
    EXPECT_FALSE(ctrl.window()->isVisible());
}

TEST(ConvertProgressWindow, EscapeCancelsInsteadOfClosing)
{
    ConvertProgressWindowController ctrl;
    auto flow = std::make_shared<SteppedFlow>();
    // The flow is never released here, so only a cancel lets runFlow return; if Escape failed to
    // cancel, the test would hang.
    QTimer::singleShot(0, [&] { QTest::keyClick(ctrl.window(), Qt::Key_Escape); });
    ctrl.runFlow(flow);
    EXPECT_TRUE(ctrl.isCancelled());
    EXPECT_EQ(flow->outcome, HLJobState::Outcome::Cancelled);
}

// Return is no Cancel: whether the window or its Cancel button has the focus, the export goes on.
TEST(ConvertProgressWindow, ReturnCancelsNothing)
{
    // Each pass builds a fresh controller, so one pass leaves no focus or cancel state behind for
    // the next.
    for (const bool onCancel : {false, true}) {
        SCOPED_TRACE(onCancel ? "Cancel focused" : "the window");
        ConvertProgressWindowController ctrl;
        auto flow = std::make_shared<SteppedFlow>();
        QTimer::singleShot(0, [&] {
            QWidget *target = onCancel ? static_cast<QWidget *>(ctrl.cancelButton()) : ctrl.window();
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
            // The release follows the key press, so a Succeeded outcome proves the Return press
            // cancelled nothing.
            flow->release = true;
        });
        ctrl.runFlow(flow);
        EXPECT_FALSE(ctrl.isCancelled());
        EXPECT_EQ(flow->outcome, HLJobState::Outcome::Succeeded);
    }
}

// A conversion cancelled half-way: nothing new at the target, an older file there untouched,
// nothing revealed.
TEST(ConvertProgressWindow, CancelHalfWayLeavesTheTargetAsItWas)
{
    TestFolder folder;
    for (const bool olderFile : {false, true}) {
        // Each pass writes to its own file name, so the fresh-target pass never sees the older
        // file of the other pass.
        const QString target = folder.path() + (olderFile ? "/older.mp4" : "/fresh.mp4");
        const QDateTime oldDate = QDateTime::currentDateTimeUtc().addDays(-3);
        if (olderFile) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older movie");
            old.flush();
            // The modification time is set three days back, so any rewrite of the file shows in
            // the time compared below, even though that comparison is at whole seconds.
            old.setFileTime(oldDate, QFileDevice::FileModificationTime);
        }
        ConvertProgressWindowController ctrl;
        QStringList revealed;
        ctrl.setRevealer([&](const QString &path) { revealed << path; });
        auto converter = std::make_shared<VETimelineExportMovieConverter>();
        // Six seconds at 15 ms per drawn frame keep the conversion slow enough for the 5 ms watch
        // to catch it between 40% and 99%.
        converter->setTimeline(windowTestMovie(6, QSizeF(160, 120), 15ms));
        converter->setPath(target);
        double cancelledAt = -1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // cancelledAt stays negative until the first click, so Cancel is clicked exactly once.
            if (cancelledAt < 0 && ctrl.progress() >= 0.4) {
                cancelledAt = ctrl.progress();
                QTest::mouseClick(ctrl.cancelButton(), Qt::LeftButton);
            }
        });
        watch.start(5);
        ctrl.convertVideoWithConverter(converter);
        watch.stop();
        EXPECT_GE(cancelledAt, 0.4) << olderFile;
        // A value below 0.99 proves the cancel landed while the conversion was still under way,
        // not at its end.
        EXPECT_LT(cancelledAt, 0.99) << olderFile;
        EXPECT_TRUE(ctrl.isCancelled());
        EXPECT_TRUE(revealed.isEmpty());
        if (olderFile) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), "an older movie");
            EXPECT_EQ(QFileInfo(target).lastModified().toUTC().toSecsSinceEpoch(), oldDate.toSecsSinceEpoch());
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        // No half-written file beside the target either.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), olderFile ? 1 : 0);
    }
}

// Cancel pressed once the export has committed to its movie, before its job has ended, comes
// too late: the movie is in place and the window announces it, as for any written movie.
TEST(ConvertProgressWindow, ACancelOnceTheMovieIsCommittedComesTooLate)
{
    TestFolder folder;
    const QString target = folder.path() + "/movie.mp4";
    ConvertProgressWindowController ctrl;
    // An empty revealer stands for a desktop with no file manager, so the notice offers only OK.
    ctrl.setRevealer({});
    auto converter = std::make_shared<VETimelineExportMovieConverter>();
    converter->setTimeline(windowTestMovie(1));
    converter->setPath(target);
    // The job, committed, waits for the Cancel (a hang guard at most).
    std::mutex lock;
    std::condition_variable changed;
    bool committed = false;
    bool pressed = false;
    // The hook runs on the job once the movie has been kept. It marks the commit and holds the job
    // there until Cancel is pressed, for at most 60 s.
    converter->setAfterKeeping([&] {
        std::unique_lock guard(lock);
        committed = true;
        changed.wait_for(guard, 60s, [&] { return pressed; });
    });
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        {
            const std::lock_guard guard(lock);
            // The lock is held only to read the flags; the click itself is made without it.
            if (!committed || pressed)
                return;
        }
        QTest::mouseClick(ctrl.cancelButton(), Qt::LeftButton);
        const std::lock_guard guard(lock);
        pressed = true;
        changed.notify_all();
    });
    press.start(5);
    // The single alert expected, the written-movie notice, is answered with OK.
    AlertAnswers answers(QStringList{QStringLiteral("OK")});
    ctrl.convertVideoWithConverter(converter);
    press.stop();
    EXPECT_TRUE(pressed);
    ASSERT_EQ(answers.seen().size(), 1) << answers.said().toStdString();
    EXPECT_EQ(answers.seen().first().text, "The movie is written.");
    const auto movie = ZKFFMovie::open(target);
    ASSERT_TRUE(movie);
    // The kept movie has the timeline's length of one second, within 0.1 s, which shows the late
    // cancel did not cut it short.
    EXPECT_NEAR(zk_ff_time_to_double(movie->duration()), 1.0, 0.1);
}

// A finished result is announced with where it is; the file manager shows it only when asked
// and only when there is one; the rate prompt follows. Nothing there, nothing happens.
TEST(ConvertProgressWindow, AWrittenResultIsAnnouncedAndRevealedOnRequest)
{
    TestFolder folder;
    const QString movie = folder.path() + "/movie.mp4";
    // An empty file is enough; this test only needs a path that exists.
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct
    {
        const char *name;
        bool fileManager;
        QString answer;
        QStringList steps;
    } cases[] = {
        {"shown", true, "Show in Folder", {"reveal " + movie, "rate"}},
        {"only told", true, "OK", {"rate"}},
        {"no file manager", false, "OK", {"rate"}},
    };
    for (const auto &c : cases) {
        ConvertProgressWindowController ctrl;
        QStringList steps;
        if (c.fileManager)
            ctrl.setRevealer([&](const QString &path) { steps << "reveal " + path; });
        else
            ctrl.setRevealer({});
        // The rate prompt is static and captures this pass's local steps, so it is set on each
        // pass and cleared again at the end of the pass.
        ConvertProgressWindowController::setRatePrompt([&] { steps << "rate"; });
        {
            AlertAnswers nothing(QStringList{QStringLiteral("OK")});
            // A path with no file behind it gives no alert, no reveal and no rate prompt.
            ctrl.selectOutputDVDFile(folder.path() + "/missing.mp4", "The movie is written.");
            EXPECT_TRUE(nothing.seen().isEmpty()) << c.name;
        }
        EXPECT_TRUE(steps.isEmpty()) << c.name;
        AlertAnswers answers(QStringList{c.answer});
        // In the "shown" case the reveal comes before "rate", which means the rate prompt follows
        // the notice and its answer.
        ctrl.selectOutputDVDFile(movie, "The movie is written.");
        ConvertProgressWindowController::setRatePrompt({});
        ASSERT_EQ(answers.seen().size(), 1) << c.name;
        EXPECT_EQ(answers.seen().first().text, "The movie is written.") << c.name;
        // The notice's informative text is the path in native separators.
        EXPECT_EQ(answers.seen().first().informativeText, QDir::toNativeSeparators(movie)) << c.name;
        EXPECT_EQ(answers.seen().first().buttons.contains("Show in Folder"), c.fileManager) << c.name;
        EXPECT_EQ(steps, c.steps) << c.name;
    }
}

// A failed conversion says why and reveals nothing (the older file stays as it was).
TEST(ConvertProgressWindow, FailureShowsItsReasonAndRevealsNothing)
{
    TestFolder folder;
    const QString target = folder.path() + "/movie.mp4";
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    ConvertProgressWindowController ctrl;
    QStringList revealed;
    ctrl.setRevealer([&](const QString &path) { revealed << path; });
    auto converter = std::make_shared<VETimelineExportMovieConverter>();
    converter->setTimeline(windowTestMovie(1));
    ZKFFMovieFileOutputFormat format = zk_get_default_movie_file_ouput_format();
    // Looking up a codec name that does not exist makes the conversion fail once it starts.
    format.video_codec = zk_get_codec_id_by_name(QStringLiteral("no such codec"));
    converter->setMovieOutputFormat(format);
    converter->setPath(target);
    QString alertText;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Whatever modal message box appears, its informative text is recorded and the box is
        // accepted, so the failing conversion can return.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            alertText = box->informativeText();
            box->accept();
        }
    });
    answer.start(10);
    ctrl.convertVideoWithConverter(converter);
    answer.stop();
    // The conversion's own reason, which it reported into the window's job.
    EXPECT_TRUE(alertText.contains(QStringLiteral("codec"))) << alertText.toStdString();
    EXPECT_TRUE(revealed.isEmpty());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "older");
}

} // namespace

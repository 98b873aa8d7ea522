/*
 * Exercises HLJob, which runs a piece of work on another thread and reports on it through an
 * HLJobState and an optional finish callback. The work returns true or false and may call fail,
 * cancel, commit and setProgress on the state, and these decide the outcome and error string the
 * finish sees. By default the finish is delivered on the main thread, so tests that use it spin
 * the event loop in waitForFinish; FinishOn::JobThread calls it on the job's thread instead. start
 * may be called once, and destroying a running job waits for its work.
 */
#include "Platform/Foundation/HLJob.h"

#include "Platform/Foundation/HLDispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Runs the event loop until the posted finish has arrived.
void waitForFinish(const std::atomic<bool> &finished)
{
    // Events are handled in slices of at most 10 ms; after 10 s it gives up, so a finish that
    // never arrives fails the ASSERT that follows instead of hanging.
    QElapsedTimer timer;
    timer.start();
    while (!finished && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(HLJob, outcomesAndReasonsReachTheFinishOnTheMainThread)
{
    struct Case {
        const char *name;
        HLJob::Work work;
        HLJobState::Outcome outcome;
        QString error;
    };
    // The rules these fix: any fail makes the outcome Failed even when the work returns true, the
    // first reason wins, an exception's message becomes the reason, no reason reads "Failed", and
    // a cancel counts only if it comes before commit.
    const std::vector<Case> cases = {
        {"success", [](HLJobState &) { return true; }, HLJobState::Outcome::Succeeded, {}},
        {"failure with reason", [](HLJobState &s) { s.fail("disk full"); return false; },
         HLJobState::Outcome::Failed, "disk full"},
        {"failure without reason", [](HLJobState &) { return false; }, HLJobState::Outcome::Failed, "Failed"},
        {"reason but true", [](HLJobState &s) { s.fail("late error"); return true; },
         HLJobState::Outcome::Failed, "late error"},
        {"first reason kept", [](HLJobState &s) { s.fail("first"); s.fail("second"); return false; },
         HLJobState::Outcome::Failed, "first"},
        {"exception", [](HLJobState &) -> bool { throw std::runtime_error("bad size"); },
         HLJobState::Outcome::Failed, "bad size"},
        {"cancelled inside", [](HLJobState &s) { s.cancel(); return true; }, HLJobState::Outcome::Cancelled, {}},
        {"cancelled before its commit", [](HLJobState &s) { s.cancel(); return s.commit(); },
         HLJobState::Outcome::Cancelled, {}},
        {"cancelled after its commit",
         [](HLJobState &s) {
             // Once commit has returned true, the later cancel has no effect: isCancelled stays
             // false and the outcome is Succeeded.
             const bool committed = s.commit();
             s.cancel();
             return committed && !s.isCancelled();
         },
         HLJobState::Outcome::Succeeded, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HLJob job(c.work);
        std::atomic<bool> finished{false};
        bool onMain = false;
        HLJobState::Outcome seen = HLJobState::Outcome::Running;
        QString seenError;
        job.start([&](const HLJobState &state) {
            onMain = HLDispatch::isMainThread();
            seen = state.outcome();
            seenError = state.errorString();
            finished = true;
        });
        waitForFinish(finished);
        ASSERT_TRUE(finished);
        EXPECT_TRUE(onMain);
        EXPECT_EQ(seen, c.outcome);
        EXPECT_EQ(seenError, c.error);
        // Only a success is held to a progress of 1; for other outcomes the progress is compared
        // with itself.
        EXPECT_EQ(job.state().progress(), c.outcome == HLJobState::Outcome::Succeeded ? 1.0 : job.state().progress());
    }
}

// A cancel on one thread and the commit on another, round after round at slightly different
// moments: one of them decides, so a job never ends cancelled with its result kept. The two
// meet within a few instructions, which a loaded machine lines up less often; ThreadSanitizer
// sees at once a commit that does not wait for a cancel under way.
TEST(HLJob, aCancelAndTheCommitOnTwoThreadsNeverBothTakeEffect)
{
    constexpr int kRounds = 20000;
    // Each round has its own state and its own slot for what commit returned.
    std::vector<HLJobState> states(kRounds);
    std::vector<char> committed(kRounds);
    // Both start at -1, so waitFor(go, 0) holds the canceller until the main thread publishes
    // round 0; the main thread waits for done before the next round, so rounds never overlap.
    std::atomic<int> go{-1};
    std::atomic<int> done{-1};
    // Each side waits for the other hot, so that both act within the same instant, and
    // lets its processor go now and then on a loaded machine.
    const auto waitFor = [](const std::atomic<int> &round, int i) {
        // Spins for 4096 turns without pause, then yields on each turn after that.
        for (int spins = 0; round.load() < i; ++spins) {
            if (spins > 4096)
                std::this_thread::yield();
        }
    };
    // The side that holds back each round, and for how long, sweeps across the window.
    const auto holdBack = [](int i, int side) {
        std::atomic<int> held{0};
        // Only the side matching i's parity waits, for i / 2 % 128 counts: round 5 holds the
        // canceller for 2, round 300 holds the committer for 22, so the gap sweeps 0 to 127 counts
        // on either side.
        while (i % 2 == side && held.fetch_add(1, std::memory_order_relaxed) < i / 2 % 128) {
        }
    };
    std::thread canceller([&] {
        for (int i = 0; i < kRounds; ++i) {
            waitFor(go, i);
            holdBack(i, 1);
            states[size_t(i)].cancel();
            done = i;
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        go = i;
        holdBack(i, 0);
        committed[size_t(i)] = states[size_t(i)].commit();
        waitFor(done, i);
    }
    canceller.join();
    int both = 0;
    for (int i = 0; i < kRounds; ++i)
        both += committed[size_t(i)] && states[size_t(i)].isCancelled();
    EXPECT_EQ(both, 0) << "rounds that ended cancelled with their result kept";
}

TEST(HLJob, progressOnlyGrowsAndStaysWithinZeroAndOne)
{
    HLJobState state;
    const std::vector<std::pair<double, double>> steps = {
        {0.3, 0.3}, {0.2, 0.3}, {std::nan(""), 0.3}, {0.7, 0.7}, {-1, 0.7}, {5, 1.0}};
    // A value below the current one, NaN and negatives leave progress unchanged; 5 is clamped to
    // 1.
    for (auto [given, expected] : steps) {
        state.setProgress(given);
        EXPECT_EQ(state.progress(), expected) << given;
    }
}

TEST(HLJob, cancelStopsAPollingWorkAndDestroyingARunningJobWaitsForIt)
{
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};
    {
        HLJob job([&](HLJobState &state) {
            entered = true;
            while (!state.isCancelled())
                std::this_thread::yield();
            left = true;
            return true;
        });
        job.start();
        while (!entered)
            std::this_thread::yield();
        // The work loops until it sees this cancel, so wait returns only once the cancel has
        // reached it, and the outcome is Cancelled even though the work returned true.
        job.cancel();
        job.wait();
        EXPECT_EQ(job.state().outcome(), HLJobState::Outcome::Cancelled);
        EXPECT_TRUE(left);
    }
    std::atomic<bool> began{false};
    std::atomic<bool> ended{false};
    {
        HLJob job([&](HLJobState &state) {
            began = true;
            while (!state.isCancelled())
                std::this_thread::yield();
            ended = true;
            return true;
        });
        job.start();
        while (!began)
            std::this_thread::yield();
    }
    // The work leaves its loop only when cancelled, so ended being true once the scope has closed
    // means destroying the job cancelled the work and waited for it to return.
    EXPECT_TRUE(ended);
}

TEST(HLJob, aJobCancelledBeforeItStartsNeverRunsItsWork)
{
    bool ran = false;
    HLJob job([&](HLJobState &) { ran = true; return true; });
    job.cancel();
    // Cancelled beforehand, runHere returns false without calling the work, and the state is
    // Cancelled.
    EXPECT_FALSE(job.runHere());
    EXPECT_FALSE(ran);
    EXPECT_EQ(job.state().outcome(), HLJobState::Outcome::Cancelled);
}

TEST(HLJob, startsOnlyOnce)
{
    HLJob job([](HLJobState &) { return true; });
    job.start();
    EXPECT_THROW(job.start(), std::logic_error);
    job.wait();
}

TEST(HLJob, whatTheWorkHoldsIsFreedOnItsThreadBeforeTheFinish)
{
    // What a save's copy of the project would be: freed where it is let go of.
    struct Held
    {
        std::atomic<bool> &freed;
        std::atomic<bool> &freedOnMain;
        ~Held()
        {
            freedOnMain = HLDispatch::isMainThread();
            freed = true;
        }
    };
    std::atomic<bool> freed{false};
    std::atomic<bool> freedOnMain{false};
    std::shared_ptr<Held> held(new Held{freed, freedOnMain});
    // After the move the closure holds the only reference to Held, so Held is destroyed when the
    // job lets go of its work; the test expects that on the job thread, before the finish is
    // called.
    HLJob job([held = std::move(held)](HLJobState &) { return held != nullptr; });
    std::atomic<bool> finished{false};
    bool freedBeforeFinish = false;
    job.start([&](const HLJobState &) {
        freedBeforeFinish = freed;
        finished = true;
    });
    waitForFinish(finished);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(freedBeforeFinish);
    EXPECT_FALSE(freedOnMain);
    EXPECT_EQ(job.state().outcome(), HLJobState::Outcome::Succeeded);
}

TEST(HLJob, aFinishOnTheJobThreadMayDestroyTheJob)
{
    auto job = std::make_unique<HLJob>([](HLJobState &state) { state.setProgress(0.5); return true; });
    std::atomic<bool> told{false};
    bool finishedWhenTold = false;
    std::thread::id finishThread;
    // The state is held apart from the job, so it can still be waited on and read after the finish
    // has destroyed the job.
    const std::shared_ptr<HLJobState> state = job->sharedState();
    job->start(
        [&](const HLJobState &s) {
            finishedWhenTold = s.isFinished();
            finishThread = std::this_thread::get_id();
            job.reset(); // what a delegate letting go of its converter does
            told = true;
        },
        HLJob::FinishOn::JobThread);
    // waitFinished can return before the finish has run, so told is awaited separately below.
    ASSERT_TRUE(state->waitFinished(std::chrono::seconds(10)));
    while (!told)
        std::this_thread::yield();
    EXPECT_TRUE(finishedWhenTold);
    EXPECT_NE(finishThread, std::this_thread::get_id());
    EXPECT_EQ(job, nullptr);
    EXPECT_EQ(state->outcome(), HLJobState::Outcome::Succeeded);
}

TEST(HLJob, waitFinishedReturnsWhenTheStateIsFinalOrTheLimitHasPassed)
{
    std::atomic<bool> release{false};
    HLJob job([&](HLJobState &) {
        while (!release)
            std::this_thread::yield();
        return true;
    });
    job.start();
    // The work is held back by release, so a 1 ms wait runs out and returns false; once released,
    // the 10 s wait returns true.
    EXPECT_FALSE(job.state().waitFinished(std::chrono::milliseconds(1)));
    release = true;
    EXPECT_TRUE(job.state().waitFinished(std::chrono::seconds(10)));
    EXPECT_TRUE(job.state().isFinished());
}

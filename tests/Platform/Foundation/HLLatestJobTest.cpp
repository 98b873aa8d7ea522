#include "Platform/Foundation/HLLatestJob.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Turns the main thread's event loop until done holds or a generous deadline passes.
bool turnUntil(const std::function<bool()> &done, int limitMs = 10000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Jobs held until the test lets each go (or a deadline passes, so that a failing test never
// hangs); shared with the jobs, which may outlast a test that fails.
struct HeldJobs
{
    using Latest = HLLatestJob<std::shared_ptr<const int>>;
    struct Job
    {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> freed{false}; // the job's result has gone
    };
    std::vector<Job> jobs;
    explicit HeldJobs(size_t count) : jobs(count) {}

    // Job n's result is n, whose last copy goes once its outcome has arrived or been dropped.
    static Latest::Work work(const std::shared_ptr<HeldJobs> &held, int n)
    {
        return [held, n] {
            held->jobs[size_t(n)].released.wait_for(std::chrono::seconds(20));
            return std::shared_ptr<const int>(new int(n), [held, n](const int *result) {
                held->jobs[size_t(n)].freed = true;
                delete result;
            });
        };
    }
    // Lets job n end, and waits until its outcome has arrived or been dropped.
    void end(int n)
    {
        jobs[size_t(n)].release.set_value();
        ASSERT_TRUE(turnUntil([&] { return jobs[size_t(n)].freed.load(); }));
    }
};

} // namespace

// Whichever of two jobs ends first, only the one started last arrives.
TEST(HLLatestJob, OnlyTheLatestJobsOutcomeArrives)
{
    for (const bool earlierEndsFirst : {true, false}) {
        SCOPED_TRACE(earlierEndsFirst ? "the earlier ending first" : "the earlier ending last");
        const auto held = std::make_shared<HeldJobs>(2);
        HeldJobs::Latest latest;
        std::vector<int> arrived;
        for (int n : {0, 1})
            latest.start(HeldJobs::work(held, n), [&arrived, n](HeldJobs::Latest::Outcome outcome) {
                EXPECT_TRUE(outcome.result && *outcome.result && **outcome.result == n);
                arrived.push_back(n);
            });
        for (int n : earlierEndsFirst ? std::vector{0, 1} : std::vector{1, 0}) {
            const size_t before = arrived.size();
            held->end(n);
            EXPECT_EQ(arrived.size() > before, n == 1) << n;
        }
        EXPECT_EQ(arrived, std::vector<int>{1});
        EXPECT_FALSE(latest.isPending());
    }
}

// A job is pending from its start until the latest outcome arrives or is dropped: also after an
// earlier job it replaced has ended, never after. The windows wait on it (Start waits while a
// picture is on its way), so one that never said so would let them go on without it.
TEST(HLLatestJob, IsPendingFromItsStartUntilTheLatestOutcome)
{
    const auto held = std::make_shared<HeldJobs>(3);
    HeldJobs::Latest latest;
    const auto start = [&](int n) { latest.start(HeldJobs::work(held, n), [](HeldJobs::Latest::Outcome) {}); };
    EXPECT_FALSE(latest.isPending());
    start(0);
    EXPECT_TRUE(latest.isPending()) << "started";
    start(1);
    EXPECT_TRUE(latest.isPending()) << "started again";
    held->end(0);
    EXPECT_TRUE(latest.isPending()) << "the earlier one ended, the latest is held";
    held->end(1);
    EXPECT_FALSE(latest.isPending()) << "the latest arrived";
    start(2);
    EXPECT_TRUE(latest.isPending()) << "started after an arrival";
    latest.drop();
    EXPECT_FALSE(latest.isPending()) << "dropped";
    held->end(2);
    EXPECT_FALSE(latest.isPending());
}

// A job that throws hands its reason to the main thread; the program goes on.
TEST(HLLatestJob, AThrowingJobHandsOverItsReason)
{
    HLLatestJob<int> latest;
    std::optional<HLLatestJob<int>::Outcome> arrived;
    latest.start([]() -> int { throw std::runtime_error("the disk is gone"); },
                 [&](HLLatestJob<int>::Outcome outcome) { arrived = std::move(outcome); });
    ASSERT_TRUE(turnUntil([&] { return arrived.has_value(); }));
    EXPECT_FALSE(arrived->result.has_value());
    EXPECT_EQ(arrived->error, QStringLiteral("the disk is gone"));
}

// Neither a dropped job's outcome nor one ending after its owner has gone arrives.
TEST(HLLatestJob, NoOutcomeArrivesAfterADropOrItsOwnersEnd)
{
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "dropped" : "its owner gone");
        const auto held = std::make_shared<HeldJobs>(1);
        auto arrived = std::make_shared<bool>(false);
        auto latest = std::make_unique<HeldJobs::Latest>();
        latest->start(HeldJobs::work(held, 0), [arrived](HeldJobs::Latest::Outcome) { *arrived = true; });
        if (dropped) {
            latest->drop();
            EXPECT_FALSE(latest->isPending());
        } else {
            latest.reset();
        }
        held->end(0);
        EXPECT_FALSE(*arrived);
    }
}

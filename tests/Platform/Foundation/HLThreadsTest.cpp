#include "Platform/Foundation/HLThreads.h"

#include "Platform/Foundation/HLJob.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <thread>

namespace {

int policyOfThisThread()
{
    return sched_getscheduler(0);
}

} // namespace

TEST(HLThreads, aBackgroundThreadAndTheThreadsItStartsNeverPreemptOnWaking)
{
    int own = -1, started = -1;
    std::thread([&] {
        HLThreads::becomeBackground();
        own = policyOfThisThread();
        // A library's own threads (a decoder's, the painter's pool) start from ours like this.
        std::thread([&] { started = policyOfThisThread(); }).join();
    }).join();
    EXPECT_EQ(own, SCHED_BATCH);
    EXPECT_EQ(started, SCHED_BATCH);
    EXPECT_EQ(policyOfThisThread(), SCHED_OTHER) << "the calling thread keeps its policy";
}

TEST(HLThreads, aJobRunsInTheBackground)
{
    int policy = -1;
    HLJob job([&](HLJobState &) {
        policy = policyOfThisThread();
        return true;
    });
    job.start([](const HLJobState &) {}, HLJob::FinishOn::JobThread);
    job.wait();
    EXPECT_EQ(policy, SCHED_BATCH);
}

// The pool's threads end with the application, as Qt's own pool's do: what Qt keeps for each
// of them (the font cache of a thread that drew a title) is freed while Qt can free it, not
// left behind when they end at the program's exit.
TEST(HLThreads, ThePoolsThreadsEndWithTheApplication)
{
    const ChildProcess child = ChildProcess::run(POOL_END_CHILD, {}, true);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("freed 1")) << child.output.toStdString();
}

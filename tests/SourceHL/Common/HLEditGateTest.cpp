#include "SourceHL/Common/HLEditGate.h"

#include "SourceHL/Common/HLLastOperateQueue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>
#include <chrono>
#include <thread>

TEST(HLEditGate, anEditRunsOnlyAfterTheRunningPreviewJobEndedAndDropsPendingOnes)
{
    auto queue = std::make_shared<HLLastOperateQueue>();
    HLEditGate gate(queue);
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> running{false};
    std::atomic<bool> pendingRan{false};
    queue->add([&] {
        running = true;
        started = true;
        while (!release)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        running = false;
    });
    while (!started)
        std::this_thread::yield();
    queue->add([&] { pendingRan = true; });
    std::thread releaser([&] { release = true; });
    bool sawRunning = true;
    int answer = gate.perform(HLChange::Structure, [&] {
        sawRunning = running;
        return 42;
    });
    releaser.join();
    EXPECT_EQ(answer, 42);
    EXPECT_FALSE(sawRunning);
    queue->wait();
    EXPECT_FALSE(pendingRan);
}

// Nested edits are one change, announced once with every kind; bookkeeping (None) and an
// edit that throws announce nothing; only edits of the project count as generations.
TEST(HLEditGate, announcesEachChangeOnceAfterItsEdit)
{
    HLEditGate gate(std::make_shared<HLLastOperateQueue>());
    std::vector<HLChange::Kinds> heard;
    int value = 0;
    gate.subscribe([&](const HLChange::Note &note) {
        EXPECT_EQ(value % 10, 0) << "announced before the edit ended";
        heard.push_back(note.kinds);
    });
    gate.perform(HLChange::Structure, [&] {
        value = 5;
        gate.perform(HLChange::Timing, [&] { value = 9; });
        value = 10;
    });
    EXPECT_EQ(heard, (std::vector<HLChange::Kinds>{HLChange::Structure | HLChange::Timing}));
    EXPECT_EQ(gate.iGeneration(), 1u);

    gate.perform(HLChange::None, [&] { value = 20; });
    EXPECT_THROW(gate.perform(HLChange::Style, [&]() -> int { throw std::runtime_error("refused"); }),
                 std::runtime_error);
    EXPECT_EQ(heard.size(), 1u);
    gate.perform(HLChange::PlayHead, [&] { value = 30; });
    EXPECT_EQ(heard.back(), HLChange::PlayHead);
    EXPECT_EQ(gate.iGeneration(), 1u); // the play head is not an edit
    gate.perform(HLChange::Style, [&] { value = 40; });
    EXPECT_EQ(gate.iGeneration(), 2u);
}

// A gesture's step never waits for the running render: it is held until the render has ended
// and goes in on the main thread, in order with the others held, announced as a preview step
// only; the gesture is announced once, after its last step, naming its line and item (steps
// still held when it ends go in with that note alone). A wait started mid-gesture (a save)
// takes the held step in first.
TEST(HLEditGate, aGestureStepWaitsForNoRenderAndTheGestureIsAnnouncedOnce)
{
    auto queue = std::make_shared<HLLastOperateQueue>();
    HLEditGate gate(queue);
    std::vector<HLChange::Note> heard;
    gate.subscribe([&](const HLChange::Note &note) { heard.push_back(note); });
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    const auto blockRender = [&] {
        started = false;
        release = false;
        queue->add([&] {
            started = true;
            while (!release)
                std::this_thread::yield();
        });
        while (!started)
            std::this_thread::yield();
    };
    const auto settle = [&] {
        queue->wait();
        QCoreApplication::processEvents();
    };

    int value = 0;
    std::vector<int> written;
    std::vector<bool> laterHeld; // as each step went in
    blockRender();
    gate.beginGesture(HLChange::Note(HLChange::Strip, QStringLiteral("item")));
    const HLChange::Note look(HLChange::Style, QStringLiteral("item"));
    for (int step = 1; step <= 3; ++step)
        gate.step(look, [&, step] {
            written.push_back(step);
            laterHeld.push_back(gate.isLaterStepHeld());
        });
    EXPECT_TRUE(written.empty()); // held: the render still reads the model
    EXPECT_EQ(gate.waits().iCount, 0u);
    gate.endGesture();
    EXPECT_TRUE(heard.empty());
    // Ended, it takes no more steps; its held ones still wait.
    EXPECT_FALSE(gate.isInGesture());
    EXPECT_TRUE(gate.isHoldingSteps());
    release = true;
    settle();
    EXPECT_FALSE(gate.isHoldingSteps());
    EXPECT_EQ(written, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(laterHeld, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(gate.isLaterStepHeld());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kinds, HLChange::Style | HLChange::Strip);
    EXPECT_EQ(heard[0].strItem, QStringLiteral("item"));
    EXPECT_EQ(gate.iGeneration(), 1u);
    EXPECT_FALSE(gate.isInGesture());

    // With no render running a step goes in at once.
    heard.clear();
    gate.beginGesture(HLChange::Note(HLChange::Textline, QStringLiteral("title")));
    gate.step(HLChange::Timing, [&] { value = 3; });
    EXPECT_EQ(value, 3);
    // A save mid-gesture waits for the render and takes the held step.
    blockRender();
    gate.step(HLChange::Timing, [&] { value = 4; });
    EXPECT_EQ(value, 3);
    std::thread releaser([&] { release = true; });
    gate.stopPreview();
    releaser.join();
    EXPECT_EQ(value, 4);
    gate.endGesture();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard.back().kinds, HLChange::Timing | HLChange::Textline);
    EXPECT_EQ(gate.iGeneration(), 2u);
    settle(); // the idle call of the held step finds nothing left to do
    EXPECT_EQ(heard.size(), 3u);

    // A press and release with no step in between is no edit.
    gate.beginGesture(HLChange::Note(HLChange::Strip));
    gate.endGesture();
    EXPECT_EQ(heard.size(), 3u);
}

// A reading of the model off the main thread (a save's snapshot) holds edits back as a render
// does: an edit runs once the hold has gone, a step is held until then and goes in on the main
// thread, and with no reading left both go in at once.
TEST(HLEditGate, editsAndStepsWaitForAReadingOfTheModel)
{
    auto queue = std::make_shared<HLLastOperateQueue>();
    HLEditGate gate(queue);
    HLReadingHold hold = gate.holdForReading();
    EXPECT_TRUE(gate.isBeingRead());

    std::atomic<bool> reading{true};
    std::thread reader([&, held = std::move(hold)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        reading = false;
        const HLReadingHold ending = std::move(held);
    });
    bool editSawReading = true;
    gate.perform(HLChange::Structure, [&] { editSawReading = reading; });
    reader.join();
    EXPECT_FALSE(editSawReading);
    EXPECT_FALSE(gate.isBeingRead());

    int value = 0;
    gate.beginGesture(HLChange::Note(HLChange::Strip));
    hold = gate.holdForReading();
    gate.step(HLChange::Style, [&] { value = 1; });
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(gate.isHoldingSteps());
    std::thread([held = std::move(hold)]() mutable { const HLReadingHold ending = std::move(held); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(gate.isHoldingSteps());
    gate.step(HLChange::Style, [&] { value = 2; });
    EXPECT_EQ(value, 2);
    gate.endGesture();
}

// A hold ends its reading once, wherever it was moved to and on whatever thread it goes; the
// gate is read exactly while one is held.
TEST(HLEditGate, aHoldEndsItsReadingOnceHoweverItIsMoved)
{
    auto queue = std::make_shared<HLLastOperateQueue>();
    HLEditGate gate(queue);
    int ends = 0;
    const auto counted = [&] {
        return HLReadingHold([&ends, held = std::make_shared<HLReadingHold>(gate.holdForReading())]() mutable {
            ++ends;
            held.reset();
        });
    };
    {
        HLReadingHold first = counted();
        HLReadingHold moved(std::move(first));
        HLReadingHold &same = moved;
        moved = std::move(same); // onto itself: still held
        EXPECT_TRUE(gate.isBeingRead());
        EXPECT_EQ(ends, 0);
        HLReadingHold second = counted();
        second = std::move(moved); // the hold it had ends, the moved one goes on
        EXPECT_EQ(ends, 1);
        EXPECT_TRUE(gate.isBeingRead());
        first = std::move(second); // into one moved from: nothing ends
        EXPECT_EQ(ends, 1);
        std::thread([held = std::move(first)]() mutable { const HLReadingHold ending = std::move(held); }).join();
        EXPECT_EQ(ends, 2);
        EXPECT_FALSE(gate.isBeingRead());
    }
    EXPECT_EQ(ends, 2);
    QCoreApplication::processEvents();
    bool edited = false;
    gate.perform(HLChange::Structure, [&] { edited = true; });
    EXPECT_TRUE(edited);
}

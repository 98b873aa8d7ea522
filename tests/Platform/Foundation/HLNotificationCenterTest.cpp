/*
 * Tests how HLNotificationCenter hands posts to observers registered by an owner pointer and a
 * name. It covers delivery in registration order, removal by owner alone or by owner and name, and
 * changes callbacks make to the center during a delivery. It also covers posts from worker
 * threads, which arrive on the main thread, and queued deliveries, which are dropped once the
 * center or the observer is gone. Same-thread posts are checked as soon as post returns, so they
 * are delivered before it returns; cross-thread posts need the event loop, which waitFor and
 * processEvents run.
 */
#include "Platform/Foundation/HLNotificationCenter.h"

#include "Platform/Foundation/HLDispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QString kSlidInsert = QStringLiteral("TimelineVCtrlSlidInsertNotification");
const QString kBackInsert = QStringLiteral("TimelineVCtrlBackInsertNotification");

// Runs the event loop in slices of up to 10 ms until done holds or 5000 ms pass, then asks done
// once more, so a condition met in the last slice still counts.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(HLNotificationCenter, postReachesTheObserversOfItsNameInOrder)
{
    HLNotificationCenter center;
    int first = 0, second = 0, back = 0;
    std::vector<QString> order;
    center.addObserver(&first, kSlidInsert, [&](const QString &name, const QVariantMap &info) {
        order.push_back("first");
        EXPECT_EQ(name, kSlidInsert);
        EXPECT_EQ(info.value("Index"), QVariant(3));
    });
    center.addObserver(&second, kSlidInsert, [&](const QString &, const QVariantMap &) { order.push_back("second"); });
    center.addObserver(&back, kBackInsert, [&](const QString &, const QVariantMap &) { order.push_back("back"); });

    center.post(kSlidInsert, {{"Index", 3}});
    EXPECT_EQ(order, (std::vector<QString>{"first", "second"}));

    // Removing by owner alone drops every name that owner observes; removing by owner and a name
    // it does not observe under leaves back's kBackInsert registration in place, as the next post
    // shows.
    center.removeObserver(&first);
    center.removeObserver(&back, kSlidInsert); // not registered under this name: nothing happens
    order.clear();
    center.post(kSlidInsert);
    center.post(kBackInsert);
    EXPECT_EQ(order, (std::vector<QString>{"second", "back"}));

    center.removeObserver(&back, kBackInsert);
    order.clear();
    center.post(kBackInsert);
    EXPECT_TRUE(order.empty());
}

TEST(HLNotificationCenter, callbacksMayChangeTheCenterWhileItDelivers)
{
    HLNotificationCenter center;
    int a = 0, b = 0, c = 0;
    int calls = 0;
    // During the first post, a removes b before b's turn, so b's failing callback never runs, and
    // c, added meanwhile, is not reached by that post; the nested post of kBackInsert is delivered
    // before a returns, which makes back 1.
    center.addObserver(&a, kSlidInsert, [&](const QString &, const QVariantMap &) {
        ++calls;
        center.removeObserver(&b);
        center.addObserver(&c, kSlidInsert, [&](const QString &, const QVariantMap &) { ++calls; });
        center.post(kBackInsert);
    });
    center.addObserver(&b, kSlidInsert, [&](const QString &, const QVariantMap &) { ADD_FAILURE() << "removed"; });
    int back = 0;
    center.addObserver(&a, kBackInsert, [&](const QString &, const QVariantMap &) { ++back; });
    center.post(kSlidInsert);
    EXPECT_EQ(calls, 1); // the observer added during delivery waits for the next post
    EXPECT_EQ(back, 1);
    // On this second post a counts again and c, added during the first post, counts once: 1 + 1 +
    // 1 = 3.
    center.post(kSlidInsert);
    EXPECT_EQ(calls, 3);
}

TEST(HLNotificationCenter, postsFromWorkersArriveOnTheMainThread)
{
    HLNotificationCenter center;
    std::atomic<int> received{0};
    std::atomic<int> offMain{0};
    int owner = 0;
    center.addObserver(&owner, kBackInsert, [&](const QString &, const QVariantMap &info) {
        if (!HLDispatch::isMainThread())
            ++offMain;
        received += info.value("Count").toInt();
    });

    // Workers post while others add and remove observers of their own.
    std::vector<std::thread> workers;
    // Four workers each post 200 times with Count 1, so 800 in all must reach the main-thread
    // observer, while each worker adds and removes its own kSlidInsert observer alongside the
    // posts.
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&center] {
            int mine = 0;
            for (int i = 0; i < 200; ++i) {
                center.addObserver(&mine, kSlidInsert, [](const QString &, const QVariantMap &) {});
                center.post(kBackInsert, {{"Count", 1}});
                center.removeObserver(&mine);
            }
        });
    for (auto &worker : workers)
        worker.join();
    // Worker posts are delivered only as the main thread processes events, so the total is awaited
    // rather than checked right after the joins.
    EXPECT_TRUE(waitFor([&] { return received == 800; })) << received;
    EXPECT_EQ(offMain, 0);
}

TEST(HLNotificationCenter, queuedPostsToAGoneCenterOrObserverAreDropped)
{
    int calls = 0;
    int owner = 0;
    {
        HLNotificationCenter center;
        center.addObserver(&owner, kSlidInsert, [&](const QString &, const QVariantMap &) { ++calls; });
        // The post from another thread is queued, and the center is destroyed at the end of this
        // block before any event is processed.
        std::thread([&] { center.post(kSlidInsert); }).join();
    }
    HLNotificationCenter &shared = HLNotificationCenter::defaultCenter();
    shared.addObserver(&owner, kSlidInsert, [&](const QString &, const QVariantMap &) { ++calls; });
    std::thread([&] { shared.post(kSlidInsert); }).join();
    // The shared center's observer is removed before its queued delivery runs, so the
    // processEvents below must deliver neither post.
    shared.removeObserver(&owner);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

} // namespace

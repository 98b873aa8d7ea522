#pragma once

// A second launch handing its project to a program that listens, as the tests run it beside
// the listening program's event loop.
#include "app/HLSingleInstance.h"
#include "tests/support/FinishWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace HandOverTest {

using HandOver = HLSingleInstance::HandOver;

// A name for the listening socket that no other test program takes.
inline QString uniqueName()
{
    return QStringLiteral("slideshow-test-%1").arg(QCoreApplication::applicationPid());
}

// The handing program blocks on the socket, so it runs beside the event loop of the one that
// listens, on a thread of its own that a wait past its deadline leaves behind.
inline std::shared_future<HandOver> startHandOver(const QString &name, const QString &path)
{
    auto result = std::make_shared<std::promise<HandOver>>();
    std::shared_future<HandOver> handed = result->get_future().share();
    std::thread([result, name, path] { result->set_value(HLSingleInstance::handOver(name, path)); }).detach();
    return handed;
}

// What the hand-over ended with; one that has not ended by the deadline fails the test.
inline HandOver handOverResult(const std::shared_future<HandOver> &handed,
                               std::chrono::milliseconds within = kFinishDeadline)
{
    QDeadlineTimer deadline(within);
    while (handed.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "the hand-over did not end within " << within.count() / 1000 << " s";
            return HandOver::NoProgram;
        }
        QCoreApplication::processEvents();
    }
    return handed.get();
}

inline HandOver handOverBeside(const QString &name, const QString &path)
{
    return handOverResult(startHandOver(name, path));
}

} // namespace HandOverTest

#include "widgets/WorkerAlert.h"
#include "Platform/Foundation/HLAssert.h"
#include "tests/support/HangGuard.h"
#include "widgets/HLAlert.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// Only bounds a wait that fails; an answer comes within a check.
constexpr int kWaitMs = 20000;

// An alert over parent with Go On (accepting) and Stop (its Escape), as the workers ask.
WorkerAlert::Made goOnOrStop(QWidget *parent, QPointer<HLAlert> *shown)
{
    auto *box = new HLAlert(QMessageBox::Warning, QStringLiteral("Export"), QStringLiteral("Go on?"),
                            QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *goOn = box->addButton(QStringLiteral("Go On"), QMessageBox::AcceptRole);
    QPushButton *stop = box->addButton(QStringLiteral("Stop"), QMessageBox::RejectRole);
    box->setEscapeButton(stop);
    *shown = box;
    return {box, goOn};
}

QAbstractButton *buttonOf(HLAlert &box, const QString &text)
{
    for (QAbstractButton *button : box.buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// However the alert ends while a worker waits on it, with a tick that never gives up, the worker
// has its answer: the accepting button's true, and false for any other end, its parent's
// deletion too.
TEST(WorkerAlert, TheWorkerHasAnAnswerHoweverTheAlertEnds)
{
    const struct
    {
        const char *name;
        std::function<void(HLAlert &box, QWidget *&parent)> end;
        bool answer;
    } cases[] = {
        {"the accepting button",
         [](HLAlert &box, QWidget *&) { QTest::mouseClick(buttonOf(box, QStringLiteral("Go On")), Qt::LeftButton); },
         true},
        {"the other button",
         [](HLAlert &box, QWidget *&) { QTest::mouseClick(buttonOf(box, QStringLiteral("Stop")), Qt::LeftButton); },
         false},
        {"Escape", [](HLAlert &box, QWidget *&) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"its parent deleted", [](HLAlert &, QWidget *&parent) { delete std::exchange(parent, nullptr); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HangGuard guard(std::string("WorkerAlert with ") + c.name, 60s);
        QWidget *parent = new QWidget;
        parent->show();
        QPointer<HLAlert> shown;
        std::atomic<bool> answered{false};
        std::atomic<bool> testFailed{false}; // the tick's one way out: the test has failed already
        bool answer = !c.answer;
        std::thread worker([&] {
            answer = WorkerAlert::ask([&] { return goOnOrStop(parent, &shown); }, 5ms,
                                      [&](const WorkerAlert::Touch &) { return testFailed.load(); });
            answered = true;
        });
        const bool up = QTest::qWaitFor([&] { return shown && shown->isVisible(); }, kWaitMs);
        if (up)
            c.end(*shown, parent);
        if (!up || !QTest::qWaitFor([&] { return answered.load(); }, kWaitMs)) {
            testFailed = true;
            ADD_FAILURE() << (up ? "the worker still waits" : "the alert never showed");
        }
        worker.join();
        EXPECT_EQ(answer, c.answer);
        delete parent;
    }
}

// A make that finds nothing to show its alert over makes none: the worker has no choice at once,
// with a tick that never gives up.
TEST(WorkerAlert, NoAlertMadeAnswersFalseAtOnce)
{
    const HangGuard guard("WorkerAlert with no alert made", 60s);
    std::atomic<bool> made{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> testFailed{false};
    bool answer = true;
    std::thread worker([&] {
        answer = WorkerAlert::ask(
            [&] {
                made = true;
                return WorkerAlert::Made{};
            },
            5ms, [&](const WorkerAlert::Touch &) { return testFailed.load(); });
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered.load(); }, kWaitMs)) {
        testFailed = true;
        ADD_FAILURE() << "the worker still waits";
    }
    worker.join();
    EXPECT_TRUE(made);
    EXPECT_FALSE(answer);
}

// The main thread would wait for an alert that only it can show: asking from it is refused
// before any alert is made.
TEST(WorkerAlert, AskingFromTheMainThreadIsRefused)
{
    int made = 0;
    int ticks = 0;
    QPointer<HLAlert> shown;
    const auto make = [&] {
        ++made;
        return goOnOrStop(nullptr, &shown);
    };
    EXPECT_THROW(WorkerAlert::ask(make, 1ms, [&](const WorkerAlert::Touch &) { return ++ticks > 3; }),
                 HLAssertionFailure);
    QCoreApplication::processEvents();
    EXPECT_EQ(made, 0);
    delete shown;
}

} // namespace

#include "dvd/ui/DVDBurnQuestionDialogs.h"
#include "export/ui/UndrawnPhotoQuestion.h"
#include "Platform/Foundation/HLJob.h"
#include "tests/support/HangGuard.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Only bounds a wait that fails; with nothing to ask, the answer comes within a check.
constexpr int kWaitMs = 20000;

// Deletes a window just before the next job posted to the main thread runs (the main thread's
// jobs travel in events of a type registered for them), and sees whether any alert is shown.
class WindowGoneBeforeTheNextJob : public QObject
{
public:
    explicit WindowGoneBeforeTheNextJob(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~WindowGoneBeforeTheNextJob() override { delete m_window; }

    bool windowGone() const { return !m_window; }
    bool alertShown() const { return m_alertShown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool postedJob = event->type() >= QEvent::User && event->type() <= QEvent::MaxUser;
        if (postedJob && !watched->isWidgetType())
            delete m_window;
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched))
            m_alertShown = true;
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_alertShown = false;
};

using Ask = std::function<bool(const HLJobState &state)>;

// What each question answers when asked over window; made on the main thread, asked on a worker.
Ask burnQuestion(QWidget *window, std::function<bool(DVDBurnQuestionDialogs &questions)> ask)
{
    auto questions = std::make_shared<DVDBurnQuestionDialogs>(window, nullptr);
    return [questions, ask](const HLJobState &) { return ask(*questions); };
}

} // namespace

// The window a worker's question is asked over can go after the question is posted and before
// the main thread comes to it: then no alert is shown, and the worker has no choice at once
// (its tick would otherwise wait for an answer no one is there to give).
TEST(QuestionsOverAGoneWindow, NoAlertIsShownAndTheWorkerHasNoChoice)
{
    const struct
    {
        const char *name;
        std::function<Ask(QWidget *window)> over;
    } cases[] = {
        {"the undrawn photo question",
         [](QWidget *window) -> Ask {
             auto question = std::make_shared<UndrawnPhotoQuestion>(window);
             return [question](const HLJobState &state) {
                 return question->goOn({QStringLiteral("Beach"), QStringLiteral("Its file ends early.")}, state);
             };
         }},
        {"the retry question",
         [](QWidget *window) {
             return burnQuestion(window, [](DVDBurnQuestionDialogs &q) { return q.askRetry([] { return true; }); });
         }},
        {"the copy question",
         [](QWidget *window) {
             return burnQuestion(window, [](DVDBurnQuestionDialogs &q) {
                 return q.askBurnCopy([] { return DVDBurnQuestionDialogs::DiscState{QStringLiteral("Ready"), true}; });
             });
         }},
        {"the stop question",
         [](QWidget *window) {
             return burnQuestion(window, [](DVDBurnQuestionDialogs &q) { return q.confirmStopBurning(); });
         }},
        {"the burn's outcome",
         [](QWidget *window) {
             return burnQuestion(window, [](DVDBurnQuestionDialogs &q) {
                 q.showOutcome(QStringLiteral("DVD Burn Failed"), QString());
                 return false;
             });
         }},
        {"the burned disc",
         [](QWidget *window) {
             return burnQuestion(window, [](DVDBurnQuestionDialogs &q) {
                 q.showBurned();
                 return false;
             });
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HangGuard guard(std::string("a question over a gone window: ") + c.name, 60s);
        auto *window = new QDialog;
        window->show();
        const Ask ask = c.over(window);
        HLJobState state;
        std::atomic<bool> answered{false};
        bool answer = true;
        const WindowGoneBeforeTheNextJob gone(window);
        std::thread worker([&] {
            answer = ask(state);
            answered = true;
        });
        if (!QTest::qWaitFor([&] { return answered.load(); }, kWaitMs)) {
            ADD_FAILURE() << "the worker still waits";
            // Lets it go: the job's cancel, and whatever alert came up closed unanswered.
            state.cancel();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    for (QWidget *top : QApplication::topLevelWidgets()) {
                        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
                            box->reject();
                    }
                    return answered.load();
                },
                kWaitMs))
                << "it waits even cancelled and with its alert closed";
        }
        worker.join();
        EXPECT_TRUE(gone.windowGone());
        EXPECT_FALSE(gone.alertShown());
        EXPECT_FALSE(answer);
    }
}

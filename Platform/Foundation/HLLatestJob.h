#pragma once

#include "Platform/Foundation/HLDispatch.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The latest of a kind of background job that the user may start again before the last has
// ended (a search, a read, a render): each job runs on the program's pool, side by side with
// the earlier ones, and only the one started last hands its outcome to the main thread. An
// outcome that a later job has passed, or that was dropped, never arrives. A job that throws
// hands over its reason instead of ending the program.
//
// Every member is called on the main thread, where the outcome arrives. The work runs to its
// end even when its outcome is no longer wanted, also after the owner has gone: it must own
// what it uses. The finish stays on the main thread and is never called once this is destroyed.
template <class Result>
class HLLatestJob
{
public:
    // The job's result, or the reason it threw.
    struct Outcome
    {
        std::optional<Result> result;
        QString error;
    };
    using Work = std::function<Result()>;
    using Finish = std::function<void(Outcome outcome)>;

    HLLatestJob() = default;
    HLLatestJob(const HLLatestJob &) = delete;
    HLLatestJob &operator=(const HLLatestJob &) = delete;

    // Runs work on the pool; finish gets its outcome on the main thread unless another job is
    // started or drop is called first.
    void start(Work work, Finish finish)
    {
        const quint64 job = ++m_latest->started;
        m_latest->finish = std::move(finish);
        HLDispatch::inBackground([work = std::move(work), job, latest = std::weak_ptr<Latest>(m_latest)]() mutable {
            Outcome outcome = run(work);
            work = nullptr; // what the work holds is freed on the pool
            HLDispatch::onMain([latest, job, outcome = std::move(outcome)]() mutable {
                const auto alive = latest.lock();
                if (!alive || job != alive->started || !alive->finish)
                    return;
                // Taken before the call: the finish may start the next job.
                Finish finish = std::move(alive->finish);
                alive->finish = nullptr;
                finish(std::move(outcome));
            });
        });
    }
    // The outcome of the job under way is not wanted.
    void drop() { m_latest->finish = nullptr; }
    // A job has been started whose outcome has neither arrived nor been dropped.
    bool isPending() const { return bool(m_latest->finish); }

private:
    struct Latest
    {
        quint64 started = 0;
        Finish finish; // the latest job's, while its outcome is awaited
    };

    static Outcome run(const Work &work)
    {
        try {
            return {work(), {}};
        } catch (const std::exception &error) {
            return {std::nullopt, QString::fromUtf8(error.what())};
        } catch (...) {
            return {std::nullopt, QStringLiteral("Failed")};
        }
    }

    std::shared_ptr<Latest> m_latest = std::make_shared<Latest>();
};

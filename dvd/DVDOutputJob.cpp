/*
 * Builds the three DVD output jobs as closures that run later on a job thread. Each closure drives
 * a BurnDVDWorkflow through its steps, weighting the steps with HLJobStages. Paths and the burning
 * flag go into an Out shared with the job's getters. Intermediate folders and images live in a
 * TemporaryPackage, whose directory is deleted when the closure returns, whatever the outcome.
 */
#include "dvd/DVDOutputJob.h"

#include "dvd/BurnDVDWorkflow.h"

#include "Frameworks/Trevanel/DVDBurn.h"
#include "Frameworks/Trevanel/Trevanel.h"
#include "Platform/Foundation/HLJob.h"
#include "Platform/Foundation/HLJobStages.h"
#include "SourceHL/Common/HLFileManager.h"

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>

namespace {

// A temporary package for the folder an image or a burn is made from, removed with it.
class TemporaryPackage
{
public:
    // Uses a fresh temp file name as a directory: the file is deleted and the package path is put
    // inside it. An empty name leaves path empty, which callers treat as failure.
    TemporaryPackage()
    {
        const QString file = HLFileManager::tempFilePath(QStringLiteral("dvd-package-temp"), QStringLiteral("dir"));
        if (file.isEmpty())
            return;
        QFile::remove(file);
        m_path = file + QStringLiteral("/dvd.dvdmedia");
    }
    ~TemporaryPackage()
    {
        // Deletes the whole directory around the package, so everything a job put beside it goes
        // too.
        if (!m_path.isEmpty())
            QDir(QFileInfo(m_path).absolutePath()).removeRecursively();
    }
    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

// m_out is declared before m_work, so it already exists when make receives it; the returned Work
// keeps its own reference to the same Out.
DVDOutputJob::DVDOutputJob(std::function<Work(std::shared_ptr<Out>)> make) : m_work(make(m_out)) {}

DVDOutputJob::~DVDOutputJob() = default;

bool DVDOutputJob::run(HLJobState &state)
{
    return m_work(state);
}

namespace {

BurnDVDWorkflow::Placement placementOf(bool replace)
{
    return replace ? BurnDVDWorkflow::Placement::Replace : BurnDVDWorkflow::Placement::FreeName;
}

// Fails the job with a reason and returns false, so a closure can return its result directly.
bool noTemporaryPackage(HLJobState &state)
{
    state.fail(QStringLiteral("Cannot make a temporary folder"));
    return false;
}

} // namespace

std::unique_ptr<DVDOutputJob> DVDOutputJob::media(std::shared_ptr<Trevanel> dvd, QString destination, bool replace)
{
    return std::unique_ptr<DVDOutputJob>(new DVDOutputJob([=](std::shared_ptr<Out> out) -> Work {
        return [=](HLJobState &state) {
            BurnDVDWorkflow workflow;
            if (!workflow.make(dvd, destination, state, placementOf(replace)))
                return false;
            out->resultPath.set(workflow.resultPath());
            return true;
        };
    }));
}

std::unique_ptr<DVDOutputJob> DVDOutputJob::iso(std::shared_ptr<Trevanel> dvd, QString iso, QString name,
                                                bool replace)
{
    return std::unique_ptr<DVDOutputJob>(new DVDOutputJob([=](std::shared_ptr<Out> out) -> Work {
        return [=](HLJobState &state) {
            BurnDVDWorkflow workflow;
            // workflow.resultPath() is the folder after make and the image after makeIso; the
            // folder sits in the package and is deleted on return.
            const TemporaryPackage package;
            if (package.path().isEmpty())
                return noTemporaryPackage(state);
            HLJobStages stages(state, {0.9, 0.1});
            stages.begin(0);
            if (!stages.run(1.0, [&](HLJobState &part) { return workflow.make(dvd, package.path(), part); }))
                return false;
            const QString folder = workflow.resultPath();
            stages.begin(1);
            if (!stages.run(1.0, [&](HLJobState &part) {
                    return workflow.makeIso(folder, iso, name, part, placementOf(replace));
                }))
                return false;
            out->resultPath.set(workflow.resultPath());
            return true;
        };
    }));
}

std::unique_ptr<DVDOutputJob> DVDOutputJob::disc(std::shared_ptr<Trevanel> dvd, std::shared_ptr<DVDBurn> burner,
                                                 QString name, std::shared_ptr<BurnDVDWorkflowQuestions> questions,
                                                 DVDDiscCopies copies)
{
    return std::unique_ptr<DVDOutputJob>(new DVDOutputJob([=](std::shared_ptr<Out> out) -> Work {
        return [=](HLJobState &state) {
            BurnDVDWorkflow workflow;
            workflow.setQuestions(questions);
            const TemporaryPackage package;
            if (package.path().isEmpty())
                return noTemporaryPackage(state);
            // Each disc has its own stage, so a further copy moves the bar on instead of
            // starting it again.
            const int discs = std::max(copies.times, 1);
            // For 3 copies the shares are 0.5, 0.05, 0.15, 0.15 and 0.15; times of 0 or less still
            // burns one disc.
            std::vector<double> shares{0.5, 0.05};
            shares.insert(shares.end(), size_t(discs), 0.45 / discs);
            HLJobStages stages(state, shares);
            stages.begin(0);
            if (!stages.run(1.0, [&](HLJobState &part) { return workflow.make(dvd, package.path(), part); }))
                return false;
            const QString folder = workflow.resultPath();
            // The image goes in the package directory, so it is deleted with the folder when the
            // closure ends.
            const QString image = QFileInfo(folder).absolutePath() + QStringLiteral("/dvd.iso");
            stages.begin(1);
            if (!stages.run(1.0, [&](HLJobState &part) { return workflow.makeIso(folder, image, name, part); }))
                return false;
            const QString iso = workflow.resultPath();
            out->imagePath.set(iso);
            // Set before the first burn; that burn failing fails the whole job.
            out->burning = true;
            stages.begin(2);
            if (!stages.run(1.0, [&](HLJobState &part) { return workflow.burn(iso, burner, part); }))
                return false;
            // Further copies stop on cancel or when wanted answers false. Their failures go to
            // failed unless caused by a cancel, and the stage reports success so the loop goes on.
            for (int disc = 1; disc < discs && !state.isCancelled(); ++disc) {
                if (copies.wanted && !copies.wanted())
                    break;
                stages.begin(size_t(2 + disc));
                // A further disc that fails is told about and the job goes on.
                stages.run(1.0, [&](HLJobState &part) {
                    if (!workflow.burn(iso, burner, part) && !state.isCancelled() && copies.failed)
                        copies.failed(part.errorString());
                    return true;
                });
            }
            // A cancel during a further copy still makes the job fail.
            return !state.isCancelled();
        };
    }));
}

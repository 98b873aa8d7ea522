// Opening packages whose project data is shaped to cost much from a little (shared references
// that multiply, a huge class name) against opening a valid 500-photo package. Each open runs
// in a child program that reports the processor time of the read alone; the ratio is the
// slowest hostile open against the valid one. The first argument caps each open's processor
// seconds (600); BENCH_OPEN_CHILD names another build's package_open_child, to compare.
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileArchive.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/SampleProject.h"
#include "tests/support/TestProject.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPhotos = 500;
constexpr int kRuns = 3;

struct Open
{
    bool finished = false; // opened or refused, not ended by a limit
    QString outcome;
    double seconds = 0;
};

// The best of kRuns opens by the child, under a processor-time limit of limit seconds.
Open open(const QString &package, int limit)
{
    Open best;
    best.seconds = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        const ChildProcess child = ChildProcess::run(qEnvironmentVariable("BENCH_OPEN_CHILD", PACKAGE_OPEN_CHILD),
                                                     {package, "0", QString::number(limit)}, true);
        // The last line is the child's answer (Qt may say things before it).
        const QByteArray answer = child.output.trimmed().split('\n').last();
        const QList<QByteArray> words = answer.split(' ');
        if ((child.exitCode != 0 && child.exitCode != 3) || words.size() < 2)
            return {false, QStringLiteral("ended after %1 s of processor time").arg(limit), double(limit)};
        const double seconds = words[1].toDouble();
        const QByteArray said = child.exitCode == 0 ? "opened" : "refused: " + answer.mid(words[0].size() + words[1].size() + 2);
        if (seconds < best.seconds)
            best = {true, QString::fromUtf8(said), seconds};
    }
    return best;
}

void saveData(const QString &package, const QByteArray &bytes)
{
    QFile file(QDir(package).filePath(HLProjectPackage::kArchiveProjectData));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // A hostile open still going after this many seconds is ended and counted at the limit.
    const int limit = argc > 1 ? std::max(1, atoi(argv[1])) : 600;
    TestFolder folder;
    TestFolder out;
    TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf);
    TestProject::setUpPools(folder);
    HLProjectContents::registerCoding();

    std::fprintf(stderr, "saving a package of %d photos …\n", kPhotos);
    QList<QImage> distinct;
    for (int k = 0; k < 10; ++k)
        distinct.append(MediaFixtures::numberedPhoto(k).scaled(320, 240));
    HLTimelineItem::ResourceItems photos;
    for (int k = 0; k < kPhotos; ++k)
        photos.append(TestProject::importPhoto(folder, distinct[k % distinct.size()], "JPEG"));
    HLProjectContents valid;
    valid.sizer = HLRenderSizer::renderSizerOf({1280, 720}, 1200);
    valid.timeline = TestProject::timeline(5);
    valid.timeline->addOutTo(photos, QString());
    valid.textline = HLTextlineItem::textline();
    valid.audioline = HLAudiolineItem::audioline();
    const QString validPackage = out.file("Photos.qlbyprj");
    HLProjectPackage::write(valid.archivedData(), validPackage);

    // The hostile inputs go into a small package of their own.
    const HLProjectContents sample = SampleProject::make(folder);
    const QString hostilePackage = out.file("Hostile.qlbyprj");
    HLProjectPackage::write(sample.archivedData(), hostilePackage);
    QFile data(QDir(hostilePackage).filePath(HLProjectPackage::kArchiveProjectData));
    data.open(QIODevice::ReadOnly);
    const QByteArray archive = data.readAll();
    data.close();

    const Open baseline = open(validPackage, limit);
    std::printf("valid package of %d photos: %.3f s, %s\n", kPhotos, baseline.seconds, qPrintable(baseline.outcome));
    double slowest = 0;
    for (const HostileArchive::Input &input : HostileArchive::table(archive)) {
        saveData(hostilePackage, input.bytes);
        const Open result = open(hostilePackage, limit);
        std::printf("%s (%.1f MB): %.3f s, %s\n", qPrintable(input.name), double(input.bytes.size()) / 1e6,
                    result.seconds, qPrintable(result.outcome));
        slowest = std::max(slowest, result.seconds);
    }
    std::printf("ratio hostile open %.3f\n", slowest / baseline.seconds);
    return 0;
}

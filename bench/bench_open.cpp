// Opening packages whose project data is shaped to cost much from a little (shared references
// that multiply, a huge class name), each at the largest size the open's checks let through,
// against opening a valid package of photos whose project data is at least as large as the
// largest of them. Each open runs in a child program that reports the processor time of the
// read alone; the ratio is the costliest hostile open per byte of its project data against the
// valid one per byte of its. The first argument caps each open's processor seconds (600);
// BENCH_OPEN_CHILD names another build's package_open_child, to compare.
#include "Platform/Foundation/HLKeyedUnarchiver.h"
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
#include <QFileInfo>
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

qint64 dataSize(const QString &package)
{
    return QFileInfo(QDir(package).filePath(HLProjectPackage::kArchiveProjectData)).size();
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

    // The hostile inputs go into a small package of their own.
    const HLProjectContents sample = SampleProject::make(folder);
    const QString hostilePackage = out.file("Hostile.qlbyprj");
    HLProjectPackage::write(sample.archivedData(), hostilePackage);
    QFile data(QDir(hostilePackage).filePath(HLProjectPackage::kArchiveProjectData));
    data.open(QIODevice::ReadOnly);
    const QByteArray archive = data.readAll();
    data.close();
    std::fprintf(stderr, "shaping the hostile archives …\n");
    const auto admitted = [](const QByteArray &bytes) {
        return HLKeyedUnarchiver::problemOf(bytes, HLKeyedUnarchiver::Options()).isEmpty();
    };
    const std::vector<HostileArchive::Input> inputs = HostileArchive::table(archive, admitted);
    qint64 largest = 0;
    for (const HostileArchive::Input &input : inputs)
        largest = std::max(largest, qint64(input.bytes.size()));

    // Distinct photos, so that no two thumbnails are shared, in steps of kPhotos until the
    // project data is at least as large as the largest hostile one.
    HLProjectContents valid;
    valid.sizer = HLRenderSizer::renderSizerOf({1280, 720}, 1200);
    valid.timeline = TestProject::timeline(5);
    valid.textline = HLTextlineItem::textline();
    valid.audioline = HLAudiolineItem::audioline();
    const QString validPackage = out.file("Photos.qlbyprj");
    int photos = 0;
    do {
        std::fprintf(stderr, "saving a package of %d photos …\n", photos + kPhotos);
        HLTimelineItem::ResourceItems added;
        for (int k = 0; k < kPhotos; ++k, ++photos)
            added.append(TestProject::importPhoto(folder, MediaFixtures::numberedPhoto(photos).scaled(320, 240), "JPEG"));
        valid.timeline->addOutTo(added, QString());
        QDir(validPackage).removeRecursively();
        HLProjectPackage::write(valid.archivedData(), validPackage);
    } while (dataSize(validPackage) < largest);

    const Open baseline = open(validPackage, limit);
    const double validPerByte = baseline.seconds / double(dataSize(validPackage));
    std::printf("valid package of %d photos (%.1f MB): %.3f s, %.3f s/MB, %s\n", photos,
                double(dataSize(validPackage)) / 1e6, baseline.seconds, validPerByte * 1e6,
                qPrintable(baseline.outcome));
    double worst = 0;
    for (const HostileArchive::Input &input : inputs) {
        saveData(hostilePackage, input.bytes);
        const Open result = open(hostilePackage, limit);
        const double perByte = result.seconds / double(input.bytes.size());
        std::printf("%s (%.1f MB): %.3f s, %.3f s/MB, %s\n", qPrintable(input.name), double(input.bytes.size()) / 1e6,
                    result.seconds, perByte * 1e6, qPrintable(result.outcome));
        worst = std::max(worst, perByte / validPerByte);
    }
    std::printf("ratio hostile open %.3f\n", worst);
    return 0;
}

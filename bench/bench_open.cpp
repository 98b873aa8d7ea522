// Opening packages whose project data is shaped to cost much from a little (one record or
// picture named thousands of times, shared references that multiply, a huge class name, an
// offset table declaring millions of objects), each at the largest size the open's checks let
// through, against opening the valid packages the program writes. Valid projects of several
// shapes (photos, one-photo items, titles, music, a mix) are grown until their project data is
// at least as large as each hostile one, or until the writer refuses them larger; the baseline
// of a hostile file is the valid package of at least its size that costs the most per byte, so
// a hostile file costs no more per byte than a valid one of its size can. Each open runs in a
// child program that reports the processor time of the read alone; the ratio is the costliest
// hostile open per byte of its project data against its baseline per byte. Each valid package
// also prints its values (nodes once read) per byte, the figure the open's value cap is set
// against. The first argument caps each open's processor seconds (600); BENCH_OPEN_CHILD names
// another build's package_open_child, to compare.
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Common/HLMachTime.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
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

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>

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

quint64 valuesOf(const QString &package)
{
    QFile file(QDir(package).filePath(HLProjectPackage::kArchiveProjectData));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    const quint64 values = root ? HostileArchive::valuesOf(root) : 0;
    plist_free(root);
    return values;
}

// A valid project of one shape, grown a step at a time as the program's edits would grow it.
struct ValidShape
{
    const char *name; // %1 the count of what grows
    quint64 photosPerItem;
    std::function<int(HLProjectContents &)> grow; // adds a step, gives the count so far
};

// A valid package measured at one size.
struct ValidOpen
{
    QString name;
    qint64 bytes = 0;
    double perByte = 0;
};

HLProjectContents emptyProject(quint64 mode)
{
    HLProjectContents project;
    project.sizer = HLRenderSizer::renderSizerOf({1280, 720}, 1200);
    project.timeline = TestProject::timeline(mode);
    project.textline = HLTextlineItem::textline();
    project.audioline = HLAudiolineItem::audioline();
    project.textline->setupTimeMap([](float x) { return x / 40; });
    return project;
}

// Titles as the program adds them, each given a text template of the pool in turn, a text of
// its own and a place along the line.
void addTitles(HLProjectContents &project, int count)
{
    const auto pool = HLQuartzPool::quartzPoolOf(HLRenderTypeText);
    const QStringList templates = pool->quartzNames();
    const int first = int(project.textline->aryItems().size());
    for (int i = first; i < first + count; ++i) {
        const auto title = HLTextItem::textItemOf(HLMachTime::machTimeID());
        if (!templates.isEmpty())
            title->updateText(pool->infoDicOf(templates[i % templates.size()]).value_or(QVariantMap()));
        title->oTextEdit()->setStrText(QStringLiteral("Title %1").arg(i));
        title->updateLineMin(float(i) * 120, float(i) * 120 + 115);
        project.textline->add(title);
    }
    project.textline->syncPlayTime();
}

// The valid shapes, their media imported into folder's pools.
std::vector<ValidShape> validShapes(const TestFolder &folder)
{
    // A few photos and one song used again and again: their thumbnails are stored once.
    const auto photo = [&folder](int i) {
        static std::vector<std::shared_ptr<HLResourceItem>> photos;
        if (photos.empty())
            for (int k = 0; k < 3; ++k)
                photos.push_back(TestProject::importPhoto(folder, MediaFixtures::numberedPhoto(k).scaled(320, 240), "JPEG"));
        return photos[size_t(i) % photos.size()];
    };
    const auto song = [&folder] {
        static const std::shared_ptr<HLResourceItem> tone = TestProject::importTone(folder, 3, 660);
        return tone;
    };
    auto distinctPhotos = std::make_shared<int>(0);
    return {
        {"%1 distinct photos in items of 5", 5,
         [&folder, distinctPhotos](HLProjectContents &project) {
             HLTimelineItem::ResourceItems added;
             for (int k = 0; k < kPhotos; ++k, ++*distinctPhotos)
                 added.append(TestProject::importPhoto(
                     folder, MediaFixtures::numberedPhoto(*distinctPhotos).scaled(320, 240), "JPEG"));
             project.timeline->addOutTo(added, QString());
             return *distinctPhotos;
         }},
        {"%1 one-photo items of 3 photos", 1,
         [photo](HLProjectContents &project) {
             HLTimelineItem::ResourceItems added;
             for (int k = 0; k < 500; ++k)
                 added.append(photo(k));
             project.timeline->addOutTo(added, QString());
             return int(project.timeline->mtAryItems().size());
         }},
        {"%1 titles", 1,
         [](HLProjectContents &project) {
             addTitles(project, 1000);
             return int(project.textline->aryItems().size());
         }},
        {"%1 clips of one song", 1,
         [song](HLProjectContents &project) {
             project.audioline->add(std::vector<std::shared_ptr<HLResourceItem>>(1500, song()));
             project.audioline->arrange();
             return int(project.audioline->aryItems().size());
         }},
        {"a mix of %1 one-photo items, titles and clips", 1,
         [photo, song](HLProjectContents &project) {
             HLTimelineItem::ResourceItems added;
             for (int k = 0; k < 200; ++k)
                 added.append(photo(k));
             project.timeline->addOutTo(added, QString());
             addTitles(project, 200);
             project.audioline->add(std::vector<std::shared_ptr<HLResourceItem>>(200, song()));
             project.audioline->arrange();
             return int(project.timeline->mtAryItems().size());
         }},
    };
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

    // Each valid shape grown until its project data is at least as large as each hostile one,
    // opened at the first size that is.
    std::vector<qint64> targets;
    for (const HostileArchive::Input &input : inputs)
        targets.push_back(input.bytes.size());
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    std::map<qint64, std::vector<ValidOpen>> validAt; // by target size
    const QString validPackage = out.file("Valid.qlbyprj");
    for (const ValidShape &shape : validShapes(folder)) {
        HLProjectContents project = emptyProject(shape.photosPerItem);
        ValidOpen measured;
        bool largest = false; // the writer refuses it larger
        for (const qint64 target : targets) {
            while (!largest && measured.bytes < target) {
                const int count = shape.grow(project);
                QByteArray archived;
                try {
                    archived = project.archivedData();
                } catch (const HLArchiveError &error) {
                    std::printf("valid: %s: not written (%s), left out of larger sizes\n",
                                qPrintable(QString::fromLatin1(shape.name).arg(count)), error.what());
                    largest = true;
                    break;
                }
                QDir(validPackage).removeRecursively();
                HLProjectPackage::write(archived, validPackage);
                const qint64 bytes = dataSize(validPackage);
                const Open opened = open(validPackage, limit);
                measured = {QString::fromLatin1(shape.name).arg(count), bytes, opened.seconds / double(bytes)};
                std::printf("valid: %s (%.2f MB): %.3f s, %.3f s/MB, %.3f values a byte, %s\n",
                            qPrintable(measured.name), double(bytes) / 1e6, opened.seconds, measured.perByte * 1e6,
                            double(valuesOf(validPackage)) / double(bytes), qPrintable(opened.outcome));
                std::fflush(stdout);
            }
            if (measured.bytes >= target)
                validAt[target].push_back(measured);
        }
    }

    double worst = 0;
    for (const HostileArchive::Input &input : inputs) {
        saveData(hostilePackage, input.bytes);
        const Open result = open(hostilePackage, limit);
        const double perByte = result.seconds / double(input.bytes.size());
        const std::vector<ValidOpen> &valid = validAt[input.bytes.size()];
        if (valid.empty()) {
            std::printf("%s (%.2f MB): no valid package that large\n", qPrintable(input.name),
                        double(input.bytes.size()) / 1e6);
            worst = std::numeric_limits<double>::infinity();
            continue;
        }
        const ValidOpen &baseline = *std::max_element(valid.begin(), valid.end(), [](const auto &a, const auto &b) {
            return a.perByte < b.perByte;
        });
        std::printf("%s (%.2f MB): %.3f s, %.3f s/MB, %s; against %s, %.3f s/MB: %.3f\n", qPrintable(input.name),
                    double(input.bytes.size()) / 1e6, result.seconds, perByte * 1e6, qPrintable(result.outcome),
                    qPrintable(baseline.name), baseline.perByte * 1e6, perByte / baseline.perByte);
        worst = std::max(worst, perByte / baseline.perByte);
    }
    std::printf("ratio hostile open %.3f\n", worst);
    return 0;
}

// Saving and opening projects of many photos with camera-sized thumbnails, each photo placed
// once or many times: each photo a picture of its own of about 28 KB in the project data, which
// with its texts makes about 30 KB once read (what a camera photo takes there). The photos are
// one imported photo's media, each with its own thumbnail: the project data is what is
// measured, as a save and an open go through it. Each size runs in a process of its own: its
// project is saved as the window saves it (the program's first save of a project, which encodes
// its snapshot and renames its media), opened and saved again as the window saves a project
// opened, and its peak memory and what the save took past the project's own are read at the
// end. A size is a number of photos ("2000") or photos placed times each ("10x130"). Prints a
// line per size, then
//   ratio save size     processor time of save, open and save again of the largest size that
//                       saved ÷ of the 2,000-photo project, ÷ their photos' ratio
//   ratio refusal       processor time of the refusal of the largest size refused ÷ of the
//                       2,000-photo project's save
// A size too large for a project is refused before anything is written: its line says how long
// that took and what it held, and why.
// The sizes are the arguments (2000 5000 10000 10x130 1x900 by default).
#include "Platform/Foundation/HLArchiveMeasure.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ProcStatus.h"
#include "tests/support/TestProject.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kPictureSide = 85; // of noise: 28 KB as a PNG

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double megabytesOfKib(long long kib)
{
    return double(kib) / 1024;
}

// "2000" or "10x130": photos, and how many times each is placed.
bool parseSize(const QString &size, int *photos, int *times)
{
    const QStringList parts = size.split(QLatin1Char('x'));
    bool ok = false, okTimes = true;
    *photos = parts[0].toInt(&ok);
    *times = parts.size() == 2 ? parts[1].toInt(&okTimes) : 1;
    return ok && okTimes && parts.size() <= 2 && *photos > 0 && *times > 0;
}

// Runs one size: "size MB values readMB save open resave peak extra" or
// "size refused seconds peak extra: why" (extra: the peak past what the project held before).
int runOne(const QString &size)
{
    int photos = 0, times = 0;
    if (!parseSize(size, &photos, &times))
        return 2;
    TestFolder folder;
    TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf);
    TestProject::setUpPools(folder);
    HLProjectContents::registerCoding();
    HLProjectContents project;
    project.sizer = HLRenderSizer::renderSizerOf({1280, 720}, 1200);
    project.timeline = TestProject::timeline(1);
    project.textline = HLTextlineItem::textline();
    project.audioline = HLAudiolineItem::audioline();
    const auto photo = TestProject::importPhoto(folder, MediaFixtures::numberedPhoto(0).scaled(640, 480), "JPEG");
    HLTimelineItem::ResourceItems placed;
    for (int i = 0; i < photos; ++i) {
        const auto own =
            TestProject::withThumbnail(*photo, MediaFixtures::noisePng({kPictureSide, kPictureSide}, quint32(i + 1)));
        for (int t = 0; t < times; ++t)
            placed.push_back(own);
    }
    project.timeline->addOutTo(placed, QString());
    placed.clear();
    const QString package = folder.file("Large.qlbyprj");
    const QString again = folder.file("Again.qlbyprj");
    double save = 0, open = 0, resave = 0;
    QByteArray data;
    const long long before = procStatusKib("VmRSS");
    double start = processorSeconds();
    try {
        // As the window saves it: a snapshot, encoded, then written.
        std::vector<HLProjectPackage::Media> media;
        data = HLProjectPackage::archiveForSave(package, true, [&] {
            const auto snapshot = project.snapshot();
            media = HLProjectPackage::mediaOf(project.resourceItems());
            return snapshot->encodedData();
        });
        HLProjectPackage::write(data, media, package);
        save = processorSeconds() - start;
        project = HLProjectContents();
        for (const char *kind : {"/Audios", "/Videos", "/Images"})
            HLResourcePool::update(package + kind, HLResourceSourceProj,
                                   QString::fromLatin1(kind) == "/Audios"   ? HLResourceTypeAudio
                                   : QString::fromLatin1(kind) == "/Videos" ? HLResourceTypeVideo
                                                                            : HLResourceTypeImage);
        start = processorSeconds();
        const HLProjectContents opened = HLProjectPackage::read(package);
        open = processorSeconds() - start;
        start = processorSeconds();
        HLProjectPackage::write(opened.archivedData(), HLProjectPackage::mediaOf(opened.resourceItems()), again);
        resave = processorSeconds() - start;
    } catch (const HLPackageError &error) {
        const double refusal = processorSeconds() - start;
        const long long peak = procStatusKib("VmHWM");
        std::printf("%s refused %.3f %.0f %.0f : %s\n", qPrintable(size), refusal, megabytesOfKib(peak),
                    megabytesOfKib(peak - before), error.what());
        return 0;
    }
    const long long peak = procStatusKib("VmHWM");
    QFile written(package + "/ProjectData");
    written.open(QIODevice::ReadOnly);
    const QByteArray saved = written.readAll();
    const HLArchiveMeasure measure = HLArchiveMeasure::measureOf(saved);
    std::printf("%s %.1f %llu %.1f %.3f %.3f %.3f %.0f %.0f\n", qPrintable(size), double(saved.size()) / (1 << 20),
                static_cast<unsigned long long>(measure.values), double(measure.expanded) / (1 << 20), save, open,
                resave, megabytesOfKib(peak), megabytesOfKib(peak - before));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--one") == 0)
        return runOne(QString::fromLocal8Bit(argv[2]));
    QStringList sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]);
    if (sizes.isEmpty())
        sizes = {"2000", "5000", "10000", "10x130", "1x900"};
    std::printf("   size  data MB    values  read MB   save s   open s  save again s  peak MB  save's MB\n");
    double baseSave = 0, baseCpu = 0, largestCpu = 0, refusalCpu = 0;
    int base = 0, largest = 0, refused = 0;
    for (const QString &size : std::as_const(sizes)) {
        int photos = 0, times = 0;
        if (!parseSize(size, &photos, &times)) {
            std::printf("%7s  not a size\n", qPrintable(size));
            continue;
        }
        const ChildProcess child = ChildProcess::run(QCoreApplication::applicationFilePath(), {"--one", size}, true);
        const QByteArray answer = child.output.trimmed().split('\n').last();
        const QList<QByteArray> words = answer.split(' ');
        if (child.exitCode == 0 && words.size() >= 5 && words[1] == "refused") {
            std::printf("%7s  refused after %.2f s of processor time, peak %s MB, %s MB past the project's:%s\n",
                        qPrintable(size), words[2].toDouble(), words[3].constData(), words[4].constData(),
                        answer.mid(answer.indexOf(" : ") + 2).left(400).constData());
            if (times == 1 && photos > refused) {
                refused = photos;
                refusalCpu = words[2].toDouble();
            }
            std::fflush(stdout);
            continue;
        }
        if (child.exitCode != 0 || words.size() != 9) {
            std::printf("%7s  %s\n", qPrintable(size), answer.left(400).constData());
            continue;
        }
        const double cpu = words[4].toDouble() + words[5].toDouble() + words[6].toDouble();
        std::printf("%7s %8.1f %9s %8.1f %8.2f %8.2f %13.2f %8s %10s\n", qPrintable(size), words[1].toDouble(),
                    words[2].constData(), words[3].toDouble(), words[4].toDouble(), words[5].toDouble(),
                    words[6].toDouble(), words[7].constData(), words[8].constData());
        std::fflush(stdout);
        if (times != 1)
            continue;
        if (photos == 2000) {
            base = photos;
            baseCpu = cpu;
            baseSave = words[4].toDouble();
        } else if (photos > largest) {
            largest = photos;
            largestCpu = cpu;
        }
    }
    if (base > 0 && largest > 0)
        std::printf("ratio save size %.3f (%d photos against %d)\n", largestCpu / baseCpu / (double(largest) / base),
                    largest, base);
    else
        std::printf("ratio save size n/a (2,000 photos and a larger size that saves needed)\n");
    if (base > 0 && refused > 0)
        std::printf("ratio refusal %.3f (the refusal of %d photos against the save of %d)\n", refusalCpu / baseSave,
                    refused, base);
    else
        std::printf("ratio refusal n/a (2,000 photos and a larger size refused needed)\n");
    return 0;
}

// Saving and opening projects of thousands of photos with camera-sized thumbnails: a slide for
// each photo, each with a picture of its own of about 28 KB in the project data (what a camera
// photo's thumbnail and preview take there). The photos are one imported photo's media, named
// by every slide: the project data is what is measured, as a save and an open go through it.
// Each size runs in a process of its own: its project is saved (the program's first save of a
// project, which renames its media), opened and saved again as the window saves a project
// opened, and its peak memory is read at the end. Prints a line per size, then
//   ratio save size    processor time of save, open and save again of the largest size that
//                      saved ÷ of the 2,000-photo project, ÷ their photos' ratio
// A size too large for a project is refused before anything is written: its line says so.
// The sizes are the arguments (2000 5000 10000 by default).
#include "Platform/Foundation/HLArchiveMeasure.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileArchive.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ProcStatus.h"
#include "tests/support/TestProject.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <plist/plist.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kPictureSide = 84; // of noise: 28 KB as a PNG

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs one size: "photos MB values save open resave peak" or "photos refused: why".
int runOne(int photos)
{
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
    project.timeline->addOutTo(HLTimelineItem::ResourceItems(photos, photo), QString());
    const QString package = folder.file("Large.qlbyprj");
    const QString again = folder.file("Again.qlbyprj");
    double save = 0, open = 0, resave = 0;
    QByteArray data;
    try {
        // Encoded as the window's save encodes it, which refuses a project too large to store.
        const QByteArray small =
            HLProjectPackage::archiveForSave(package, true, [&] { return project.archivedData(); });
        // Every thumbnail a picture of its own.
        quint32 seed = 0;
        data = HostileArchive::withEditedValues(small, [&seed](const QString &key, plist_t value) {
            if (key == QLatin1String("Thumbnail") && plist_get_node_type(value) == PLIST_DATA) {
                const QByteArray png = MediaFixtures::noisePng({kPictureSide, kPictureSide}, ++seed);
                plist_set_data_val(value, png.constData(), quint64(png.size()));
            }
        });
        project = HLProjectContents();
        double start = processorSeconds();
        HLProjectPackage::write(data, package);
        save = processorSeconds() - start;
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
        std::printf("%d refused: %s\n", photos, error.what());
        return 0;
    }
    const HLArchiveMeasure measure = HLArchiveMeasure::measureOf(data);
    std::printf("%d %.1f %llu %.3f %.3f %.3f %.0f\n", photos, double(data.size()) / (1 << 20),
                static_cast<unsigned long long>(measure.values), save, open, resave,
                double(procStatusKib("VmHWM")) / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--one") == 0)
        return runOne(atoi(argv[2]));
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << atoi(argv[i]);
    if (sizes.isEmpty())
        sizes = {2000, 5000, 10000};
    std::printf("photos  data MB    values   save s   open s  save again s  peak MB\n");
    double baseCpu = 0, largestCpu = 0;
    int base = 0, largest = 0;
    for (const int photos : sizes) {
        const ChildProcess child =
            ChildProcess::run(QCoreApplication::applicationFilePath(), {"--one", QString::number(photos)}, true);
        const QByteArray answer = child.output.trimmed().split('\n').last();
        const QList<QByteArray> words = answer.split(' ');
        if (child.exitCode != 0 || words.size() != 7) {
            std::printf("%6d  %s\n", photos, answer.constData());
            continue;
        }
        const double cpu = words[3].toDouble() + words[4].toDouble() + words[5].toDouble();
        std::printf("%6d %8.1f %9s %8.2f %8.2f %13.2f %8s\n", photos, words[1].toDouble(), words[2].constData(),
                    words[3].toDouble(), words[4].toDouble(), words[5].toDouble(), words[6].constData());
        std::fflush(stdout);
        if (photos == 2000) {
            base = photos;
            baseCpu = cpu;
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
    return 0;
}

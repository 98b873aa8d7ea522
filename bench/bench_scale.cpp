// Projects as they grow: 100, 500 and 2000 photos of 12 MP (hard links to a few dozen distinct
// generated JPEGs) with a clip every 25 photos and a song every 50 (hard links to 20 distinct
// clips and 10 songs), so every size has the same mix, imported, saved, saved again,
// opened, jumped in, exported, sorted and scrubbed through the main window's own controllers
// on the offscreen platform. A main-thread heartbeat (a 5-ms timer) measures the longest gap
// in which the window would not have answered. The sizes to run are the arguments
// (`bench_scale 100 500`); none runs all three. Prints a table per size, then:
//   stall ms           the longest stall of import, save, save again, open, export start, the
//                      export window's first and second opening (each switched to the DVD tab
//                      until that shows the menu button's picture; both in a process of its own
//                      that has opened the saved project, so that the first is the program's
//                      first), the DVD tab's first showing in the first (from the click on the
//                      tab until the picture is in, by a heartbeat of its own), the same in such
//                      a process on two processors alone (taskset), sorter open and 20 scrubs at
//                      the largest size
//   ratio resave       processor time of saving the unchanged project ÷ the first save's
//   ratio save growth  marginal save processor time per photo between the two largest sizes
//                      ÷ between the smallest and the middle one, (cpu₂₀₀₀ − cpu₅₀₀)/1500 ÷
//                      (cpu₅₀₀ − cpu₁₀₀)/400 (three sizes or more), each size's cpu the median of
//                      kSaveRounds first saves of a fresh import: one first save's processor time
//                      swings by a tenth from one run to the next here, as a fixed piece of work
//                      does, and the difference of two of them swings more
//   ratio import       import wall time of N photos ÷ (one photo's import processor time
//                      × N ÷ the threads the program may use), N 500 when that size runs,
//                      else the largest size
//   ratio jump         first preview frame after a jump to photos not yet loaded ÷ the same
//                      frame drawn the plain way after it (bench/PlainFrame.h: the previews it
//                      shows decoded whole and the frame drawn by new renderers of the same
//                      templates, on one thread, nothing cached) (the worst size); the means of
//                      8 jumps and of the plain frame after each, so that a machine that slows
//                      down or speeds up between them weighs on both alike; a size where no
//                      jump could be compared is named and left out
//   ratio jump worst   the same for the one jump that compares worst (the worst size)
//   ratio export memory  peak memory of exporting the 500-photo project ÷ of exporting a
//                      20-photo project, the same movie of each one's first 20 s (each export a
//                      process of its own); without 500, the largest size's. With it, the most
//                      threads either export ran at once.
// BENCH_SCALE_KEEP=DIR keeps the media and the packages (DIR/projectN.qlbyprj) after the run.
#include "ExportBench.h"
#include "Heartbeat.h"
#include "PlainFrame.h"
#include "export/VETimelineExportMovie.h"
#include "export/VETimelineExportMovieConverter.h"
#include "Frameworks/Korvane/ZKFFMovieFileOutputFormat.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "Platform/Foundation/HLThreads.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Control/HLAudioImport.h"
#include "SourceHL/Control/HLContentlineVCtrl.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLPlayLoop.h"
#include "SourceHL/Control/HLProjectDocument.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Render/HLIndexesRender.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLRenderPool.h"
#include "SourceHL/Model/Render/HLTimelineRender.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLContentlineBackView.h"
#include "SourceHL/Windows/HLSortWndCtrl.h"
#include "app/ExportWindows.h"
#include "dvd/ui/ExportDVDWndCtrl.h"
#include "export/ui/ExportWndCtrl.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ProcStatus.h"
#include "widgets/HLDarkStyle.h"
#include "widgets/HLRepaints.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <atomic>
#include <map>
#include <thread>
#include <optional>
#include <set>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kDistinctPhotos = 24;
constexpr QSize kPhotoSize(4000, 3000);
constexpr int kDistinctClips = 20;
constexpr int kDistinctSongs = 10;
constexpr int kPhotosPerClip = 25;
constexpr int kPhotosPerSong = 50;
constexpr int kScrubs = 20;
constexpr int kJumps = 8;
constexpr int kMemoryPhotos = 20;
constexpr int kSaveRounds = 3; // first saves per size for the save's growth
constexpr float kMemorySeconds = 20.0f;

struct Step
{
    double wall = 0; // s
    double cpu = 0;  // s, the whole process
    double stall = 0; // ms
};

// The first two processors this process may run on, as taskset lists them.
QString twoProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    QStringList two;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE && two.size() < 2; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                two << QString::number(cpu);
    return two.isEmpty() ? QStringLiteral("0") : two.join(QLatin1Char(','));
}

// Seconds since the start, for the progress lines.
double sinceStart()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return double(clock.elapsed()) / 1000;
}

// Runs the event loop until done; a message box that comes up (an import report) is closed
// and named, so the run never waits for an answer.
void waitUntil(const std::function<bool()> &done)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "closing a question: %s %s\n", qPrintable(box->text()), qPrintable(box->informativeText()));
            box->close();
        }
        if (done())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

// Waits for ms of event loop, the heartbeat going on.
void idle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= ms; });
}

Step measure(Heartbeat &heart, const std::function<void()> &start, const std::function<bool()> &done)
{
    heart.reset();
    const double cpu = ExportBench::cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    start();
    waitUntil(done);
    return {double(clock.nsecsElapsed()) / 1e9, ExportBench::cpuSeconds(RUSAGE_SELF) - cpu, heart.longestMs()};
}

// A 12-MP photo told apart by its number, with detail that JPEG keeps.
QImage distinctPhoto(int k)
{
    QImage photo = MediaFixtures::numberedPhoto(k).scaled(kPhotoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&photo);
    for (int x = 0; x < photo.width(); x += 40)
        painter.fillRect(x, 0, 2, photo.height(), QColor::fromHsv((x / 40 * 37 + k * 11) % 360, 120, 200));
    return photo;
}

ZKFFMovieFileOutputFormat movieFormat(const HLMainWndCtrl &ctrl)
{
    ZKFFMovieFileOutputFormat format = zk_get_default_movie_file_ouput_format();
    format.width = ctrl.oSizer()->szRender().toSize().width();
    format.height = ctrl.oSizer()->szRender().toSize().height();
    format.video_bitrate = 4000000;
    format.framerate = 30;
    format.frameTime = 1;
    return format;
}

bool openProject(HLMainWndCtrl &ctrl, const QString &package, Step *step, Heartbeat *heart)
{
    bool ended = false;
    bool opened = false;
    const auto connection = QObject::connect(&ctrl.document(), &HLProjectDocument::openFinished, [&](bool ok) {
        ended = true;
        opened = ok;
    });
    const auto start = [&] { ctrl.document().p_openProjectFrom(package); };
    if (heart)
        *step = measure(*heart, start, [&] { return ended; });
    else {
        start();
        waitUntil([&] { return ended; });
    }
    QObject::disconnect(connection);
    return opened;
}

// The child's part of "ratio export memory": opens package and exports its first
// kMemorySeconds through the main window; prints its peak resident memory in KiB.
int exportMemory(const QString &package)
{
    HLMainWndCtrl ctrl;
    ctrl.showWindow();
    if (!openProject(ctrl, package, nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(package));
        return 1;
    }
    std::shared_ptr<VETimelineExportMovie> movie;
    ctrl.blkExportMovie = [&](const std::shared_ptr<VETimelineExportMovie> &source) { movie = source; };
    ctrl.p_export();
    // The same movie from either project: its first seconds.
    movie->setDuration(std::min(movie->duration(), zk_ff_time_from_double(kMemorySeconds)));
    QTemporaryDir out;
    VETimelineExportMovieConverter job;
    job.setTimeline(movie);
    job.setMovieOutputFormat(movieFormat(ctrl));
    job.setPath(out.filePath(QStringLiteral("memory.mp4")));
    job.startConvert();
    qsizetype threads = 0;
    waitUntil([&] {
        threads = std::max(threads, QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
        return job.isFinished();
    });
    if (!job.errorString().isEmpty()) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(job.errorString()));
        return 1;
    }
    // The process's own high-water mark, which exec starts afresh. getrusage's ru_maxrss is
    // not: a child keeps the parent's size at the fork, so every child of a large benchmark
    // process would report that size.
    std::printf("peak %lld threads %lld\n", procStatusKib("VmHWM"), qlonglong(threads));
    return 0;
}

// The peak KiB and the most threads of an export of package in a process of its own; zeros
// when it failed.
struct ExportPeak
{
    long kib = 0;
    long threads = 0;
};

ExportPeak exportPeak(const QString &package)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--export-memory"), package});
    child.waitForFinished(-1);
    const QList<QByteArray> said = child.readAllStandardOutput().simplified().split(' ');
    const qsizetype at = said.indexOf("peak");
    if (child.exitCode() != 0 || at < 0 || at + 3 >= said.size())
        return {};
    return {said[at + 1].toLong(), said[at + 3].toLong()};
}

struct SizeRun
{
    int photos = 0;
    Step import, save, resave, open, exportStart, exportWindowFirst, exportWindowAgain, sorter, scrubs;
    // The DVD tab's first showing, in the export window's first opening; and the same with the
    // program on two processors, where the window's thread shares them with the tab's workers.
    Step dvdTabFirst, dvdTabFirstPinned;
    int jumpsCounted = 0; // none leaves this size out of the jump ratios
    double jumpMs = 0;
    QStringList jumpsSeen; // each jump's milliseconds, its plain frame's and the template it landed in
    double plainMs = 0;
    double worstJump = 0; // the largest ratio of one jump to its plain frame
    qint64 packageBytes = 0;
};

class Bench
{
public:
    Bench(HLMainWndCtrl &ctrl, Heartbeat &heart, const QString &root) : m_ctrl(ctrl), m_heart(heart), m_root(root)
    {
        ctrl.document().setSavePanel([](QWidget *) { return QString(); });
        ctrl.document().setOpenPanel([](QWidget *) { return QString(); });
    }

    // The distinct photos, written on every core.
    bool makePhotos()
    {
        std::fprintf(stderr, "writing %d distinct 12-MP photos …\n", kDistinctPhotos);
        QDir().mkpath(m_root + QStringLiteral("/distinct"));
        for (int k = 0; k < kDistinctPhotos; ++k)
            m_distinct.append(m_root + QStringLiteral("/distinct/photo%1.jpg").arg(k));
        std::atomic<int> next{0};
        std::atomic<bool> written{true};
        std::vector<std::thread> writers;
        for (int t = 0; t < HLThreads::count(); ++t)
            writers.emplace_back([&] {
                for (int k = next++; k < kDistinctPhotos; k = next++)
                    if (!distinctPhoto(k).save(m_distinct[k], "JPEG", 85))
                        written = false;
            });
        for (std::thread &writer : writers)
            writer.join();
        return written;
    }

    // The clips and songs of the larger projects, written when first needed.
    bool makeClipsAndSongs()
    {
        if (!m_clips.isEmpty() || m_mediaFailed)
            return !m_mediaFailed;
        m_mediaFailed = !writeClipsAndSongs();
        if (m_mediaFailed) {
            std::fprintf(stderr, "cannot write the clips and songs (ffmpeg)\n");
            m_clips.clear();
            m_songs.clear();
        }
        return !m_mediaFailed;
    }

    bool writeClipsAndSongs()
    {
        std::fprintf(stderr, "writing %d clips and %d songs …\n", kDistinctClips, kDistinctSongs);
        for (int k = 0; k < kDistinctClips; ++k) {
            const QString path = m_root + QStringLiteral("/distinct/clip%1.mp4").arg(k);
            MediaFixtures::ClipRecipe recipe;
            recipe.size = QSize(1280, 720);
            recipe.seconds = 3.0;
            recipe.audioCodec = {QStringLiteral("-c:a"), QStringLiteral("aac")};
            if (!MediaFixtures::makeNumberedClip(path, recipe))
                return false;
            m_clips.append(path);
        }
        for (int k = 0; k < kDistinctSongs; ++k) {
            const QString path = m_root + QStringLiteral("/distinct/song%1.m4a").arg(k);
            if (!MediaFixtures::writeTone(path, 30.0))
                return false;
            m_songs.append(path);
        }
        return true;
    }

    // Processor seconds of importing one photo, straight into the staging pool.
    double onePhotoImportCpu()
    {
        const auto pool = HLResourcePool::resourcePoolOfSource(HLResourceSourceTemp, HLResourceTypeImage);
        const int count = 4;
        const double before = ExportBench::cpuSeconds(RUSAGE_SELF);
        for (int k = 0; k < count; ++k) {
            QString reason;
            if (!pool->addResourceFrom(m_distinct[k], HLResourceItem::itemOf, &reason))
                std::fprintf(stderr, "cannot import: %s\n", qPrintable(reason));
        }
        return (ExportBench::cpuSeconds(RUSAGE_SELF) - before) / count;
    }

    // The chosen files of a project of photos: hard links to the distinct ones, a clip among
    // every kPhotosPerClip of them.
    QStringList filesOf(int photos)
    {
        const QString folder = m_root + QStringLiteral("/in%1").arg(photos);
        QDir().mkpath(folder);
        const int clips = photos >= kPhotosPerClip && makeClipsAndSongs() ? photos / kPhotosPerClip : 0;
        const int every = clips ? photos / clips : 0;
        QStringList files;
        for (int k = 0; k < photos; ++k) {
            files.append(linked(m_distinct[k % kDistinctPhotos], folder + numbered("photo", k, "jpg")));
            if (clips && k % every == every / 2 && k / every < clips)
                files.append(linked(m_clips[k / every % kDistinctClips], folder + numbered("clip", k / every, "mp4")));
        }
        return files;
    }

    // The songs of a project of photos: hard links to the distinct ones, one for every
    // kPhotosPerSong photos.
    QStringList songsOf(int photos)
    {
        const int songs = photos >= kPhotosPerSong && makeClipsAndSongs() ? photos / kPhotosPerSong : 0;
        const QString folder = m_root + QStringLiteral("/in%1").arg(photos);
        QStringList files;
        for (int k = 0; k < songs; ++k)
            files.append(linked(m_songs[k % kDistinctSongs], folder + numbered("song", k, "m4a")));
        return files;
    }

    // path, made a hard link to original (a copy where links fail) unless it is there.
    static QString linked(const QString &original, const QString &path)
    {
        if (!QFile::exists(path)
            && ::link(QFile::encodeName(original).constData(), QFile::encodeName(path).constData()) != 0)
            QFile::copy(original, path);
        return path;
    }

    // "/name00012.suffix" for k 12.
    static QString numbered(const char *name, int k, const char *suffix)
    {
        return QStringLiteral("/%1%2.%3")
            .arg(QLatin1String(name))
            .arg(k, 5, 10, QLatin1Char('0'))
            .arg(QLatin1String(suffix));
    }

    void newProject()
    {
        m_ctrl.document().p_new();
        waitUntil([&] { return !m_ctrl.document().isBusy(); });
    }

    Step importMedia(int photos)
    {
        const QStringList files = filesOf(photos);
        HLMediaImport &import = m_ctrl.mediaImport();
        Step step = measure(
            m_heart, [&] { import.p_addVideosAndImagesOutTo(files, QString()); },
            [&] { return !import.isImporting(); });
        const QStringList songs = songsOf(photos);
        if (!songs.isEmpty()) {
            bool ended = false;
            const auto connection =
                QObject::connect(&m_ctrl.audioImport(), &HLAudioImport::finished, [&] { ended = true; });
            m_ctrl.audioImport().p_addAudios(songs, [](HLAudiolineItem &line, const auto &items) { line.add(items); });
            waitUntil([&] { return ended; });
            QObject::disconnect(connection);
        }
        return step;
    }

    Step save(const QString &package)
    {
        bool ended = false;
        const auto connection =
            QObject::connect(&m_ctrl.document(), &HLProjectDocument::saveFinished, [&](bool) { ended = true; });
        const Step step = measure(
            m_heart, [&] { m_ctrl.document().p_saveProjectTo(package); }, [&] { return ended; });
        QObject::disconnect(connection);
        return step;
    }

    // Into run: the mean milliseconds from a jump to photos not shown yet to the first preview
    // frame shown; each jump's time and template in jumpsSeen (templates are drawn at random,
    // and some cost more to draw than others). After each jump, the same frame is drawn the plain
    // way: plainMs is their mean, worstJump the largest ratio of one jump to its plain frame.
    // Jumps that land on a clip, on a picture the render holds already, or on a frame the plain
    // way cannot draw, are listed but not counted.
    void jumps(SizeRun &run)
    {
        double total = 0, plains = 0;
        int counted = 0;
        const float duration = m_ctrl.oTimeline()->dDuration();
        // A jump that opened a clip is not a photo's: the next place a little later is tried.
        for (int k = 0; counted < kJumps && k < 3 * kJumps; ++k) {
            const float at =
                duration * std::min(0.98f, 0.1f + 0.8f * float(counted) / kJumps + 0.02f * float(k - counted));
            QElapsedTimer clock;
            double shownMs = -1;
            const auto shown = resourcesShownAt(at);
            const bool clip = std::any_of(shown.begin(), shown.end(), [](const auto &item) { return item->isVideo(); });
            const bool held = heldByTheRender(shown);
            m_ctrl.playLoop().setupFrameShown([&] {
                if (shownMs < 0)
                    shownMs = double(clock.nsecsElapsed()) / 1e6;
            });
            clock.start();
            m_ctrl.p_seekAt(at);
            waitUntil([&] { return shownMs >= 0; });
            // What the render makes ahead goes before the next jump.
            m_ctrl.oLastOperateQueue()->wait();
            QCoreApplication::processEvents();
            const auto landed = m_ctrl.oTimeline()->slideshowItemAt(at);
            const auto info = landed ? landed->oSlideshowInfo() : nullptr;
            const QString name = info ? info->strName() : QString();
            const std::optional<double> plainMs = clip || held ? std::nullopt : plainFrameMs(at);
            if (!plainMs) {
                const QString why = clip   ? QStringLiteral("a clip")
                                    : held ? QStringLiteral("held already")
                                           : QStringLiteral("no plain frame");
                run.jumpsSeen.append(
                    QStringLiteral("%1 (%2, %3: not counted)").arg(shownMs, 0, 'f', 1).arg(name, why));
                continue;
            }
            run.jumpsSeen.append(QStringLiteral("%1/%2 (%3, %4 photos)")
                                     .arg(shownMs, 0, 'f', 1)
                                     .arg(*plainMs, 0, 'f', 1)
                                     .arg(name)
                                     .arg(shown.size()));
            total += shownMs;
            plains += *plainMs;
            if (*plainMs > 0)
                run.worstJump = std::max(run.worstJump, shownMs / *plainMs);
            ++counted;
        }
        m_ctrl.playLoop().setupFrameShown(nullptr);
        run.jumpsCounted = counted;
        if (counted > 0) {
            run.jumpMs = total / counted;
            run.plainMs = plains / counted;
        }
    }

    // Whether the preview render holds a picture made from any of resources (the current and
    // the next item's): a jump to it would be drawn from there.
    bool heldByTheRender(const std::vector<std::shared_ptr<HLResourceItem>> &resources) const
    {
        const QStringList held = m_ctrl.oTimelineRender()->oRenderPool()->loadedCacheHashIDs();
        return std::any_of(resources.begin(), resources.end(), [&](const auto &resource) {
            const QString prefix = resource->strHashID() + QLatin1Char('@');
            return std::any_of(held.begin(), held.end(), [&](const QString &id) { return id.startsWith(prefix); });
        });
    }

    // The media the frame at seconds shows: the pictures its template has on screen then, and
    // the next item's first ones in the transition into it.
    std::vector<std::shared_ptr<HLResourceItem>> resourcesShownAt(float at) const
    {
        std::vector<std::shared_ptr<HLResourceItem>> resources;
        const auto timeline = m_ctrl.oTimeline();
        const auto item = timeline->slideshowItemAt(at);
        if (!item)
            return resources;
        const float local = at - timeline->slideshowOffsetOf(item);
        auto add = [&](const HLSlideshowItem &shown, float metaTime) {
            std::set<std::size_t> indexes{0};
            if (!shown.isSpecial()) {
                const QString name = shown.oSlideshowInfo() ? shown.oSlideshowInfo()->strName() : QString();
                const auto quartz = HLQuartzPool::quartzPoolOf(HLRenderTypeSlideshow)->quartzOf(name);
                if (!quartz)
                    return;
                indexes = HLIndexesRender::initFreely(true, name, quartz->oIndexes())
                              ->indexSetAt(metaTime, shown.logicItemsCount());
            }
            for (const std::size_t i : indexes)
                if (i < shown.logicItemsCount())
                    resources.push_back(shown.logicRenderItemAt(i)->oResource());
        };
        add(*item, item->slideshowMetaTimeAt(local));
        const auto next = timeline->nextSlideshowItemAt(at);
        if (next && item->bHasTransition() && item->isInTransitionAt(local))
            add(*next, 0);
        return resources;
    }

    // Milliseconds of drawing the preview frame at seconds the plain way, after the render
    // has finished its work: the faster of two draws. The first draw of a template often pays
    // for memory the process had not taken from the system yet (a 20–40 ms draw, then 5–10),
    // which the program's jump found ready; the second is drawn as plainly. None when a draw
    // failed: its time is not a frame's.
    std::optional<double> plainFrameMs(float at) const
    {
        double fastest = 0;
        for (int draw = 0; draw < 2; ++draw) {
            QElapsedTimer clock;
            clock.start();
            const QImage frame = plainPreviewFrame(*m_ctrl.oTimelineRender(), at);
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            if (frame.isNull()) {
                std::fprintf(stderr, "cannot draw the plain frame at %.2f s\n", double(at));
                return std::nullopt;
            }
            fastest = draw == 0 ? ms : std::min(fastest, ms);
        }
        return fastest;
    }

    Step exportStart()
    {
        std::shared_ptr<VETimelineExportMovie> movie;
        m_ctrl.blkExportMovie = [&](const std::shared_ptr<VETimelineExportMovie> &source) { movie = source; };
        VETimelineExportMovieConverter job;
        const QString path = m_root + QStringLiteral("/start.mp4");
        const Step step = measure(
            m_heart,
            [&] {
                m_ctrl.p_export();
                job.setTimeline(movie);
                job.setMovieOutputFormat(movieFormat(m_ctrl));
                job.setPath(path);
                job.startConvert();
            },
            [&] { return job.progress() > 0 || job.isFinished(); });
        job.cancel();
        waitUntil([&] { return job.isFinished(); });
        m_ctrl.blkExportMovie = nullptr;
        QFile::remove(path);
        return step;
    }

    // The export window opened through the main window's Export, as the program does, switched
    // to its DVD tab as a user does, and closed once the tab has the menu button's picture of this
    // export and whatever else Start waits for. The window and its DVD tab are made through the
    // program's own ExportWindows on the first export, as the program makes them on its first.
    // tab, when given, gets the part from the click on the tab until then, by a heartbeat of its
    // own.
    Step exportWindowOpening(Step *tab = nullptr)
    {
        Heartbeat tabHeart;
        QElapsedTimer tabClock;
        double tabCpu = 0;
        m_ctrl.blkExportMovie = [this](const std::shared_ptr<VETimelineExportMovie> &movie) {
            if (!m_exportWindows)
                m_exportWindows = std::make_unique<ExportWindows>(m_ctrl);
            m_exportWindows->exportMovie(movie);
        };
        QElapsedTimer since;
        since.start();
        bool late = false;
        bool switched = false;
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (!m_exportWindows || !m_exportWindows->wCtrlExport().window()->isVisible())
                return;
            ExportWndCtrl &window = m_exportWindows->wCtrlExport();
            // One click on the tab, as a user makes; the ticks after it only watch for Start.
            if (!switched) {
                tabHeart.reset();
                tabCpu = ExportBench::cpuSeconds(RUSAGE_SELF);
                tabClock.start();
                window.typeClickAction(QStringLiteral("Export to DVD"));
                switched = true;
            }
            // Start stays enabled while the picture is on its way (a press is taken and waits).
            const bool shown = !m_exportWindows->wCtrlExportDVD().isPreparing();
            if (shown && tab)
                *tab = {double(tabClock.nsecsElapsed()) / 1e9, ExportBench::cpuSeconds(RUSAGE_SELF) - tabCpu,
                        tabHeart.longestMs()};
            late = !shown && since.elapsed() > 60000;
            if (shown || late)
                window.window()->reject();
        });
        closer.start();
        bool ended = false;
        const Step step = measure(
            m_heart,
            [&] {
                m_ctrl.p_export();
                ended = true;
            },
            [&] { return ended; });
        if (late)
            std::fprintf(stderr, "the export window never showed the menu button's picture\n");
        m_ctrl.blkExportMovie = nullptr;
        // The preview frame the main window asks for on the window's close.
        m_ctrl.oLastOperateQueue()->wait();
        return step;
    }

    Step sorterOpen()
    {
        // The sorter runs modally: closed as soon as its window shows.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto *sorter = m_ctrl.findChild<HLSortWndCtrl *>(QStringLiteral("HLSortWndCtrl"));
            if (sorter && sorter->window()->isVisible())
                sorter->window()->close();
        });
        closer.start();
        bool ended = false;
        const Step step = measure(
            m_heart,
            [&] {
                m_ctrl.sort();
                ended = true;
            },
            [&] { return ended; });
        return step;
    }

    Step scrubs()
    {
        HLContentlineBackView *back = m_ctrl.vCtrlContentline()->vContentlineBack();
        const int y = back->height() - 2;
        const int width = std::max(40, std::min(back->width(), m_ctrl.window()->width()) - 20);
        int done = 0;
        const Step step = measure(
            m_heart,
            [&] { QTest::mousePress(back, Qt::LeftButton, Qt::NoModifier, QPoint(10, y)); },
            [&] {
                // One move a frame, as a hand drags.
                static QElapsedTimer since;
                if (done > 0 && since.isValid() && since.elapsed() < 16)
                    return false;
                since.start();
                if (done == kScrubs) {
                    QTest::mouseRelease(back, Qt::LeftButton, Qt::NoModifier, QPoint(10 + width / 2, y));
                    return true;
                }
                ++done;
                QTest::mouseMove(back, QPoint(10 + (done * 7919) % width, y));
                return false;
            });
        // The window never waits for the last frame; the run does, outside the heartbeat's
        // watch, so its wait is not counted as the window's.
        m_ctrl.oLastOperateQueue()->wait();
        return step;
    }

    SizeRun run(int photos)
    {
        SizeRun result;
        result.photos = photos;
        newProject();
        std::fprintf(stderr, "%6.1f s  %d photos: import …\n", sinceStart(), photos);
        result.import = importMedia(photos);
        const QString package = packageOf(photos);
        std::fprintf(stderr, "%6.1f s  %d photos: save …\n", sinceStart(), photos);
        result.save = save(package);
        result.packageBytes = bytesIn(package);
        std::fprintf(stderr, "%6.1f s  %d photos: save again …\n", sinceStart(), photos);
        result.resave = save(package);
        std::fprintf(stderr, "%6.1f s  %d photos: open …\n", sinceStart(), photos);
        newProject();
        openProject(m_ctrl, package, &result.open, &m_heart);
        idle(200);
        std::fprintf(stderr, "%6.1f s  %d photos: jumps …\n", sinceStart(), photos);
        jumps(result);
        std::fprintf(stderr, "%6.1f s  %d photos: export start …\n", sinceStart(), photos);
        result.exportStart = exportStart();
        std::fprintf(stderr, "%6.1f s  %d photos: export window …\n", sinceStart(), photos);
        exportWindowInChild(package, &result.exportWindowFirst, &result.exportWindowAgain, &result.dvdTabFirst);
        const QString two = twoProcessors();
        std::fprintf(stderr, "%6.1f s  %d photos: export window on processors %s …\n", sinceStart(), photos,
                     qPrintable(two));
        Step pinnedFirst, pinnedAgain;
        exportWindowInChild(package, &pinnedFirst, &pinnedAgain, &result.dvdTabFirstPinned, two);
        std::fprintf(stderr, "%6.1f s  %d photos: sorter …\n", sinceStart(), photos);
        result.sorter = sorterOpen();
        std::fprintf(stderr, "%6.1f s  %d photos: scrubs …\n", sinceStart(), photos);
        result.scrubs = scrubs();
        return result;
    }

    // The processor time of a first save of photos imported afresh; the package goes after it.
    double firstSaveCpu(int photos)
    {
        std::fprintf(stderr, "%6.1f s  %d photos: import and save again for the save's growth …\n", sinceStart(),
                     photos);
        newProject();
        importMedia(photos);
        const QString package = m_root + QStringLiteral("/round.qlbyprj");
        const double cpu = save(package).cpu;
        newProject();
        QDir(package).removeRecursively();
        return cpu;
    }

    // A small project of kMemoryPhotos photos saved for the memory baseline.
    QString smallPackage()
    {
        newProject();
        importMedia(kMemoryPhotos);
        const QString package = packageOf(kMemoryPhotos);
        save(package);
        return package;
    }

    QString packageOf(int photos) const { return m_root + QStringLiteral("/project%1.qlbyprj").arg(photos); }

    // The export window's first and second opening, and the DVD tab's first showing in the
    // first, in a process of its own, so that the first pays what a program pays on its first
    // (nothing made by the earlier sizes' runs); with cpus, that process runs on those processors
    // alone (taskset's list). Zeros when the child failed.
    static void exportWindowInChild(const QString &package, Step *first, Step *again, Step *tab,
                                    const QString &cpus = {})
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList arguments = {QCoreApplication::applicationFilePath(), QStringLiteral("--export-window"),
                                       package};
        if (cpus.isEmpty())
            child.start(arguments.first(), arguments.mid(1));
        else
            child.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), cpus} + arguments);
        child.waitForFinished(-1);
        const QList<QByteArray> said = child.readAllStandardOutput().simplified().split(' ');
        const qsizetype at = said.indexOf("openings");
        if (child.exitCode() != 0 || at < 0 || at + 9 >= said.size()) {
            std::fprintf(stderr, "the export window's openings failed\n");
            *first = *again = *tab = Step();
            return;
        }
        const auto step = [&](qsizetype from) {
            return Step{said[from].toDouble(), said[from + 1].toDouble(), said[from + 2].toDouble()};
        };
        *first = step(at + 1);
        *again = step(at + 4);
        *tab = step(at + 7);
    }

private:
    static qint64 bytesIn(const QString &folder)
    {
        qint64 bytes = 0;
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries)
            bytes += entry.isDir() ? bytesIn(entry.filePath()) : entry.size();
        return bytes;
    }

    HLMainWndCtrl &m_ctrl;
    Heartbeat &m_heart;
    QString m_root;
    QStringList m_distinct;
    QStringList m_clips;
    QStringList m_songs;
    bool m_mediaFailed = false;
    std::unique_ptr<ExportWindows> m_exportWindows;
};

// The child's part of the export window's openings: opens package in the main window and
// opens the export window twice; prints each opening's wall, cpu and stall.
int exportWindowOpenings(const QString &package)
{
    HLMainWndCtrl ctrl;
    ctrl.showWindow();
    ctrl.window()->resize(1280, 800);
    if (!openProject(ctrl, package, nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(package));
        return 1;
    }
    idle(200);
    Heartbeat heart;
    Bench bench(ctrl, heart, QString());
    Step tab;
    const Step first = bench.exportWindowOpening(&tab);
    const Step again = bench.exportWindowOpening();
    std::printf("openings %f %f %f %f %f %f %f %f %f\n", first.wall, first.cpu, first.stall, again.wall, again.cpu,
                again.stall, tab.wall, tab.cpu, tab.stall);
    return 0;
}

void printRun(const SizeRun &run)
{
    std::printf("\n%d photos, %d clips, %d songs\n", run.photos, run.photos / kPhotosPerClip,
                run.photos / kPhotosPerSong);
    std::printf("  %-24s %9s %9s %10s\n", "step", "wall s", "cpu s", "stall ms");
    const auto line = [](const char *name, const Step &step) {
        std::printf("  %-24s %9.2f %9.2f %10.1f\n", name, step.wall, step.cpu, step.stall);
    };
    line("import", run.import);
    line("save", run.save);
    line("save again", run.resave);
    line("open", run.open);
    line("export start", run.exportStart);
    line("export window first", run.exportWindowFirst);
    line("export window again", run.exportWindowAgain);
    line("DVD tab first", run.dvdTabFirst);
    line("DVD tab first, 2 cpus", run.dvdTabFirstPinned);
    line("sorter open", run.sorter);
    line("20 scrubs", run.scrubs);
    std::printf("  save cpu per photo       %9.1f ms\n", run.save.cpu * 1000 / run.photos);
    if (run.jumpsCounted > 0)
        std::printf("  first frame after a jump %9.1f ms (drawn the plain way %.1f ms; worst jump %.2f × its plain "
                    "frame)\n",
                    run.jumpMs, run.plainMs, run.worstJump);
    else
        std::printf("  first frame after a jump: no jump counted\n");
    std::printf("    jumps (ms/plain ms): %s\n", qPrintable(run.jumpsSeen.join(QStringLiteral(", "))));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZK_SILENT_AUDIO", "1");
    QApplication app(argc, argv);
    HLDarkStyle::applyTo(app);
    HLRepaints::setUp();
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QStringLiteral("--export-memory"))
        return exportMemory(args[1]);
    if (args.size() == 2 && args[0] == QStringLiteral("--export-window"))
        return exportWindowOpenings(args[1]);

    std::vector<int> sizes;
    for (const QString &arg : args) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "usage: bench_scale [photos …] (default 100 500 2000)\n");
            return 2;
        }
        sizes.push_back(size);
    }
    if (sizes.empty())
        sizes = {100, 500, 2000};
    std::sort(sizes.begin(), sizes.end());

    // BENCH_SCALE_KEEP names a folder that keeps the run's media and packages, for runs of
    // the program itself on large projects.
    QTemporaryDir temporary;
    const QString keep = qEnvironmentVariable("BENCH_SCALE_KEEP");
    if (!keep.isEmpty() && !QDir().mkpath(keep)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(keep));
        return 1;
    }
    const QString root = keep.isEmpty() ? temporary.path() : QDir(keep).absolutePath();
    HLMainWndCtrl ctrl;
    ctrl.showWindow();
    ctrl.window()->resize(1280, 800);
    Heartbeat heart;
    Bench bench(ctrl, heart, root);
    if (!bench.makePhotos()) {
        std::fprintf(stderr, "cannot write the photos\n");
        return 1;
    }
    const double onePhoto = bench.onePhotoImportCpu();
    const int threads = HLThreads::count();

    std::map<int, SizeRun> runs;
    for (const int size : sizes) {
        runs[size] = bench.run(size);
        printRun(runs[size]);
        std::fflush(stdout);
    }
    // The sizes in turn, so that a machine that slows down weighs on each alike.
    std::map<int, std::vector<double>> firstSaves;
    for (const auto &[size, run] : runs)
        firstSaves[size].push_back(run.save.cpu);
    for (int round = 1; runs.size() >= 3 && round < kSaveRounds; ++round)
        for (const int size : sizes)
            firstSaves[size].push_back(bench.firstSaveCpu(size));
    std::optional<double> memory;
    const int memoryPhotos = runs.count(500) ? 500 : runs.rbegin()->first;
    {
        const QString small = bench.smallPackage();
        std::fprintf(stderr, "exporting %d and %d photos for their memory …\n", kMemoryPhotos, memoryPhotos);
        const ExportPeak smallPeak = exportPeak(small);
        const ExportPeak largePeak = exportPeak(bench.packageOf(memoryPhotos));
        std::printf("\nexport peak memory: %d photos %.0f MB (%ld threads), %d photos %.0f MB (%ld threads)\n",
                    kMemoryPhotos, smallPeak.kib / 1024.0, smallPeak.threads, memoryPhotos, largePeak.kib / 1024.0,
                    largePeak.threads);
        if (smallPeak.kib > 0 && largePeak.kib > 0)
            memory = double(largePeak.kib) / double(smallPeak.kib);
    }

    const SizeRun &largest = runs.rbegin()->second;
    const SizeRun &smallest = runs.begin()->second;
    double stall = 0;
    for (const Step *step : {&largest.import, &largest.save, &largest.resave, &largest.open, &largest.exportStart,
                             &largest.exportWindowFirst, &largest.exportWindowAgain, &largest.dvdTabFirst,
                             &largest.dvdTabFirstPinned, &largest.sorter, &largest.scrubs})
        stall = std::max(stall, step->stall);
    double jump = 0, worstJump = 0;
    QStringList uncounted; // the sizes with no jump to compare
    for (const auto &[size, run] : runs) {
        if (run.jumpsCounted == 0) {
            uncounted.append(QString::number(size));
            continue;
        }
        jump = std::max(jump, run.jumpMs / run.plainMs);
        worstJump = std::max(worstJump, run.worstJump);
    }
    std::printf("\none photo's import: %.1f ms of processor time; %d threads\n", onePhoto * 1000, threads);
    std::printf("save per photo: %.1f ms at %d, %.1f ms at %d\n", smallest.save.cpu * 1000 / smallest.photos,
                smallest.photos, largest.save.cpu * 1000 / largest.photos, largest.photos);
    std::printf("stall ms %.1f (at %d photos)\n", stall, largest.photos);
    std::printf("ratio resave %.3f\n", largest.resave.cpu / largest.save.cpu);
    if (runs.size() >= 3) {
        std::printf("first saves' cpu s:");
        for (const auto &[size, cpus] : firstSaves) {
            std::printf(" %d photos", size);
            for (const double cpu : cpus)
                std::printf(" %.2f", cpu);
        }
        std::printf("\n");
        const auto median = [&](int size) {
            std::vector<double> cpus = firstSaves[size];
            std::nth_element(cpus.begin(), cpus.begin() + cpus.size() / 2, cpus.end());
            return cpus[cpus.size() / 2];
        };
        const SizeRun &middle = std::prev(runs.end(), 2)->second;
        const double upper = (median(largest.photos) - median(middle.photos)) / (largest.photos - middle.photos);
        const double lower = (median(middle.photos) - median(smallest.photos)) / (middle.photos - smallest.photos);
        std::printf("ratio save growth %.3f (%.1f ms a photo from %d to %d, %.1f ms from %d to %d)\n", upper / lower,
                    upper * 1000, middle.photos, largest.photos, lower * 1000, smallest.photos, middle.photos);
    } else {
        std::printf("ratio save growth n/a (three sizes needed)\n");
    }
    // At 500 photos when that size ran, else at the largest.
    const SizeRun &imported = runs.count(500) ? runs[500] : largest;
    std::printf("ratio import %.3f (at %d photos)\n",
                imported.import.wall / (onePhoto * imported.photos / threads), imported.photos);
    if (uncounted.size() == qsizetype(runs.size())) {
        std::printf("ratio jump n/a (no jump counted at any size)\n");
        std::printf("ratio jump worst n/a (no jump counted at any size)\n");
    } else {
        const QString left = uncounted.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" (no jump counted at %1 photos)").arg(uncounted.join(", "));
        std::printf("ratio jump %.3f%s\n", jump, qPrintable(left));
        std::printf("ratio jump worst %.3f%s\n", worstJump, qPrintable(left));
    }
    if (memory)
        std::printf("ratio export memory %.3f (%d photos ÷ %d)\n", *memory, memoryPhotos, kMemoryPhotos);
    else
        std::printf("ratio export memory n/a (an export failed)\n");
    return 0;
}

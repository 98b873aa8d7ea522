/*
 * Tests for how the DVD tools and the burn workflow fail, cancel and give their reasons, and for
 * what they leave on disk afterwards. The menu maker is fed buttons inside, partly off and wholly
 * off the menu, and a highlight with too many colours. The tool runner is checked on an "ERR:"
 * line after exit code zero and on a cancel from its line callback. The folder maker, image maker
 * and workflow runs check that existing files stay as they were and that work folders are gone.
 * `FileSizeLimit` lowers RLIMIT_FSIZE to stand for a full disk, `CancellingSource` cancels the
 * running job from inside title conversion, and `ScriptedQuestions` answers the workflow's retry
 * prompts from a counter. The fake drive is set per case with presence, blankness, space and a
 * number of failing writes.
 */
#include "tests/dvd/DVDFakeDrive.h"
#include "tests/dvd/DVDTestDisc.h"

#include "dvd/BurnDVDWorkflow.h"
#include "dvd/BurnDVDWorkflowQuestions.h"
#include "dvd/DVDChapterVideo.h"
#include "dvd/DVDCustomMenu.h"
#include "dvd/DVDCustomMenuItem.h"
#include "dvd/DVDMenuLayerImageGenerator.h"
#include "dvd/DVDOutputJob.h"
#include "dvd/DVDTitleVideo.h"

#include "Frameworks/Korvane/MovieSource.h"
#include "Frameworks/Korvane/ZKMovieImage.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "Frameworks/Trevanel/DVDBurn.h"
#include "Frameworks/Trevanel/DVDFSMake.h"
#include "Frameworks/Trevanel/DVDImageMake.h"
#include "Frameworks/Trevanel/DVDLibburnDevice.h"
#include "Frameworks/Trevanel/DVDMenu.h"
#include "Frameworks/Trevanel/DVDMenuMake.h"
#include "Frameworks/Trevanel/DVDToolProcess.h"
#include "Frameworks/Trevanel/Trevanel.h"
#include "Platform/Foundation/HLJob.h"
#include "SourceHL/Common/HLFileManager.h"
#include "tests/support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>

#include <csignal>
#include <thread>
#include <sys/resource.h>

namespace {

QStringList entriesOf(const QString &path)
{
    // Hidden is included so that dot files left behind also count as entries; "." and ".." are
    // left out, so an untouched folder lists as empty.
    return QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

// The temporary folders the DVD jobs work in hold nothing.
void expectNoTemporaries()
{
    // Both work folders are checked, and the EXPECT names the folder that is not empty.
    for (const char *name : {"dvd-maker-temp", "dvd-package-temp"})
        EXPECT_TRUE(entriesOf(HLFileManager::tempFileDirectory(QString::fromLatin1(name))).isEmpty()) << name;
}

// A DVD video to put buttons over.
QString menuVideo(const TestFolder &folder)
{
    const QString path = folder.file(QStringLiteral("menu-video.mpg"));
    // A one-second NTSC DVD stream: a 720x480 test pattern at 30000/1001 fps with silent 48 kHz
    // stereo. The "-t 1" is needed because the null audio source never ends by itself.
    MediaFixtures::runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc=s=720x480:r=30000/1001:d=1"), QStringLiteral("-f"),
                              QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anullsrc=r=48000:cl=stereo"),
                              QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-target"),
                              QStringLiteral("ntsc-dvd"), path});
    return path;
}

std::shared_ptr<DVDCustomMenu> menuWithButton(const QRectF &frame)
{
    auto menu = std::make_shared<DVDCustomMenu>();
    // The button frames in the menu-maker cases are judged against this menu size.
    menu->setMenuSize(DVDMenu::menuSizeForAspectType(0));
    menu->setDuration(1.0);
    auto item = std::make_shared<DVDCustomMenuItem>();
    item->setFrame(frame);
    menu->setItems({item});
    return menu;
}

// Draws a highlight of many colours, more than a subpicture can hold.
class RainbowGenerator : public DVDMenuImageGenerator
{
public:
    using DVDMenuImageGenerator::DVDMenuImageGenerator;
    // Only the layer named "menu_highlight" is painted, so any failure comes from the highlight's
    // colours alone.
    void drawDVDMenuImageSize(QPainter &painter, QSizeF size, const QString &name) override
    {
        if (name != QLatin1String("menu_highlight"))
            return;
        // The gradient runs across the whole width from red through green to blue, so neighbouring
        // columns get different colours.
        QLinearGradient gradient(0, 0, size.width(), 0);
        gradient.setColorAt(0, Qt::red);
        gradient.setColorAt(0.5, Qt::green);
        gradient.setColorAt(1, Qt::blue);
        painter.fillRect(QRectF(QPointF(0, 0), size), gradient);
    }
};

struct MenuMakeCase
{
    const char *name;
    QRectF button;
    bool rainbow;
    // When the reason is not empty, the maker must fail and its error string must contain this
    // text.
    const char *reason; // empty: succeeds
};

// Limits the size of files this process and the tools it starts may write; a write past it
// fails with EFBIG instead of ending the process. The signal stays ignored afterwards: libburn
// passes it on to its writer thread, which may take it after the limit is gone.
class FileSizeLimit
{
public:
    // The old limit is read first, so the destructor can restore both the soft and the hard value.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // The signal is ignored before the limit drops. Otherwise SIGXFSZ's default action would
        // end the test process at the first oversized write.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit changes; the hard limit stays as it was, so the restore needs no
        // privilege.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

} // namespace

TEST(DVDToolFailure, MenuMakerClampsRefusesAndReportsSpumuxFailures)
{
    TestFolder folder;
    const QString video = menuVideo(folder);
    auto dvd = std::make_shared<Trevanel>();
    // Two cases succeed: one inside the menu, and one partly off that is clamped. The other two
    // must fail: one wholly off the menu, and the rainbow highlight that makes spumux stop.
    const MenuMakeCase cases[] = {
        {"inside", QRectF(100, 100, 200, 150), false, ""},
        {"partly off the menu: clamped", QRectF(600, -50, 400, 200), false, ""},
        {"wholly off the menu", QRectF(800, 600, 100, 100), false, "outside the menu"},
        {"too many colours", QRectF(100, 100, 200, 150), true, "spumux stopped unexpectedly"},
    };
    for (const MenuMakeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto menu = menuWithButton(c.button);
        // Every case writes the same path, so it is removed first; otherwise the isFile check
        // would see an earlier case's output.
        const QString path = folder.file(QStringLiteral("menu0.dvd"));
        QFile::remove(path);
        std::shared_ptr<DVDMenuImageGenerator> generator = std::make_shared<DVDMenuLayerImageGenerator>(menu, dvd->dvdVideoSize());
        // Only the rainbow case swaps in the many-coloured generator; every other case uses the
        // layer generator.
        if (c.rainbow)
            generator = std::make_shared<RainbowGenerator>(menu, dvd->dvdVideoSize());
        DVDMenuMake maker;
        maker.makeMenu(menu, dvd, path, video, folder.path(), generator);
        HLJobState state;
        const bool ok = maker.start(state);
        // An empty reason means success: QByteArray("") is empty, so the expected result is true.
        EXPECT_EQ(ok, QByteArray(c.reason).isEmpty()) << maker.errorString().toStdString();
        EXPECT_EQ(QFileInfo(path).isFile(), ok);
        if (!ok) {
            EXPECT_TRUE(maker.errorString().contains(QString::fromLatin1(c.reason))) << maker.errorString().toStdString();
        }
        // After each case the folder holds only the input video, plus menu0.dvd on success. No
        // work files remain, and no partial output after a failure.
        EXPECT_EQ(entriesOf(folder.path()), QStringList({QStringLiteral("menu-video.mpg")}) + (ok ? QStringList{QStringLiteral("menu0.dvd")} : QStringList()));
    }
}

TEST(DVDToolFailure, ErrLineFailsATool_EvenWithExitCodeZero)
{
    TestFolder folder;
    const QString video = menuVideo(folder);
    // spumux exits with 0 when it cannot open a picture; only its "ERR:" line tells.
    MediaFixtures::writeBytes(folder.file(QStringLiteral("spu.xml")),
                              "<subpictures><stream><spu start=\"00:00:00.00\" highlight=\"missing.png\">"
                              "<button name=\"b0\" x0=\"10\" y0=\"10\" x1=\"40\" y1=\"40\"/></spu></stream></subpictures>");
    DVDToolProcess tool;
    DVDToolProcess::Request request;
    request.program = QStringLiteral("spumux");
    request.arguments = {QStringLiteral("-m"), QStringLiteral("dvd"), QStringLiteral("spu.xml")};
    request.workFolder = folder.path();
    // spumux takes its video format from this variable; NTSC matches the menu video made above.
    request.environment = {{QStringLiteral("VIDEO_FORMAT"), QStringLiteral("NTSC")}};
    request.inputFile = video;
    request.outputFile = folder.file(QStringLiteral("out.mpg"));
    // spumux exits with 0 here, so run must see the "ERR:" line to fail, and must carry the tool's
    // own message in errorString.
    EXPECT_FALSE(tool.run(request));
    EXPECT_TRUE(tool.errorString().contains(QStringLiteral("Unable to open file missing.png")))
        << tool.errorString().toStdString();
}

TEST(DVDToolFailure, CancelEndsTheRunningTool)
{
    DVDToolProcess tool;
    DVDToolProcess::Request request;
    request.program = QStringLiteral("yes"); // prints until stopped
    int lines = 0;
    // The callback gets each output line. The counter makes cancel happen once, on the first line,
    // while the tool is surely still running. The run must then return false with the reason
    // "Cancelled".
    EXPECT_FALSE(tool.run(request, [&](const QString &) {
        if (++lines == 1)
            tool.cancel();
    }));
    EXPECT_EQ(tool.errorString(), QStringLiteral("Cancelled"));
}

TEST(DVDToolFailure, FolderAndImageMakersReportTheirToolsReasons)
{
    TestFolder folder;
    const auto dvd = DVDTestDisc::disc(folder, {});
    BurnDVDWorkflow workflow(folder.file(QStringLiteral("work")));
    HLJobState workflowState;
    const QString disc = folder.file(QStringLiteral("disc"));
    // A complete DVD folder is made first; the two image makers below take it as their input.
    ASSERT_TRUE(workflow.make(dvd, disc, workflowState)) << workflowState.errorString().toStdString();

    // A work folder that holds a DVD folder already is not written into.
    const QString work = folder.file(QStringLiteral("used"));
    QDir().mkpath(work + QStringLiteral("/dvd.dvdmedia"));
    // A file is placed inside the existing DVD folder so the check below can show it was not
    // overwritten or removed.
    MediaFixtures::writeBytes(work + QStringLiteral("/dvd.dvdmedia/keep"), "old");
    DVDFSMake author;
    author.dvd(dvd, work);
    HLJobState authorState;
    EXPECT_FALSE(author.start(authorState));
    EXPECT_TRUE(author.errorString().contains(QStringLiteral("already there")));
    EXPECT_EQ(MediaFixtures::readBytes(work + QStringLiteral("/dvd.dvdmedia/keep")), QByteArray("old"));

    // More than 32 characters of volume name.
    DVDImageMake tooLong;
    // The name is 39 characters long, 7 over the limit.
    tooLong.setInputPath(disc);
    tooLong.volume(QStringLiteral("A VOLUME NAME FAR TOO LONG FOR ANY DISC"), folder.path());
    HLJobState tooLongState;
    EXPECT_FALSE(tooLong.start(tooLongState));
    EXPECT_TRUE(tooLong.errorString().contains(QStringLiteral("too long"))) << tooLong.errorString().toStdString();
    // The refused image leaves no dvd.iso behind in the output folder.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("dvd.iso"))));

    // A full disk: the image does not fit the space left.
    DVDImageMake full;
    full.setInputPath(disc);
    full.volume(QStringLiteral("FULL"), folder.path());
    bool ok = true;
    {
        // 64 KB is far below the size of the image. The limit's scope closes before the checks, so
        // the test's own later writes are not limited.
        const FileSizeLimit limit(64 * 1024);
        HLJobState fullState;
        ok = full.start(fullState);
    }
    EXPECT_FALSE(ok);
    // The reason names genisoimage, the tool whose write hit the limit.
    EXPECT_TRUE(full.errorString().contains(QStringLiteral("genisoimage"))) << full.errorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("dvd.iso"))));
}

TEST(DVDWorkflowFailure, DestinationStaysAsItWas)
{
    TestFolder folder;
    const auto dvd = DVDTestDisc::disc(folder, {});

    // A file where the destination's folder must be.
    MediaFixtures::writeBytes(folder.file(QStringLiteral("blocker")), "a file");
    BurnDVDWorkflow blocked(folder.file(QStringLiteral("work")));
    HLJobState blockedState;
    // "blocker" is a file, so the destination's parent cannot be made. The make fails, the file
    // keeps its bytes, and the work folder is removed.
    EXPECT_FALSE(blocked.make(dvd, folder.file(QStringLiteral("blocker/My Disc")), blockedState));
    EXPECT_FALSE(blockedState.errorString().isEmpty());
    EXPECT_EQ(MediaFixtures::readBytes(folder.file(QStringLiteral("blocker"))), QByteArray("a file"));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("work"))));

    // A name that is taken gets a free one; what was there is kept.
    QDir().mkpath(folder.file(QStringLiteral("out/My Disc")));
    MediaFixtures::writeBytes(folder.file(QStringLiteral("out/My Disc/mine.txt")), "mine");
    BurnDVDWorkflow taken(folder.file(QStringLiteral("work")));
    HLJobState takenState;
    ASSERT_TRUE(taken.make(dvd, folder.file(QStringLiteral("out/My Disc")), takenState)) << takenState.errorString().toStdString();
    // The free name appends a counter straight after the taken one, with no space: "My Disc"
    // becomes "My Disc1".
    EXPECT_EQ(taken.resultPath(), folder.file(QStringLiteral("out/My Disc1")));
    EXPECT_EQ(entriesOf(folder.file(QStringLiteral("out/My Disc"))), QStringList{QStringLiteral("mine.txt")});
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("out/My Disc1/VIDEO_TS/VIDEO_TS.IFO"))));

    // A full disk while the image is written.
    const QString iso = folder.file(QStringLiteral("out/disc.iso"));
    BurnDVDWorkflow full(folder.file(QStringLiteral("work")));
    HLJobState fullState;
    bool ok = true;
    {
        const FileSizeLimit limit(64 * 1024);
        // The image is made from the folder the previous make produced, under the same 64 KB
        // limit.
        ok = full.makeIso(taken.resultPath(), iso, QStringLiteral("Disc"), fullState);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fullState.errorString().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(iso));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("work"))));
}

namespace {

// A title's picture source that cancels the job once its video is being converted.
class CancellingSource : public MovieSource
{
public:
    explicit CancellingSource(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    bool hasVideo() const override { return true; }
    bool hasAudio() const override { return false; }
    qint64 duration() const override { return 2 * zk_default_time_base(); }
    void setCurrentTime(qint64) override {}
    // Returning false means there are no audio samples, which agrees with hasAudio.
    bool readSample(float *, int, int) override { return false; }
    void decodeImageAtTime(HLMediaTime time, const FrameAction &action, bool) override
    {
        // Frames up to half a second pass untouched, so conversion is under way before the cancel
        // fires. Each call still delivers a frame through action, including the calls after the
        // cancel.
        if (time > HLMediaTime::fromSeconds(0.5))
            m_cancel();
        QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::darkCyan);
        action(std::make_shared<ZKMovieImage>(image, time));
    }

private:
    std::function<void()> m_cancel;
};

} // namespace

TEST(DVDWorkflowCancel, CancelLeavesNothingBehind)
{
    TestFolder folder;
    const auto dvd = DVDTestDisc::disc(folder, {});
    const QString iso = folder.file(QStringLiteral("out/disc.iso"));

    // While a title is converted.
    HLJob *running = nullptr;
    auto chapter = std::make_shared<DVDChapterVideo>();
    // The lambda reads running by reference. It is set at the job's construction below, before
    // runHere starts conversion, so it is not null when the source calls it.
    chapter->setMovies({ZKSegmentMovie::movieWithFFmovie(std::make_shared<CancellingSource>([&] { running->cancel(); }))});
    auto title = std::make_shared<DVDTitleVideo>();
    title->setChapters({chapter});
    const auto cancelled = DVDTestDisc::disc(folder, {});
    // This disc comes from the default recipe with its titles replaced by the single cancelling
    // title.
    cancelled->setTitles({title});
    auto output = DVDOutputJob::iso(cancelled, iso, QStringLiteral("Disc"));
    HLJob job([&](HLJobState &state) { return output->run(state); });
    running = &job;
    EXPECT_FALSE(job.runHere());
    EXPECT_EQ(job.state().outcome(), HLJobState::Outcome::Cancelled);
    // A cancel during conversion must leave neither the output folder nor any work temporaries.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("out"))));
    expectNoTemporaries();

    // Before each stage.
    BurnDVDWorkflow workflow(folder.file(QStringLiteral("work")));
    HLJobState workflowState;
    // The state is cancelled before any stage starts. Both make and makeIso must then refuse at
    // once with "Cancelled" and create no folders.
    workflowState.cancel();
    EXPECT_FALSE(workflow.make(dvd, folder.file(QStringLiteral("out/My Disc")), workflowState));
    EXPECT_FALSE(workflow.makeIso(folder.path(), iso, QStringLiteral("Disc"), workflowState));
    EXPECT_EQ(workflowState.errorString(), QStringLiteral("Cancelled"));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("out"))));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("work"))));
}

namespace {

class ScriptedQuestions : public BurnDVDWorkflowQuestions
{
public:
    int retries = 0;
    std::vector<bool> couldRetry;
    QStringList outcomes;

    bool askRetry(const std::function<bool()> &canRetry) override
    {
        // Records whether a retry was possible each time the workflow asks, so the test can check
        // how often and when it asked.
        couldRetry.push_back(canRetry());
        // The post-decrement answers yes while retries stay above zero: with retries at 1 the
        // first ask retries and a second ask would not.
        return retries-- > 0;
    }
    void showOutcome(const QString &message, const QString &information) override
    {
        outcomes << (information.isEmpty() ? message : message + QStringLiteral(": ") + information);
    }
    void showBurned() override { outcomes << QStringLiteral("DVD Burn Success"); }
};

} // namespace

TEST(DVDBurnFailure, ChecksTheDiscAndRetriesAFailedBurn)
{
    TestFolder folder;
    const QString iso = folder.file(QStringLiteral("disc.iso"));
    // The image is 4096 bytes; the space cases are measured against this size.
    MediaFixtures::writeBytes(iso, QByteArray(4096, 'x'));
    struct Case
    {
        const char *name;
        bool present;
        bool blank;
        qint64 space;
        int failures;
        int retries;
        bool burned;
        const char *reason;
        QStringList outcomes;
    };
    const Case cases[] = {
        {"no disc", false, true, 1 << 20, 0, 0, false, "No disc,please insert a blank disc.", {}},
        {"not blank", true, false, 1 << 20, 0, 0, false, "Disc not blank,please insert a blank disc.", {}},
        {"no space: as large as the image", true, true, 4096, 0, 0, false, "Disc space is not enough.", {}},
        {"fails, not retried", true, true, 1 << 20, 1, 0, false, "Write error", {}},
        {"fails, then retried", true, true, 1 << 20, 1, 1, true, "", {QStringLiteral("DVD Burn Success")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto drive = std::make_shared<FakeDrive>();
        drive->present = c.present;
        drive->blank = c.blank;
        drive->space = c.space;
        drive->failures = c.failures;
        auto burner = std::make_shared<DVDBurn>();
        burner->setDevice(drive);
        auto questions = std::make_shared<ScriptedQuestions>();
        questions->retries = c.retries;
        BurnDVDWorkflow workflow(folder.file(QStringLiteral("work")));
        HLJobState workflowState;
        workflow.setQuestions(questions);
        EXPECT_EQ(workflow.burn(iso, burner, workflowState), c.burned);
        EXPECT_EQ(workflow.burnSuccess(), c.burned);
        EXPECT_EQ(workflowState.errorString(), QString::fromLatin1(c.reason));
        EXPECT_EQ(questions->outcomes, c.outcomes);
        // Retry is offered while a blank disc with room is in the drive.
        EXPECT_EQ(questions->couldRetry, std::vector<bool>(size_t(c.failures), true));
        // A burn is only attempted when the disc is present, blank and larger than 4096 bytes.
        // Then the count is one first attempt plus the retries used. For example, "fails, then
        // retried" gives 1 + min(1, 1) = 2.
        EXPECT_EQ(drive->burns.load(), c.present && c.blank && c.space > 4096 ? 1 + std::min(c.failures, c.retries) : 0);
    }
}

TEST(DVDBurnFailure, CancelWhileBurningEndsWithoutRetry)
{
    TestFolder folder;
    const QString iso = folder.file(QStringLiteral("disc.iso"));
    MediaFixtures::writeBytes(iso, QByteArray(4096, 'x'));
    auto drive = std::make_shared<FakeDrive>();
    // The fake drive's write waits until the job is cancelled, so the cancel below always lands
    // during a burn.
    drive->holdUntilCancelled = true;
    auto burner = std::make_shared<DVDBurn>();
    burner->setDevice(drive);
    auto questions = std::make_shared<ScriptedQuestions>();
    questions->retries = 1;
    BurnDVDWorkflow workflow(folder.file(QStringLiteral("work")));
    HLJobState workflowState;
    workflow.setQuestions(questions);
    std::thread canceller([&] {
        // Waiting until a burn has begun and progress has moved makes sure the cancel comes while
        // writing, not before the burn starts.
        while (drive->burns == 0 || workflowState.progress() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        workflowState.cancel();
    });
    EXPECT_FALSE(workflow.burn(iso, burner, workflowState));
    canceller.join();
    EXPECT_EQ(workflowState.errorString(), QStringLiteral("Cancelled"));
    // A cancel offers no retry even though one retry was scripted. Only "DVD Burn Failed" is
    // shown, after exactly one burn.
    EXPECT_TRUE(questions->couldRetry.empty());
    EXPECT_EQ(questions->outcomes, QStringList{QStringLiteral("DVD Burn Failed")});
    EXPECT_EQ(drive->burns.load(), 1);
}

TEST(DVDBurnFailure, FailedWriteOnALibburnDriveGivesItsReason)
{
    TestFolder folder;
    const QString iso = folder.file(QStringLiteral("disc.iso"));
    // The 1 MiB image is sixteen times the 64 KB limit set below.
    MediaFixtures::writeBytes(iso, QByteArray(1024 * 1024, 'x'));
    auto burner = std::make_shared<DVDBurn>();
    burner->setDevice(std::make_shared<DVDLibburnDevice>(QStringLiteral("stdio:") + folder.file(QStringLiteral("disc.img")),
                                                         QStringLiteral("file")));
    BurnDVDWorkflow workflow(folder.file(QStringLiteral("work")));
    HLJobState workflowState;
    bool ok = true;
    {
        // The pseudo-drive's file cannot grow past 64 KB: the write fails part way.
        const FileSizeLimit limit(64 * 1024);
        ok = workflow.burn(iso, burner, workflowState);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(workflow.burnSuccess());
    EXPECT_TRUE(burner->isFailed());
    EXPECT_FALSE(workflowState.errorString().isEmpty());
    // The reason comes from the failed write, not from a cancel.
    EXPECT_NE(workflowState.errorString(), QStringLiteral("Cancelled"));
}

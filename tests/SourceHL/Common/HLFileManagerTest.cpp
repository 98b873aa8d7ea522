/*
 * Tests run HLTempSession and HLFileManager against the real file system, using folders from
 * TestFolder. The anonymous-namespace helpers build the fixtures. ScopedEnv swaps an environment
 * variable and restores it. modeOf reads permission bits. deadPid and writeDeadLock forge a lock
 * file like one left by a process that has ended. The tests check several things: private 0700
 * session folders with a sibling ".lock", start-up removal of stale sessions, naming and removal
 * of temp files, numbered output paths, link handling, and default folders derived from HOME and
 * the XDG variables.
 */
#include "SourceHL/Common/HLFileManager.h"
#include "SourceHL/Common/HLTempSession.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for the scope of a test.
class ScopedEnv
{
public:
    // Keeps any earlier value before overwriting, since setenv's last argument 1 replaces an
    // existing value.
    ScopedEnv(const char *name, const QString &value)
        : m_name(name)
    {
        if (const char *old = getenv(name))
            m_old = QByteArray(old);
        setenv(name, QFile::encodeName(value).constData(), 1);
    }
    ~ScopedEnv()
    {
        // An unset variable is unset again rather than left set to an empty string.
        if (m_old)
            setenv(m_name, m_old->constData(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is stored, so the caller's string must outlive the object; the string
    // literals used here do.
    const char *m_name;
    std::optional<QByteArray> m_old;
};

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    // Masking with 0777 drops the file type and the setuid, setgid and sticky bits, so a directory
    // compares equal to mode_t(0700). If stat fails, the zeroed struct gives 0 after the recorded
    // failure.
    return info.st_mode & 0777;
}

void writeFile(const QString &path, const QByteArray &data = "x")
{
    QFile file(path);
    // ASSERT in a void helper returns from the helper only; the calling test keeps running.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// The pid of a process that has ended.
qint64 deadPid()
{
    // $$ expands to the shell's own pid, so the printed number names a process that has exited.
    const ChildProcess shell = ChildProcess::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")}, true);
    EXPECT_EQ(shell.exitCode, 0);
    // trimmed() drops the trailing newline; unparsable output gives 0.
    return shell.output.trimmed().toLongLong();
}

// A lock file like the one a session of a process that has died leaves behind.
void writeDeadLock(const QString &lockPath)
{
    const QString probe = lockPath + QStringLiteral(".probe");
    QByteArray contents;
    {
        // A real QLockFile on a neighbouring path yields contents in QLockFile's own format, with
        // this process's pid on the first line. Leaving the scope unlocks it, which removes the
        // probe file.
        QLockFile lock(probe);
        ASSERT_TRUE(lock.tryLock(0));
        QFile file(probe);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    const qsizetype endOfPid = contents.indexOf('\n');
    // Requires a non-empty first line before it is replaced.
    ASSERT_GT(endOfPid, 0);
    // Only the bytes before the first newline change: "1234\nrest" becomes "<ended pid>\nrest".
    contents.replace(0, endOfPid, QByteArray::number(deadPid()));
    // Written as a plain file and never locked, so nothing holds it.
    writeFile(lockPath, contents);
}

} // namespace

TEST(HLTempSession, PrivateFolderWithLockThatGoesAwayWithTheSession)
{
    TestFolder folder;
    // Two levels below the test folder, so the session must create missing parents with mode 0700.
    const QString root = folder.file(QStringLiteral("cache/sessions"));
    QString path;
    {
        HLTempSession session(root);
        ASSERT_TRUE(session.isValid());
        path = session.path();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(root).absoluteFilePath());
        EXPECT_EQ(modeOf(root), mode_t(0700));
        EXPECT_EQ(modeOf(path), mode_t(0700));
        // The lock sits beside the session folder as path + ".lock", not inside it.
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".lock")));
        // A file inside shows that removal on destruction is recursive.
        writeFile(path + QStringLiteral("/work.tmp"));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
}

TEST(HLTempSession, StartRemovesOnlySessionsWhoseProcessIsGone)
{
    TestFolder folder;
    const QString root = folder.file(QStringLiteral("sessions"));
    // A unique_ptr lets the test end this session partway through with reset().
    auto live = std::make_unique<HLTempSession>(root);
    ASSERT_TRUE(live->isValid());
    writeFile(live->path() + QStringLiteral("/busy.m4a"));

    // Nested content plus a lock naming an ended pid; both must be removed.
    const QString dead = root + QStringLiteral("/session-1");
    ASSERT_TRUE(QDir().mkpath(dead + QStringLiteral("/convert-timeline-audio")));
    writeFile(dead + QStringLiteral("/convert-timeline-audio/old.m4a"));
    writeDeadLock(dead + QStringLiteral(".lock"));
    const QString orphan = root + QStringLiteral("/session-2"); // its lock never got written
    ASSERT_TRUE(QDir().mkpath(orphan));
    // Its process has ended, but its lock is held still (by a program it started, which
    // inherited the lock and may still use the folder).
    const QString inherited = root + QStringLiteral("/session-3");
    ASSERT_TRUE(QDir().mkpath(inherited));
    writeFile(inherited + QStringLiteral("/busy.m4a"));
    writeDeadLock(inherited + QStringLiteral(".lock"));
    // A second descriptor takes an exclusive flock on the forged lock. LOCK_NB makes a failure
    // show at once instead of blocking. O_CLOEXEC keeps the descriptor out of child processes.
    const int held = ::open(QFile::encodeName(inherited + QStringLiteral(".lock")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The guard is created before the flock, so the descriptor is closed, releasing the lock, even
    // if that assertion fails.
    const auto closeHeld = qScopeGuard([held] { ::close(held); });
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // Entries not shaped like a session folder, or its lock, must survive the sweep.
    const QStringList unrelated = {root + QStringLiteral("/notes"), root + QStringLiteral("/session-abc"),
                                   root + QStringLiteral("/session-9.lock.rmlock")};
    for (const QString &path : unrelated)
        ASSERT_TRUE(QDir().mkpath(path));

    // Constructing another session in the same root triggers the sweep checked below.
    HLTempSession second(root);
    ASSERT_TRUE(second.isValid());
    EXPECT_NE(second.path(), live->path());
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(dead + QStringLiteral(".lock")));
    EXPECT_FALSE(QFileInfo::exists(orphan));
    // Kept because the flock is still held, although the pid in the lock has ended.
    EXPECT_TRUE(QFileInfo::exists(inherited + QStringLiteral("/busy.m4a")));
    EXPECT_TRUE(QFileInfo::exists(inherited + QStringLiteral(".lock")));
    for (const QString &path : unrelated)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(live->path() + QStringLiteral("/busy.m4a")));

    // A session that ends cleanly leaves nothing behind; the live one is still spared.
    const QString livePath = live->path();
    // Destroying the first session removes its folder.
    live.reset();
    EXPECT_FALSE(QFileInfo::exists(livePath));
    // A direct sweep must spare the second session, which is still alive.
    HLTempSession::removeStaleSessions(root);
    EXPECT_TRUE(QFileInfo::exists(second.path()));
}

TEST(HLFileManager, TempFilesAreUniqueAndInsideThisSession)
{
    const QString session = HLFileManager::temporaryDirectory();
    ASSERT_FALSE(session.isEmpty());
    // Under the cache folder, the test program's own (tests/support/PrivateUser).
    EXPECT_TRUE(session.startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + QLatin1Char('/')));
    // The process-wide session folder is private (0700), like one made directly.
    EXPECT_EQ(modeOf(session), mode_t(0700));

    const QString job = HLFileManager::tempFileDirectory(QStringLiteral("convert-timeline-audio"));
    EXPECT_EQ(job, session + QStringLiteral("/convert-timeline-audio"));
    // tempFileDirectory only builds the path; the folder appears with the first temp file.
    EXPECT_FALSE(QFileInfo::exists(job));

    const QString first = HLFileManager::tempFilePath(QStringLiteral("convert-timeline-audio"), QStringLiteral("m4a"));
    const QString second = HLFileManager::tempFilePath(QStringLiteral("convert-timeline-audio"), QStringLiteral("m4a"));
    // Each call creates a new empty file, so two calls never return the same name.
    EXPECT_NE(first, second);
    for (const QString &path : {first, second}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.isFile()) << path.toStdString();
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.absolutePath(), job);
        // Eight characters of name plus ".m4a": 12 in all.
        EXPECT_EQ(info.fileName().size(), 8 + 4);
        EXPECT_TRUE(path.endsWith(QStringLiteral(".m4a")));
    }

    const QString work = HLFileManager::tempFilePath(QStringLiteral("dvd-maker-temp"), QStringLiteral("dir"));
    EXPECT_TRUE(work.endsWith(QStringLiteral(".dir")));
    // The extension "dir" still yields a plain file, not a folder.
    EXPECT_TRUE(QFileInfo(work).isFile());
    const QString wide = HLFileManager::tempFilePath(QStringLiteral("dvd-maker-temp"), QStringLiteral("végé"));
    // A non-ASCII extension is kept as given after the dot.
    EXPECT_TRUE(wide.endsWith(QStringLiteral("/") + QFileInfo(wide).baseName() + QStringLiteral(".végé")));
    EXPECT_TRUE(QFileInfo(wide).isFile());

    // Removes one job's folder; files of other jobs stay.
    HLFileManager::removeTempFile(QStringLiteral("convert-timeline-audio"));
    EXPECT_FALSE(QFileInfo::exists(job));
    EXPECT_TRUE(QFileInfo::exists(work));

    HLFileManager::removeTempFiles();
    EXPECT_TRUE(QDir(session).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFileInfo::exists(session + QStringLiteral(".lock")));
    EXPECT_FALSE(HLFileManager::tempFilePath(QStringLiteral("again"), QStringLiteral("tmp")).isEmpty());

    const QString tooLong = HLFileManager::tempFilePath(QString(2100, QLatin1Char('n')), QStringLiteral("tmp"));
    // A 2100-character job name makes tempFilePath fail with an empty string rather than a path.
    EXPECT_TRUE(tooLong.isEmpty());
}

TEST(HLFileManager, NumberedPathsAndFolderTests)
{
    TestFolder folder;
    const QString a = folder.file(QStringLiteral("a"));
    // With no extension ".mov" is added. Numbers go before the extension: a.mov and a1.mov taken
    // gives a2.mov, and Show.mp4 gives Show1.mp4.
    EXPECT_EQ(HLFileManager::fullPathWithNumberIncreaseIfExist(a), a + QStringLiteral(".mov"));
    writeFile(folder.file(QStringLiteral("a.mov")));
    writeFile(folder.file(QStringLiteral("a1.mov")));
    EXPECT_EQ(HLFileManager::fullPathWithNumberIncreaseIfExist(a), folder.file(QStringLiteral("a2.mov")));
    writeFile(folder.file(QStringLiteral("Show.mp4")));
    EXPECT_EQ(HLFileManager::fullPathWithNumberIncreaseIfExist(folder.file(QStringLiteral("Show.mp4"))),
              folder.file(QStringLiteral("Show1.mp4")));

    const QString target = folder.file(QStringLiteral("target"));
    const QString link = folder.file(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(target));
    writeFile(target + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    // isDirectoryAtPath follows the link; isSymbolicLinkFileAtPath is true only for the link
    // itself and false for a missing path.
    EXPECT_TRUE(HLFileManager::isDirectoryAtPath(link));
    EXPECT_TRUE(HLFileManager::isSymbolicLinkFileAtPath(link));
    EXPECT_FALSE(HLFileManager::isSymbolicLinkFileAtPath(target));
    EXPECT_FALSE(HLFileManager::isDirectoryAtPath(folder.file(QStringLiteral("a.mov"))));
    EXPECT_FALSE(HLFileManager::isDirectoryAtPath(folder.file(QStringLiteral("none"))));
    EXPECT_FALSE(HLFileManager::isSymbolicLinkFileAtPath(folder.file(QStringLiteral("none"))));

    // Clearing a path that is a link removes the link, never what it points to.
    HLFileManager::prepareForCreateFilePath(link);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/keep.txt")));
    const QString nested = folder.file(QStringLiteral("x/y/out.mov"));
    // Creates the missing parents x/y for the file about to be written.
    HLFileManager::prepareForCreateFilePath(nested);
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("x/y"))).isDir());
    // An existing directory at the path is removed, contents included.
    HLFileManager::prepareForCreateFilePath(target);
    EXPECT_FALSE(QFileInfo::exists(target));

    const QString file = folder.file(QStringLiteral("a.mov"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // The time is set three days back, so touchFile's update clears the 60-second check.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    old.close();
    HLFileManager::touchFile(file);
    EXPECT_LT(QFileInfo(file).lastModified().secsTo(QDateTime::currentDateTime()), 60);
    // touchFile does not create a missing file.
    HLFileManager::touchFile(folder.file(QStringLiteral("absent")));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("absent"))));
}

TEST(HLFileManager, DefaultLocationsInTheUsersFolders)
{
    TestFolder home;
    // HOME and the XDG variables point into the test folder; the ScopedEnv objects restore them in
    // reverse order at the end of the test.
    const ScopedEnv homeEnv("HOME", home.path());
    const ScopedEnv configEnv("XDG_CONFIG_HOME", home.file(QStringLiteral(".config")));
    const ScopedEnv dataEnv("XDG_DATA_HOME", home.file(QStringLiteral(".local/share")));
    const QString app = QCoreApplication::applicationName();
    ASSERT_FALSE(app.isEmpty());

    // The videos folder is a link: paths come back through the link's target.
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("disk/videos"))));
    // Videos is a link to disk/videos, so expected paths go through the target.
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("disk/videos")), home.file(QStringLiteral("Videos"))));
    const QString movies = home.file(QStringLiteral("disk/videos/") + app);
    EXPECT_EQ(HLFileManager::defaultOutputPath(), movies);
    EXPECT_EQ(HLFileManager::defaultOutputVideoPath(), movies);
    EXPECT_EQ(HLFileManager::defaultSaveDocumentPath(), movies);
    EXPECT_TRUE(QFileInfo(movies).isDir());
    // The record path is only built; no file is created.
    EXPECT_EQ(HLFileManager::defaultRecordPath(), movies + QStringLiteral("/RecordWavePath.mov"));
    EXPECT_FALSE(QFileInfo::exists(HLFileManager::defaultRecordPath()));
    EXPECT_EQ(HLFileManager::projectPath(), movies + QStringLiteral("/project"));
    EXPECT_EQ(HLFileManager::libraryPath(), movies + QStringLiteral("/library"));
    EXPECT_TRUE(QFileInfo(movies + QStringLiteral("/library")).isDir());

    // The music folder is created as well as named.
    EXPECT_EQ(HLFileManager::defaultOutputMusicPath(), home.file(QStringLiteral("Music/") + app));
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("Music/") + app)).isDir());

    // The user's own names for the folders (user-dirs.dirs) are honoured.
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral(".config"))));
    // user-dirs.dirs moves the pictures folder to $HOME/Bilder, and the screenshot path follows
    // it.
    writeFile(home.file(QStringLiteral(".config/user-dirs.dirs")), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(HLFileManager::defaultOutputScreenshotPath(), home.file(QStringLiteral("Bilder/") + app));

    const QString support = HLFileManager::applicationSupportPath();
    EXPECT_TRUE(support.startsWith(home.file(QStringLiteral(".local/share/"))));
    EXPECT_TRUE(support.endsWith(app));
    // applicationSupportPath names its folder under XDG_DATA_HOME without creating it.
    EXPECT_FALSE(QFileInfo::exists(support));
}

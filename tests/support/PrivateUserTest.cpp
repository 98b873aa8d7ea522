#include "tests/support/ChildProcess.h"
#include "tests/support/TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The home PrivateUser made for this program: in the temporary folder, named for it.
QString privateHome()
{
    const QString tmp = qEnvironmentVariableIsEmpty("TMPDIR") ? QStringLiteral("/tmp") : qEnvironmentVariable("TMPDIR");
    return QDir(tmp).filePath(QStringLiteral("slideshow-test-home-%1-").arg(getpid()));
}

// Every user folder a test or a program it starts may write to is inside the program's own
// home, never the real user's.
TEST(PrivateUser, HomeAndEveryUserFolderAreTheProgramsOwn)
{
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_TRUE(home.startsWith(privateHome())) << home.toStdString();
    EXPECT_TRUE(QFileInfo(home).isDir());
    const struct
    {
        const char *variable;
        const char *under;
    } folders[] = {
        {"XDG_CONFIG_HOME", "/.config"},   {"XDG_CACHE_HOME", "/.cache"}, {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_STATE_HOME", "/.local/state"}, {"XDG_RUNTIME_DIR", ""},
    };
    for (const auto &f : folders) {
        SCOPED_TRACE(f.variable);
        const QString folder = qEnvironmentVariable(f.variable);
        EXPECT_EQ(folder.toStdString(), (home + QString::fromUtf8(f.under)).toStdString());
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    for (const auto location : {QStandardPaths::HomeLocation, QStandardPaths::GenericConfigLocation,
                                QStandardPaths::GenericCacheLocation, QStandardPaths::GenericDataLocation,
                                QStandardPaths::RuntimeLocation}) {
        SCOPED_TRACE(int(location));
        EXPECT_TRUE(QStandardPaths::writableLocation(location).startsWith(home))
            << QStandardPaths::writableLocation(location).toStdString();
    }
}

// A process number that was a program's and is no one's now.
pid_t endedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A test program killed at its timeout leaves its home; the next one to start removes it, and
// never the home of a program that runs, nor a folder not named as a home, nor the home of an
// ended program whose lock is still held (by a program it started, which inherited the lock
// and may still use the home).
TEST(PrivateUser, HomesOfEndedProgramsGoWhenTheNextStarts)
{
    TestFolder tmp;
    const QStringList names = {
        QStringLiteral("slideshow-test-home-%1-Ab12Cd").arg(endedProcess()), // left by a killed program
        QStringLiteral("slideshow-test-home-%1-Ef34Gh").arg(getpid()),       // this running program's
        QStringLiteral("slideshow-test-home-Ij56Kl"),                        // no program named
        QStringLiteral("other-%1").arg(endedProcess()),
        QStringLiteral("slideshow-test-home-%1-Mn78Op").arg(endedProcess()), // its lock held
    };
    for (const QString &name : names)
        ASSERT_TRUE(QDir(tmp.path()).mkpath(name + "/.config"));
    const int held = open(QFile::encodeName(QDir(tmp.path()).filePath(names.last())).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const auto closeHeld = qScopeGuard([held] { close(held); });
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    // Another test program starting there, running no test.
    const ChildProcess next = ChildProcess::run(QCoreApplication::applicationFilePath(),
                                                {QStringLiteral("--gtest_filter=-*")}, true,
                                                {QStringLiteral("TMPDIR=") + tmp.path()});
    ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
    QStringList left = QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    QStringList kept = names.mid(1);
    kept.sort();
    EXPECT_EQ(left.join(", ").toStdString(), kept.join(", ").toStdString()) << "its own home goes with it too";
}

} // namespace

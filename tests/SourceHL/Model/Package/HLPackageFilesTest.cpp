/*
 * Tests for HLPackageFiles: swapping a staged folder with a package, either in one exchange or by
 * renames, moving a folder into a free place, flushing a tree, and removing a tree without
 * following its links. Each test works inside its own TestFolder, using the small helpers below to
 * write, read and link files. The last test runs the removal in a child process as an ordinary
 * user. That way a folder without write permission really cannot be emptied, and what stays behind
 * can then be checked.
 */
#include "PackageTestSupport.h"

#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLPackageFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Parent folders are made first. On an open failure, ASSERT_TRUE returns from this helper and
// fails the test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file gives an empty array, so the comparisons fail rather than stop the
// test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The target need not exist, which is what the dangling-link case needs.
void makeLink(const QString &to, const QString &at)
{
    ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

// QFileInfo::exists follows links, so a dangling link would count as absent; the isSymLink check
// counts the link itself.
bool isThere(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Both ways of swapping: in one step, and by renames where the system has no exchange.
TEST(HLPackageFiles, SwapsPutTheNewFolderInPlaceAndKeepTheOld)
{
    // The same checks run over both functions, with SCOPED_TRACE naming the way in any failure.
    const std::pair<const char *, std::function<void(const QString &, const QString &)>> ways[] = {
        {"exchange", HLPackageFiles::exchange},
        {"renames", HLPackageFiles::exchangeByRenames},
    };
    for (const auto &[name, swap] : ways) {
        SCOPED_TRACE(name);
        TestFolder folder;
        const QString target = folder.file("Trip.qlbyprj");
        writeFile(target + "/ProjectData", "old");
        const QString building = HLPackageFiles::makeFolderBeside(target, "saving");
        EXPECT_TRUE(QFileInfo(building).fileName().startsWith(".Trip.qlbyprj.saving-"));
        writeFile(building + "/ProjectData", "new");
        ASSERT_NO_THROW(swap(building, target));
        EXPECT_EQ(readFile(target + "/ProjectData"), "new");
        // The old contents end up at the staging path, kept rather than deleted.
        EXPECT_EQ(readFile(building + "/ProjectData"), "old");
        // Exactly the package and the kept old folder remain; QDir::Hidden is needed to count the
        // dot-named staging folder.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);

        // A swap that cannot happen leaves both as they were.
        EXPECT_THROW(swap(folder.file("missing"), target), HLPackageError);
        EXPECT_EQ(readFile(target + "/ProjectData"), "new");
    }
}

TEST(HLPackageFiles, MovingIntoPlaceNeverTakesAnotherFoldersPlace)
{
    TestFolder folder;
    const QString target = folder.file("Trip.qlbyprj");
    QDir().mkpath(target); // empty: a plain rename would replace it
    const QString building = HLPackageFiles::makeFolderBeside(target, "saving");
    writeFile(building + "/ProjectData", "new");
    // The target is refused even when it is an empty folder and is left as it was. Once the folder
    // is removed, the same call succeeds.
    EXPECT_THROW(HLPackageFiles::moveIntoPlace(building, target), HLPackageError);
    EXPECT_TRUE(QDir(target).isEmpty());
    ASSERT_TRUE(QDir(target).removeRecursively());
    ASSERT_NO_THROW(HLPackageFiles::moveIntoPlace(building, target));
    EXPECT_EQ(readFile(target + "/ProjectData"), "new");
    EXPECT_NO_THROW(HLPackageFiles::flushTree(target));
    // Flushing a path that does not exist throws instead of passing silently.
    EXPECT_THROW(HLPackageFiles::flushTree(folder.file("missing")), HLPackageError);
}

// A tree is removed from its folders' own descriptors: links in it are removed, never followed,
// and so is a link in its place; what they point to stays.
TEST(HLPackageFiles, RemovingATreeRemovesItsLinksNotWhatTheyPointTo)
{
    TestFolder folder;
    const QString outside = folder.file("outside");
    writeFile(outside + "/kept/photo.jpg", "photo");
    writeFile(outside + "/note.txt", "note");
    const QString tree = folder.file("Old.qlbyprj");
    writeFile(tree + "/ProjectData", "data");
    writeFile(tree + "/Images/1/Source", "source");
    writeFile(tree + "/Images/1/deeper/still/Preview", "preview");
    makeLink(outside + "/kept", tree + "/Images/folder link");
    makeLink(outside + "/note.txt", tree + "/Images/1/file link");
    makeLink(folder.file("nowhere"), tree + "/dangling");
    // A named pipe, an entry that is neither a file nor a folder, goes in the tree as well.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree + "/Images/pipe").constData(), 0644), 0);

    EXPECT_TRUE(HLPackageFiles::removeTree(tree));
    EXPECT_FALSE(isThere(tree));
    EXPECT_EQ(readFile(outside + "/kept/photo.jpg"), "photo");
    EXPECT_EQ(readFile(outside + "/note.txt"), "note");

    const QString link = folder.file("Link.qlbyprj");
    // A link standing where the tree itself would be.
    makeLink(outside, link);
    EXPECT_TRUE(HLPackageFiles::removeTree(link));
    EXPECT_FALSE(isThere(link));
    EXPECT_EQ(readFile(outside + "/kept/photo.jpg"), "photo");
    // Removing a path that is already gone counts as success.
    EXPECT_TRUE(HLPackageFiles::removeTree(folder.file("missing")));
}

// An ordinary user removing a tree with a folder they may not change: everything else goes,
// that folder stays with what is in it (and the folders above it), and the removal says so.
TEST(HLPackageFiles, WhatCannotBeRemovedStaysAndIsReported)
{
    TestFolder folder;
    const QString tree = folder.file("Old.qlbyprj");
    writeFile(tree + "/ProjectData", "data");
    writeFile(tree + "/Images/1/Source", "source");
    writeFile(tree + "/Videos/2/Locked/Video", "video");
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Every folder is opened to other users so the ordinary user can enter and change it; only
    // Locked then loses its write bits.
    for (const QString &each : {folder.path(), tree, tree + "/Images", tree + "/Images/1", tree + "/Videos",
                                tree + "/Videos/2"})
        ASSERT_TRUE(QFile::setPermissions(each, open)) << each.toStdString();
    const QFileDevice::Permissions locked = open & ~(QFileDevice::WriteOwner | QFileDevice::WriteOther);
    ASSERT_TRUE(QFile::setPermissions(tree + "/Videos/2/Locked", locked));

    // Exit code 4 is expected when the removal is partial. In treeOf's keys a trailing slash marks
    // a folder, so Locked stays along with its file and each folder above it.
    const ChildProcess child = ChildProcess::run(PACKAGE_WRITE_CHILD, {"--remove", tree}, true, {kOrdinaryUser});
    EXPECT_EQ(child.exitCode, 4) << child.output.toStdString();
    EXPECT_EQ(treeOf(tree), (QMap<QString, QByteArray>{{"Videos/", {}},
                                                       {"Videos/2/", {}},
                                                       {"Videos/2/Locked/", {}},
                                                       {"Videos/2/Locked/Video", "video"}}));

    // Whoever may change it removes the rest.
    EXPECT_TRUE(HLPackageFiles::removeTree(tree));
    EXPECT_FALSE(isThere(tree));
}

} // namespace

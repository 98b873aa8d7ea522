#include "PackageTestSupport.h"

#include "Platform/Foundation/HLKeyedArchiver.h"
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLPackageFiles.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Resource/HLFileClone.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

using HLProjectPackage::Step;

// The one deep copy serves the save and the export: each copy equals the project, owns its
// objects and does not follow later edits.
TEST_F(PackageTest, CopiesShareNothingWithTheProjectOrEachOther)
{
    std::vector<HLProjectContents> copies;
    const QByteArray data = project.archivedData();
    for (int i = 0; i < 2; ++i)
        ASSERT_NO_THROW(copies.push_back(HLProjectContents::fromArchivedData(data)));
    const qsizetype items = project.timeline->aryItems().size();
    ASSERT_GT(items, 1);
    for (const HLProjectContents &copy : copies) {
        EXPECT_TRUE(SampleProject::sameProject(copy, project));
        EXPECT_NE(copy.timeline, project.timeline);
        EXPECT_NE(copy.textline, project.textline);
        EXPECT_NE(copy.timeline->aryItems()[0], project.timeline->aryItems()[0]);
        EXPECT_NE(copy.resourceItems()[0], project.resourceItems()[0]);
    }
    EXPECT_NE(copies[0].timeline->aryItems()[0], copies[1].timeline->aryItems()[0]);

    project.timeline->remove({project.timeline->aryItems()[0]->strSSID()});
    EXPECT_EQ(copies[0].timeline->aryItems().size(), items);
    EXPECT_EQ(copies[1].timeline->aryItems().size(), items);
}

TEST(HLProjectPackageNames, APathInsideAPackageBelongsToIt)
{
    const struct
    {
        const char *path;
        const char *package;
    } cases[] = {
        {"/home/me/MyShow.qlbyprj", "/home/me/MyShow.qlbyprj"},
        {"/home/me/MyShow.qlbyprj/", "/home/me/MyShow.qlbyprj"},
        {"/home/me/MyShow.qlbyprj/Untitled.qlbyprj", "/home/me/MyShow.qlbyprj/Untitled.qlbyprj"},
        {"/home/me/MyShow.qlbyprj/Images/1/photo.jpg", "/home/me/MyShow.qlbyprj"},
        {"/home/me/MyShow.qlbyprj/../Other", ""},
        {"/home/me/MyShow", ""},
        {"/home/me/.qlbyprj/x", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HLProjectPackage::enclosingPackage(QString::fromUtf8(c.path)), QString::fromUtf8(c.package))
            << c.path;
}

TEST_F(PackageTest, ProjectsReopenAsTheyWereSaved)
{
    const QString package = out.file("Holiday.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    for (const char *entry : {"Audios", "Videos", "Images"})
        EXPECT_TRUE(QFileInfo(QDir(package).filePath(entry)).isDir()) << entry;
    EXPECT_TRUE(HLProjectPackage::isPackage(package));
    EXPECT_TRUE(leftovers(out.path()).isEmpty());

    HLProjectContents opened;
    ASSERT_NO_THROW(opened = HLProjectPackage::read(package));
    EXPECT_TRUE(SampleProject::sameProject(opened, SampleProject::persistentCopy(project)));
    for (const auto &item : opened.resourceItems())
        EXPECT_TRUE(item->strResourceID().startsWith(SourceTypeKeyProj)) << item->strResourceID().toStdString();
    // The save worked on a copy: the live project keeps its identifiers until the window switches it.
    for (const QString &identifier : identifiers())
        EXPECT_TRUE(identifier.startsWith(SourceTypeKeyTemp));

    // Opened from the package, saved onto itself, and saved as another package.
    bindProjectPools(package);
    ASSERT_NO_THROW(HLProjectPackage::write(opened.archivedData(), package));
    HLProjectContents again;
    ASSERT_NO_THROW(again = HLProjectPackage::read(package));
    EXPECT_TRUE(SampleProject::sameProject(again, opened));
    const QString copy = out.file("Holiday copy.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(again.archivedData(), copy));
    EXPECT_TRUE(SampleProject::sameProject(HLProjectPackage::read(copy), opened));
    EXPECT_EQ(treeOf(copy), treeOf(package));
    EXPECT_TRUE(leftovers(out.path()).isEmpty());
}

// A failure anywhere leaves the old package byte for byte, the live identifiers as they were
// and nothing beside it; the message names the project by its own path and says what failed
// and why, never naming the hidden folder the save built in.
TEST_F(PackageTest, AFailedSaveLeavesTheOldPackage)
{
    const QString package = out.file("Holiday.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    const auto before = treeOf(package);
    const QStringList ids = identifiers();

    struct Case
    {
        const char *name;
        HLProjectPackage::WriteHooks hooks;
        const char *said;
    };
    const auto failAt = [](Step failing) {
        HLProjectPackage::WriteHooks hooks;
        hooks.beforeStep = [failing](Step step) {
            if (step == failing)
                throw HLPackageError(QStringLiteral("injected"));
        };
        return hooks;
    };
    HLProjectPackage::WriteHooks unreadable;
    unreadable.copyFolder = [](const QString &, const QString &, QString *reason, int *) {
        *reason = QStringLiteral("Permission denied");
        return false;
    };
    // Faults of the system inside the folder being built, as its calls report them.
    HLProjectPackage::WriteHooks diskFull;
    diskFull.copyFolder = [](const QString &, const QString &, QString *reason, int *error) {
        *reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
        *error = ENOSPC;
        return false;
    };
    HLProjectPackage::WriteHooks flushFails;
    flushFails.flushTree = [](const QString &folder) {
        throw HLPackageError(QStringLiteral("Cannot open “%1/ProjectData”: %2")
                                 .arg(folder, QString::fromLocal8Bit(std::strerror(EIO))));
    };
    HLProjectPackage::WriteHooks readsBackALink;
    readsBackALink.flushTree = [](const QString &folder) {
        QFile::rename(folder + "/ProjectData", folder + "/Written");
        QFile::link(folder + "/Written", folder + "/ProjectData");
    };
    const Case cases[] = {
        {"make folder", failAt(Step::MakeFolder), "injected"},
        {"copy media", failAt(Step::CopyMedia), "injected"},
        {"write archive", failAt(Step::WriteArchive), "injected"},
        {"flush", failAt(Step::Flush), "injected"},
        {"verify", failAt(Step::Verify), "injected"},
        {"swap", failAt(Step::Swap), "injected"},
        {"unreadable media", unreadable, "Permission denied"},
        {"disk full", diskFull, "its media could not be copied into it. The media “"},
        {"flush fails", flushFails, "it could not be written to the disk. Cannot open “"},
        {"reads back a link", readsBackALink, "the saved project did not read back. The copy written was refused "
                                              "when read again: its “ProjectData” is a link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            HLProjectPackage::write(project.archivedData(), package, c.hooks);
            ADD_FAILURE() << "saved";
        } catch (const HLPackageError &error) {
            EXPECT_TRUE(error.message().contains(c.said)) << error.what();
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("“%1”: ").arg(package)))
                << error.what();
            EXPECT_FALSE(error.message().contains(".saving-") || error.message().contains(".Holiday"))
                << error.what();
        }
        EXPECT_EQ(treeOf(package), before);
        EXPECT_EQ(identifiers(), ids);
        EXPECT_TRUE(leftovers(out.path()).isEmpty()) << leftovers(out.path()).join(",").toStdString();
    }
}

TEST_F(PackageTest, MissingMediaAndBlockedPathsAreRefused)
{
    const QString package = out.file("Holiday.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    const auto before = treeOf(package);

    // A file where the package's folder must go.
    QFile blocker(out.file("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto refusal = [&](const QString &path) {
        try {
            HLProjectPackage::write(project.archivedData(), path);
            return QString();
        } catch (const HLPackageError &error) {
            return error.message();
        }
    };
    // No name there can help: another folder can.
    const QString noFolder = refusal(out.file("file/Holiday.qlbyprj"));
    EXPECT_TRUE(noFolder.endsWith("Choose another folder to save it in.")) << noFolder.toStdString();

    // A folder that is not a package, and a plain file, under the chosen name stay as they are.
    QDir().mkpath(out.file("Photos.qlbyprj/mine"));
    const QString taken = refusal(out.file("Photos.qlbyprj"));
    EXPECT_TRUE(taken.endsWith("Choose another name.")) << taken.toStdString();
    EXPECT_TRUE(QFileInfo(out.file("Photos.qlbyprj/mine")).isDir());
    EXPECT_THROW(HLProjectPackage::write(project.archivedData(), out.file("file")), HLPackageError);
    EXPECT_TRUE(QFileInfo(out.file("file")).isFile());

    // A media folder gone from the working pool.
    const QString gone = HLResourcePool::resourceDirOf(project.resourceItems().front()->strResourceID());
    ASSERT_TRUE(QDir(gone).removeRecursively());
    try {
        HLProjectPackage::write(project.archivedData(), package);
        ADD_FAILURE() << "saved";
    } catch (const HLPackageError &error) {
        EXPECT_TRUE(error.message().contains("missing")) << error.what();
    }
    EXPECT_EQ(treeOf(package), before);
    EXPECT_TRUE(leftovers(out.path()).isEmpty());
}

// A name longer than a file's name may be (255 bytes) is refused at once, as too long: nothing
// is made or copied, and nothing is said of a copy taking the old one's place.
TEST_F(PackageTest, ANameTooLongIsRefusedBeforeAnythingIsCopied)
{
    const QString name = QString(125, QChar(0xE9)) + ".qlbyprj"; // "é" × 125: 258 bytes
    ASSERT_EQ(QFile::encodeName(name).size(), 258);
    int copies = 0;
    QList<Step> steps;
    HLProjectPackage::WriteHooks hooks;
    hooks.copyFolder = [&](const QString &from, const QString &to, QString *reason, int *error) {
        ++copies;
        return HLFileClone::linkFolder(from, to, reason, error);
    };
    hooks.beforeStep = [&](Step step) { steps << step; };
    try {
        HLProjectPackage::write(project.archivedData(), out.file(name), hooks);
        ADD_FAILURE() << "saved";
    } catch (const HLPackageError &error) {
        EXPECT_TRUE(error.message().contains("”: its name is too long")) << error.what();
        EXPECT_TRUE(error.message().contains("at most 255 bytes")) << error.what();
        EXPECT_FALSE(error.message().contains("place")) << error.what();
    }
    EXPECT_EQ(copies, 0);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

// Told the media its snapshot names, a save writes the package the decoding save writes: the
// first save renames them, and a resave, onto itself or as another package, has nothing to
// rename.
TEST_F(PackageTest, ASaveToldItsMediaWritesWhatTheDecodingSaveWrites)
{
    const auto saveBothWays = [&](const HLProjectContents &contents, const QString &name) {
        const QByteArray snapshot = contents.archivedData();
        const QString decoded = out.file(name + " decoded.qlbyprj");
        const QString told = out.file(name + ".qlbyprj");
        ASSERT_NO_THROW(HLProjectPackage::write(snapshot, decoded));
        ASSERT_NO_THROW(HLProjectPackage::write(snapshot, HLProjectPackage::mediaOf(contents.resourceItems()), told));
        EXPECT_EQ(treeOf(told), treeOf(decoded)) << name.toStdString();
    };
    saveBothWays(project, "Holiday");
    const QString package = out.file("Holiday.qlbyprj");
    bindProjectPools(package);
    HLProjectContents opened;
    ASSERT_NO_THROW(opened = HLProjectPackage::read(package));
    EXPECT_TRUE(SampleProject::sameProject(opened, SampleProject::persistentCopy(project)));

    const auto before = treeOf(package);
    ASSERT_NO_THROW(
        HLProjectPackage::write(opened.archivedData(), HLProjectPackage::mediaOf(opened.resourceItems()), package));
    EXPECT_EQ(treeOf(package), before);
    saveBothWays(opened, "Holiday copy");
    EXPECT_EQ(treeOf(out.file("Holiday copy.qlbyprj")), before);
    EXPECT_TRUE(leftovers(out.path()).isEmpty());
}

// A resave whose media were damaged in the package they come from fails with the decoding
// save's message whether it is told its media or not, and the package stays as it was.
TEST_F(PackageTest, AResaveOfDamagedMediaFailsToldItsMediaOrNot)
{
    const QString package = out.file("Holiday.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    bindProjectPools(package);
    const HLProjectContents first = HLProjectPackage::read(package);
    const auto &item = *first.resourceItems().front();
    const QString folder = QDir(package).filePath(HLProjectPackage::kindFolder(item.enType()) + "/" + item.strHashID());
    const QString file = HLResourceItem::pathMapSourceFor(item.enType())(folder);

    HLProjectPackage::WriteHooks cutArchive;
    cutArchive.flushTree = [](const QString &building) {
        ASSERT_TRUE(QFile::resize(QDir(building).filePath("ProjectData"), 100));
        HLPackageFiles::flushTree(building);
    };
    const struct
    {
        const char *name;
        std::function<void()> damage;
        HLProjectPackage::WriteHooks hooks;
        const char *said;
    } cases[] = {
        {"folder gone", [&] { ASSERT_TRUE(QDir(folder).removeRecursively()); }, {}, "” is missing."},
        {"media file gone", [&] { ASSERT_TRUE(QFile::remove(file)); }, {}, "is missing from the package"},
        {"media file a folder", [&] { ASSERT_TRUE(QFile::remove(file) && QDir().mkpath(file)); }, {},
         "” holds something that is not a file."},
        {"a pipe beside it", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe").constData(), 0644), 0); },
         {}, "is not a regular file"},
        {"archive cut on the disk", [] {}, cutArchive, "is not what was written to the disk"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList said;
        for (const bool told : {false, true}) {
            ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
            const HLProjectContents opened = HLProjectPackage::read(package);
            c.damage();
            const auto before = treeOf(package);
            try {
                if (told)
                    HLProjectPackage::write(opened.archivedData(), HLProjectPackage::mediaOf(opened.resourceItems()),
                                            package, c.hooks);
                else
                    HLProjectPackage::write(opened.archivedData(), package, c.hooks);
                ADD_FAILURE() << "saved";
            } catch (const HLPackageError &error) {
                said << error.message();
            }
            EXPECT_EQ(treeOf(package), before);
            EXPECT_TRUE(leftovers(out.path()).isEmpty());
        }
        ASSERT_EQ(said.size(), 2);
        EXPECT_TRUE(said[0].contains(c.said)) << said[0].toStdString();
        EXPECT_EQ(said[1], said[0]);
    }
}

// Something the archiver cannot store: the user hears which project, where, and what to do;
// the keys the archiver named go to the log. Nothing is written.
TEST_F(PackageTest, WhatTheArchiverRefusesIsLoggedAndTheUserToldWhatToDo)
{
    const QString package = out.file("Holiday.qlbyprj");
    const LogCapture log;
    try {
        HLProjectPackage::archiveForSave(package, true, [] {
            HLKeyedArchiver archiver;
            archiver.encodeDictionary("kNSCodingInfo", {{"When", QDateTime::currentDateTime()}});
            return archiver.encodedData();
        });
        ADD_FAILURE() << "archived";
    } catch (const HLPackageError &error) {
        const QString said = error.message();
        EXPECT_TRUE(said.startsWith(QStringLiteral("“%1”: ").arg(package)))
            << said.toStdString();
        EXPECT_TRUE(said.contains("save again")) << said.toStdString();
        EXPECT_FALSE(said.contains("kNSCoding")) << said.toStdString();
    }
    EXPECT_TRUE(log.text().contains("kNSCodingInfo.When")) << log.text().toStdString();
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_TRUE(leftovers(out.path()).isEmpty());
}

// A full disk: the archive cannot be written past the file-size limit of the child.
TEST_F(PackageTest, AFullDiskLeavesTheOldPackage)
{
    const QString package = out.file("Holiday.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    const auto before = treeOf(package);
    const QString snapshot = out.file("snapshot");
    QFile file(snapshot);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(project.archivedData());
    file.close();
    ASSERT_GT(before.value("ProjectData").size(), 2000);

    const ChildProcess child = ChildProcess::run(PACKAGE_WRITE_CHILD, {snapshot, media.path(), package, "2000"}, true);
    EXPECT_EQ(child.exitCode, 3) << child.output.toStdString();
    EXPECT_FALSE(child.output.isEmpty());
    // Said with the project's own path and the system's reason as a sentence, not the hidden
    // folder's nor a file inside the package.
    EXPECT_TRUE(child.output.contains(package.toUtf8())) << child.output.toStdString();
    EXPECT_TRUE(child.output.trimmed().endsWith(QByteArray(std::strerror(EFBIG)) + ".")) << child.output.toStdString();
    EXPECT_FALSE(child.output.contains(".saving-")) << child.output.toStdString();
    EXPECT_FALSE(child.output.contains("ProjectData")) << child.output.toStdString();
    EXPECT_EQ(treeOf(package), before);
    EXPECT_EQ(leftovers(out.path()), QStringList());

    // The same save without the limit goes through.
    const ChildProcess unlimited =
        ChildProcess::run(PACKAGE_WRITE_CHILD, {snapshot, media.path(), package, "100000000"}, true);
    EXPECT_EQ(unlimited.exitCode, 0) << unlimited.output.toStdString();
}

// A full disk while the media are copied (byte for byte, as onto another disk): said with the
// project's path and the media's name, never the path of a file inside the package, in the
// program's quotes.
TEST_F(PackageTest, AFullDiskWhileCopyingMediaNamesTheMediaAndTheProject)
{
    const QString package = out.file("Holiday.qlbyprj");
    const QString snapshot = out.file("snapshot");
    QFile file(snapshot);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(project.archivedData());
    file.close();

    const ChildProcess child = ChildProcess::run(PACKAGE_WRITE_CHILD, {snapshot, media.path(), package, "1000"}, true,
                                                 {QStringLiteral("PACKAGE_WRITE_COPY=1")});
    EXPECT_EQ(child.exitCode, 3) << child.output.toStdString();
    const QString said = QString::fromUtf8(child.output).trimmed();
    EXPECT_TRUE(said.startsWith(QStringLiteral("“%1”: its media could not be copied "
                                               "into it. The media “")
                                    .arg(package)))
        << said.toStdString();
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_TRUE(said.endsWith(QStringLiteral("” could not be copied: %1.").arg(tooLarge))) << said.toStdString();
    for (const char *inside : {"/Images/", "/Videos/", "/Audios/", "/Source", "\""})
        EXPECT_FALSE(said.contains(QLatin1String(inside))) << inside << ": " << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_EQ(leftovers(out.path()), QStringList());
}

} // namespace

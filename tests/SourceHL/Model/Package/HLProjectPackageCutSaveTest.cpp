#include "PackageTestSupport.h"

#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLPackageFiles.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "tests/support/ChildProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <utility>

namespace {

using HLProjectPackage::Step;

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

void setDataTime(const QString &package, const QDateTime &time)
{
    QFile file(QDir(package).filePath("ProjectData"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// The package's project data as a newer version of the program would write it: a later format.
void makeNewerFormat(const QString &package)
{
    QFile file(QDir(package).filePath("ProjectData"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    ASSERT_TRUE(root);
    plist_dict_set_item(root, "$version", plist_new_uint(3));
    const QByteArray newer = binaryPlistOf(root);
    ASSERT_TRUE(file.resize(0));
    ASSERT_EQ(file.write(newer), newer.size());
}

class CutSave : public PackageTest
{
protected:
    void SetUp() override
    {
        PackageTest::SetUp();
        ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
        // The work of the saves cut short: the project, edited since it was saved.
        later = HLProjectContents::fromArchivedData(project.archivedData());
        later.sizer->setSzRender(later.sizer->szRender() * 3 / 4);
        for (const auto &[path, contents] : {std::pair{snapshot, &later}, std::pair{unchanged, &project}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(contents->archivedData());
        }
    }
    // A save of the edited project (or of what) onto target by another program, which dies
    // before step cut. Its folder is kept aside, as the next save would clear it, until
    // cutSavesBack().
    void cutSaveAt(Step cut, const QString &what = {}, const QString &target = {})
    {
        const ChildProcess child = ChildProcess::run(
            PACKAGE_WRITE_CHILD,
            {what.isEmpty() ? snapshot : what, media.path(), target.isEmpty() ? package : target, "100000000"}, true,
            {QStringLiteral("PACKAGE_WRITE_CUT=%1").arg(int(cut))});
        ASSERT_EQ(child.exitCode, 9) << child.output.toStdString();
        const QStringList left = leftovers(out.path());
        ASSERT_EQ(left.size(), 1);
        ASSERT_TRUE(QDir().rename(out.file(left.front()), aside.file(left.front())));
    }
    void cutSavesBack() const
    {
        for (const QString &name : QDir(aside.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QDir().rename(aside.file(name), out.file(name)));
    }
    // Opens the package, or saves the project over it, which each clear what saves cut short left.
    void openOrSave(bool opening, QStringList *notes)
    {
        if (opening)
            ASSERT_NO_THROW(HLProjectPackage::read(package, notes));
        else
            ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package, {}, notes));
    }

    TestFolder aside;
    QString package = out.file("Holiday.qlbyprj");
    HLProjectContents later;
    QString snapshot = media.file("snapshot");   // later's
    QString unchanged = media.file("unchanged"); // the package's own project
};

// Saves killed at each step leave hidden folders; the next open clears those no running
// program holds, and keeps the one holding a newer complete project where the user sees it.
TEST_F(CutSave, TheNextOpenClearsCutSavesAndKeepsANewerCompleteOne)
{
    const auto before = treeOf(package);
    setDataTime(package, QDateTime::currentDateTime().addSecs(-3600));
    cutSaveAt(Step::WriteArchive); // the media copied, no project data
    cutSaveAt(Step::Swap);         // complete and read back, not yet in place
    cutSavesBack();
    ASSERT_EQ(leftovers(out.path()).size(), 2);
    // One that another program is still building.
    const QString building = HLPackageFiles::makeFolderBeside(package, "saving");
    const HLPackageFiles::FolderLock held(building);
    ASSERT_TRUE(held.locked());
    // An old complete one (an old package put aside whose removal was cut short), holding an
    // earlier state of the project, so that which one is kept shows.
    HLProjectContents earlier = HLProjectContents::fromArchivedData(project.archivedData());
    earlier.sizer->setSzRender(earlier.sizer->szRender() / 2);
    ASSERT_FALSE(SampleProject::sameProject(earlier, project));
    ASSERT_NO_THROW(HLProjectPackage::write(earlier.archivedData(), out.file("old.qlbyprj")));
    setDataTime(out.file("old.qlbyprj"), QDateTime::currentDateTime().addSecs(-7200));
    const QString old = HLPackageFiles::makeFolderBeside(package, "saving");
    ASSERT_TRUE(QDir().rmdir(old) && QDir().rename(out.file("old.qlbyprj"), old));

    QStringList notes;
    ASSERT_NO_THROW(HLProjectPackage::read(package, &notes));
    EXPECT_EQ(leftovers(out.path()), QStringList{QFileInfo(building).fileName()});
    const QString recovered = out.file("Holiday (recovered).qlbyprj");
    EXPECT_TRUE(SampleProject::sameProject(HLProjectPackage::read(recovered), later));
    EXPECT_FALSE(SampleProject::sameProject(HLProjectPackage::read(recovered), earlier));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().contains("Holiday (recovered)")) << notes.front().toStdString();
    EXPECT_EQ(treeOf(package), before);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
}

// Saves cut short again and again leave one recovered copy beside the package, the newest;
// each time one is kept the note says where it is.
TEST_F(CutSave, OneRecoveredCopyIsKeptTheNewest)
{
    const QString kept = out.file("Holiday (recovered).qlbyprj");
    const QDateTime now = QDateTime::currentDateTime();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        setDataTime(package, now.addSecs(-3600));
        if (QFileInfo::exists(kept))
            setDataTime(kept, now.addSecs(-1800)); // older than the next cut save
        cutSaveAt(Step::Swap);
        cutSavesBack();
        QStringList notes;
        ASSERT_NO_THROW(HLProjectPackage::read(package, &notes));
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes.front().contains(kept)) << notes.front().toStdString();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList({"Holiday (recovered).qlbyprj", "Holiday.qlbyprj"}));
        EXPECT_GT(QFileInfo(kept + "/ProjectData").lastModified(), now.addSecs(-1800));
    }
    // A cut save older than the copy kept is cleared, and the copy stays as it is.
    setDataTime(kept, now.addSecs(3600));
    const auto keptBefore = treeOf(kept);
    cutSaveAt(Step::Swap);
    cutSavesBack();
    QStringList notes;
    ASSERT_NO_THROW(HLProjectPackage::read(package, &notes));
    EXPECT_TRUE(notes.isEmpty()) << notes.join("\n").toStdString();
    EXPECT_EQ(treeOf(kept), keptBefore);
    EXPECT_EQ(leftovers(out.path()), QStringList());
}

// A save keeps a newer complete cut save as the one recovered copy, as an open does, and the
// note says where it is.
TEST_F(CutSave, TheNextSaveKeepsANewerCompleteOneAndSaysWhere)
{
    const QString kept = out.file("Holiday (recovered).qlbyprj");
    setDataTime(package, QDateTime::currentDateTime().addSecs(-3600));
    cutSaveAt(Step::Swap);
    cutSavesBack();
    QStringList notes;
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package, {}, &notes));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().contains(kept)) << notes.front().toStdString();
    EXPECT_TRUE(HLProjectPackage::isPackage(kept));
    EXPECT_EQ(leftovers(out.path()), QStringList());
}

// A save cut short after it had written what the package already holds (a save again of an
// unchanged project) leaves nothing to recover: it is cleared, and nothing is said.
TEST_F(CutSave, ACutSaveOfWhatThePackageHoldsKeepsNoCopy)
{
    setDataTime(package, QDateTime::currentDateTime().addSecs(-3600));
    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "open" : "save");
        cutSaveAt(Step::Swap, unchanged);
        cutSavesBack();
        QStringList notes;
        ASSERT_NO_FATAL_FAILURE(openOrSave(opening, &notes));
        EXPECT_TRUE(notes.isEmpty()) << notes.join("\n").toStdString();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"Holiday.qlbyprj"});
    }
}

// A project whose name is as long as a file's name may be (255 bytes, in letters of two bytes
// each) saves, and a save of it cut short is kept under a name shortened to fit.
TEST_F(CutSave, AProjectOfTheLongestNameSavesAndKeepsItsRecoveredCopy)
{
    const QString name = QString(123, QChar(0xE9)) + ".qlbyprj"; // "é" × 123: 254 bytes
    ASSERT_EQ(QFile::encodeName(name).size(), 254);
    const QString longPackage = out.file(name);
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), longPackage));
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), longPackage)); // over itself
    setDataTime(longPackage, QDateTime::currentDateTime().addSecs(-3600));
    cutSaveAt(Step::Swap, snapshot, longPackage);
    cutSavesBack();
    QStringList notes;
    ASSERT_NO_THROW(HLProjectPackage::read(longPackage, &notes));
    QStringList kept = QDir(out.path()).entryList({"* (recovered).qlbyprj"}, QDir::Dirs);
    ASSERT_EQ(kept.size(), 1) << notes.join("\n").toStdString();
    EXPECT_LE(QFile::encodeName(kept.front()).size(), 255);
    EXPECT_TRUE(SampleProject::sameProject(HLProjectPackage::read(out.file(kept.front())), later));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().contains(out.file(kept.front()))) << notes.front().toStdString();
    EXPECT_TRUE(leftovers(out.path()).isEmpty()) << leftovers(out.path()).join(",").toStdString();
}

// When the newer copy cannot take its visible name, the note says where it should go (once) and
// what is in the way, never the hidden folder it waits in; the next open keeps it.
TEST_F(CutSave, ACopyThatCannotBeKeptIsNeverShownInItsHiddenFolder)
{
    setDataTime(package, QDateTime::currentDateTime().addSecs(-3600));
    cutSaveAt(Step::Swap);
    cutSavesBack();
    const QString kept = out.file("Holiday (recovered).qlbyprj");
    QFile blocker(kept);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file of the user's where the copy goes
    blocker.close();
    QStringList notes;
    ASSERT_NO_THROW(HLProjectPackage::read(package, &notes));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.front().count(kept), 1) << "the place said once: " << notes.front().toStdString();
    EXPECT_FALSE(notes.front().contains(".saving-") || notes.front().contains("/.Holiday"))
        << notes.front().toStdString();
    EXPECT_TRUE(notes.front().endsWith("Move or rename what is in the way and open the project again."))
        << notes.front().toStdString();
    EXPECT_EQ(leftovers(out.path()).size(), 1);

    ASSERT_TRUE(QFile::remove(kept));
    notes.clear();
    ASSERT_NO_THROW(HLProjectPackage::read(package, &notes));
    EXPECT_TRUE(SampleProject::sameProject(HLProjectPackage::read(kept), later));
    EXPECT_TRUE(leftovers(out.path()).isEmpty());
}

// A folder the user may not add to: the note gives the system's reason and what to do about
// it, never to make room, and names the place once.
TEST_F(CutSave, ACopyTheFolderRefusesIsAdvisedByItsCause)
{
    setDataTime(package, QDateTime::currentDateTime().addSecs(-3600));
    cutSaveAt(Step::Swap);
    cutSavesBack();
    ASSERT_TRUE(QFile::setPermissions(out.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther));
    const ChildProcess child = ChildProcess::run(PACKAGE_OPEN_CHILD, {package}, true, {"PACKAGE_OPEN_USER=65534"});
    const QString said = QString::fromUtf8(child.output);
    EXPECT_EQ(child.exitCode, 0) << said.toStdString();
    EXPECT_TRUE(said.contains("note: A save of “Holiday” that was cut short")) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << said.toStdString();
    EXPECT_TRUE(said.contains("Allow changes to its folder")) << said.toStdString();
    EXPECT_EQ(said.count(out.path()), 1) << "the place said once: " << said.toStdString();
    EXPECT_FALSE(said.contains("room")) << said.toStdString();
    EXPECT_EQ(leftovers(out.path()).size(), 1);
}

// A disk too full for the newer copy to take its visible name: the note gives the system's
// reason and says to make room, and the save itself goes on, the copy left where it waits.
TEST_F(CutSave, ACopyTheFullDiskRefusesIsAdvisedToMakeRoom)
{
    setDataTime(package, QDateTime::currentDateTime().addSecs(-3600));
    cutSaveAt(Step::Swap);
    cutSavesBack();
    const QString kept = out.file("Holiday (recovered).qlbyprj");
    HLProjectPackage::WriteHooks hooks;
    hooks.beforeStep = [&](Step step) {
        if (step == Step::KeepRecovered)
            throw HLPackageError(QStringLiteral("Cannot create “%1”: %2").arg(kept, std::strerror(ENOSPC)), ENOSPC);
    };
    QStringList notes;
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package, hooks, &notes));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << notes.front().toStdString();
    EXPECT_TRUE(notes.front().endsWith("Make room on its disk and open the project again."))
        << notes.front().toStdString();
    EXPECT_EQ(notes.front().count(kept), 1) << "the place said once: " << notes.front().toStdString();
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_EQ(leftovers(out.path()).size(), 1);
}

// Earlier versions named a save's staging folder after the project's whole name, however long
// (today a name past 64 bytes gives a digest): a cut save of that naming is still found, and
// kept when newer, as any other.
TEST_F(CutSave, ACutSaveOfTheEarlierNamingIsRecovered)
{
    const QString name = QString(100, QLatin1Char('x')) + ".qlbyprj";
    const QString longPackage = out.file(name);
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), longPackage));
    setDataTime(longPackage, QDateTime::currentDateTime().addSecs(-3600));
    cutSaveAt(Step::Swap, snapshot, longPackage);
    const QStringList cut = QDir(aside.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(cut.size(), 1);
    const QString earlier = "." + name + ".saving-" + cut.front().right(6);
    ASSERT_NE(cut.front(), earlier);
    ASSERT_TRUE(QDir().rename(aside.file(cut.front()), out.file(earlier)));

    QStringList notes;
    ASSERT_NO_THROW(HLProjectPackage::read(longPackage, &notes));
    const QString kept = out.file(QString(100, QLatin1Char('x')) + " (recovered).qlbyprj");
    ASSERT_TRUE(HLProjectPackage::isPackage(kept)) << notes.join("\n").toStdString();
    EXPECT_TRUE(SampleProject::sameProject(HLProjectPackage::read(kept), later));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().contains(kept)) << notes.front().toStdString();
    EXPECT_TRUE(leftovers(out.path()).isEmpty()) << leftovers(out.path()).join(",").toStdString();
}

// A cut save a newer version of the program left holds its user's latest work, which this
// version cannot read: an open and a save leave it as it is, whether it is newer than the
// package or not, and keep no copy of it.
TEST_F(CutSave, ACutSaveOfANewerVersionIsLeftAsItIs)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const bool opening : {true, false}) {
        for (const int age : {0, 7200}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 s old").arg(opening ? "open" : "save").arg(age).toStdString());
            setDataTime(package, now.addSecs(-3600));
            cutSaveAt(Step::Swap);
            cutSavesBack();
            const QStringList cut = leftovers(out.path());
            ASSERT_EQ(cut.size(), 1);
            const QString folder = out.file(cut.front());
            makeNewerFormat(folder);
            setDataTime(folder, now.addSecs(-age));
            const auto before = treeOf(folder);
            QStringList notes;
            ASSERT_NO_FATAL_FAILURE(openOrSave(opening, &notes));
            EXPECT_TRUE(notes.isEmpty()) << notes.join("\n").toStdString();
            EXPECT_EQ(leftovers(out.path()), cut);
            EXPECT_EQ(treeOf(folder), before);
            EXPECT_FALSE(QFileInfo::exists(out.file("Holiday (recovered).qlbyprj")));
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
    }
}

// An open refused because the package is of a newer format writes and removes nothing: the
// cut saves beside it, a complete newer one and one cut before anything was made in it, stay
// where they are.
TEST_F(CutSave, AnOpenRefusedAsNewerLeavesWhatIsBesideIt)
{
    setDataTime(package, QDateTime::currentDateTime().addSecs(-3600));
    cutSaveAt(Step::Swap);
    cutSavesBack();
    HLPackageFiles::makeFolderBeside(package, "saving");
    makeNewerFormat(package);
    setDataTime(package, QDateTime::currentDateTime().addSecs(-3600));
    const auto before = treeOf(out.path());
    QStringList notes;
    try {
        HLProjectPackage::read(package, &notes);
        ADD_FAILURE() << "opened";
    } catch (const HLPackageError &error) {
        EXPECT_TRUE(error.message().contains("saved by a newer version of this program")) << error.what();
    }
    EXPECT_TRUE(notes.isEmpty()) << notes.join("\n").toStdString();
    EXPECT_EQ(treeOf(out.path()), before);
}

// A recovered copy a newer version of the program kept is never replaced by a newer cut save
// of this one: the cut save waits hidden, and the note says what is in the way.
TEST_F(CutSave, ARecoveredCopyOfANewerVersionIsNeverReplaced)
{
    const QString kept = out.file("Holiday (recovered).qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), kept));
    makeNewerFormat(kept);
    setDataTime(kept, QDateTime::currentDateTime().addSecs(-7200));
    setDataTime(package, QDateTime::currentDateTime().addSecs(-3600));
    cutSaveAt(Step::Swap);
    cutSavesBack();
    const auto keptBefore = treeOf(kept);
    QStringList notes;
    ASSERT_NO_THROW(HLProjectPackage::read(package, &notes));
    EXPECT_EQ(treeOf(kept), keptBefore);
    EXPECT_EQ(leftovers(out.path()).size(), 1);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().endsWith("Move or rename what is in the way and open the project again."))
        << notes.front().toStdString();
}

TEST_F(CutSave, TheNextSaveClearsCutSaves)
{
    cutSaveAt(Step::Flush);
    cutSavesBack();
    HLPackageFiles::makeFolderBeside(package, "saving"); // cut before anything was made in it
    ASSERT_EQ(leftovers(out.path()).size(), 2);
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    EXPECT_EQ(leftovers(out.path()), QStringList());
    // Only this package's cut saves: another's beside it are its own to clear.
    const QString other = HLPackageFiles::makeFolderBeside(out.file("Other.qlbyprj"), "saving");
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    EXPECT_EQ(leftovers(out.path()), QStringList{QFileInfo(other).fileName()});
}

// An ordinary user saving over a package they may not change: refused before anything is
// built, the package and its folder as they were. The same user may save under a new name.
TEST_F(CutSave, APackageTheUserCannotChangeIsRefused)
{
    for (const QString &folder : {out.path(), media.path()})
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                      | QFileDevice::ExeOther));
    const auto before = treeOf(package);
    const ChildProcess refused =
        ChildProcess::run(PACKAGE_WRITE_CHILD, {snapshot, media.path(), package, "100000000"}, true, {kOrdinaryUser});
    EXPECT_EQ(refused.exitCode, 3) << refused.output.toStdString();
    EXPECT_TRUE(refused.output.contains("cannot be changed")) << refused.output.toStdString();
    EXPECT_TRUE(refused.output.trimmed().endsWith("Choose another name.")) << refused.output.toStdString();
    EXPECT_EQ(treeOf(package), before);
    EXPECT_EQ(leftovers(out.path()), QStringList());

    const ChildProcess saved = ChildProcess::run(
        PACKAGE_WRITE_CHILD, {snapshot, media.path(), out.file("Mine.qlbyprj"), "100000000"}, true, {kOrdinaryUser});
    EXPECT_EQ(saved.exitCode, 0) << saved.output.toStdString();

    // A folder the user may not write in: said as the system says it, not as a lack of room.
    ASSERT_TRUE(QDir().mkdir(out.file("Theirs")));
    const ChildProcess denied = ChildProcess::run(
        PACKAGE_WRITE_CHILD, {snapshot, media.path(), out.file("Theirs/Mine.qlbyprj"), "100000000"}, true,
        {kOrdinaryUser});
    EXPECT_EQ(denied.exitCode, 3) << denied.output.toStdString();
    EXPECT_TRUE(denied.output.contains(std::strerror(EACCES))) << denied.output.toStdString();
    EXPECT_FALSE(denied.output.contains("room")) << denied.output.toStdString();
    // No other name there can help: the user is told to choose another folder, whether the
    // save would make the project there or replace one.
    EXPECT_TRUE(
        denied.output.trimmed().endsWith("Its folder does not allow changes: choose another folder to save it in."))
        << denied.output.toStdString();
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), out.file("Theirs/Old.qlbyprj")));
    const ChildProcess locked = ChildProcess::run(
        PACKAGE_WRITE_CHILD, {snapshot, media.path(), out.file("Theirs/Old.qlbyprj"), "100000000"}, true,
        {kOrdinaryUser});
    EXPECT_EQ(locked.exitCode, 3) << locked.output.toStdString();
    EXPECT_TRUE(locked.output.contains("cannot be changed")) << locked.output.toStdString();
    EXPECT_TRUE(locked.output.trimmed().endsWith("Choose another folder to save it in."))
        << locked.output.toStdString();
}

// The new package is written to the disk and read back before it takes the old one's place;
// until then the old package is the one at the path.
TEST_F(CutSave, TheNewPackageIsFlushedAndReadBackBeforeTheSwap)
{
    const ino_t old = inodeOf(package);
    QStringList order;
    QString flushed;
    HLProjectPackage::WriteHooks hooks;
    hooks.beforeStep = [&](Step step) {
        order << QStringLiteral("step %1").arg(int(step));
        EXPECT_EQ(inodeOf(package), old) << "before step " << int(step);
    };
    hooks.flushTree = [&](const QString &folder) {
        order << "flush";
        flushed = folder;
        EXPECT_EQ(inodeOf(package), old) << "flushed after the swap";
        HLPackageFiles::flushTree(folder);
    };
    const ino_t staged = [&] {
        HLProjectPackage::write(project.archivedData(), package, hooks);
        return inodeOf(package);
    }();
    EXPECT_EQ(order, QStringList({"step 0", "step 1", "step 2", "step 3", "flush", "step 4", "step 5"}));
    EXPECT_NE(staged, old);
    EXPECT_TRUE(QFileInfo(flushed).fileName().startsWith(".Holiday.qlbyprj.saving-"));
    EXPECT_EQ(leftovers(out.path()), QStringList());
}

// A staged archive damaged after it was written is caught by the read-back: the old package stays.
TEST_F(CutSave, AStagedArchiveThatDoesNotReadBackLeavesTheOldPackage)
{
    const auto before = treeOf(package);
    HLProjectPackage::WriteHooks hooks;
    hooks.beforeStep = [&](Step step) {
        if (step != Step::Verify)
            return;
        const QStringList staged = leftovers(out.path());
        ASSERT_EQ(staged.size(), 1);
        QFile data(QDir(out.file(staged.front())).filePath("ProjectData"));
        ASSERT_TRUE(data.open(QIODevice::ReadWrite));
        ASSERT_TRUE(data.resize(data.size() / 2));
    };
    try {
        HLProjectPackage::write(project.archivedData(), package, hooks);
        ADD_FAILURE() << "saved";
    } catch (const HLPackageError &error) {
        EXPECT_TRUE(error.message().contains("did not read back")) << error.what();
    }
    EXPECT_EQ(treeOf(package), before);
    EXPECT_EQ(leftovers(out.path()), QStringList());
}

} // namespace

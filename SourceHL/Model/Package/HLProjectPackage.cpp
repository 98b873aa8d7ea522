#include "SourceHL/Model/Package/HLProjectPackage.h"

#include "Platform/Foundation/HLArchiveError.h"
#include "Platform/Foundation/HLArchiveMeasure.h"
#include "Platform/Foundation/HLArchiveNewerFormat.h"
#include "Platform/Foundation/HLArchiveTooLarge.h"
#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLFileReason.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLQuoted.h"
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLPackageFiles.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Resource/HLFileClone.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Textline/HLTextInfo.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace HLProjectPackage {

namespace {

const char *const kKindFolders[] = {"Audios", "Videos", "Images"};
// What makeFolderBeside names the folder a save builds in.
const QString kStaging = QStringLiteral("saving");

[[noreturn]] void damaged(const QString &package, const QString &detail)
{
    throw HLPackageError(
        QStringLiteral("The project “%1” cannot be opened: its data is damaged (%2).").arg(displayName(package), detail));
}

// As messages quote it: the name comes from the package.
QString quotedName(const QString &name, const QString &identifier)
{
    return hlQuoted(name.isEmpty() ? identifier : name);
}

QString resourceName(const HLResourceItem &item)
{
    return quotedName(item.dicInfo().value(QStringLiteral("Name")).toString(), item.strResourceID());
}

QString resourceName(const Media &media)
{
    return quotedName(media.name, media.identifier);
}

// An open the user cancelled stops at the next look.
void stopIfCancelled(const std::atomic<bool> *cancelled)
{
    if (cancelled && cancelled->load())
        throw HLPackageError(QStringLiteral("The open was cancelled."));
}

QString relativeTo(const QString &package, const QString &path)
{
    // The paths are made from the package's: most are inside it, and need no cleaning.
    const QString prefix = package + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : QDir(package).relativeFilePath(path);
}

// The user knows the media by its name, not by its files inside the package: the file is for
// the log.
[[noreturn]] void notInside(const QString &package, const QString &media, const QString &file,
                            HLPackageFiles::Entry entry)
{
    qWarning("Cannot open the project %s: %s is not a regular file of it", qPrintable(package), qPrintable(file));
    const QString what = entry == HLPackageFiles::Entry::Link ? QStringLiteral("a link, not a file of the package")
                                                              : QStringLiteral("something that is not a file");
    throw HLPackageError(QStringLiteral("The project “%1” cannot be opened: the media “%2” holds %3.")
                             .arg(displayName(package), media, what));
}

// The media file of every resource and everything beside it in its folder must be regular
// files of the package: a link would carry another file of the user into the next save.
void checkMediaFiles(const Media &media, const QString &package, const QString &folder)
{
    const QString file = relativeTo(package, HLResourceItem::pathMapSourceFor(media.kind)(folder));
    const HLPackageFiles::Entry entry = HLPackageFiles::entryInside(package, file);
    if (entry == HLPackageFiles::Entry::Missing)
        throw HLPackageError(QStringLiteral("The project “%1” cannot be opened: the media file of “%2” is missing "
                                            "from the package.")
                                 .arg(displayName(package), resourceName(media)));
    if (entry != HLPackageFiles::Entry::File)
        notInside(package, resourceName(media), file, entry);
    const QString foreign = HLPackageFiles::firstForeignEntryInside(package, relativeTo(package, folder));
    if (!foreign.isEmpty())
        notInside(package, resourceName(media), foreign, HLPackageFiles::entryInside(package, foreign));
}

// Every resource must live in the package: an identifier of the saved project's pools with
// its file inside the package, never a path into another project or the session's folders.
void checkResources(const std::vector<Media> &media, const QString &package, const std::atomic<bool> *cancelled)
{
    for (const Media &each : media) {
        stopIfCancelled(cancelled);
        const QString hash = HLResourcePool::p_hashKeyOf(each.identifier);
        if (!each.identifier.startsWith(SourceTypeKeyProj) || hash.isEmpty() || !HLResourcePool::isValidHashKey(hash))
            damaged(package, QStringLiteral("the media “%1” does not belong to a saved project").arg(resourceName(each)));
        HL_ASSERT(bool(HLResourceItem::pathMapSourceFor(each.kind)), "resource kinds not configured");
        checkMediaFiles(each, package, QDir(package).filePath(kindFolder(each.kind) + "/" + hash));
    }
}

// A photo's preview larger than the import writes one is damaged: made again from the photo,
// before a thumbnail is made from it. Only its header is read.
void remakePreviews(const HLProjectContents &contents, const QString &package, QStringList *notes,
                    const std::atomic<bool> *cancelled)
{
    for (const auto &item : contents.resourceItems()) {
        stopIfCancelled(cancelled);
        const QString folder = QDir(package).filePath(kindFolder(item->enType()) + "/" + item->strHashID());
        if (!item->previewDamaged(folder))
            continue;
        QString reason;
        if (!item->remakePreview(folder, &reason)) {
            // The media is named by its name, never by its files inside the package.
            for (const auto &file : {HLResourceItem::pathMapSourceFor(item->enType()),
                                     HLResourceItem::pathMapPreviewFor(item->enType())})
                reason = hlReasonOfFile(reason, file(folder));
            damaged(package, QStringLiteral("the preview of “%1” cannot be made again from its media: %2")
                                 .arg(resourceName(*item), reason));
        }
        if (notes)
            *notes << QStringLiteral("The preview of “%1” was damaged and has been made again from its media.")
                          .arg(resourceName(*item));
    }
}

// A thumbnail whose picture was damaged is made again from the media it shows, once, and put
// in every record of the resource (a photo may be a slide and a background too, and in many
// items).
void remakeThumbnails(const HLProjectContents &contents, const QString &package, QStringList *notes,
                      const std::atomic<bool> *cancelled)
{
    QHash<QString, std::shared_ptr<HLResourceItem>> remade; // by the media's folder
    std::vector<std::shared_ptr<HLResourceItem>> records;
    for (const auto &item : contents.timeline->resourceItems())
        records.push_back(item);
    for (const auto &item : contents.timeline->backResourceItems())
        records.push_back(item);
    for (const auto &item : contents.audioline->resourceItems())
        records.push_back(item);
    for (const auto &item : records) {
        stopIfCancelled(cancelled);
        if (!item || !item->thumbnailLost())
            continue;
        const QString folder = QDir(package).filePath(kindFolder(item->enType()) + "/" + item->strHashID());
        if (const auto done = remade.constFind(folder); done != remade.cend()) {
            item->takeThumbnail(**done);
            continue;
        }
        if (!item->remakeThumbnail(folder))
            damaged(package, QStringLiteral("the thumbnail of “%1” cannot be read or made again from its media")
                                 .arg(resourceName(*item)));
        if (notes)
            *notes << QStringLiteral("The thumbnail of “%1” was damaged and has been made again from its media.")
                          .arg(resourceName(*item));
        remade.insert(folder, item);
    }
}

// A template's picture whose bytes were damaged is drawn again from the program's template of
// that name, in every slideshow item and title that uses it. One the program cannot draw (a
// template it lacks, or one without a picture) is left out, as a picture never stored is.
void remakeTemplatePictures(const HLProjectContents &contents, QStringList *notes, const std::atomic<bool> *cancelled)
{
    QSet<QString> noted;
    const auto remake = [&](const auto &info, HLRenderType type) {
        if (!info || !info->thumbLost())
            return;
        const std::optional<QVariantMap> dictionary = HLQuartzPool::quartzPoolOf(type)->infoDicOf(info->strName());
        const bool drawn = dictionary && info->remakeThumb(*dictionary);
        if (!drawn)
            info->dropThumb();
        if (notes && !noted.contains(info->strName())) {
            const QString quoted = hlQuoted(info->strName());
            if (drawn)
                *notes << QStringLiteral("The picture of the template “%1” was damaged and has been drawn again from "
                                         "the template.")
                              .arg(quoted);
            else
                *notes << QStringLiteral("The picture of the template “%1” was damaged and cannot be drawn again: %2. "
                                         "It is left out.")
                              .arg(quoted, dictionary ? QStringLiteral("the template of that name has no picture")
                                                         : QStringLiteral("this program has no template of that name"));
        }
        noted.insert(info->strName());
    };
    for (const auto &item : contents.timeline->mtAryItems()) {
        stopIfCancelled(cancelled);
        remake(item->oSlideshowInfo(), HLRenderTypeSlideshow);
        remake(item->oTransitionInfo(), HLRenderTypeTransition);
    }
    for (const auto &title : contents.textline->aryItems()) {
        stopIfCancelled(cancelled);
        remake(title->oTextInfo(), HLRenderTypeText);
    }
}

const auto megabytes = &HLArchiveMeasure::megabytes;

// What the user can do with a project too large to save or to open again.
const QString kSplitProject = QStringLiteral(
    "Remove some photos, clips or titles from it, or move part of it into a new project, and save again.");

// What the user hears when the archiver refused the project for its size: what it refused is
// for the log.
QString tooLargeToStore(const QString &target, const HLArchiveTooLarge &error)
{
    qWarning("Cannot save the project %s: %s", qPrintable(target), error.what());
    return QStringLiteral("Its photos, clips and titles would take more than a project may hold. ") + kSplitProject;
}

// The bytes of the package's project data, of a size it may have.
QByteArray readData(const QString &package, const Limits &limits)
{
    using HLPackageFiles::Entry;
    QByteArray data;
    QString reason;
    switch (HLPackageFiles::readInside(package, kArchiveProjectData, limits.dataBytes, &data, &reason)) {
    case Entry::File: break;
    case Entry::Missing:
        throw HLPackageError(
            QStringLiteral("The project “%1” cannot be opened: it holds no project data.").arg(displayName(package)));
    case Entry::Link:
        throw HLPackageError(QStringLiteral("The project “%1” cannot be opened: its “%2” is a link, not a file of the "
                                            "package.")
                                 .arg(displayName(package), kArchiveProjectData));
    case Entry::TooLarge:
        throw HLPackageError(QStringLiteral("The project “%1” cannot be opened: its data is larger than the %2 a project "
                                            "may hold.")
                                 .arg(displayName(package), megabytes(quint64(limits.dataBytes))));
    case Entry::Unreadable:
        throw HLPackageError(QStringLiteral("The project “%1” cannot be read: %2").arg(displayName(package), reason));
    case Entry::Folder:
    case Entry::Other:
        throw HLPackageError(QStringLiteral("The project “%1” cannot be opened: its “%2” is not a file.")
                                 .arg(displayName(package), kArchiveProjectData));
    }
    return data;
}

// How an open reads project data.
HLKeyedUnarchiver::Options openOptions(const std::atomic<bool> *cancelled, const Limits &limits)
{
    HLKeyedUnarchiver::Options options;
    options.limits = limits.archive;
    options.refuseNaN = true;
    options.cancelled = cancelled;
    return options;
}

const QString kOpenAnotherCopy =
    QStringLiteral(" Open a copy of it saved elsewhere, or its recovered copy if one is beside it.");

// A package a newer version of the program wrote: nothing is wrong with it, and this version
// leaves it and what is beside it as they are.
class NewerPackage : public HLPackageError
{
public:
    using HLPackageError::HLPackageError;
};

// The project in data, the project data of package, decoded with every check of an open.
HLProjectContents decodedContents(const QString &package, const QByteArray &data, const std::atomic<bool> *cancelled,
                                  const Limits &limits)
{
    const HLKeyedUnarchiver::Options options = openOptions(cancelled, limits);
    try {
        return HLProjectContents::fromArchivedData(data, options);
    } catch (const HLArchiveNewerFormat &error) {
        stopIfCancelled(cancelled);
        qWarning("Cannot open the project %s: %s", qPrintable(package), error.what());
        // Nothing is wrong with it, and another copy would be as new.
        throw NewerPackage(QStringLiteral("The project “%1” cannot be opened: it was saved by a newer version of "
                                          "this program, and this version cannot open it.")
                               .arg(displayName(package)));
    } catch (const HLArchiveError &error) {
        stopIfCancelled(cancelled);
        // Where in the archive it failed tells us, not the user, what went wrong.
        qWarning("Cannot open the project %s: %s", qPrintable(package), error.what());
        // Data that would grow past what a project may hold once read is no damage the user can
        // mend by another copy: it is too large.
        if (const HLArchiveMeasure measure = HLArchiveMeasure::measureOf(data);
            measure.mostBytes != 0 && !HLKeyedUnarchiver::problemOf(measure, limits.archive).isEmpty())
            throw HLPackageError(QStringLiteral("The project “%1” cannot be opened: its data is too large, it would grow "
                                                "past what a project may hold once read.")
                                     .arg(displayName(package)));
        throw HLPackageError(QStringLiteral("The project “%1” cannot be opened: its data is damaged.%2")
                                 .arg(displayName(package), kOpenAnotherCopy));
    }
}

// What the project holds must be in package, checked without looking beside it. Pictures are
// checked whole, not decoded.
void checkContents(const HLProjectContents &contents, const QString &package, QStringList *notes,
                   const std::atomic<bool> *cancelled)
{
    checkResources(mediaOf(contents.resourceItems()), package, cancelled);
    remakePreviews(contents, package, notes, cancelled);
    remakeThumbnails(contents, package, notes, cancelled);
    remakeTemplatePictures(contents, notes, cancelled);
}

// The text or picture that makes most of a measured archive, as the user hears of it.
QString largestOf(const HLArchiveMeasure::Repeated &largest)
{
    const QString what = largest.picture ? QStringLiteral("a picture") : QStringLiteral("a text");
    const QString size = largest.bytes >= (1 << 20) ? megabytes(largest.bytes)
                                                    : QStringLiteral("%1 KB").arg((largest.bytes + 1023) / 1024);
    return largest.count > 1 ? QStringLiteral("%1 of %2 is in it %3 times").arg(what, size).arg(largest.count)
                             : QStringLiteral("%1 of %2 is in it").arg(what, size);
}

// What of measured data, of up to most bytes, is past what a project may hold, as what it
// would "take up to …" or "hold …" (empty: nothing).
QString pastLimits(const HLArchiveMeasure &measure, quint64 most, const Limits &limits)
{
    if (most > quint64(limits.dataBytes))
        return QStringLiteral("take up to %1, more than the %2 a project may hold")
            .arg(megabytes(most), megabytes(quint64(limits.dataBytes)));
    if (const QString problem = HLKeyedUnarchiver::problemOf(measure, limits.archive); !problem.isEmpty())
        return QStringLiteral("hold %1").arg(problem);
    return QString();
}

// What opens can be saved as this program writes it: a text the file names in many places is
// written at each, equal texts once, each picture once, and what the model does not read not
// at all.
// What the save's read-back would refuse is refused here, saying what is too large.
void checkSavable(const HLProjectContents &contents, const QString &package, const Limits &limits)
{
    const QString refused = QStringLiteral("The project “%1” cannot be opened: it could not be saved again, as %2.");
    HLArchiveMeasure measure;
    try {
        measure = contents.measuredArchive();
    } catch (const HLArchiveError &error) {
        qWarning("Cannot open the project %s: %s", qPrintable(package), error.what());
        const QString held = error.reason().isEmpty() ? QStringLiteral("it holds something this program cannot store")
                                                      : QStringLiteral("it holds something this program cannot store "
                                                                       "(%1)")
                                                            .arg(error.reason());
        throw HLPackageError(refused.arg(displayName(package), held));
    }
    if (const QString past = pastLimits(measure, measure.mostBytes, limits); !past.isEmpty())
        throw HLPackageError(refused.arg(displayName(package), QStringLiteral("its project data would %1 (%2)")
                                                                   .arg(past, largestOf(measure.largest))));
}

// The project decoded from package, checked as an open checks it.
void checkDecoded(const HLProjectContents &contents, const QString &package, QStringList *notes,
                  const std::atomic<bool> *cancelled, const Limits &limits)
{
    checkContents(contents, package, notes, cancelled);
    stopIfCancelled(cancelled);
    checkSavable(contents, package, limits);
}

HLProjectContents readChecked(const QString &package, QStringList *notes, const std::atomic<bool> *cancelled,
                              const Limits &limits)
{
    HLProjectContents contents = decodedContents(package, readData(package, limits), cancelled, limits);
    checkDecoded(contents, package, notes, cancelled, limits);
    return contents;
}

// What a package left by a save holds, as this version can tell.
enum class Held { Complete, NewerFormat, Damaged };

Held heldIn(const QString &package, const std::atomic<bool> *cancelled, const Limits &limits)
{
    try {
        readChecked(package, nullptr, cancelled, limits);
        return Held::Complete;
    } catch (const NewerPackage &) {
        return Held::NewerFormat;
    } catch (const HLPackageError &) {
        // Cut short, it says nothing of the package, which must not be cleared for it.
        stopIfCancelled(cancelled);
        return Held::Damaged;
    }
}

QDateTime dataTime(const QString &package)
{
    return QFileInfo(QDir(package).filePath(kArchiveProjectData)).lastModified();
}

// The visible name beside package of the one copy of it kept for the user; a long project
// name is shortened so that the copy's name stays inside the file-name limit.
QString recoveredName(const QString &package)
{
    constexpr qsizetype kLongestName = 255; // bytes
    const QFileInfo info(package);
    const QString ending = QStringLiteral(" (recovered).%1").arg(kArchiveProjectExten);
    QString base = info.completeBaseName();
    while (!base.isEmpty() && QFile::encodeName(base + ending).size() > kLongestName)
        base.chop(base.size() >= 2 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
    return info.dir().filePath(base + ending);
}

// What the user can do when a recovered copy could not take its name, by the system's reason.
QString recoveryAdvice(const HLPackageError &error)
{
    switch (error.systemError()) {
    case EEXIST:
    case ENOTEMPTY:
    case ENOTDIR:
    case EISDIR:
        return QStringLiteral("Move or rename what is in the way and open the project again.");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Make room on its disk and open the project again.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Allow changes to its folder (or ask its owner to) and open the project again.");
    case EROFS:
        return QStringLiteral("Its disk is read-only: open the project again once the disk can be written.");
    default:
        return QStringLiteral("Open the project again to try once more.");
    }
}

void step(const WriteHooks &hooks, Step which)
{
    if (hooks.beforeStep)
        hooks.beforeStep(which);
}

// Keeps the complete project in folder as the one recovered copy beside package, unless the
// copy there is newer: a save cut short again and again leaves one copy, the newest. A copy
// there that a newer version wrote is never replaced: this one cannot tell what it holds.
void keepRecovered(const QString &package, const QString &folder, QStringList *notes,
                   const std::atomic<bool> *cancelled, const Limits &limits, const WriteHooks &hooks)
{
    const QString kept = recoveredName(package);
    const QFileInfo there(kept);
    try {
        step(hooks, Step::KeepRecovered);
        if (!there.exists() && !there.isSymLink()) {
            HLPackageFiles::moveIntoPlace(folder, kept);
        } else if (!isPackage(kept)) {
            throw HLPackageError(QStringLiteral("“%1” is already there and is not a project").arg(kept), EEXIST);
        } else if (const Held there = heldIn(kept, cancelled, limits);
                   there == Held::Damaged || dataTime(folder) > dataTime(kept)) {
            if (there == Held::NewerFormat)
                throw HLPackageError(QStringLiteral("“%1” is already there, saved by a newer version of this program")
                                         .arg(kept),
                                     EEXIST);
            HLPackageFiles::exchange(folder, kept);
            HLPackageFiles::removeTree(folder); // now the older copy
        } else {
            HLPackageFiles::removeTree(folder);
            return;
        }
        if (notes)
            *notes << QStringLiteral("A save of “%1” that was cut short had written a newer copy of the project; it "
                                     "is kept at “%2”.")
                          .arg(displayName(package), kept);
    } catch (const HLPackageError &error) {
        stopIfCancelled(cancelled);
        // The copy stays where it is, hidden, and the next open or save tries again: the user
        // is told what stopped it, never pointed at a folder they cannot see. Where the system
        // refused, its reason alone: the note has named the place.
        const QString reason = error.systemError() != 0 ? QString::fromLocal8Bit(std::strerror(error.systemError()))
                                                        : QString(error.message()).replace(folder, kept);
        if (notes)
            *notes << QStringLiteral("A save of “%1” that was cut short had written a newer copy of the project, "
                                     "but it could not be kept at “%2”: %3. %4")
                          .arg(displayName(package), kept, reason, recoveryAdvice(error));
    }
}

// The project data of folder is the package's, byte for byte: a save cut short after it had
// written what the package already holds.
bool sameData(const QString &folder, const QString &package, const Limits &limits)
{
    QByteArray ours;
    QByteArray theirs;
    using HLPackageFiles::Entry;
    return HLPackageFiles::readInside(folder, kArchiveProjectData, limits.dataBytes, &ours) == Entry::File
           && HLPackageFiles::readInside(package, kArchiveProjectData, limits.dataBytes, &theirs) == Entry::File
           && ours == theirs;
}

// Saves cut short leave their staging folders beside the package; those no running program
// owns are cleared. One that holds a complete project newer than the package and unlike it
// is the user's latest work: it is kept under a visible name, and said in notes. One a newer
// version left is that version's to keep or clear: this one cannot read it, and leaves it.
void clearCutSaves(const QString &package, QStringList *notes, const std::atomic<bool> *cancelled,
                   const Limits &limits, const WriteHooks &hooks = {})
{
    const QDateTime current = dataTime(package);
    HLPackageFiles::forEachAbandonedFolder(package, kStaging, [&](const QString &folder) {
        stopIfCancelled(cancelled);
        const Held held = heldIn(folder, cancelled, limits);
        if (held == Held::NewerFormat)
            return;
        if (held == Held::Complete && (!current.isValid() || dataTime(folder) > current)
            && !sameData(folder, package, limits))
            keepRecovered(package, folder, notes, cancelled, limits, hooks);
        else
            HLPackageFiles::removeTree(folder);
    });
}

// The folder that would hold target takes no new entries (it is no folder, its disk is
// read-only, or it is another user's): another name there cannot help, another folder can.
bool folderRefusesChanges(const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    return !QFileInfo(folder).isDir()
           || ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0;
}

const QString kChooseAnotherFolder = QStringLiteral("Choose another folder to save it in.");

// What the user can do when the system refused a step of the save, by its reason; a folder
// that takes no new entries calls for another, whatever the reason.
QString saveAdvice(int error, const QString &target)
{
    switch (error) {
    case 0: return {};
    case ENOSPC:
    case EDQUOT: return QStringLiteral("Make room on its disk and save again, or choose another folder to save it in.");
    case EROFS: return QStringLiteral("Its disk is read-only: choose another folder to save it in.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Its folder does not allow changes: choose another folder to save it in.");
    default: return folderRefusesChanges(target) ? kChooseAnotherFolder : QString();
    }
}

// A save that failed, for the user, under a headline that says so: the project's own path,
// what failed, the reason (the system's, where it gave one) as a sentence, and what to do when
// the system refused.
[[noreturn]] void saveFailed(const QString &target, const QString &what, QString reason, int error = 0)
{
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    if (const QString advice = saveAdvice(error, target); !advice.isEmpty())
        reason += QLatin1Char(' ') + advice;
    throw HLPackageError(QStringLiteral("“%1”: %2. %3").arg(target, what, reason), error);
}

// What the user hears when the archiver refused something the project holds: the keys it
// named are for the log, the user hears what they can do. A project not edited since it was
// opened holds it as it was opened: no edit of theirs is to blame.
QString unstorable(const QString &target, const HLArchiveError &error, bool edited = true)
{
    qWarning("Cannot save the project %s: %s", qPrintable(target), error.what());
    if (edited)
        return QStringLiteral("Something in the project cannot be stored. Change or remove what was edited last and "
                              "save again; the project stays open as it is.");
    const QString what = error.reason().isEmpty() ? QStringLiteral("something this program cannot store")
                                                  : QStringLiteral("something this program cannot store (%1)")
                                                        .arg(error.reason());
    return QStringLiteral("Nothing was edited since the project was opened: the project as it was opened cannot be "
                          "saved, because it holds %1. The project stays open as it is.")
        .arg(what);
}

QString chooseAnother(const QString &target)
{
    return folderRefusesChanges(target) ? kChooseAnotherFolder : QStringLiteral("Choose another name.");
}

// A name longer than the file system allows would fail only at the end, after every media
// file has been copied: refused before anything is made.
void checkNameLength(const QString &target)
{
    constexpr long kUsualLongest = 255; // bytes
    const long longest = ::pathconf(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), _PC_NAME_MAX);
    const qsizetype length = QFile::encodeName(QFileInfo(target).fileName()).size();
    const qsizetype allowed = longest > 0 ? longest : kUsualLongest;
    if (length > allowed)
        saveFailed(target, QStringLiteral("its name is too long"),
                   QStringLiteral("A name may have at most %1 bytes there, and this one has %2. Choose a shorter name.")
                       .arg(allowed)
                       .arg(length));
}

// The read-back is an open's checks, whose words are for a project being opened: the save's
// user hears of the copy it wrote, not of a project to open by its name.
QString readBackFailure(const QString &building, const HLPackageError &error)
{
    QString reason = error.message();
    for (const char *refusal : {"The project “%1” cannot be opened: ", "The project “%1” cannot be read: "}) {
        const QString prefix = QString::fromUtf8(refusal).arg(displayName(building));
        if (reason.startsWith(prefix))
            reason = QStringLiteral("The copy written was refused when read again: ") + reason.mid(prefix.size());
    }
    return reason.remove(kOpenAnotherCopy);
}

// What the save of encoded would write past what a project may hold, as the open judges it
// (empty: nothing). Data the program did not write may hold a picture at each place it is
// named, which its writer stored once only by chance: the data is judged by the most and the
// least it may take, so that what is saved opens again.
QString tooLarge(const QByteArray &encoded, const Limits &limits)
{
    const HLArchiveMeasure measure = HLArchiveMeasure::measureOf(encoded);
    const QString past = pastLimits(measure, std::max(quint64(encoded.size()), measure.mostBytes), limits);
    return past.isEmpty() ? QString() : QStringLiteral("It would %1. %2").arg(past, kSplitProject);
}

// The save of write(): listed, when given, is the media the snapshot names.
void writePackage(const QByteArray &snapshot, const std::vector<Media> *listed, const QString &path,
                  const WriteHooks &hooks, QStringList *notes, const Limits &limits)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString name = QFileInfo(target).fileName();
    checkNameLength(target);
    // A project too large is refused before any of its media is linked: renaming its media
    // changes its size by a few bytes a name, judged again once renamed.
    if (const QString large = tooLarge(snapshot, limits); !large.isEmpty())
        saveFailed(target, QStringLiteral("it is too large to save"), large);
    const QFileInfo existing(target);
    const bool replacing = existing.exists() || existing.isSymLink();
    if (replacing && !isPackage(target))
        throw HLPackageError(QStringLiteral("“%1” is already there and is not a project; it was left as it is. %2")
                                 .arg(name, chooseAnother(target)));
    if (replacing) {
        // Swapping would go through, and the old package would stay behind where it can't be removed.
        QString reason;
        const QString locked = HLPackageFiles::firstUnwritableFolder(target, &reason);
        if (!locked.isEmpty())
            throw HLPackageError(QStringLiteral("The project “%1” cannot be replaced: “%2” cannot be changed (%3). %4")
                                     .arg(displayName(target), locked, reason, chooseAnother(target)));
    }
    const auto copyFolder = hooks.copyFolder ? hooks.copyFolder : [](const QString &from, const QString &to,
                                                                       QString *reason, int *error) {
        return HLFileClone::linkFolder(from, to, reason, error);
    };
    const auto flushTree = hooks.flushTree ? hooks.flushTree : HLPackageFiles::flushTree;
    clearCutSaves(target, notes, nullptr, limits, hooks);

    QString building;
    try {
        step(hooks, Step::MakeFolder);
        building = HLPackageFiles::makeFolderBeside(target, kStaging);
    } catch (const HLPackageError &error) {
        saveFailed(target, QStringLiteral("its new copy could not be made beside it"), error.message(),
                   error.systemError());
    }
    // Ours until the save ends: a save or open beside it leaves it alone.
    const HLPackageFiles::FolderLock owned(building);
    // What the step under way would leave undone, in the user's words.
    QString doing = QStringLiteral("its media folders could not be made");
    try {
        for (const char *kind : kKindFolders) {
            if (::mkdir(QFile::encodeName(QDir(building).filePath(QString::fromLatin1(kind))).constData(), 0755) != 0)
                throw HLPackageError(QString::fromLocal8Bit(std::strerror(errno)));
        }

        step(hooks, Step::CopyMedia);
        // Media all of saved projects already rename nothing: the snapshot is written as it
        // is, and its media are known without decoding it. Anything else is decoded to be renamed.
        std::optional<HLProjectContents> copy;
        std::vector<Media> media;
        if (listed && std::all_of(listed->begin(), listed->end(), [](const Media &each) {
                return HLResourcePool::makeKeyPersistent(each.identifier) == each.identifier;
            })) {
            media = *listed;
        } else {
            doing = QStringLiteral("its project data could not be written");
            copy = decodedContents(building, snapshot, nullptr, limits);
            media = mediaOf(copy->resourceItems());
        }
        doing = QStringLiteral("its media could not be copied into it");
        for (const Media &each : media) {
            const QString from = HLResourcePool::resourceDirOf(each.identifier);
            if (from.isEmpty() || !QFileInfo(from).isDir())
                throw HLPackageError(QStringLiteral("The media “%1” is missing.").arg(resourceName(each)));
            const QString to = QDir(building).filePath(kindFolder(each.kind) + "/" + each.hashKey);
            QString reason;
            int error = 0;
            if (!copyFolder(from, to, &reason, &error))
                throw HLPackageError(QStringLiteral("The media “%1” could not be copied: %2").arg(resourceName(each), reason),
                                     error);
        }

        step(hooks, Step::WriteArchive);
        doing = QStringLiteral("its project data could not be written");
        // A project saved before, with no media added since, encodes to its snapshot: the
        // snapshot is written as it is, and a save of thousands of photos encodes nothing again.
        const bool renamed = copy && copy->makeResourcesPersistent();
        QByteArray encoded = snapshot;
        if (renamed) {
            try {
                encoded = copy->archivedData();
            } catch (const HLArchiveTooLarge &error) {
                throw HLPackageError(tooLargeToStore(target, error));
            } catch (const HLArchiveError &error) {
                throw HLPackageError(unstorable(target, error));
            }
            if (const QString large = tooLarge(encoded, limits); !large.isEmpty())
                throw HLPackageError(large);
        }
        QByteArray written;
        try {
            written = HLKeyedArchiver::writeDataToFile(encoded, QDir(building).filePath(kArchiveProjectData));
        } catch (const HLArchiveError &error) {
            // The system's refusal (a full disk) in its own words: the file is the package's.
            if (error.systemError() == 0)
                throw HLPackageError(QString::fromStdString(error.what()));
            throw HLPackageError(QString::fromLocal8Bit(std::strerror(error.systemError())), error.systemError());
        }
        // What an open would refuse unread is never saved: the project could not be opened again.
        const QString unopenable = HLKeyedUnarchiver::problemOf(written, openOptions(nullptr, limits));
        if (!unopenable.isEmpty())
            throw HLPackageError(unopenable);

        step(hooks, Step::Flush);
        doing = QStringLiteral("it could not be written to the disk");
        flushTree(building);

        // The bytes as written (every picture's among them), then the project they hold: no
        // picture needs decoding to tell it came back whole. Bytes that are the snapshot's
        // decode to the copy already decoded from it; a snapshot not decoded is the program's
        // own encoding of its model, whose media files are what is left to check: its previews
        // and thumbnails were checked by the open or the save that put them in the package.
        step(hooks, Step::Verify);
        doing = QStringLiteral("the saved project did not read back");
        try {
            const QByteArray data = readData(building, limits);
            if (data != written)
                throw HLPackageError(QStringLiteral("“%1” is not what was written to the disk.").arg(kArchiveProjectData));
            if (renamed)
                checkContents(decodedContents(building, data, nullptr, limits), building, nullptr, nullptr);
            else if (copy)
                checkContents(*copy, building, nullptr, nullptr);
            else
                checkResources(media, building, nullptr);
        } catch (const HLPackageError &error) {
            throw HLPackageError(readBackFailure(building, error));
        }

        step(hooks, Step::Swap);
        doing = QStringLiteral("the new copy could not take the old one’s place");
        if (replacing)
            HLPackageFiles::exchange(building, target); // building now holds the old package
        else
            HLPackageFiles::moveIntoPlace(building, target);
        HLPackageFiles::flushFolder(QFileInfo(target).absolutePath());
    } catch (const HLPackageError &error) {
        HLPackageFiles::removeTree(building);
        // The folder being built is hidden and gone by now: the user knows the project's path
        // and name.
        saveFailed(target, doing,
                   QString(error.message())
                       .replace(building, target)
                       .replace(QStringLiteral("“%1”").arg(displayName(building)),
                                QStringLiteral("“%1”").arg(displayName(target))),
                   error.systemError());
    } catch (...) {
        HLPackageFiles::removeTree(building);
        throw;
    }
    // The new package is in place: an old copy left behind would only be wasted space.
    if (replacing)
        HLPackageFiles::removeTree(building);
}

} // namespace

bool isPackage(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && info.suffix() == kArchiveProjectExten
           && QFileInfo(QDir(path).filePath(kArchiveProjectData)).isFile();
}

QString enclosingPackage(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString suffix = QLatin1Char('.') + kArchiveProjectExten;
    for (QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());; at = QFileInfo(at).path()) {
        if (at.endsWith(suffix) && QFileInfo(at).fileName() != suffix)
            return at;
        if (QFileInfo(at).isRoot() || QFileInfo(at).path() == at)
            return {};
    }
}

QString displayName(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).completeBaseName();
}

QString kindFolder(qint64 kind)
{
    HL_ASSERT(kind >= 0 && kind < qint64(std::size(kKindFolders)), "wrong para");
    return QString::fromLatin1(kKindFolders[kind]);
}

HLProjectContents read(const QString &path, QStringList *notes, const std::atomic<bool> *cancelled,
                       const Limits &limits)
{
    // Every path of the read is made from this one: a relative one would be taken against
    // another folder somewhere on the way.
    const QString package = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo info(package);
    if (!info.exists() && !info.isSymLink())
        throw HLPackageError(QStringLiteral("The project “%1” cannot be opened: “%2” does not exist.")
                                 .arg(displayName(package), package));
    if (!info.isDir())
        throw HLPackageError(QStringLiteral("“%1” is not a project.").arg(info.fileName()));
    // Decoded before anything beside it is cleared: a newer version's package is refused with
    // all beside it left as it is. Refused for anything else, its cut saves are cleared first,
    // the newest kept for the user.
    std::optional<HLProjectContents> contents;
    std::exception_ptr refused;
    try {
        contents = decodedContents(package, readData(package, limits), cancelled, limits);
    } catch (const NewerPackage &) {
        throw;
    } catch (const HLPackageError &) {
        refused = std::current_exception();
    }
    clearCutSaves(package, notes, cancelled, limits);
    if (refused)
        std::rethrow_exception(refused);
    checkDecoded(*contents, package, notes, cancelled, limits);
    return std::move(*contents);
}

std::vector<Media> mediaOf(const std::vector<std::shared_ptr<HLResourceItem>> &resources)
{
    std::vector<Media> media;
    media.reserve(resources.size());
    for (const auto &item : resources)
        media.push_back({item->enType(), item->strResourceID(), item->strHashID(),
                         item->dicInfo().value(QStringLiteral("Name")).toString()});
    return media;
}

QByteArray archiveForSave(const QString &path, bool edited, const std::function<QByteArray()> &encode)
{
    try {
        return encode();
    } catch (const HLArchiveTooLarge &error) {
        const QString target = QFileInfo(path).absoluteFilePath();
        saveFailed(target, QStringLiteral("it is too large to save"), tooLargeToStore(target, error));
    } catch (const HLArchiveError &error) {
        const QString target = QFileInfo(path).absoluteFilePath();
        saveFailed(target, QStringLiteral("its project data could not be written"), unstorable(target, error, edited));
    }
}

void write(const QByteArray &snapshot, const QString &path, const WriteHooks &hooks, QStringList *notes,
           const Limits &limits)
{
    writePackage(snapshot, nullptr, path, hooks, notes, limits);
}

void write(const QByteArray &snapshot, const std::vector<Media> &media, const QString &path, const WriteHooks &hooks,
           QStringList *notes, const Limits &limits)
{
    writePackage(snapshot, &media, path, hooks, notes, limits);
}

} // namespace HLProjectPackage

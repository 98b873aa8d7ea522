#pragma once

#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "SourceHL/Model/Package/HLProjectContents.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class HLResourceItem;

// A saved project on disk: a folder with the extension "qlbyprj" holding "Audios", "Videos"
// and "Images" (one folder per resource, named by its hash key) and the keyed archive
// "ProjectData" with the four objects of the project at its root.
//
// Reading checks everything before any of it is used; writing builds the new package beside
// the old one and swaps it in only when it is complete, on the disk and reads back. Both
// throw HLPackageError with a message for the user, and touch nothing of the live project:
// they work on copies and may run on a worker thread.
namespace HLProjectPackage {

inline const QString kArchiveProjectData = QStringLiteral("ProjectData");
inline const QString kArchiveProjectExten = QStringLiteral("qlbyprj");

// The steps of a save, in order; the seam of the tests can fail any of them. Before them, a
// newer copy a save cut short left is kept under its visible name (KeepRecovered), when there
// is one.
enum class Step { MakeFolder, CopyMedia, WriteArchive, Flush, Verify, Swap, KeepRecovered };

struct WriteHooks
{
    // Copies a resource folder into the new package (HLFileClone::linkFolder).
    std::function<bool(const QString &from, const QString &to, QString *reason, int *error)> copyFolder;
    // Writes the new package to the disk (HLPackageFiles::flushTree).
    std::function<void(const QString &folder)> flushTree;
    // Called before each step.
    std::function<void(Step step)> beforeStep;
};

// What a project may hold: the program's values unless a test gives smaller ones.
struct Limits
{
    // Larger project data is refused unread, and never saved. A project's data is mostly its
    // pictures (about 28 KB a photo with camera photos, each stored once however many slides
    // show it), and the reader may hold as much of them once read: the archive's limit of
    // 256 MB of texts and pictures once read (30 KB a photo) comes first, at about 8,700 such
    // photos. What any file of this size may cost to read is bounded per byte by the
    // archive's limits.
    qint64 dataBytes = qint64(256) << 20;
    HLKeyedUnarchiver::Limits archive;
};

// A resource of the project as a save needs it, in plain values taken where the model lives:
// the worker links and checks its media without touching the model's objects.
struct Media
{
    qint64 kind = 0;
    QString identifier;
    QString hashKey;
    QString name; // the info's "Name"; empty when it has none
};

// The media of resources (HLProjectContents::resourceItems()), read on the model's thread.
std::vector<Media> mediaOf(const std::vector<std::shared_ptr<HLResourceItem>> &resources);

// A folder named "….qlbyprj" that holds a "ProjectData" file: what a save may replace.
bool isPackage(const QString &path);
// The folder at or above path (made absolute) whose name ends in ".qlbyprj": a package the
// path is or lies inside, for the user one document; empty when there is none.
QString enclosingPackage(const QString &path);
// The package's name as the window shows it: the folder's name without the extension.
QString displayName(const QString &path);
// The media folder of a resource kind inside a package ("Audios", "Videos", "Images").
QString kindFolder(qint64 kind);

// Reads and checks the package: "ProjectData" a regular file within limits, the four root
// objects with their classes, no real that is not a number, every resource an identifier of
// the saved project's pools with a digit hash key, its files regular files inside the
// package (no links, pipes or devices), and what a save would write of the project within
// what its read-back takes (a text named in many places is written at each, a picture once:
// such a project is refused, naming what is too large). Pictures are checked whole, not
// decoded (each decodes when first shown); a damaged thumbnail is made again from its media,
// and so is a photo's preview file larger than the import writes (known from its header,
// written again in the package). The staging folders of saves cut short beside it are cleared
// first (a newer complete one is kept as the one recovered copy, "… (recovered)", beside it;
// one a newer version of the program wrote is left as it is). A package of a newer format is
// refused with nothing beside it touched.
// What the user should hear of (a picture made again, a copy kept and where) goes to notes.
// Once cancelled is set the read stops at its next step with HLPackageError, having removed
// nothing it would keep.
HLProjectContents read(const QString &package, QStringList *notes = nullptr,
                       const std::atomic<bool> *cancelled = nullptr, const Limits &limits = Limits());

// The bytes encode archives (a project's snapshot) for a save to path: something the archiver
// cannot store fails the save of path in the user's words, the keys it named logged. Unless
// the project was edited since it was opened (or saved), the user hears that the project as
// opened cannot be stored, and why.
QByteArray archiveForSave(const QString &path, bool edited, const std::function<QByteArray()> &encode);

// Writes the project archived in snapshot (HLProjectContents::snapshot's bytes, identifiers
// as the live model has them) as the package at path. Pictures are written as the snapshot
// holds them; the read-back compares the archive's bytes with those written and checks its
// structure, decoding no picture. The media come from the pools the identifiers name. An
// existing package at path is replaced when this program may change every folder of it;
// anything else there is left alone and refused. The staging folders of saves cut short
// beside it are cleared first, as the read clears them, and what the user should hear of (a
// copy kept and where) goes to notes, whether the save then succeeds or not. On failure
// nothing at path has changed. A project larger than limits is refused before anything is
// made, saying what the user can do.
void write(const QByteArray &snapshot, const QString &path, const WriteHooks &hooks = {},
           QStringList *notes = nullptr, const Limits &limits = Limits());
// The same, told the media the snapshot names (mediaOf the project it was taken of). When every
// one is already a saved project's, nothing is renamed: the snapshot, the program's own encoding
// of its model, is written as it is and never decoded, and the read-back compares its bytes and
// checks the listed media files in the new package. Otherwise as above.
void write(const QByteArray &snapshot, const std::vector<Media> &media, const QString &path,
           const WriteHooks &hooks = {}, QStringList *notes = nullptr, const Limits &limits = Limits());

} // namespace HLProjectPackage

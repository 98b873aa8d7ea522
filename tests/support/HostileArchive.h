#pragma once

#include "Platform/Foundation/HLKeyedUnarchiver.h"

#include <QByteArray>
#include <QString>

#include <plist/plist.h>

#include <functional>
#include <vector>

// Project archives made to cost much from a little: a valid archive (a binary property list)
// written again with something added, each kind the way an attacker would shape it.
namespace HostileArchive {

struct Input
{
    QString name;
    QByteArray bytes;
};

// The values of a property list once read, as the open's caps count them (a dictionary's keys
// among them).
quint64 valuesOf(plist_t node);

// The bytes of the picture at place: its own data (as format version 1 stored each), or the
// entry of the table of pictures its UID names. Data set at the place (plist_set_data_val)
// stores that place's picture there, which readers take too.
QByteArray pictureAt(plist_t place);

// The archive as format version 1 wrote it: each picture's bytes at each of its places.
QByteArray inVersionOne(const QByteArray &archive);

// An array of count references to one short string under a new key at the top level.
QByteArray withSharedStrings(const QByteArray &archive, int count);
// levels arrays each holding two references to the one below, the last to a string.
QByteArray withSharedLevels(const QByteArray &archive, int levels);
// An array of count references to one string of length characters under a new key of the
// first media's information (a dictionary the reader takes whole).
QByteArray withSharedText(const QByteArray &archive, int length, int count);
// An array of count references to one picture under a new key of the first media's
// information, after padding bytes that nothing refers to.
QByteArray withSharedPicture(const QByteArray &archive, const QByteArray &png, int count, qint64 padding = 0);
// The archive with count more entries in its offset table, each naming its first object, and
// padding bytes that nothing refers to before the table.
QByteArray withObjectsDeclared(const QByteArray &archive, qint64 count, qint64 padding = 0);
// The archive with edit(key, value) called on every value held under a key of a dictionary,
// and edit({}, item) on every item of a list, the values below it first (libplist's writer merges the equal values it leaves).
QByteArray withEditedValues(const QByteArray &archive,
                            const std::function<void(const QString &key, plist_t value)> &edit);
// Every slideshow item naming a template of its own that no program has ("Gone 1", "Gone 2" …)
// with a bit of its picture flipped: one note each at the open. named counts them.
QByteArray withGoneTemplatesOfDamagedPictures(const QByteArray &archive, int *named);
// The "$version" written as a 16-byte integer, its value the low half and highHalf the high.
QByteArray withWideVersion(const QByteArray &archive, quint64 highHalf);
// The "$class" of the first record in "$top" replaced by name.
QByteArray withClassName(const QByteArray &archive, const QString &name);
// Every string equal to text (keys among them) stored marked ASCII with its Latin-1 bytes, as
// no writer stores a text beyond ASCII.
QByteArray withAsciiMarked(const QByteArray &archive, const QString &text);
// The first list of records ("kNSCodingItems") of a record of class holder that holds a record
// which accepts (any, when not given) made count references to that record, with a bit of its
// "Thumbnail" picture flipped when damagedThumbnail; empty when the archive has no such record
// (or picture). Padded with text at the top to as many bytes as it expands to values.
QByteArray withOneRecordNamed(const QByteArray &archive, const char *holder, int count,
                              const std::function<bool(plist_t record)> &which = {}, bool damagedThumbnail = false);

// Records named many times, each decoded at each name unless refused: a clip's render item
// named 1,000 times (also with its thumbnail damaged), one slideshow item named 3,299 times, a
// photo's render item named 14,482 times; as many fewer as limits hold fewer values than the
// program's.
std::vector<Input> recordsNamedMany(const QByteArray &archive, const HLKeyedUnarchiver::Limits &limits = {});

// The table the tests and the benchmark open: the records named many times, then each
// shape at the largest size admitted lets through: references to one short string at the top
// level and in a media's information, references to a string of a million characters there
// (shorter under a smaller payload cap), references to a picture of 64 KB there (also in a
// file padded to what the caps let through), levels of 2 references, a long class name, many
// more objects declared than the file holds (also in a file padded to hold them). Each search
// starts past what limits, those admitted checks against, could let through.
std::vector<Input> table(const QByteArray &archive, const std::function<bool(const QByteArray &)> &admitted,
                         const HLKeyedUnarchiver::Limits &limits = {});

} // namespace HostileArchive

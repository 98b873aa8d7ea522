#pragma once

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

// An array of count references to one short string under a new key at the top level.
QByteArray withSharedStrings(const QByteArray &archive, int count);
// levels arrays each holding two references to the one below, the last to a string.
QByteArray withSharedLevels(const QByteArray &archive, int levels);
// An array of count references to one string of length characters under a new key of the
// first media's information (a dictionary the reader takes whole).
QByteArray withSharedText(const QByteArray &archive, int length, int count);
// The archive with edit(key, value) called on every value held under a key of a dictionary,
// the values below it first (libplist's writer merges the equal values it leaves).
QByteArray withEditedValues(const QByteArray &archive,
                            const std::function<void(const QString &key, plist_t value)> &edit);
// The "$class" of the first record in "$top" replaced by name.
QByteArray withClassName(const QByteArray &archive, const QString &name);

// The table the tests and the benchmark open, each shape at the largest size admitted lets
// through: references to one short string at the top level and in a media's information,
// references to a string of a million characters there, levels of 2 references, a long
// class name.
std::vector<Input> table(const QByteArray &archive, const std::function<bool(const QByteArray &)> &admitted);

} // namespace HostileArchive

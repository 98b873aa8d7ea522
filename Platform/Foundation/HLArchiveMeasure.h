#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <plist/plist.h>

// What the writer of an archive (libplist's binary property list) makes of its values, told
// without writing it: equal texts, numbers, references and booleans are stored once; each list,
// dictionary and data where it is, though the writer may happen to store two equal data once
// (the archiver's pictures are each once in its table of pictures: only empty data may merge).
struct HLArchiveMeasure
{
    // A text or picture and how many places hold it.
    struct Repeated
    {
        bool picture = false;
        quint64 bytes = 0;
        quint64 count = 0;
    };

    quint64 values = 0;     // every value, keys among them, as a reader counts them
    quint64 expanded = 0;   // bytes of texts and pictures a reader reads, at each place
    quint64 leastBytes = 0; // the file is at least this long
    quint64 mostBytes = 0;  // and at most this long
    Repeated largest;       // the text or picture that takes most of expanded

    // A size as a measure is told: "1.5 MB".
    static QString megabytes(quint64 bytes);
    // The measure of an archive as written, a binary property list, whichever equal pictures
    // its writer happened to store once: what a measure of the values it holds tells, but for
    // the largest (left empty). All zero when written is no such list.
    static HLArchiveMeasure measureOf(const QByteArray &written);
};

// Sums up the values an archiver hands the writer, each once it is complete, to measure them.
class HLArchiveTally
{
public:
    // A value with everything it holds, but for what the container's own entries given to
    // dropped() before stand for, and for texts and pictures given to string() and picture(),
    // whose places hold UID values.
    void add(plist_t node);
    void key(const QByteArray &utf8);
    // A text, whose value is a UID value given to add().
    void string(const QByteArray &utf8);
    // The bytes of a picture, not empty, whose value is a UID value given to add(): an entry of
    // the table of pictures for each picture of other bytes. Its entry, counted from 0 in the
    // order first given.
    quint64 picture(const QByteArray &png);
    // The table of pictures, an empty list given to add() after: it counts the pictures given.
    void pictureTable(plist_t table) { m_dropped[table] += quint64(m_pictures.size()); }
    // An entry of container added and dropped: the container counts it when it is added.
    void dropped(plist_t container) { ++m_dropped[container]; }

    HLArchiveMeasure measure() const;

private:
    struct Text
    {
        quint64 length = 0; // characters, or UTF-16 units
        quint64 stored = 0; // bytes in the file: one a character when all are ASCII, else two
        quint64 count = 0;
    };
    void text(QHash<QByteArray, Text> &texts, const char *utf8, quint64 length);
    void header(quint64 length);

    quint64 m_values = 0;
    quint64 m_containers = 0;
    quint64 m_headerBytes = 0; // of every list and dictionary
    QSet<quint64> m_integers;
    QSet<quint64> m_reals;     // by their bits
    QSet<bool> m_booleans;
    QHash<QByteArray, Text> m_keys;
    QHash<QByteArray, Text> m_strings;
    QHash<QByteArray, quint64> m_data;     // by their bytes, how many places hold data of them
    QHash<QByteArray, quint64> m_pictures; // by their bytes, the entry of each in the table
    QHash<plist_t, quint64> m_dropped;
};

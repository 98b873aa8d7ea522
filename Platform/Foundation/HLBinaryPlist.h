#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <optional>
#include <unordered_map>

// A binary property list read in place, object by object, once HLPlistCheck::checkBinary has
// passed it. Nothing is copied into a tree: a value the file refers to many times is read
// where it is used, and a string is decoded once however often it is referred to. Each value
// reads as libplist reads it.
class HLBinaryPlist
{
public:
    enum class Type { Boolean, Integer, Real, Date, Data, String, Reference, Array, Dictionary };
    using Index = quint64;

    // The bytes must have passed HLPlistCheck::checkBinary; the view shares them.
    explicit HLBinaryPlist(const QByteArray &checked);

    static quint64 bigEndian(const uchar *bytes, int size)
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }
    // The value of a UID of size bytes at start: as libplist, the last 8 of a longer one (whose
    // other bytes the check found empty).
    static quint64 uidValue(const uchar *start, quint64 size)
    {
        const int read = int(std::min<quint64>(size, 8));
        return bigEndian(start + size - read, read);
    }

    Index top() const { return m_top; }
    Type type(Index object) const;

    bool boolean(Index object) const;
    // Unsigned, as stored; of a 16-byte integer (whose high half the check found empty or a
    // sign), its low 8 bytes. Signed values are stored as their 64-bit pattern.
    quint64 integer(Index object) const;
    double real(Index object) const;
    QByteArray data(Index object) const;
    // A string marked ASCII is read as UTF-8 up to its first NUL; a UTF-16 one leaves out
    // unpaired surrogates.
    QString string(Index object) const;
    // The value of a UID.
    quint64 reference(Index object) const;

    // The references of a container, read one at a time.
    struct References
    {
        const uchar *first = nullptr;
        quint64 count = 0;
        int size = 0;
        Index operator[](quint64 at) const { return bigEndian(first + at * size, size); }
    };
    // An array's items; a dictionary's keys and, in the same order, its values.
    References items(Index array) const;
    References keys(Index dictionary) const;
    References values(Index dictionary) const;
    // The value of the first entry of that key, if any.
    std::optional<Index> find(Index dictionary, const QString &key) const;

private:
    struct Object
    {
        quint8 marker = 0;
        quint64 start = 0;  // of the payload or the references
        quint64 length = 0; // of a string, data or container
    };
    Object object(Index index) const;
    QString decode(const Object &object) const;
    QByteArrayView asciiText(const Object &object) const;

    QByteArray m_data;
    const uchar *m_bytes = nullptr;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_tableOffset = 0;
    Index m_top = 0;
    // By object, once read: only those read, whatever count the file declares.
    mutable std::unordered_map<Index, QString> m_strings;
};

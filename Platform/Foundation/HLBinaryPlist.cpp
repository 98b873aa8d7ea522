/*
 * Reads values straight out of the bytes of a binary property list that has already passed its
 * check. The constructor takes the offset size, reference size, top object and offset-table
 * position from the 32-byte trailer. object() turns an index into its marker, payload start and
 * length through that table, and every typed accessor reads big-endian bytes from that start.
 * Containers return References that are read one entry at a time, and decoded strings are cached
 * by index in m_strings.
 */
#include "Platform/Foundation/HLBinaryPlist.h"

#include <cstring>

namespace {

constexpr int kTrailerSize = 32;

enum : quint8 {
    kFalse = 0x08,
    kTrue = 0x09,
    kInteger = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kAscii = 0x5,
    kUtf16 = 0x6,
    kUid = 0x8,
    kArray = 0xA,
    kDictionary = 0xD,
};

} // namespace

HLBinaryPlist::HLBinaryPlist(const QByteArray &checked)
    : m_data(checked)
    , m_bytes(reinterpret_cast<const uchar *>(m_data.constData()))
{
    const uchar *trailer = m_bytes + m_data.size() - kTrailerSize;
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    m_top = bigEndian(trailer + 16, 8);
    m_tableOffset = bigEndian(trailer + 24, 8);
}

HLBinaryPlist::Object HLBinaryPlist::object(Index index) const
{
    Object result;
    // Each entry of the offset table is m_offsetSize bytes wide: with a 2-byte offset size, object
    // 5 reads bytes 10 and 11 of the table.
    quint64 position = bigEndian(m_bytes + m_tableOffset + index * m_offsetSize, m_offsetSize);
    result.marker = m_bytes[position++];
    const quint8 kind = result.marker >> 4;
    result.length = result.marker & 0x0F;
    // A low nibble of 15 on a sized kind means the length follows as an integer object. That
    // object's low nibble is log2 of its byte count, so 0x11 gives a 2-byte length, and the
    // payload starts after those bytes.
    if (result.length == 0x0F && (kind == kData || kind == kAscii || kind == kUtf16 || kind == kArray || kind == kDictionary)) {
        const int size = 1 << (m_bytes[position] & 0x0F);
        result.length = bigEndian(m_bytes + position + 1, size);
        position += 1 + size;
    }
    result.start = position;
    return result;
}

HLBinaryPlist::Type HLBinaryPlist::type(Index index) const
{
    switch (object(index).marker >> 4) {
    case kInteger: return Type::Integer;
    case kReal: return Type::Real;
    case kDate: return Type::Date;
    case kData: return Type::Data;
    case kAscii:
    case kUtf16: return Type::String;
    case kUid: return Type::Reference;
    case kArray: return Type::Array;
    case kDictionary: return Type::Dictionary;
    default: return Type::Boolean; // the checker lets no other through
    }
}

bool HLBinaryPlist::boolean(Index index) const
{
    return object(index).marker == kTrue;
}

quint64 HLBinaryPlist::integer(Index index) const
{
    const Object found = object(index);
    // The low nibble is log2 of the byte count: 3 gives 8 bytes and 4 gives 16, of which only the
    // last 8 are read.
    const int size = 1 << found.length;
    return size == 16 ? bigEndian(m_bytes + found.start + 8, 8) : bigEndian(m_bytes + found.start, size);
}

double HLBinaryPlist::real(Index index) const
{
    const Object found = object(index);
    // Length code 2 is a 4-byte float, widened to double; any other code is read as an 8-byte
    // double.
    if (found.length == 2) {
        const quint32 bits = quint32(bigEndian(m_bytes + found.start, 4));
        float number = 0;
        std::memcpy(&number, &bits, 4);
        return number;
    }
    const quint64 bits = bigEndian(m_bytes + found.start, 8);
    double number = 0;
    std::memcpy(&number, &bits, 8);
    return number;
}

QByteArray HLBinaryPlist::data(Index index) const
{
    const Object found = object(index);
    return QByteArray(reinterpret_cast<const char *>(m_bytes + found.start), qsizetype(found.length));
}

quint64 HLBinaryPlist::reference(Index index) const
{
    // Its low bits tell its bytes less one.
    const Object found = object(index);
    return uidValue(m_bytes + found.start, found.length + 1);
}

QByteArrayView HLBinaryPlist::asciiText(const Object &found) const
{
    const char *text = reinterpret_cast<const char *>(m_bytes + found.start);
    // The stored length may run past a NUL. The view ends at the first NUL, or at the full length
    // when there is none.
    const void *end = std::memchr(text, 0, found.length);
    return QByteArrayView(text, end ? static_cast<const char *>(end) - text : qsizetype(found.length));
}

QString HLBinaryPlist::decode(const Object &found) const
{
    if (found.marker >> 4 == kAscii) {
        const QString text = QString::fromUtf8(asciiText(found));
        // A null result is turned into an empty string, so an empty plist string still comes back
        // non-null.
        return text.isNull() ? QStringLiteral("") : text;
    }
    // As libplist converts it: a lead surrogate waits for its trail, other lone ones are
    // dropped.
    QString text;
    text.reserve(qsizetype(found.length));
    char32_t lead = 0;
    bool waiting = false;
    for (quint64 i = 0; i < found.length; ++i) {
        const char16_t unit = char16_t(bigEndian(m_bytes + found.start + 2 * i, 2));
        if (QChar::isHighSurrogate(unit)) {
            waiting = !waiting;
            lead = unit;
        } else if (QChar::isLowSurrogate(unit)) {
            if (waiting)
                text += QChar(char16_t(lead)), text += QChar(unit);
            waiting = false;
        } else {
            text += QChar(unit);
        }
    }
    return text.isNull() ? QStringLiteral("") : text;
}

QString HLBinaryPlist::string(Index index) const
{
    // try_emplace inserts an empty entry only on the first request for an index. Later calls
    // return the decoded text without reading the bytes again.
    const auto [known, added] = m_strings.try_emplace(index);
    if (added)
        known->second = decode(object(index));
    return known->second;
}

HLBinaryPlist::References HLBinaryPlist::items(Index array) const
{
    const Object found = object(array);
    return {m_bytes + found.start, found.length, m_refSize};
}

HLBinaryPlist::References HLBinaryPlist::keys(Index dictionary) const
{
    return items(dictionary);
}

HLBinaryPlist::References HLBinaryPlist::values(Index dictionary) const
{
    References found = items(dictionary);
    // A dictionary's references are its count keys followed by as many values. The values
    // therefore start count references further on: 3 keys with 2-byte references put the values 6
    // bytes in.
    found.first += found.count * quint64(m_refSize);
    return found;
}

std::optional<HLBinaryPlist::Index> HLBinaryPlist::find(Index dictionary, const QString &key) const
{
    const QByteArray utf8 = key.toUtf8();
    const References names = keys(dictionary);
    for (quint64 at = 0; at < names.count; ++at) {
        const Object text = object(names[at]);
        // An ASCII key is matched byte for byte against the UTF-8 of key, up to its first NUL,
        // without decoding or caching. A UTF-16 key goes through the cached string().
        const bool equal = text.marker >> 4 == kAscii ? asciiText(text) == QByteArrayView(utf8) : string(names[at]) == key;
        if (equal)
            return values(dictionary)[at];
    }
    return std::nullopt;
}

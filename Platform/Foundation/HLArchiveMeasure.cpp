#include "Platform/Foundation/HLArchiveMeasure.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The writer's file: a header, the objects (each with the references of a list or
// dictionary), a table of each object's place, and a trailer.
constexpr quint64 kHeader = 8;
constexpr quint64 kTrailer = 32;

// Bytes of an integer of value: 1, 2, 4 or 8.
quint64 integerBytes(quint64 value)
{
    return value < 0x100 ? 1 : value < 0x10000 ? 2 : value <= 0xFFFFFFFFull ? 4 : 8;
}

// Bytes of a reference to one of value objects, or of a place before value: 3 as well.
quint64 neededBytes(quint64 value)
{
    return value >= 0x10000 && value < 0x1000000 ? 3 : integerBytes(value);
}

// The marker of a text, a picture, a list or a dictionary of length, and its length past 14.
quint64 headerBytes(quint64 length)
{
    return length < 15 ? 1 : 2 + integerBytes(length);
}

// The file of objects of objectBytes in all, each value but the top referred to once.
quint64 fileBytes(quint64 objects, quint64 objectBytes, quint64 values)
{
    const quint64 table = kHeader + objectBytes + (values - 1) * neededBytes(objects);
    return table + objects * neededBytes(table) + kTrailer;
}

} // namespace

void HLArchiveTally::text(QHash<QByteArray, Text> &texts, const char *utf8, quint64 length)
{
    ++m_values;
    const QByteArray bytes = QByteArray::fromRawData(utf8, qsizetype(length));
    const auto found = texts.find(bytes);
    if (found != texts.end()) {
        ++found->count;
        return;
    }
    // Stored as UTF-16 unless all of it is ASCII; a character past U+FFFF takes two units.
    bool ascii = true;
    quint64 units = 0;
    for (quint64 i = 0; i < length; ++i) {
        const auto byte = uchar(utf8[i]);
        ascii = ascii && byte < 0x80;
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    texts.insert(QByteArray(utf8, qsizetype(length)), Text{ascii ? length : units, ascii ? length : units * 2, 1});
}

void HLArchiveTally::header(quint64 length)
{
    ++m_containers;
    m_headerBytes += headerBytes(length);
}

void HLArchiveTally::key(const QByteArray &utf8)
{
    text(m_keys, utf8.constData(), quint64(utf8.size()));
}

void HLArchiveTally::string(const QByteArray &utf8)
{
    text(m_strings, utf8.constData(), quint64(utf8.size()));
}

quint64 HLArchiveTally::picture(const QByteArray &png)
{
    ++m_values; // its place: a reference to its entry
    auto entry = m_pictures.constFind(png);
    if (entry == m_pictures.cend()) {
        entry = m_pictures.insert(png, quint64(m_pictures.size()));
        ++m_values; // its entry
    }
    return *entry;
}

void HLArchiveTally::add(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char *utf8 = plist_get_string_ptr(node, &length);
        text(m_strings, utf8, length);
        return;
    }
    case PLIST_UID:
        return; // a text or a picture's place measured already
    case PLIST_DATA: {
        // Where the archiver stores them: the null picture in its place, each other picture
        // once in the table of pictures.
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        ++m_data[QByteArray::fromRawData(bytes ? bytes : "", qsizetype(length))];
        break;
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        m_booleans.insert(flag != 0);
        break;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        m_integers.insert(value);
        break;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        m_reals.insert(bits);
        break;
    }
    case PLIST_ARRAY: {
        const uint32_t count = plist_array_get_size(node);
        header(count + m_dropped.take(node));
        for (uint32_t i = 0; i < count; ++i)
            add(plist_array_get_item(node, i));
        break;
    }
    case PLIST_DICT: {
        header(plist_dict_get_size(node) + m_dropped.take(node));
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        const std::unique_ptr<void, decltype(&std::free)> owner(iter, &std::free);
        for (;;) {
            char *name = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &name, &item);
            const std::unique_ptr<char, decltype(&std::free)> owned(name, &std::free);
            if (!item)
                break;
            text(m_keys, name, std::strlen(name));
            add(item);
        }
        break;
    }
    default:
        break;
    }
    ++m_values;
}

QString HLArchiveMeasure::megabytes(quint64 bytes)
{
    return QStringLiteral("%1 MB").arg(double(bytes) / double(1 << 20), 0, 'f', 1);
}

HLArchiveMeasure HLArchiveTally::measure() const
{
    HLArchiveMeasure measure;
    measure.values = m_values;
    quint64 objectBytes = m_headerBytes + m_booleans.size();
    for (const quint64 value : m_integers)
        objectBytes += 1 + integerBytes(value);
    const auto tableEntries = quint64(m_pictures.size());
    for (quint64 entry = 0; entry < tableEntries; ++entry)
        objectBytes += 1 + integerBytes(entry); // the reference to it
    for (const quint64 bits : m_reals) {
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        objectBytes += double(float(value)) == value ? 5 : 9; // a float where it is one exactly
    }
    const auto consider = [&measure](bool picture, quint64 bytes, quint64 count) {
        measure.expanded += bytes * count;
        if (bytes * count > measure.largest.bytes * measure.largest.count)
            measure.largest = {picture, bytes, count};
    };
    for (const QHash<QByteArray, Text> *texts : {&m_keys, &m_strings}) {
        for (auto it = texts->cbegin(); it != texts->cend(); ++it) {
            objectBytes += headerBytes(it->length) + it->stored;
            consider(false, it->stored, it->count);
        }
    }
    quint64 dataBytes = 0;   // each data of other bytes once
    quint64 placedBytes = 0; // each data at each place
    quint64 placed = 0;
    const auto addData = [&](const QByteArray &data, quint64 places) {
        const quint64 bytes = headerBytes(quint64(data.size())) + quint64(data.size());
        dataBytes += bytes;
        placedBytes += bytes * places;
        placed += places;
        consider(true, quint64(data.size()), places);
    };
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it)
        addData(it.key(), it.value());
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it)
        addData(it.key(), 1); // its entry, the one place that holds it
    const quint64 objects = m_containers + quint64(m_booleans.size() + m_integers.size() + m_reals.size())
                            + tableEntries + quint64(m_keys.size() + m_strings.size());
    const auto distinctData = quint64(m_data.size() + m_pictures.size());
    measure.leastBytes = fileBytes(objects + distinctData, objectBytes + dataBytes, m_values);
    measure.mostBytes = fileBytes(objects + placed, objectBytes + placedBytes, m_values);
    return measure;
}

HLArchiveMeasure HLArchiveMeasure::measureOf(const QByteArray &written)
{
    const auto *data = reinterpret_cast<const uchar *>(written.constData());
    const auto size = quint64(written.size());
    if (size < kHeader + kTrailer || std::memcmp(data, "bplist00", kHeader) != 0)
        return {};
    const auto number = [&](quint64 at, quint64 bytes) {
        quint64 value = 0;
        for (quint64 i = 0; i < bytes; ++i)
            value = value << 8 | data[at + i];
        return value;
    };
    const uchar *trailer = data + size - kTrailer;
    const quint64 offsetBytes = trailer[6], referenceBytes = trailer[7];
    const quint64 objects = number(size - kTrailer + 8, 8);
    const quint64 table = number(size - kTrailer + 24, 8);
    if (offsetBytes < 1 || offsetBytes > 8 || referenceBytes < 1 || referenceBytes > 8 || objects == 0
        || table < kHeader || table > size - kTrailer || objects > table - kHeader
        || objects > (size - kTrailer - table) / offsetBytes)
        return {};
    // A marker's length: its low bits, or past 14 an integer after it. Where the object's
    // contents begin, 0 when it runs past the objects.
    const auto lengthOf = [&](quint64 at, quint64 *length) -> quint64 {
        const uchar low = data[at] & 0x0F;
        if (low != 0x0F) {
            *length = low;
            return at + 1;
        }
        if (at + 1 >= table || (data[at + 1] & 0xF0) != 0x10)
            return 0;
        const quint64 bytes = quint64(1) << (data[at + 1] & 0x0F);
        if (bytes > 8 || at + 2 + bytes > table)
            return 0;
        *length = number(at + 2, bytes);
        return at + 2 + bytes;
    };
    // Of each text and picture: its bytes as read, and where a picture's contents are.
    struct Read
    {
        bool picture = false;
        quint64 objectBytes = 0; // marker and contents
        quint64 begin = 0, bytes = 0;
    };
    std::vector<quint32> namings(objects, 0);
    std::vector<Read> reads(objects);
    quint64 references = 0;
    for (quint64 i = 0; i < objects; ++i) {
        const quint64 at = number(table + i * offsetBytes, offsetBytes);
        if (at < kHeader || at >= table)
            return {};
        const uchar kind = data[at] >> 4;
        if (kind != 0x4 && kind != 0x5 && kind != 0x6 && kind != 0xA && kind != 0xD)
            continue;
        quint64 length = 0;
        const quint64 begin = lengthOf(at, &length);
        if (begin == 0)
            return {};
        if (kind != 0xA && kind != 0xD) {
            // A text is stored a byte a character when all of it is ASCII, else in UTF-16.
            const quint64 bytes = kind == 0x6 ? 2 * length : length;
            if (length > table - begin || bytes > table - begin)
                return {};
            reads[i] = {kind == 0x4, begin - at + bytes, begin, bytes};
            continue;
        }
        const quint64 perEntry = kind == 0xD ? 2 : 1;
        if (length > (table - begin) / referenceBytes / perEntry)
            return {};
        const quint64 count = perEntry * length;
        for (quint64 r = 0; r < count; ++r) {
            const quint64 named = number(begin + r * referenceBytes, referenceBytes);
            if (named >= objects)
                return {};
            ++namings[named];
        }
        references += count;
    }
    if (references > (table - kHeader) / referenceBytes)
        return {};
    HLArchiveMeasure measure;
    measure.values = references + 1;
    // Stored once where the writer merged them: at each place at the most, and each picture of
    // the same bytes once at the least.
    quint64 moreObjects = 0, moreBytes = 0, fewerObjects = 0, fewerBytes = 0;
    QSet<QByteArray> pictures;
    for (quint64 i = 0; i < objects; ++i) {
        const Read &read = reads[i];
        measure.expanded += read.bytes * namings[i];
        if (!read.picture)
            continue;
        if (namings[i] > 1) {
            moreObjects += namings[i] - 1;
            moreBytes += (namings[i] - 1) * read.objectBytes;
        }
        const QByteArray bytes = QByteArray::fromRawData(written.constData() + read.begin, qsizetype(read.bytes));
        if (pictures.contains(bytes)) {
            ++fewerObjects;
            fewerBytes += read.objectBytes;
        } else {
            pictures.insert(bytes);
        }
    }
    const quint64 objectBytes = table - kHeader - references * referenceBytes;
    measure.leastBytes = fileBytes(objects - fewerObjects, objectBytes - fewerBytes, measure.values);
    measure.mostBytes = fileBytes(objects + moreObjects, objectBytes + moreBytes, measure.values);
    return measure;
}

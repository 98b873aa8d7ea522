/*
 * Builds altered copies of a valid binary property list archive, each pushing on a cap of the
 * keyed unarchiver, for tests that check what those caps let through. Most builders parse the
 * archive with libplist, then either edit the tree and write it back with libplist's own writer,
 * or copy it through the local Writer, which emits objects one by one so that many references can
 * point at one object. withObjectsDeclared instead rewrites the trailer bytes directly.
 * recordsNamedMany and table gather the named inputs, and table searches for the largest size the
 * admitted predicate still accepts. pictureAt resolves a UID through the root's "$pictures" list.
 */
#include "tests/support/HostileArchive.h"

#include "Platform/Foundation/HLPlistNode.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QRandomGenerator>
#include <QtEndian>

#include <plist/plist.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace HostileArchive {

namespace {

// A binary property list written object by object, shared objects as the caller makes them
// (libplist's own writer would copy what is shared, or merge what is equal).
class Writer
{
public:
    // Appends an object and returns its index, which is also its reference number in the written
    // file; refs are indices of other objects, written after the object's own bytes.
    quint64 add(const QByteArray &bytes, std::vector<quint64> refs = {})
    {
        m_objects.push_back({bytes, std::move(refs)});
        return m_objects.size() - 1;
    }
    // Containers are added before their children and get their references afterwards, so a
    // container's index is lower than the indices of what it holds.
    void setRefs(quint64 object, std::vector<quint64> refs) { m_objects[object].refs = std::move(refs); }

    // The high nibble is the kind and the low nibble the length when it is under 15; otherwise the
    // low nibble is 0xF and an eight-byte integer (0x13) follows. For example, kind 0x5 with
    // length 3 gives 0x53, and length 20 gives 0x5F 0x13 followed by 00…14.
    static QByteArray marker(quint8 kind, quint64 length)
    {
        QByteArray head;
        if (length < 15) {
            head.append(char((kind << 4) | length));
            return head;
        }
        head.append(char((kind << 4) | 0xF));
        head.append(char(0x13));
        head.append(bigEndian(length, 8));
        return head;
    }
    // Keeps only the low size bytes of value, most significant first; higher bytes are dropped.
    // For example, 0x0102 with size 4 gives 00 00 01 02.
    static QByteArray bigEndian(quint64 value, int size)
    {
        QByteArray bytes(size, '\0');
        for (int i = size - 1; i >= 0; --i, value >>= 8)
            bytes[i] = char(value & 0xFF);
        return bytes;
    }
    // Each call adds a new object, with no merging of equal strings, so callers share a string by
    // reusing the returned index. ASCII text (or the marked text) is written as one byte per
    // character; any other text is written as UTF-16 big-endian, its length counted in UTF-16
    // units.
    quint64 string(const QString &text)
    {
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii || text == m_markedAscii)
            return add(marker(0x5, quint64(text.size())) + text.toLatin1());
        // Each code unit becomes its high byte and then its low byte; for example, U+00E9 gives 00
        // E9.
        QByteArray utf16(text.size() * 2, '\0');
        for (qsizetype i = 0; i < text.size(); ++i) {
            utf16[2 * i] = char(text[i].unicode() >> 8);
            utf16[2 * i + 1] = char(text[i].unicode() & 0xFF);
        }
        return add(marker(0x6, quint64(text.size())) + utf16);
    }
    // Only the header is written here. A dictionary's count is its number of pairs, while its refs
    // hold every key and then every value.
    quint64 array(quint64 count) { return add(marker(0xA, count)); }
    quint64 dictionary(quint64 count) { return add(marker(0xD, count)); }

    using More = std::function<std::pair<quint64, quint64>(Writer &)>;

    // The integer node is written in 16 bytes, its value the low half and highHalf the high.
    void widen(plist_t node, quint64 highHalf)
    {
        m_widened = node;
        m_highHalf = highHalf;
    }

    // Strings equal to text are stored marked ASCII, their Latin-1 bytes as they are.
    void markAscii(const QString &text) { m_markedAscii = text; }
    // The array list is written as count references to one copy of its item at index.
    void repeatItem(plist_t list, uint32_t index, quint64 count)
    {
        // Only recorded here; copy applies it when it reaches this list.
        m_repeated = list;
        m_repeatedIndex = index;
        m_repeats = count;
    }

    // Copies a libplist tree, each node an object of its own. The dictionary target may be
    // given one more entry, added after its own.
    quint64 copy(plist_t node, plist_t target = nullptr, const More &more = {})
    {
        // Writes node in binary plist form and returns its index: booleans as 0x08 or 0x09,
        // integers as 0x13 with eight bytes, reals as 0x23 with the double's bits, UIDs as 0x83
        // with four bytes, data with a 0x4 marker.
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return add(QByteArray(1, flag ? char(0x09) : char(0x08)));
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // The widened integer is 0x14 followed by sixteen bytes, the high half first.
            if (node == m_widened)
                return add(QByteArray(1, char(0x14)) + bigEndian(m_highHalf, 8) + bigEndian(value, 8));
            return add(QByteArray(1, char(0x13)) + bigEndian(value, 8));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            quint64 bits = 0;
            std::memcpy(&bits, &value, 8);
            return add(QByteArray(1, char(0x23)) + bigEndian(bits, 8));
        }
        case PLIST_STRING: {
            char *text = nullptr;
            plist_get_string_val(node, &text);
            const quint64 object = string(QString::fromUtf8(text));
            std::free(text);
            return object;
        }
        case PLIST_UID: {
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            // A UID always takes four bytes, so any higher bits of its value are lost.
            return add(QByteArray(1, char(0x83)) + bigEndian(value, 4));
        }
        case PLIST_DATA: {
            char *bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            const quint64 object = add(marker(0x4, length) + QByteArray(bytes, qsizetype(length)));
            std::free(bytes);
            return object;
        }
        case PLIST_ARRAY: {
            // Only the item at m_repeatedIndex is copied, once, and the list is made of m_repeats
            // references to it; the list's other items are not written.
            if (node == m_repeated) {
                const quint64 object = array(m_repeats);
                setRefs(object,
                        std::vector<quint64>(m_repeats, copy(plist_array_get_item(node, m_repeatedIndex), target, more)));
                return object;
            }
            const uint32_t count = plist_array_get_size(node);
            // Added before its items, so the list's index is lower than theirs; the refs are
            // filled in once the items have indices.
            const quint64 object = array(count);
            std::vector<quint64> refs;
            plist_array_iter iter = nullptr;
            plist_array_new_iter(node, &iter);
            for (plist_t item = nullptr;;) {
                // The iteration ends when libplist hands back a null item.
                plist_array_next_item(node, iter, &item);
                if (!item)
                    break;
                refs.push_back(copy(item, target, more));
            }
            std::free(iter);
            setRefs(object, std::move(refs));
            return object;
        }
        case PLIST_DICT: {
            // target is passed down unchanged, so the extra entry lands in whichever dictionary of
            // the tree equals it; with no more function, or a null target, nothing is added.
            const bool adding = more && node == target;
            // The declared pair count includes the extra entry when there is one.
            const quint64 object = dictionary(plist_dict_get_size(node) + (adding ? 1 : 0));
            std::vector<quint64> keys;
            std::vector<quint64> values;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;) {
                char *key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &key, &item);
                // Even at the end a key may have been handed back, so it is freed before leaving.
                if (!item) {
                    std::free(key);
                    break;
                }
                // Every key is written as a new string object, so a key repeated across
                // dictionaries becomes separate objects.
                keys.push_back(string(QString::fromUtf8(key)));
                std::free(key);
                values.push_back(copy(item, target, more));
            }
            std::free(iter);
            if (adding) {
                // Runs after the dictionary's own entries, so the extra objects come after theirs
                // in the file.
                const auto [key, value] = more(*this);
                keys.push_back(key);
                values.push_back(value);
            }
            // Binary dictionaries list all keys and then all values; for example, {a:1, b:2} gets
            // refs [ka, kb, v1, v2].
            keys.insert(keys.end(), values.begin(), values.end());
            setRefs(object, std::move(keys));
            return object;
        }
        default:
            // Any other node type is written as the single byte 0x00.
            return add(QByteArray(1, char(0x00)));
        }
    }

    // Lays out the header, then the objects in index order with their refs, then the offset table,
    // then the 32-byte trailer.
    QByteArray write(quint64 top) const
    {
        // Uses the fewest bytes that fit every index; for example, 300 objects give 2. Because the
        // comparison is strict, exactly 255 objects also take 2 bytes.
        const int refSize = m_objects.size() < 0xFF ? 1 : m_objects.size() < 0xFFFF ? 2 : m_objects.size() < 0xFFFFFF ? 3 : 4;
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        offsets.reserve(m_objects.size());
        for (const Object &object : m_objects) {
            offsets.push_back(quint64(out.size()));
            out.append(object.bytes);
            for (quint64 ref : object.refs)
                out.append(bigEndian(ref, refSize));
        }
        const quint64 table = quint64(out.size());
        // Every offset lies below the table's own offset, so four bytes suffice while the table
        // starts below 0xFFFFFFFF.
        const int offsetSize = table < 0xFFFFFFFFull ? 4 : 8;
        for (quint64 offset : offsets)
            out.append(bigEndian(offset, offsetSize));
        // Trailer: six zero bytes, the offset size, the reference size, the object count, the top
        // index and the table offset, eight bytes each for the last three. withObjectsDeclared
        // reads it back at these positions.
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(refSize));
        out.append(bigEndian(m_objects.size(), 8));
        out.append(bigEndian(top, 8));
        out.append(bigEndian(table, 8));
        return out;
    }

private:
    struct Object
    {
        QByteArray bytes;
        std::vector<quint64> refs;
    };
    // The position of an object in this list is its reference number.
    std::vector<Object> m_objects;
    QString m_markedAscii;
    // A null m_repeated or m_widened means no list is repeated or no integer widened.
    plist_t m_repeated = nullptr;
    uint32_t m_repeatedIndex = 0;
    quint64 m_repeats = 0;
    plist_t m_widened = nullptr;
    quint64 m_highHalf = 0;
};

using Node = std::unique_ptr<void, void (*)(plist_t)>;

// The Node frees the parsed tree with plist_free when it goes out of scope.
Node parse(const QByteArray &archive)
{
    plist_t root = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
    return Node(root, plist_free);
}

// The first dictionary held under key, depth first, or null.
plist_t firstDictionaryUnder(plist_t node, const QString &key)
{
    // Only the first hit is kept; each later call of look returns at once. A matching key whose
    // value is not a dictionary is still searched inside.
    plist_t found = nullptr;
    const auto look = [&](const QString &name, plist_t item) {
        if (!found)
            found = name == key && plist_get_node_type(item) == PLIST_DICT ? item : firstDictionaryUnder(item, key);
    };
    // List items have no key, so look is given an empty name for them.
    if (plist_get_node_type(node) == PLIST_DICT)
        hlPlistForEach(node, look);
    else if (plist_get_node_type(node) == PLIST_ARRAY)
        hlPlistForEachItem(node, [&](plist_t item) { look(QString(), item); });
    return found;
}

// Calls each on the list of records ("kNSCodingItems") of every record of class className,
// depth first.
void forEachItemsOf(plist_t node, const char *className, const std::function<void(plist_t)> &each)
{
    // A matching record is reported first and then also searched, so records of the class nested
    // inside it are found too, after it.
    if (plist_get_node_type(node) == PLIST_DICT) {
        plist_t name = plist_dict_get_item(node, "$class");
        plist_t items = plist_dict_get_item(node, "kNSCodingItems");
        if (name && hlPlistString(name) == QLatin1String(className) && items
            && plist_get_node_type(items) == PLIST_ARRAY)
            each(items);
        hlPlistForEach(node, [&](const QString &, plist_t item) { forEachItemsOf(item, className, each); });
    } else if (plist_get_node_type(node) == PLIST_ARRAY) {
        hlPlistForEachItem(node, [&](plist_t item) { forEachItemsOf(item, className, each); });
    }
}

// The longest padding string, well inside what a string may hold.
constexpr quint64 kPaddingPiece = 256 * 1024;

// Calls edit(key, value) on every value held under a key of a dictionary, and edit({}, item)
// on every item of a list, the values below first.
void editValues(plist_t node, const std::function<void(const QString &, plist_t)> &edit)
{
    // Values are edited after everything below them, so an edit that adds entries to a node or
    // turns it into data is not walked again.
    if (plist_get_node_type(node) == PLIST_DICT) {
        hlPlistForEach(node, [&](const QString &key, plist_t item) {
            editValues(item, edit);
            edit(key, item);
        });
    } else if (plist_get_node_type(node) == PLIST_ARRAY) {
        hlPlistForEachItem(node, [&](plist_t item) {
            editValues(item, edit);
            edit(QString(), item);
        });
    }
}

// The archive written again with the value extra makes under a new key of the root, or of
// the first dictionary held under inside when given.
QByteArray withExtra(const QByteArray &archive, const std::function<quint64(Writer &)> &extra,
                     const char *inside = nullptr)
{
    // If inside names no dictionary, target is null and the archive is rewritten through Writer
    // with nothing added.
    const Node root = parse(archive);
    Writer writer;
    plist_t target = inside ? firstDictionaryUnder(root.get(), QString::fromLatin1(inside)) : root.get();
    // The key string "extra" is written first, then whatever extra makes; the returned pair
    // becomes the new entry.
    const quint64 top = writer.copy(root.get(), target, [&](Writer &w) {
        const quint64 key = w.string(QStringLiteral("extra"));
        return std::pair(key, extra(w));
    });
    return writer.write(top);
}

// A picture that compresses to nothing: 128 × 128 pixels of noise, a PNG of 64 KB, within the
// size of a thumbnail.
QByteArray noisePicture()
{
    // The fixed seed gives the same picture on every run, and random pixel bytes leave the PNG
    // encoder little to compress.
    QImage image(128, 128, QImage::Format_ARGB32);
    QRandomGenerator generator(11);
    for (int y = 0; y < image.height(); ++y)
        generator.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), image.width());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// What make(padding) gives with nearly the least padding admitted lets through (a sixteenth
// more at most), or with most bytes when that is not enough.
QByteArray leastPadded(const std::function<QByteArray(qint64)> &make,
                       const std::function<bool(const QByteArray &)> &admitted, qint64 most)
{
    // With no padding admitted, the unpadded archive is returned. Otherwise the padding doubles
    // from 64 KB until admitted or until it reaches most, and is then halved in on until the gap
    // is at most a sixteenth. For example, if 256 KB is the first size admitted, the search runs
    // between 128 KB and 256 KB until the gap is 16 KB or less.
    if (admitted(make(0)))
        return make(0);
    qint64 enough = 64 * 1024;
    while (enough < most && !admitted(make(enough)))
        enough *= 2;
    qint64 tooLittle = enough / 2;
    while (enough - tooLittle > enough / 16) {
        const qint64 middle = tooLittle + (enough - tooLittle) / 2;
        (admitted(make(middle)) ? enough : tooLittle) = middle;
    }
    return make(enough);
}

} // namespace

// Counts the node itself, plus one for each key of a dictionary, plus everything under each value;
// for example, {a:[1,2]} gives 1 + 1 + (1 + 1 + 1) = 5.
quint64 valuesOf(plist_t node)
{
    quint64 count = 1;
    if (plist_get_node_type(node) == PLIST_DICT)
        hlPlistForEach(node, [&count](const QString &, plist_t item) { count += 1 + valuesOf(item); });
    else if (plist_get_node_type(node) == PLIST_ARRAY)
        hlPlistForEachItem(node, [&count](plist_t item) { count += valuesOf(item); });
    return count;
}

// Adds one "photo" string and a list of count references to it, so the file grows by only one
// reference each while the expanded values grow by count.
QByteArray withSharedStrings(const QByteArray &archive, int count)
{
    return withExtra(archive, [count](Writer &writer) {
        const quint64 list = writer.array(quint64(count));
        writer.setRefs(list, std::vector<quint64>(size_t(count), writer.string(QStringLiteral("photo"))));
        return list;
    });
}

// Each level is a list holding the level below twice, so n levels written as n + 1 objects expand
// to 2^n leaves; three levels give 8.
QByteArray withSharedLevels(const QByteArray &archive, int levels)
{
    return withExtra(archive, [levels](Writer &writer) {
        quint64 below = writer.string(QStringLiteral("leaf"));
        for (int i = 0; i < levels; ++i) {
            const quint64 level = writer.array(2);
            writer.setRefs(level, {below, below});
            below = level;
        }
        return below;
    });
}

// The list goes into the first "kNSCodingInfo" dictionary and references one string of length
// copies of 'T'.
QByteArray withSharedText(const QByteArray &archive, int length, int count)
{
    return withExtra(
        archive,
        [length, count](Writer &writer) {
            const quint64 list = writer.array(quint64(count));
            writer.setRefs(list, std::vector<quint64>(size_t(count), writer.string(QString(length, QLatin1Char('T')))));
            return list;
        },
        "kNSCodingInfo");
}

// The padding is a data object that nothing references, written before the list, so it adds file
// bytes without adding values.
QByteArray withSharedPicture(const QByteArray &archive, const QByteArray &png, int count, qint64 padding)
{
    return withExtra(
        archive,
        [&png, count, padding](Writer &writer) {
            if (padding > 0)
                writer.add(Writer::marker(0x4, quint64(padding)) + QByteArray(padding, '\0'));
            const quint64 list = writer.array(quint64(count));
            const quint64 picture = writer.add(Writer::marker(0x4, quint64(png.size())) + png);
            writer.setRefs(list, std::vector<quint64>(size_t(count), picture));
            return list;
        },
        "kNSCodingInfo");
}

// Reads the trailer: the offset size at byte 6, the object count at 8 and the table offset at 24.
// Writes the zero padding before the table and moves the table after it, then adds count more
// offsets, each a copy of the first one. Finally it rewrites the trailer with the larger object
// count and the moved table's offset. For example, 10 objects with count 5 declare 15, the last
// five pointing at object 0.
QByteArray withObjectsDeclared(const QByteArray &archive, qint64 count, qint64 padding)
{
    const auto number = [&archive](qsizetype at) {
        return qFromBigEndian<quint64>(archive.constData() + archive.size() - 32 + at);
    };
    const int offsetSize = archive[archive.size() - 32 + 6];
    const quint64 objects = number(8);
    const qsizetype table = qsizetype(number(24));
    QByteArray out = archive.left(table);
    out.append(QByteArray(padding, '\0'));
    const quint64 movedTable = quint64(out.size());
    out.append(archive.mid(table, qsizetype(objects) * offsetSize));
    out.append(archive.mid(table, offsetSize).repeated(count));
    // The first eight trailer bytes (the zeros and the two sizes) are kept as they were; the top
    // index is copied at 659.
    out.append(archive.mid(archive.size() - 32, 8));
    out.append(Writer::bigEndian(objects + quint64(count), 8));
    out.append(archive.mid(archive.size() - 16, 8));
    out.append(Writer::bigEndian(movedTable, 8));
    return out;
}

// A non-UID place is read as data directly. A UID is looked up as an index into the root's
// "$pictures" list, and a missing table or an index past its end gives empty bytes.
QByteArray pictureAt(plist_t place)
{
    if (plist_get_node_type(place) != PLIST_UID)
        return hlPlistData(place);
    plist_t root = place;
    while (plist_get_parent(root))
        root = plist_get_parent(root);
    uint64_t entry = 0;
    plist_get_uid_val(place, &entry);
    plist_t table = plist_dict_get_item(root, "$pictures");
    plist_t stored = table && entry < plist_array_get_size(table) ? plist_array_get_item(table, uint32_t(entry)) : nullptr;
    return stored ? hlPlistData(stored) : QByteArray();
}

namespace {

// Writes the tree back with libplist's own writer, which the builders use where no shared objects
// are needed.
QByteArray binaryOf(const Node &root)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    const QByteArray result(bytes, qsizetype(length));
    std::free(bytes);
    return result;
}

} // namespace

// The UIDs are replaced while "$pictures" is still present, because pictureAt looks them up there;
// removing the table first would empty every picture.
QByteArray inVersionOne(const QByteArray &archive)
{
    const Node root = parse(archive);
    // Each UID replaced by the bytes of the picture it names.
    editValues(root.get(), [](const QString &, plist_t value) {
        if (plist_get_node_type(value) != PLIST_UID)
            return;
        const QByteArray png = pictureAt(value);
        plist_set_data_val(value, png.constData(), quint64(png.size()));
    });
    plist_dict_remove_item(root.get(), "$pictures");
    plist_dict_set_item(root.get(), "$version", plist_new_uint(1));
    return binaryOf(root);
}

QByteArray withEditedValues(const QByteArray &archive, const std::function<void(const QString &, plist_t)> &edit)
{
    const Node root = parse(archive);
    editValues(root.get(), edit);
    return binaryOf(root);
}

QByteArray withAsciiMarked(const QByteArray &archive, const QString &text)
{
    const Node root = parse(archive);
    Writer writer;
    writer.markAscii(text);
    return writer.write(writer.copy(root.get()));
}

// Picks the first record in a "kNSCodingItems" list of a holder-class record that which accepts,
// or the first record when which is empty. It can damage that record's thumbnail, then rewrites
// the tree with that list replaced by count references to the record, plus padding. Returns empty
// bytes when no record, or no thumbnail to damage, is found.
QByteArray withOneRecordNamed(const QByteArray &archive, const char *holder, int count,
                              const std::function<bool(plist_t record)> &which, bool damagedThumbnail)
{
    const Node root = parse(archive);
    plist_t items = nullptr;
    uint32_t index = 0;
    forEachItemsOf(root.get(), holder, [&](plist_t list) {
        // Once items is set the loop stops, and later lists are skipped as well, so the first
        // match in walk order wins.
        for (uint32_t i = 0; !items && i < plist_array_get_size(list); ++i) {
            if (!which || which(plist_array_get_item(list, i))) {
                items = list;
                index = i;
            }
        }
    });
    if (!items)
        return QByteArray();
    plist_t record = plist_array_get_item(items, index);
    if (damagedThumbnail) {
        plist_t info = firstDictionaryUnder(record, QStringLiteral("kNSCodingInfo"));
        plist_t thumbnail = info ? plist_dict_get_item(info, "Thumbnail") : nullptr;
        if (!thumbnail)
            return QByteArray();
        QByteArray png = pictureAt(thumbnail);
        // Flips bit 3 of the byte two thirds of the way in; for a 900-byte PNG that is byte 600.
        png[png.size() * 2 / 3] = char(png[png.size() * 2 / 3] ^ 0x08);
        plist_set_data_val(thumbnail, png.constData(), quint64(png.size()));
    }
    // Padded with text at the top to a byte for each value it expands to: what the caps on
    // what a file of its size may expand to let through.
    const quint64 values = valuesOf(root.get()) + quint64(count - int(plist_array_get_size(items))) * valuesOf(record);
    const auto written = [&](quint64 padding) {
        Writer writer;
        writer.repeatItem(items, index, quint64(count));
        const quint64 top = writer.copy(root.get(), root.get(), [padding](Writer &w) {
            const quint64 key = w.string(QStringLiteral("extra"));
            std::vector<quint64> pieces;
            // Pieces are kPaddingPiece characters long, the last one shorter, with letters cycling
            // from 'a' so that neighbouring pieces differ; 600 K of padding gives a 256 K piece of
            // 'a', a 256 K piece of 'b' and an 88 K piece of 'c'.
            for (quint64 done = 0; done < padding; done += kPaddingPiece)
                pieces.push_back(w.string(QString(qsizetype(std::min(kPaddingPiece, padding - done)),
                                                  QLatin1Char(char('a' + pieces.size() % 26)))));
            const quint64 list = w.array(pieces.size());
            w.setRefs(list, std::move(pieces));
            return std::pair(key, list);
        });
        return writer.write(top);
    };
    // Padding only makes up the difference; when the unpadded file already reaches wanted, no
    // padding is added.
    const quint64 wanted = values + values / kPaddingPiece + 64; // the padding's own values among them
    const quint64 unpadded = quint64(written(0).size());
    return written(wanted > unpadded ? wanted - unpadded : 0);
}

// For every value under "kNSCodingSlideshowInfo", damages its "kNSCodingThumb" picture and renames
// it "Gone 1", "Gone 2" and so on; *named ends as the number renamed. A UID thumbnail is resolved
// through "$pictures" and then replaced in place by the damaged bytes.
QByteArray withGoneTemplatesOfDamagedPictures(const QByteArray &archive, int *named)
{
    *named = 0;
    return withEditedValues(archive, [named](const QString &key, plist_t value) {
        if (key != QLatin1String("kNSCodingSlideshowInfo"))
            return;
        plist_t thumb = plist_dict_get_item(value, "kNSCodingThumb");
        QByteArray png = pictureAt(thumb);
        png[png.size() * 2 / 3] = char(png[png.size() * 2 / 3] ^ 8);
        plist_set_data_val(thumb, png.constData(), quint64(png.size()));
        plist_dict_set_item(value, "kNSCodingName",
                            plist_new_string(qPrintable(QStringLiteral("Gone %1").arg(++*named))));
    });
}

// Renames the class of the first entry of "$top" when that entry is a dictionary, and writes the
// tree through Writer either way.
QByteArray withClassName(const QByteArray &archive, const QString &name)
{
    const Node root = parse(archive);
    plist_t top = plist_dict_get_item(root.get(), "$top");
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(top, &iter);
    char *key = nullptr;
    plist_t record = nullptr;
    plist_dict_next_item(top, iter, &key, &record);
    std::free(key);
    std::free(iter);
    if (record && plist_get_node_type(record) == PLIST_DICT)
        plist_dict_set_item(record, "$class", plist_new_string(name.toUtf8().constData()));
    Writer writer;
    return writer.write(writer.copy(root.get()));
}

// Only "$version" is widened; it is written in sixteen bytes with highHalf above its value.
QByteArray withWideVersion(const QByteArray &archive, quint64 highHalf)
{
    const Node root = parse(archive);
    Writer writer;
    writer.widen(plist_dict_get_item(root.get(), "$version"), highHalf);
    return writer.write(writer.copy(root.get()));
}

std::vector<Input> recordsNamedMany(const QByteArray &archive, const HLKeyedUnarchiver::Limits &limits)
{
    // Found within the program's caps on what a file may expand to (a clip's render item at
    // 82 KB, the others at a million values), and as many fewer as smaller caps let through.
    const auto scaled = [&limits](int count) {
        // Counts scale with limits.values against the default limits and never drop below 2; with
        // half the default values, 1000 becomes 500.
        return std::max(2, int(quint64(count) * limits.values / HLKeyedUnarchiver::Limits().values));
    };
    // Accepts a record whose "kNSCodingResource" holds an integer "kNSCodingType" equal to kind.
    const auto ofResource = [](qint64 kind) {
        return [kind](plist_t record) {
            plist_t resource = plist_dict_get_item(record, "kNSCodingResource");
            plist_t type = resource ? plist_dict_get_item(resource, "kNSCodingType") : nullptr;
            return type && plist_get_node_type(type) == PLIST_UINT && hlPlistInteger(type) == kind;
        };
    };
    const auto clip = ofResource(1);
    const auto photo = ofResource(2);
    const auto named = [](const char *what, int count) {
        // The English locale groups the digits, so 14482 reads as 14,482.
        return QString::fromLatin1(what).arg(QLocale(QLocale::English).toString(count));
    };
    return {
        {named("a clip's render item named %1 times", scaled(1'000)),
         withOneRecordNamed(archive, "HLSlideshowItem", scaled(1'000), clip)},
        {named("a clip's render item named %1 times, its thumbnail damaged", scaled(1'000)),
         withOneRecordNamed(archive, "HLSlideshowItem", scaled(1'000), clip, true)},
        {named("one slideshow item named %1 times", scaled(3'299)),
         withOneRecordNamed(archive, "HLTimelineItem", scaled(3'299))},
        {named("a photo's render item named %1 times", scaled(14'482)),
         withOneRecordNamed(archive, "HLSlideshowItem", scaled(14'482), photo)},
    };
}

std::vector<Input> table(const QByteArray &archive, const std::function<bool(const QByteArray &)> &admitted,
                         const HLKeyedUnarchiver::Limits &limits)
{
    const QByteArray picture = noisePicture();
    // Each search starts past what the caps could let through.
    const int values = int(std::min<quint64>(limits.values, 400'000'000)); // times 5 / 2 still an int
    const int payload = int(std::min<quint64>(limits.payload, 1'000'000'000));
    // Past the payload cap's worth of bytes, padding lets no more payload through.
    const qint64 mostPadding = qint64(2 * limits.payload / std::max<quint64>(1, limits.payloadPerByte));
    // Capped at a million and at a 256th of the payload cap.
    const int longString = int(std::min<quint64>(limits.payload / 256, 1'000'000)); // a million with the program's caps
    const struct
    {
        const char *name; // %1 the size
        int largestTried;
        std::function<QByteArray(int)> make;
    } shapes[] = {
        {"%1 references to one short string", 2 * values, [&](int n) { return withSharedStrings(archive, n); }},
        {"%1 references to one short string in a media's information", 2 * values,
         [&](int n) { return withSharedText(archive, 5, n); }},
        {"%1 references to a string of %2 characters in a media's information", payload / (1 << 18),
         [&](int n) { return withSharedText(archive, longString, n); }},
        {"%1 references to a picture of 64 KB in a media's information", payload / (1 << 15),
         [&](int n) { return withSharedPicture(archive, picture, n); }},
        {"%1 references to a picture of 64 KB in a media's information, padded to what the caps let through",
         payload / (1 << 16),
         [&](int n) {
             // Each count tried is padded to nearly the least padding admitted, so the search
             // finds the largest count that any padding up to mostPadding lets through.
             return leastPadded([&](qint64 padding) { return withSharedPicture(archive, picture, n, padding); },
                                admitted, mostPadding);
         }},
        {"%1 levels of 2 references", 40, [&](int n) { return withSharedLevels(archive, n); }},
        {"a class name of %1 characters", 60 * longString,
         [&](int n) { return withClassName(archive, QString(n, QLatin1Char('C'))); }},
        {"%1 more objects declared than the file holds", 5 * values / 2,
         [&](int n) { return withObjectsDeclared(archive, n); }},
        {"%1 more objects declared, in a file padded to hold them", values,
         [&](int n) { return withObjectsDeclared(archive, n, n); }},
    };
    // The records named many times come first, then one input per shape.
    std::vector<Input> inputs = recordsNamedMany(archive, limits);
    for (const auto &shape : shapes) {
        // The largest size let through (admission shrinks as the size grows), or 1.
        int low = 1;
        int high = shape.largestTried;
        // When the largest size is admitted the search is skipped; the search assumes that
        // admission only shrinks as the size grows.
        if (admitted(shape.make(high)))
            low = high;
        while (low < high) {
            // The middle rounds up, so setting low to it always moves; with low 1 and high 2 the
            // middle is 2.
            const int middle = low + (high - low + 1) / 2;
            if (admitted(shape.make(middle)))
                low = middle;
            else
                high = middle - 1;
        }
        const QLocale english(QLocale::English);
        QString name = QString::fromLatin1(shape.name).arg(english.toString(low));
        // Only the long string shape has a second placeholder, which takes longString.
        if (name.contains(QLatin1String("%2")))
            name = name.arg(english.toString(longString));
        // The archive is made again at the size found, which is 1 when no size was admitted.
        inputs.push_back({name, shape.make(low)});
    }
    return inputs;
}

} // namespace HostileArchive

/*
 * Compares HLBinaryPlist's reading of binary property lists with libplist's reading of the same
 * bytes. Small files are built by handMade from the bytes of their objects, which bytes, utf16 and
 * container produce; larger ones come from the archiver and from libplist's own writer. A file
 * libplist refuses must also be refused by HLPlistCheck::checkBinary. A file libplist reads must
 * pass that check and read alike through HLBinaryPlist, where libplistReading and ourReading print
 * a tree as text in one shared form. A second test holds that integers and references too wide for
 * 64 bits are refused as damage.
 */
#include "tests/Platform/Foundation/ArchiveTestRecords.h"
#include "tests/support/PlistBytes.h"

#include "Platform/Foundation/HLBinaryPlist.h"
#include "Platform/Foundation/HLPlistCheck.h"
#include "Platform/Foundation/HLPlistNode.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A binary property list of the given objects as written, object 0 at the top, references of
// one byte.
QByteArray handMade(const std::vector<QByteArray> &objects)
{
    // The 8-byte header comes first, so the first object starts at offset 8 and its table entry is
    // the two bytes 0x00, 0x08, high byte first; only the low 16 bits of each offset are kept.
    QByteArray data("bplist00");
    QByteArray table;
    for (const QByteArray &object : objects) {
        table += char(data.size() >> 8);
        table += char(data.size());
        data += object;
    }
    // The offset table follows the last object, and the trailer records where it starts.
    const qint64 tableOffset = data.size();
    data += table;
    QByteArray trailer(32, '\0');
    trailer[6] = 2; // offset size
    trailer[7] = 1; // reference size
    // Object count in trailer bytes 8 to 15 and table offset in bytes 24 to 31, both big-endian;
    // bytes 16 to 23 stay zero, which makes object 0 the top.
    qToBigEndian<quint64>(objects.size(), trailer.data() + 8);
    qToBigEndian<quint64>(tableOffset, trailer.data() + 24);
    return data + trailer;
}

// Each int keeps only its low byte, so 0xff becomes the byte 255.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result += char(value);
    return result;
}

// A UTF-16 string object of the given units.
QByteArray utf16(std::initializer_list<char16_t> units)
{
    // The unit count is ORed into the marker's low four bits, so only counts up to 14 fit this
    // form; each unit follows high byte first.
    QByteArray result(1, char(0x60 | units.size()));
    for (char16_t unit : units)
        result += char(unit >> 8), result += char(unit);
    return result;
}

// An array object (marker 0xA) or dictionary (0xD) of the given references.
QByteArray container(int kind, std::initializer_list<int> references)
{
    // A dictionary lists all its key references, then all its value references, so its count is
    // half the list: container(0xD, {1, 1, 2, 3}) is marker 0xD2 with keys 1, 1 and values 2, 3.
    const int count = kind == 0xD ? int(references.size()) / 2 : int(references.size());
    QByteArray result(1, char(kind << 4 | count));
    for (int reference : references)
        result += char(reference);
    return result;
}

QString number(double value)
{
    // Seventeen significant digits tell any two doubles apart, so readings that differ in the last
    // bit print differently.
    return QString::number(value, 'g', 17);
}

// What libplist reads: each value with its type, every entry of a dictionary with what a look-up
// of its key finds.
QString libplistReading(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
        return hlPlistBool(node) ? "true" : "false";
    case PLIST_UINT:
        // Printed as unsigned 64 bits.
        return "int " + QString::number(quint64(hlPlistInteger(node)));
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return "real " + number(value);
    }
    case PLIST_DATE:
        return "date";
    case PLIST_UID:
        return "reference";
    case PLIST_DATA:
        return "data " + QString::fromLatin1(hlPlistData(node).toHex());
    case PLIST_STRING:
        return "string \"" + hlPlistString(node) + '"';
    case PLIST_ARRAY: {
        QStringList items;
        hlPlistForEachItem(node, [&](plist_t item) { items << libplistReading(item); });
        return '[' + items.join(", ") + ']';
    }
    case PLIST_DICT: {
        QStringList entries;
        hlPlistForEach(node, [&](const QString &key, plist_t item) {
            // constData() ends the key at its first NUL, so a key stored as "k\0x" is looked up as
            // "k"; the "found" part shows which entry that look-up lands on.
            entries << '"' + key + "\": " + libplistReading(item) + " found "
                           + libplistReading(plist_dict_get_item(node, key.toUtf8().constData()));
        });
        return '{' + entries.join(", ") + '}';
    }
    default:
        return "other";
    }
}

QString ourReading(const HLBinaryPlist &plist, HLBinaryPlist::Index index)
{
    using Type = HLBinaryPlist::Type;
    // Prints each type with the same label and layout as libplistReading, so equal strings mean
    // equal types, values and look-ups in the same order.
    switch (plist.type(index)) {
    case Type::Boolean:
        return plist.boolean(index) ? "true" : "false";
    case Type::Integer:
        return "int " + QString::number(plist.integer(index));
    case Type::Real:
        return "real " + number(plist.real(index));
    case Type::Date:
        return "date";
    case Type::Reference:
        return "reference";
    case Type::Data:
        return "data " + QString::fromLatin1(plist.data(index).toHex());
    case Type::String:
        return "string \"" + plist.string(index) + '"';
    case Type::Array: {
        QStringList items;
        const HLBinaryPlist::References references = plist.items(index);
        // Each reference is resolved again through ourReading, so an object named from several
        // places prints at each of them.
        for (quint64 i = 0; i < references.count; ++i)
            items << ourReading(plist, references[i]);
        return '[' + items.join(", ") + ']';
    }
    case Type::Dictionary: {
        QStringList entries;
        const HLBinaryPlist::References keys = plist.keys(index);
        const HLBinaryPlist::References values = plist.values(index);
        // keys and values run in parallel: the key at i belongs to the value at i, and it is read
        // as a string.
        for (quint64 i = 0; i < keys.count; ++i) {
            const QString key = plist.string(keys[i]);
            // An empty result prints "nothing", where the libplist side prints whatever its own
            // look-up returns.
            const std::optional<HLBinaryPlist::Index> found = plist.find(index, key);
            entries << '"' + key + "\": " + ourReading(plist, values[i]) + " found "
                           + (found ? ourReading(plist, *found) : QString("nothing"));
        }
        return '{' + entries.join(", ") + '}';
    }
    }
    // Reached only for a Type value none of the cases above names.
    return "other";
}

QByteArray writtenArchive()
{
    registerTestRecords();
    // Edge values for the writer: a negative count, a name with a character beyond 16 bits, a
    // nested record, and an info map holding a size, an empty string, a colour, the smallest
    // qint64 and a list of mixed types.
    auto record = std::make_shared<SampleRecord>();
    record->count = -5;
    record->precise = 0.1;
    record->duration = 2.5f;
    record->name = QStringLiteral("Grüße 😀");
    record->color = Qt::red;
    record->thumb = samplePicture();
    record->items.push_back(std::make_shared<SampleRecord>());
    record->items.back()->color = Qt::blue;
    record->info = {{"Resolution", QSizeF(4, 3)}, {"Name", QString()}, {"Tint", QColor(Qt::green)},
                    {"Big", std::numeric_limits<qint64>::min()}, {"List", QVariantList{1, "x", true}}};
    HLKeyedArchiver archiver;
    archiver.encodeObject("kNSCodingRoot", record);
    return archiver.encodedData();
}

// Every value libplist's writer stores, at the edges of its encodings.
QByteArray libplistValues()
{
    plist_t top = plist_new_array();
    // Integers at width boundaries: 255 and 256 cross from one byte to two, 65535 and 65536 from
    // two to four, 2^32 needs eight, and quint64(-1), 2^63 and 2^63 + 5 lie beyond qint64.
    for (quint64 value : {quint64(0), quint64(255), quint64(256), quint64(65535), quint64(65536),
                          quint64(1) << 32, quint64(-1), quint64(1) << 63, (quint64(1) << 63) + 5})
        plist_array_append_item(top, plist_new_uint(value));
    // Negative zero, a value near the largest double, infinity and NaN.
    for (double value : {0.1, -0.0, 1e308, std::numeric_limits<double>::infinity(), std::nan("")})
        plist_array_append_item(top, plist_new_real(value));
    // An empty string, a plain ASCII one, and two holding non-ASCII characters, the last one with
    // a character beyond 16 bits.
    for (const char *text : {"", "abc", "Grüße", "😀 und 日本"})
        plist_array_append_item(top, plist_new_string(text));
    plist_array_append_item(top, plist_new_bool(1));
    plist_array_append_item(top, plist_new_bool(0));
    plist_array_append_item(top, plist_new_data("", 0));
    plist_array_append_item(top, plist_new_data("\0\1\xff", 3));
    plist_array_append_item(top, plist_new_date(12345, 678));
    plist_array_append_item(top, plist_new_uid(7));
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "ünïcode", plist_new_string("value"));
    plist_dict_set_item(dict, "a", plist_new_array());
    plist_array_append_item(top, dict);
    return binaryPlistOf(top);
}

} // namespace

TEST(HLBinaryPlist, ReadsEveryCheckedFileAsLibplistDoes)
{
    // Each case is a whole file; the hand-made ones are a single top object, except the
    // containers, whose references point at the objects after them.
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"an archive the program writes", writtenArchive()},
        {"every value libplist writes", libplistValues()},
        {"4-byte real", handMade({bytes({0x22, 0x3f, 0xc0, 0x00, 0x00})})},
        {"16-byte integer", handMade({bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 9})})},
        {"16-byte negative integer",
         handMade({bytes({0x14, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,  // the sign
                          0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe})})}, // -2
        {"ASCII with a NUL", handMade({bytes({0x55, 'a', 'b', 0, 'c', 'd'})})},
        {"ASCII with bytes past 127", handMade({bytes({0x53, 'a', 0xff, 0xc3})})},
        {"UTF-16 pair", handMade({utf16({0xd83d, 0xde00})})},
        {"UTF-16 lone lead", handMade({utf16({'a', 0xd83d, 'b'})})},
        {"UTF-16 lone trail", handMade({utf16({'a', 0xde00, 'b'})})},
        {"UTF-16 lead, other, trail", handMade({utf16({0xd83d, 'x', 0xde00})})},
        {"UTF-16 two leads, trail", handMade({utf16({0xd83d, 0xd83e, 0xde00})})},
        {"UTF-16 empty", handMade({utf16({})})},
        {"large reference", handMade({bytes({0x87, 1, 2, 3, 4, 5, 6, 7, 8})})},
        {"reference of 4 bytes", handMade({bytes({0x83, 0xff, 0xff, 0xff, 0xff})})},
        {"reference of 16 bytes", handMade({bytes({0x8f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9})})},
        {"large reference of 16 bytes", handMade({bytes({0x8f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0})})},
        {"reference of 3 bytes", handMade({bytes({0x82, 0xff, 0xff, 0xff})})},
        {"dictionary of a repeated key",
         handMade({container(0xD, {1, 1, 2, 3}), bytes({0x51, 'k'}), bytes({0x10, 1}), bytes({0x10, 2})})},
        {"keys equal up to a NUL",
         handMade({container(0xD, {1, 2, 3, 4}), bytes({0x53, 'k', 0, 'x'}), bytes({0x51, 'k'}), bytes({0x10, 1}),
                   bytes({0x10, 2})})},
        {"key in UTF-16",
         handMade({container(0xD, {1, 2}), utf16({'k', 0xe9}), bytes({0x09})})},
        {"shared string", handMade({container(0xA, {1, 1, 1}), bytes({0x52, 'h', 'i'})})},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        plist_t parsed = nullptr;
        // When libplist refuses the bytes, parsed stays nullptr and the check must refuse them
        // too.
        plist_from_bin(each.data.constData(), uint32_t(each.data.size()), &parsed);
        const HLPlistNode owner(parsed);
        const QString problem = HLPlistCheck::checkBinary(each.data, HLPlistCheck::Limits());
        if (!parsed) {
            EXPECT_FALSE(problem.isEmpty()) << "libplist refuses what the check lets through";
            continue;
        }
        // ASSERT ends the test here, so HLBinaryPlist never reads a file the check refused.
        ASSERT_EQ(problem, QString());
        const HLBinaryPlist plist(each.data);
        EXPECT_EQ(ourReading(plist, plist.top()), libplistReading(parsed));
    }
}

// libplist reads the low half of a 16-byte integer and the last 8 bytes of a long reference:
// 2^64 + 2 would be 2. What no 64 bits hold is damage, never another value.
TEST(HLBinaryPlist, AnIntegerOrReferenceNo64BitsHoldIsDamaged)
{
    // The 16-byte values the first test accepts have a high half of all zeros, or all ones over a
    // low half whose top bit is set. Each case breaks that: -2^64 + 2 has an all-ones high half
    // over a low half of 2, whose top bit is clear, and 0x80 followed by zeros is neither form.
    const struct
    {
        const char *name;
        QByteArray data;
        const char *problem;
    } cases[] = {
        {"2^64 + 2", handMade({bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2})}), "integer past 64 bits"},
        {"-2^64 + 2",
         handMade({bytes({0x14, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 2})}),
         "integer past 64 bits"},
        {"a high half neither empty nor a sign",
         handMade({bytes({0x14, 0x80, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe})}),
         "integer past 64 bits"},
        {"reference 2^64 + 2 of 16 bytes",
         handMade({bytes({0x8f, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2})}), "reference out of range"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // checkBinary wraps the cause in "damaged property list (...)".
        EXPECT_EQ(HLPlistCheck::checkBinary(each.data, HLPlistCheck::Limits()),
                  QStringLiteral("damaged property list (%1)").arg(QLatin1String(each.problem)));
    }
}

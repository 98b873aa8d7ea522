/*
 * Tests HLKeyedUnarchiver against archives that are foreign, damaged, hand-forged or hostile.
 * Archives come from HLKeyedArchiver itself, from a ScriptedRecord whose static writer and reader
 * each test sets before encoding or decoding, or from libplist nodes framed by archiveAround,
 * sometimes edited further by HostileArchive. readError runs fromData and an optional decode step
 * and returns the message of any HLArchiveError, so most cases compare that message, or a part of
 * it, with the expected text. The fixture runs registerTestRecords before each test.
 */
#include "tests/Platform/Foundation/ArchiveTestRecords.h"
#include "tests/support/HostileArchive.h"
#include "tests/support/PlistBytes.h"

#include "Platform/Foundation/HLArchiveError.h"
#include "Platform/Foundation/HLArchiveFormat.h"
#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLPlistCheck.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtEndian>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <limits>

namespace {

class HLKeyedUnarchiverTest : public ::testing::Test
{
protected:
    void SetUp() override { registerTestRecords(); }
};

// An archive frame around a hand-made root container; the header keys may be replaced.
QByteArray archiveAround(plist_t top, plist_t archiver = plist_new_string("HLKeyedArchiver"),
                         plist_t version = plist_new_uint(1))
{
    // $top is always set; $archiver and $version only when their node is non-null, so a case can
    // drop either. Default arguments are evaluated at each call, so each archive gets new nodes.
    plist_t root = plist_new_dict();
    if (archiver)
        plist_dict_set_item(root, "$archiver", archiver);
    if (version)
        plist_dict_set_item(root, "$version", version);
    plist_dict_set_item(root, "$top", top);
    return binaryPlistOf(root);
}

// Integers, strings, lists and maps as libplist nodes, written without the archiver's checks.
plist_t plistOf(const QVariant &value)
{
    // A map becomes a dictionary and a list an array, item by item; a string is stored as UTF-8;
    // anything else becomes an unsigned integer from toLongLong, so true is stored as 1 and -1 as
    // 2^64 - 1.
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        plist_t map = plist_new_dict();
        const QVariantMap entries = value.toMap();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            plist_dict_set_item(map, it.key().toUtf8().constData(), plistOf(it.value()));
        return map;
    }
    case QMetaType::QVariantList: {
        plist_t list = plist_new_array();
        for (const QVariant &item : value.toList())
            plist_array_append_item(list, plistOf(item));
        return list;
    }
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    default:
        return plist_new_uint(quint64(value.toLongLong()));
    }
}

QByteArray scriptedArchive(std::function<void(HLKeyedArchiver &)> writer)
{
    // The writer is static and shared by all tests: it is set before encodeObject and stays set
    // after it returns.
    ScriptedRecord::writer = std::move(writer);
    HLKeyedArchiver archiver;
    archiver.encodeObject("kNSCodingRoot", std::make_shared<ScriptedRecord>());
    return archiver.encodedData();
}

// The message of the HLArchiveError thrown by reading, or "" when reading succeeded.
std::string readError(const QByteArray &data, std::function<void(HLKeyedUnarchiver &)> reader = {})
{
    // Only HLArchiveError is caught; any other exception leaves the test.
    try {
        HLKeyedUnarchiver coder = HLKeyedUnarchiver::fromData(data);
        if (reader)
            reader(coder);
        return "";
    } catch (const HLArchiveError &error) {
        return error.what();
    }
}

QByteArray sampleArchive()
{
    auto record = std::make_shared<SampleRecord>();
    record->name = QStringLiteral("Grüße");
    record->color = Qt::red;
    record->thumb = samplePicture();
    record->items.push_back(std::make_shared<SampleRecord>());
    record->items.back()->color = Qt::blue;
    record->info = {{"Resolution", QSizeF(4, 3)}, {"Name", QStringLiteral("x")}, {"Tint", QColor(Qt::green)}};
    HLKeyedArchiver archiver;
    archiver.encodeObject("kNSCodingRoot", record);
    return archiver.encodedData();
}

// The PNG chunk checksum, so that a doctored header still looks sound.
quint32 crc32(const char *bytes, qsizetype length)
{
    // CRC-32 with the bit-reflected polynomial 0xEDB88320: 0u - (crc & 1u) is all ones when the
    // low bit is set and zero otherwise, so the polynomial is XORed in only in the first case.
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < length; ++i) {
        crc ^= quint8(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void decodeSample(HLKeyedUnarchiver &coder)
{
    coder.decodeObject<SampleRecord>("kNSCodingRoot");
}

// A binary property list of nested one-element arrays, written byte by byte so that it can be
// deeper than any writer allows; with `twice`, each array holds the next one twice. The
// innermost object is the one-byte object `last` (true by default).
QByteArray nestedArrays(int depth, bool twice, char last = char(0x09))
{
    // Object i is an array naming object i + 1, and object depth is last; references and offsets
    // take 4 bytes each, big-endian. For depth 2 without twice, the objects start at 8, 13 and 18,
    // and the table at 19.
    QByteArray data("bplist00");
    std::vector<quint32> offsets;
    auto ref = [&](quint32 value) {
        quint32 big = qToBigEndian(value);
        data.append(reinterpret_cast<const char *>(&big), 4);
    };
    for (int i = 0; i < depth; ++i) {
        offsets.push_back(quint32(data.size()));
        data.append(char(twice ? 0xA2 : 0xA1));
        ref(quint32(i + 1));
        if (twice)
            ref(quint32(i + 1));
    }
    offsets.push_back(quint32(data.size()));
    data.append(last);
    const quint64 table = quint64(data.size());
    for (quint32 offset : offsets)
        ref(offset);
    // A 32-byte trailer: six zero bytes, offset size 4 and reference size 4, then object count,
    // top object 0 and table offset, 8 bytes each.
    data.append(QByteArray(6, '\0'));
    data.append(char(4));
    data.append(char(4));
    for (quint64 value : {quint64(offsets.size()), quint64(0), table}) {
        quint64 big = qToBigEndian(value);
        data.append(reinterpret_cast<const char *>(&big), 8);
    }
    return data;
}

TEST_F(HLKeyedUnarchiverTest, foreignFilesAreRefused)
{
    QByteArray random(4096, '\0');
    // Seed 7 yields the same bytes on every run.
    QRandomGenerator generator(7);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    const QByteArray xmlArchive = [] {
        plist_t root = plist_new_dict();
        plist_dict_set_item(root, "$archiver", plist_new_string("HLKeyedArchiver"));
        return xmlPlistOf(root);
    }();

    // "version as a string" gets the same message as a missing version, so $version counts only as
    // an integer; 0 is refused as bad and 3 as newer. Sixty levels of doubled arrays would unfold
    // to 2^60 leaves if each shared reference were followed.
    const struct
    {
        const char *what;
        QByteArray data;
        const char *message;
    } cases[] = {
        {"empty file", QByteArray(), "not a binary property list"},
        {"random bytes", random, "not a binary property list"},
        {"random bytes after the magic", QByteArray("bplist00") + random, "damaged property list"},
        {"XML property list", xmlArchive, "not a binary property list"},
        {"array at the top", binaryPlistOf(plist_new_array()), "top level is not a dictionary"},
        {"another program's dictionary", binaryPlistOf(plist_new_dict()), "unknown archive format"},
        {"another archiver", archiveAround(plist_new_dict(), plist_new_string("NSKeyedArchiver")),
         "unknown archive format"},
        {"no version", archiveAround(plist_new_dict(), plist_new_string("HLKeyedArchiver"), nullptr),
         "no format version"},
        {"version as a string", archiveAround(plist_new_dict(), plist_new_string("HLKeyedArchiver"),
                                              plist_new_string("1")),
         "no format version"},
        {"future version", archiveAround(plist_new_dict(), plist_new_string("HLKeyedArchiver"), plist_new_uint(3)),
         "newer format (version 3)"},
        {"version zero", archiveAround(plist_new_dict(), plist_new_string("HLKeyedArchiver"), plist_new_uint(0)),
         "bad format version 0"},
        {"root container not a dictionary", archiveAround(plist_new_array()), "no root dictionary"},
        {"nesting beyond reason", nestedArrays(200000, false), "nested too deeply"},
        // The writer gives every record and list a place of its own: one named twice would be
        // decoded at each name, refused before any is.
        {"shared lists that multiply", nestedArrays(60, true), "referred to twice"},
        {"an empty list named twice", nestedArrays(1, true, char(0xA0)), "referred to twice"},
        {"one record named twice in a list", HostileArchive::withOneRecordNamed(sampleArchive(), "SampleRecord", 2),
         "an array or dictionary referred to twice"},
    };
    // HasSubstr, so each expected message need only appear somewhere in the error.
    for (const auto &test : cases)
        EXPECT_THAT(readError(test.data), ::testing::HasSubstr(test.message)) << test.what;
}

// A picture named from many places is stored once and read once: each place shares the one
// copy the read makes, and the file's check counts its bytes once, as the read builds them. A
// place naming no picture of the table is damage, named by its path.
TEST_F(HLKeyedUnarchiverTest, aPictureNamedFromManyPlacesIsStoredAndReadOnce)
{
    const HLStoredImage picture(noise({64, 64}, 3));
    QVariantMap places;
    // 300 keys, each holding the same picture.
    for (int i = 0; i < 300; ++i)
        places.insert(QStringLiteral("p%1").arg(i), QVariant::fromValue(picture));
    const QByteArray data = scriptedArchive([&](HLKeyedArchiver &c) { c.encodeDictionary("kNSCodingInfo", places); });
    const auto bytes = quint64(picture.data().size());
    // Less than twice the picture's size, so the file cannot hold two copies of its bytes.
    EXPECT_LT(quint64(data.size()), 2 * bytes);
    HLPlistCheck::Limits limits;
    limits.maximumPayload = bytes + 4096; // the picture once, and the keys
    EXPECT_EQ(HLPlistCheck::checkBinary(data, limits), QString());

    QVariantMap read;
    // The reader runs when the ScriptedRecord is decoded, so it is set before the decode below.
    ScriptedRecord::reader = [&](HLKeyedUnarchiver &coder) { read = coder.decodeDictionary("kNSCodingInfo"); };
    const auto decodeScripted = [](HLKeyedUnarchiver &coder) { coder.decodeObject<ScriptedRecord>("kNSCodingRoot"); };
    ASSERT_EQ(readError(data, decodeScripted), std::string());
    ASSERT_EQ(read.size(), places.size());
    const QByteArray first = read.first().value<HLStoredImage>().data();
    EXPECT_EQ(first, picture.data());
    // Every value's bytes start at the same address as the first one's, so all places share one
    // buffer.
    for (const QVariant &value : std::as_const(read))
        EXPECT_EQ(value.value<HLStoredImage>().data().constData(), first.constData());

    // The table's one entry is picture 0: its length, and anything past it, names none.
    for (const quint64 named : {quint64(1), quint64(9)}) {
        SCOPED_TRACE(named);
        // Sets the reference under key p7 to 1 or 9; the error names the place by its path and
        // gives the index and the size of the table.
        const QByteArray pastTheTable = HostileArchive::withEditedValues(data, [&](const QString &key, plist_t value) {
            if (key == QLatin1String("p7"))
                plist_set_uid_val(value, named);
        });
        EXPECT_THAT(readError(pastTheTable, decodeScripted),
                    ::testing::HasSubstr(QStringLiteral("kNSCodingInfo.p7: picture %1 named, of a table of 1")
                                             .arg(named)
                                             .toStdString()));
    }
}

// Refused before reading, a real that is not a number is named by its key path, keys read as
// the archive reads them.
TEST_F(HLKeyedUnarchiverTest, aValueThatIsNotANumberIsRefusedAtItsPath)
{
    const QByteArray data = scriptedArchive([](HLKeyedArchiver &c) {
        // The key holds a character beyond 16 bits, so the path shows that it came back through
        // the same decoding the read uses.
        c.encodeDictionary("kNSCodingInfo", {{QStringLiteral("Grüße 😀"), std::numeric_limits<double>::quiet_NaN()}});
    });
    HLKeyedUnarchiver::Options options;
    options.refuseNaN = true;
    // problemOf reports without throwing, and the path starts at $top.
    EXPECT_EQ(HLKeyedUnarchiver::problemOf(data, options),
              QStringLiteral("a value that is not a number at $top.kNSCodingRoot.kNSCodingInfo.Grüße 😀"));
}

TEST_F(HLKeyedUnarchiverTest, everyTruncationAndCorruptionIsAnErrorOrAValidRead)
{
    const QByteArray archive = sampleArchive();
    ASSERT_EQ(readError(archive, decodeSample), "");
    // The damaged pictures would fill the log.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Every prefix shorter than the whole must fail: for an archive of N bytes that is N reads.
    for (qsizetype length = 0; length < archive.size(); ++length)
        EXPECT_NE(readError(archive.left(length), decodeSample), "") << "truncated to " << length;
    // Any single damaged byte either still reads or is reported; none may crash.
    for (qsizetype position = 0; position < archive.size(); ++position)
        for (char value : {char(0x00), char(0xFF), char(archive[position] ^ 0x10)}) {
            QByteArray damaged = archive;
            damaged[position] = value;
            readError(damaged, decodeSample);
        }
    qInstallMessageHandler(previous);
}

TEST_F(HLKeyedUnarchiverTest, wrongMissingAndOutOfRangeValuesNameTheKey)
{
    using Coder = HLKeyedUnarchiver;
    const struct
    {
        const char *what;
        std::function<void(HLKeyedArchiver &)> write;
        std::function<void(Coder &)> read;
        const char *message;
    } cases[] = {
        {"missing key", [](HLKeyedArchiver &) {}, [](Coder &c) { c.decodeFloat("kNSCodingDuration"); },
         "kNSCodingRoot.kNSCodingDuration: missing"},
        {"string for a float", [](HLKeyedArchiver &c) { c.encodeString("kNSCodingDuration", "2.5"); },
         [](Coder &c) { c.decodeFloat("kNSCodingDuration"); }, "expected a real, found a string"},
        {"real beyond float", [](HLKeyedArchiver &c) { c.encodeDouble("kNSCodingDuration", 1e300); },
         [](Coder &c) { c.decodeFloat("kNSCodingDuration"); }, "out of range"},
        {"no number where a finite one is due",
         [](HLKeyedArchiver &c) { c.encodeFloat("kNSCodingDuration", std::numeric_limits<float>::quiet_NaN()); },
         [](Coder &c) { c.decodeFiniteFloat("kNSCodingDuration"); }, "kNSCodingDuration: expected a finite number"},
        {"integer beyond 32 bits", [](HLKeyedArchiver &c) { c.encodeInt64("kNSCodingRotation", qint64(1) << 40); },
         [](Coder &c) { c.decodeInt32("kNSCodingRotation"); }, "out of range"},
        {"integer for a boolean", [](HLKeyedArchiver &c) { c.encodeInt64("kNSCodingSolo", 1); },
         [](Coder &c) { c.decodeBool("kNSCodingSolo"); }, "expected a boolean, found an integer"},
        {"real for an integer", [](HLKeyedArchiver &c) { c.encodeDouble("kNSCodingMode", 1); },
         [](Coder &c) { c.decodeInt64("kNSCodingMode"); }, "expected an integer"},
        {"boolean for a string", [](HLKeyedArchiver &c) { c.encodeBool("kNSCodingName", true); },
         [](Coder &c) { c.decodeString("kNSCodingName"); }, "expected a string"},
        {"string for a picture", [](HLKeyedArchiver &c) { c.encodeString("kNSCodingThumb", "x"); },
         [](Coder &c) { c.decodeImage("kNSCodingThumb"); }, "expected a picture"},
        {"colour for a size", [](HLKeyedArchiver &c) { c.encodeColor("kNSCodingRenderSize", Qt::red); },
         [](Coder &c) { c.decodeSize("kNSCodingRenderSize"); }, "expected a size"},
        {"size for a colour", [](HLKeyedArchiver &c) { c.encodeSize("kNSCodingFontColor", QSizeF(1, 1)); },
         [](Coder &c) { c.decodeColor("kNSCodingFontColor"); }, "expected a colour"},
        {"infinite size", [](HLKeyedArchiver &c) {
             // An infinite width, with a height of 1.
             c.encodeSize("kNSCodingRenderSize", QSizeF(std::numeric_limits<double>::infinity(), 1));
         },
         [](Coder &c) { c.decodeSize("kNSCodingRenderSize"); }, "size out of range"},
        {"record for a dictionary", [](HLKeyedArchiver &c) { c.encodeObject("kNSCodingInfo", ChainRecord::chain(1)); },
         [](Coder &c) { c.decodeDictionary("kNSCodingInfo"); }, "expected a dictionary"},
        {"dictionary for a record", [](HLKeyedArchiver &c) { c.encodeDictionary("kNSCodingEdit", {{"a", 1}}); },
         [](Coder &c) { c.decodeObject<ChainRecord>("kNSCodingEdit"); }, "expected a record"},
        {"string for a list", [](HLKeyedArchiver &c) { c.encodeString("kNSCodingItems", "x"); },
         [](Coder &c) { c.decodeObjectArray<ChainRecord>("kNSCodingItems"); }, "expected a list of records"},
        {"record of another class", [](HLKeyedArchiver &c) { c.encodeObject("kNSCodingEdit", ChainRecord::chain(1)); },
         [](Coder &c) { c.decodeObject<SampleRecord>("kNSCodingEdit"); }, "unexpected class \"ChainRecord\""},
        {"list element of another class",
         [](HLKeyedArchiver &c) {
             c.encodeObjectArray("kNSCodingItems", std::vector{ChainRecord::chain(1), ChainRecord::chain(1)});
         },
         [](Coder &c) { c.decodeObjectArray<SampleRecord>("kNSCodingItems"); }, "unexpected class"},
        {"value refused by the record", [](HLKeyedArchiver &c) { c.encodeInt64("kNSCodingRotation", 45); },
         [](Coder &c) { HL_ASSERT(c.decodeInt32("kNSCodingRotation") % 90 == 0, "wrong para"); },
         "value refused by ScriptedRecord (wrong para)"},
    };
    for (const auto &test : cases) {
        ScriptedRecord::reader = test.read;
        const std::string message = readError(scriptedArchive(test.write), decodeSample);
        EXPECT_THAT(message, ::testing::HasSubstr(test.message)) << test.what;
    }
}

TEST_F(HLKeyedUnarchiverTest, damagedValuesInsideTheArchiveAreReported)
{
    // A $top of a single key.
    auto topWith = [](const char *key, plist_t value) {
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, key, value);
        return archiveAround(top);
    };
    // A record that holds its class name and nothing else.
    auto recordOf = [](const char *className) {
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, "$class", plist_new_string(className));
        return record;
    };
    // Green, blue and alpha are fixed at 0.5, so only red decides each case.
    auto colorOf = [](double red) {
        plist_t color = plist_new_dict();
        plist_dict_set_item(color, "$class", plist_new_string("HLColor"));
        for (const char *name : {"green", "blue", "alpha"})
            plist_dict_set_item(color, name, plist_new_real(0.5));
        plist_dict_set_item(color, "red", plist_new_real(red));
        return color;
    };
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        samplePicture().save(&buffer, "PNG");
    }
    QByteArray hugePng = png;
    // IHDR claims 60000 x 60000 pixels, with a matching checksum.
    qToBigEndian<quint32>(60000, hugePng.data() + 16);
    qToBigEndian<quint32>(60000, hugePng.data() + 20);
    // In a PNG the 8-byte signature and a 4-byte length put the IHDR type at 12, width at 16 and
    // height at 20; the checksum covers the type and its 13 data bytes, 17 bytes from 12, and sits
    // at 29.
    qToBigEndian<quint32>(crc32(hugePng.constData() + 12, 17), hugePng.data() + 29);
    // The first half of the PNG's bytes only.
    const QByteArray brokenPng = png.left(png.size() / 2);

    const struct
    {
        const char *what;
        QByteArray data;
        std::function<void(HLKeyedUnarchiver &)> read;
        const char *message;
    } cases[] = {
        {"unknown class", topWith("kNSCodingRoot", recordOf("NoSuchClass")),
         [](HLKeyedUnarchiver &c) { c.decodeObject<SampleRecord>("kNSCodingRoot"); }, "unknown class \"NoSuchClass\""},
        {"record without a class", topWith("kNSCodingRoot", plist_new_dict()),
         [](HLKeyedUnarchiver &c) { c.decodeOptionalObject<SampleRecord>("kNSCodingRoot"); }, "expected a record"},
        {"class name not a string",
         [] {
             plist_t record = plist_new_dict();
             plist_dict_set_item(record, "$class", plist_new_uint(3));
             plist_t top = plist_new_dict();
             plist_dict_set_item(top, "kNSCodingRoot", record);
             return archiveAround(top);
         }(),
         [](HLKeyedUnarchiver &c) { c.decodeObject<SampleRecord>("kNSCodingRoot"); }, "expected a record"},
        {"missing key inside a list element",
         [&] {
             // Element 0 is a ChainRecord and element 1 a SampleRecord with no keys; the path
             // names the failing element by its index, [1].
             plist_t list = plist_new_array();
             plist_array_append_item(list, recordOf("ChainRecord"));
             plist_array_append_item(list, recordOf("SampleRecord"));
             return topWith("kNSCodingList", list);
         }(),
         [](HLKeyedUnarchiver &c) { c.decodeObjectArray<HLCoding>("kNSCodingList"); },
         "kNSCodingList[1].kNSCodingCount: missing"},
        {"colour component above one", topWith("kNSCodingColor", colorOf(1.5)),
         [](HLKeyedUnarchiver &c) { c.decodeColor("kNSCodingColor"); }, "colour component out of range"},
        {"colour component below zero", topWith("kNSCodingColor", colorOf(-0.25)),
         [](HLKeyedUnarchiver &c) { c.decodeColor("kNSCodingColor"); }, "colour component out of range"},
        {"colour component NaN", topWith("kNSCodingColor", colorOf(std::numeric_limits<double>::quiet_NaN())),
         [](HLKeyedUnarchiver &c) { c.decodeColor("kNSCodingColor"); }, "colour component out of range"},
        {"picture that is not PNG", topWith("kNSCodingThumb", plist_new_data("GIF89a", 6)),
         [](HLKeyedUnarchiver &c) { c.decodeImage("kNSCodingThumb"); }, "picture cannot be read"},
        {"truncated PNG", topWith("kNSCodingThumb", plist_new_data(brokenPng.constData(), brokenPng.size())),
         [](HLKeyedUnarchiver &c) { c.decodeImage("kNSCodingThumb"); }, "picture cannot be read"},
        {"PNG of absurd size", topWith("kNSCodingThumb", plist_new_data(hugePng.constData(), hugePng.size())),
         [](HLKeyedUnarchiver &c) { c.decodeImage("kNSCodingThumb"); }, "picture cannot be read"},
        {"record inside a dictionary",
         [&] {
             plist_t info = plist_new_dict();
             plist_dict_set_item(info, "Edit", recordOf("SampleRecord"));
             return topWith("kNSCodingInfo", info);
         }(),
         [](HLKeyedUnarchiver &c) { c.decodeDictionary("kNSCodingInfo"); }, "kNSCodingInfo.Edit: unexpected record"},
        {"date inside a dictionary",
         [&] {
             plist_t info = plist_new_dict();
             plist_dict_set_item(info, "When", plist_new_date(0, 0));
             return topWith("kNSCodingInfo", info);
         }(),
         [](HLKeyedUnarchiver &c) { c.decodeDictionary("kNSCodingInfo"); },
         "kNSCodingInfo.When: a date is not a value a dictionary may hold"},
    };
    // Each decode step runs inside readError, so the first HLArchiveError it throws is what gets
    // matched.
    for (const auto &test : cases)
        EXPECT_THAT(readError(test.data, test.read), ::testing::HasSubstr(test.message)) << test.what;
}

// A dictionary's entries the writer stores are those the reader takes, and come back equal:
// a key or string the writer refuses, the reader refuses too (a project that opens always saves).
TEST_F(HLKeyedUnarchiverTest, theReaderTakesTheEntriesTheWriterWritesAndNoOthers)
{
    struct Entry
    {
        const char *what;
        QString key;
        QString value;
        // The key or value stored marked ASCII with its Latin-1 bytes, as no writer stores
        // it: the reader takes none such, whatever its length.
        enum { Neither, Key, Value } markedAscii = Neither;
    };
    // Sizes sit either side of 1 MB, 1,048,576 bytes: 600,000 copies of é take 1,200,000 bytes in
    // UTF-8, but 600,000 as the Latin-1 bytes of an entry marked ASCII.
    const Entry entries[] = {
        {"plain", QStringLiteral("Name"), QStringLiteral("x")},
        {"empty key", QString(), QStringLiteral("x")},
        {"lone $", QStringLiteral("$"), QStringLiteral("x")},
        {"$-prefixed key", QStringLiteral("$extra"), QStringLiteral("x")},
        {"the class key", QStringLiteral("$class"), QStringLiteral("HLSize")},
        {"non-ASCII key", QStringLiteral("Grüße 中文 \U0001F3AC"), QStringLiteral("x")},
        {"key of 1 MB", QString(1 << 20, QLatin1Char('k')), QStringLiteral("x")},
        {"key of a byte more than 1 MB", QString((1 << 20) + 1, QLatin1Char('k')), QStringLiteral("x")},
        {"non-ASCII key of 1.2 MB as stored", QString(600'000, QChar(0xE9)), QStringLiteral("x")},
        {"string of 1 MB", QStringLiteral("Name"), QString(1 << 20, QLatin1Char('s'))},
        {"non-ASCII string of 1.2 MB as stored", QStringLiteral("Name"), QString(600'000, QChar(0xE9))},
        {"key marked ASCII, a byte past it among 600,000", QString(300'000, QLatin1Char('k')) + QChar(0xE9)
                                                               + QString(299'999, QLatin1Char('k')),
         QStringLiteral("x"), Entry::Key},
        {"key marked ASCII of 600,000 bytes past it", QString(600'000, QChar(0xE9)), QStringLiteral("x"), Entry::Key},
        {"short key marked ASCII with a byte past it", QStringLiteral("Caf\u00E9"), QStringLiteral("x"), Entry::Key},
        {"key marked ASCII with the first byte past it", QStringLiteral("k") + QChar(0x80), QStringLiteral("x"),
         Entry::Key},
        {"key of the last ASCII byte", QStringLiteral("k") + QChar(0x7F), QStringLiteral("x")},
        {"string marked ASCII of 600,000 bytes past it", QStringLiteral("Name"), QString(600'000, QChar(0xE9)),
         Entry::Value},
        {"short string marked ASCII with a byte past it", QStringLiteral("Name"), QStringLiteral("Caf\u00E9"),
         Entry::Value},
    };
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.what);
        // Records whether the archiver accepts the entry; the same entry is then stored through
        // libplist, bypassing those checks, and read back.
        bool written = true;
        try {
            HLKeyedArchiver archiver;
            archiver.encodeDictionary("kNSCodingInfo", {{entry.key, entry.value}});
            archiver.encodedData();
        } catch (const HLArchiveError &) {
            written = false;
        }
        plist_t info = plist_new_dict();
        plist_dict_set_item(info, entry.key.toUtf8().constData(), plist_new_string(entry.value.toUtf8().constData()));
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "kNSCodingInfo", info);
        QByteArray stored = archiveAround(top);
        // withAsciiMarked is given the text of the key or value to mark.
        if (entry.markedAscii != Entry::Neither)
            stored = HostileArchive::withAsciiMarked(stored, entry.markedAscii == Entry::Key ? entry.key : entry.value);
        QVariantMap read;
        const std::string error = readError(stored, [&](HLKeyedUnarchiver &c) {
            read = c.decodeDictionary("kNSCodingInfo");
        });
        const bool marked = entry.markedAscii != Entry::Neither;
        // A read must succeed exactly when the writer took the entry and it is not marked ASCII.
        EXPECT_EQ(error.empty(), written && !marked) << error;
        if (marked) {
            EXPECT_THAT(error, ::testing::HasSubstr("ASCII string holds a byte above 0x7F"));
        }
        if (written && !marked) {
            EXPECT_EQ(read, (QVariantMap{{entry.key, entry.value}}));
        }
    }
}

// A dictionary read whole holds at most so many values, nested ones counted, whoever wrote it:
// the writer refuses exactly what the reader refuses.
TEST_F(HLKeyedUnarchiverTest, aDictionaryHoldsAsManyValuesAsTheReaderTakes)
{
    constexpr qsizetype cap = HLArchiveFormat::kMaximumDictionaryValues;
    // count integer entries, keyed k0, k1 and so on.
    const auto flat = [](qsizetype count) {
        QVariantMap map;
        for (qsizetype i = 0; i < count; ++i)
            map.insert(QStringLiteral("k%1").arg(i), i);
        return map;
    };
    const auto listed = [](qsizetype count) { // one value for the list, one for each item
        // listed(cap) is cap - 1 strings plus the list itself, cap values in all.
        return QVariantMap{{QStringLiteral("List"), QVariantList(count - 1, QStringLiteral("same"))}};
    };
    // For the nested maps, A and B each hold cap / 2 entries and count as values themselves: 2 ×
    // (cap / 2) + 2, at least cap + 1 whichever parity cap has.
    const struct
    {
        const char *what;
        QVariantMap map;
        bool fits;
    } rows[] = {
        {"as many as the cap", flat(cap), true},
        {"one more", flat(cap + 1), false},
        {"a list of one short string repeated up to the cap", listed(cap), true},
        {"the same list one longer", listed(cap + 1), false},
        {"nested maps one past the cap", QVariantMap{{QStringLiteral("A"), flat(cap / 2)}, {QStringLiteral("B"), flat(cap / 2)}},
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        bool written = true;
        try {
            HLKeyedArchiver archiver;
            archiver.encodeDictionary("kNSCodingInfo", row.map);
            archiver.encodedData();
        } catch (const HLArchiveError &error) {
            written = false;
            // A refusal must name the limit on values in one dictionary.
            EXPECT_THAT(error.what(), ::testing::HasSubstr("values in one dictionary"));
        }
        EXPECT_EQ(written, row.fits);
        // The same entries as another writer may store them, shared value and all.
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "kNSCodingInfo", plistOf(row.map));
        QVariantMap read;
        const std::string error = readError(archiveAround(top), [&](HLKeyedUnarchiver &c) {
            read = c.decodeDictionary("kNSCodingInfo");
        });
        // The reader must refuse exactly the rows the writer refused, and give back a fitting map
        // equal to the one written.
        EXPECT_EQ(error.empty(), row.fits) << error;
        if (row.fits) {
            EXPECT_EQ(read, row.map);
        }
    }
}

// A picture the file names many times is copied, checked and decoded once: its names share
// its bytes and one decoding, and each name of a damaged one is reported.
TEST_F(HLKeyedUnarchiverTest, aPictureNamedManyTimesIsReadOnce)
{
    plist_t info = plist_new_dict();
    plist_dict_set_item(info, "Name", plist_new_string("x"));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "kNSCodingInfo", info);
    const QByteArray frame = archiveAround(top);
    // The PNG bytes HLStoredImage keeps for the sample picture.
    const QByteArray png = HLStoredImage(samplePicture()).data();

    QVariantMap read;
    ASSERT_EQ(readError(HostileArchive::withSharedPicture(frame, png, 3),
                        [&](HLKeyedUnarchiver &c) { read = c.decodeDictionary("kNSCodingInfo"); }),
              "");
    // The read shows an "extra" list naming the picture three times.
    const QVariantList named = read.value("extra").toList();
    ASSERT_EQ(named.size(), 3);
    // Counted after the read: across the three image() calls below, decodeCount grows by exactly
    // one.
    const quint64 decodedBefore = HLStoredImage::decodeCount();
    for (const QVariant &each : named) {
        const HLStoredImage picture = each.value<HLStoredImage>();
        EXPECT_EQ(picture.image().size(), samplePicture().size());
        EXPECT_EQ(picture.data().constData(), named[0].value<HLStoredImage>().data().constData());
    }
    EXPECT_EQ(HLStoredImage::decodeCount(), decodedBefore + 1);

    QByteArray damaged = png;
    // Flips bit 3 of the middle byte: the dictionary still reads, and each of the three places
    // naming the damaged picture lands in lost by its path.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x08);
    QStringList lost;
    ASSERT_EQ(readError(HostileArchive::withSharedPicture(frame, damaged, 3),
                        [&](HLKeyedUnarchiver &c) { c.decodeDictionary("kNSCodingInfo", &lost); }),
              "");
    EXPECT_EQ(lost, (QStringList{"extra[0]", "extra[1]", "extra[2]"}));
}

// Each object takes a byte at least between the header and the offset table: a table of more
// entries than that is refused before anything is set aside for them, one padded to hold them
// reads.
TEST_F(HLKeyedUnarchiverTest, anOffsetTableOfMoreObjectsThanTheFileHoldsIsRefused)
{
    const QByteArray archive = sampleArchive();
    const auto trailer = [&archive](int at) {
        // trailer(8) is the object count and trailer(24) the offset table's position, both
        // big-endian 8-byte fields of the 32-byte trailer.
        return qFromBigEndian<qint64>(archive.constData() + archive.size() - 32 + at);
    };
    // Declared objects the bytes before the table have room for beside the archive's own.
    const qint64 room = trailer(24) - 8 - trailer(8);
    // A table at 1,000 with 300 objects, say, leaves a room of 692.
    ASSERT_GT(room, 0);
    // One byte per object: room more objects fit and room + 1 do not; with 1,000,000 bytes of
    // padding, room + 1,000,000 fit but one more does not.
    const struct
    {
        const char *what;
        QByteArray data;
        bool read;
    } cases[] = {
        {"as many objects as bytes", HostileArchive::withObjectsDeclared(archive, room), true},
        {"one object more", HostileArchive::withObjectsDeclared(archive, room + 1), false},
        {"a million objects more", HostileArchive::withObjectsDeclared(archive, 1'000'000), false},
        {"a million objects more, padded to hold them",
         HostileArchive::withObjectsDeclared(archive, room + 1'000'000, 1'000'000), true},
        {"a million objects more, padded a byte short",
         HostileArchive::withObjectsDeclared(archive, room + 1'000'001, 1'000'000), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = readError(c.data, decodeSample);
        if (c.read) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_THAT(error, ::testing::HasSubstr("damaged property list (bad offset table)"));
        }
    }
}

TEST_F(HLKeyedUnarchiverTest, unreadableFilesAreReported)
{
    // A missing path and a directory both throw HLArchiveError.
    EXPECT_THROW(HLKeyedUnarchiver::fromFile("/nonexistent/ProjectData"), HLArchiveError);
    EXPECT_THROW(HLKeyedUnarchiver::unarchiveRootObject("/"), HLArchiveError);
}

} // namespace

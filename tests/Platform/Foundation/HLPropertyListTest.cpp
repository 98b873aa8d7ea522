/*
 * Tests HLPropertyList: reading a dictionary from XML or binary property lists, the
 * HLPropertyListError messages for damaged or non-dictionary input, and how libplist's lenient
 * reading of malformed values carries through. It also tests the typed accessors that read a
 * number, integer, boolean or string from a QVariantMap with a fallback. The XML template holds
 * one value of each kind, and checkTemplate states the Qt type each becomes.
 */
#include "Platform/Foundation/HLPropertyList.h"

#include "tests/support/PlistBytes.h"
#include "tests/support/TestFolder.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>

namespace {

// One key of each property list kind, including an escaped ampersand, data, a date and an array
// that nests an empty dict.
const char kTemplateXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>QuartzName</key>
	<string>Zoom &amp; Pan.qtz</string>
	<key>QuartzType</key>
	<string>QuartzTypeSlideshow</string>
	<key>BestCount</key>
	<integer>3</integer>
	<key>BestDuration</key>
	<real>4.5</real>
	<key>DecorationBack</key>
	<true/>
	<key>DecorationBorder</key>
	<false/>
	<key>Duration_T</key>
	<string>2.5</string>
	<key>Thumb</key>
	<data>AAEC/w==</data>
	<key>Made</key>
	<date>2001-01-01T00:01:00Z</date>
	<key>Phases</key>
	<array>
		<real>1</real>
		<dict/>
	</array>
</dict>
</plist>
)";

void checkTemplate(const QVariantMap &info)
{
    EXPECT_EQ(info["QuartzName"], QVariant(QStringLiteral("Zoom & Pan.qtz")));
    EXPECT_EQ(info["QuartzType"], QVariant(QStringLiteral("QuartzTypeSlideshow")));
    EXPECT_EQ(info["BestCount"], QVariant(qint64(3)));
    EXPECT_EQ(info["BestDuration"], QVariant(4.5));
    EXPECT_EQ(info["DecorationBack"], QVariant(true));
    EXPECT_EQ(info["DecorationBorder"], QVariant(false));
    EXPECT_EQ(info["Thumb"], QVariant(QByteArray("\x00\x01\x02\xff", 4)));
    EXPECT_EQ(info["Made"].toDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC));
    EXPECT_EQ(info["Phases"].toList().size(), 2);
}

TEST(HLPropertyList, readsXmlAndBinaryFiles)
{
    TestFolder folder;
    const QString xmlPath = folder.file("Template.plist");
    QFile xml(xmlPath);
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(kTemplateXml);
    xml.close();
    const QVariantMap fromXml = HLPropertyList::readDictionary(xmlPath);
    checkTemplate(fromXml);

    plist_t node = nullptr;
    // sizeof counts the array's terminating NUL, so one is taken off to hand libplist only the XML
    // text.
    plist_from_xml(kTemplateXml, sizeof kTemplateXml - 1, &node);
    ASSERT_TRUE(node);
    const QByteArray binary = binaryPlistOf(node);
    // The binary form of the same tree must read to exactly what the XML file gave, so the reader
    // tells the format from the bytes alone.
    EXPECT_EQ(HLPropertyList::dictionaryFromData(binary), fromXml);
}

TEST(HLPropertyList, brokenFilesAreErrors)
{
    // Opening tags 50000 levels deep with none closed; the expected message is the depth refusal,
    // not the damaged-list error an unfinished document would give.
    QByteArray deep = "<plist>";
    for (int i = 0; i < 50000; ++i)
        deep += "<array>";
    const QByteArray xml(kTemplateXml);
    const struct
    {
        const char *what;
        QByteArray data;
        const char *message;
    } cases[] = {
        {"empty", QByteArray(), "damaged property list"},
        {"plain text", "QuartzName = x;", "damaged property list"},
        {"other XML", "<html><body/></html>", "not a property list"},
        {"truncated XML", xml.left(xml.size() / 2), "damaged property list"},
        {"array at the top", "<plist><array><string>x</string></array></plist>", "not a dictionary"},
        {"string at the top", "<plist><string>x</string></plist>", "not a dictionary"},
        {"nesting beyond reason", deep, "nested too deeply"},
        {"truncated binary", QByteArray("bplist00\xd1\x01\x02"), "not a binary property list"},
    };
    // Each case must throw HLPropertyListError with the expected words in its message; a case that
    // reads at all is a failure.
    for (const auto &test : cases) {
        try {
            HLPropertyList::dictionaryFromData(test.data);
            ADD_FAILURE() << test.what << " was read";
        } catch (const HLPropertyListError &error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(test.message)) << test.what;
        }
    }
    // A file that cannot be opened is reported through the same exception type.
    EXPECT_THROW(HLPropertyList::readDictionary("/nonexistent/Template.plist"), HLPropertyListError);
}

TEST(HLPropertyList, malformedValuesInWellFormedXmlReadAsLibplistReadsThem)
{
    // libplist reads malformed values leniently, as the empty value of their kind; an unknown
    // element or entity is an error.
    const struct
    {
        const char *body;
        QVariant value;       // what "K" holds, when read
        const char *refusal;  // else part of the error
    } cases[] = {
        {"<integer>abc</integer>", qint64(0), nullptr},
        {"<integer></integer>", qint64(0), nullptr},
        {"<real>x</real>", 0.0, nullptr},
        {"<data>!!!</data>", QByteArray(), nullptr},
        {"<date>never</date>", QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()), nullptr},
        {"<true>x</true>", true, nullptr},
        {"<key>k</key>", QStringLiteral("k"), nullptr},
        {"<unknown/>", QVariant(), "damaged property list"},
        {"<string>&bogus;</string>", QVariant(), "Entity 'bogus' not declared"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.body);
        // Each body becomes the value of key K in a one-key dictionary.
        const QByteArray data = QByteArray("<plist><dict><key>K</key>") + test.body + "</dict></plist>";
        try {
            const QVariantMap read = HLPropertyList::dictionaryFromData(data);
            EXPECT_EQ(test.refusal, nullptr) << "read";
            EXPECT_EQ(read, (QVariantMap{{"K", test.value}}));
            // Compares the kinds too, so a value that compares equal but has another type fails.
            EXPECT_EQ(read.value("K").typeId(), test.value.typeId());
        } catch (const HLPropertyListError &error) {
            // The assertion ends the test at the first case that was meant to be read but was
            // refused.
            ASSERT_NE(test.refusal, nullptr) << error.what();
            EXPECT_THAT(error.what(), ::testing::HasSubstr(test.refusal));
        }
    }
}

TEST(HLPropertyList, valueReadingsFollowThePlatform)
{
    // Values of many kinds; the table below gives what each accessor returns for them with
    // fallbacks -1, -1 and false.
    const QVariantMap info{
        {"Real", 2.5},        {"Integer", qint64(3)},       {"Numeric", QStringLiteral(" 2.5 ")},
        {"Whole", QStringLiteral("7")}, {"Word", QStringLiteral("fast")}, {"Yes", QStringLiteral("YES")},
        {"True", QStringLiteral("true")}, {"One", QStringLiteral("1")},  {"No", QStringLiteral("NO")},
        {"Zero", QStringLiteral("0")}, {"Flag", true},             {"Negative", -2.7},
        {"List", QVariantList{1}}, {"Infinite", QStringLiteral("inf")},
    };
    const struct
    {
        const char *key;
        double number;
        qint64 integer;
        bool boolean;
    } cases[] = {
        // key          number  integer  boolean   (fallbacks: -1, -1, false)
        {"Real", 2.5, 2, true},
        {"Integer", 3, 3, true},
        {"Numeric", 2.5, 2, true},
        {"Whole", 7, 7, true},
        {"Word", -1, -1, false},
        {"Yes", -1, -1, true},
        {"True", -1, -1, true},
        {"One", 1, 1, true},
        {"No", -1, -1, false},
        {"Zero", 0, 0, false},
        {"Flag", 1, 1, true},
        {"Negative", -2.7, -2, true},
        {"List", -1, -1, false},
        {"Infinite", -1, -1, false},
        {"Missing", -1, -1, false},
    };
    // From the table: numeric strings are read after trimming (" 2.5 " gives 2.5), integer
    // truncates toward zero (2.5 to 2, -2.7 to -2), and any nonzero number is true. YES and true
    // are true but not numbers. A list, "inf", a word or a missing key gives the fallback.
    for (const auto &test : cases) {
        EXPECT_EQ(HLPropertyList::number(info, test.key, -1), test.number) << test.key;
        EXPECT_EQ(HLPropertyList::integer(info, test.key, -1), test.integer) << test.key;
        EXPECT_EQ(HLPropertyList::boolean(info, test.key, false), test.boolean) << test.key;
    }
    // The table showed Word and Missing only with a false fallback; with true both give true, so
    // an unreadable string falls back instead of reading as false.
    EXPECT_TRUE(HLPropertyList::boolean(info, "Word", true));
    EXPECT_TRUE(HLPropertyList::boolean(info, "Missing", true));
    EXPECT_EQ(HLPropertyList::string(info, "Word"), QStringLiteral("fast"));
    // string returns the fallback for a value that is not a string, here a qint64.
    EXPECT_EQ(HLPropertyList::string(info, "Integer", QStringLiteral("none")), QStringLiteral("none"));
}

} // namespace

#include "tests/Platform/Foundation/ArchiveTestRecords.h"

#include "Platform/Foundation/HLPlistCheck.h"
#include "Platform/Foundation/HLStoredImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The records under one root key, written and measured.
struct Both
{
    QByteArray written;
    HLArchiveMeasure measure;
};

Both archiveAndMeasure(const std::shared_ptr<const HLCoding> &record)
{
    HLKeyedArchiver archiver;
    archiver.encodeObject("kNSCodingRoot", record);
    HLKeyedArchiver measuring = HLKeyedArchiver::measuring();
    measuring.encodeObject("kNSCodingRoot", record);
    // What the archiver's own encoding judges against the reader's limits before it writes.
    const HLArchiveMeasure beforeWriting = archiver.measure();
    Both both{archiver.encodedData(), measuring.measure()};
    EXPECT_EQ(beforeWriting.leastBytes, quint64(both.written.size()));
    EXPECT_EQ(beforeWriting.mostBytes, quint64(both.written.size()));
    EXPECT_EQ(beforeWriting.values, both.measure.values);
    EXPECT_EQ(beforeWriting.expanded, both.measure.expanded);
    return both;
}

// Whether the check lets the file through within limits.
bool within(const QByteArray &file, quint64 nodes, quint64 payload)
{
    HLPlistCheck::Limits limits;
    limits.maximumNodes = nodes;
    limits.maximumPayload = payload;
    limits.maximumString = quint64(1) << 30;
    return HLPlistCheck::checkBinary(file, limits).isEmpty();
}

std::shared_ptr<SampleRecord> scripted(const std::function<void(SampleRecord &)> &fill)
{
    auto record = std::make_shared<SampleRecord>();
    fill(*record);
    return record;
}

// A record of what it is given only: no null picture of its own in each of many records.
struct Note : HLCoding
{
    qint64 number = 0;
    double real = 0;
    float single = 0;
    QString text;
    QVariantMap info;
    std::vector<std::shared_ptr<Note>> items;

    QString className() const override { return QStringLiteral("Note"); }
    void encodeWithCoder(HLKeyedArchiver &coder) const override
    {
        coder.encodeInt64("kNSCodingNumber", number);
        coder.encodeDouble("kNSCodingReal", real);
        coder.encodeFloat("kNSCodingSingle", single);
        coder.encodeString("kNSCodingText", text);
        if (!info.isEmpty())
            coder.encodeDictionary("kNSCodingInfo", info);
        if (!items.empty())
            coder.encodeObjectArray("kNSCodingItems", items);
    }
    static std::shared_ptr<Note> initWithCoder(HLKeyedUnarchiver &) { return std::make_shared<Note>(); }
};

void registerRecords()
{
    registerTestRecords();
    HLCodingRegistry::registerClass<Note>(QStringLiteral("Note"));
}

std::shared_ptr<Note> notes(int count, const std::function<void(Note &, int)> &fill)
{
    auto top = std::make_shared<Note>();
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<Note>();
        fill(*item, i);
        top->items.push_back(item);
    }
    return top;
}

// What the writer makes of an archive, measured without writing it: its values and what they
// expand to as the reader counts them, and its size, exactly. A picture in many places is
// stored and read once. The text or picture that is most of what the file expands to is named
// with its count.
TEST(HLArchiveMeasureTest, TheMeasureIsWhatTheWriterWrites)
{
    registerRecords();
    const QString longText(70'000, QLatin1Char('L')); // 70,000 characters: a length of three bytes
    const QString wide = QStringLiteral("Grüße, 日本語 😀") + QString(20, QChar(0x3042));
    const HLStoredImage shared(noise({80, 60}, 7));
    const struct
    {
        const char *name;
        std::shared_ptr<const HLCoding> record;
        HLArchiveMeasure::Repeated largest;
    } cases[] = {
        {"every kind of value",
         scripted([](SampleRecord &r) {
             r.count = -42;
             r.precise = 0.1;
             r.duration = 2.5f;
             r.name = QStringLiteral("Grüße, 日本語 😀\nzweite Zeile");
             r.size = QSizeF(1280, 720);
             r.color = QColor(12, 200, 255, 128);
             r.thumb = samplePicture();
             r.child = std::make_shared<SampleRecord>();
             r.child->color = Qt::black;
             r.info = {{"Name", QStringLiteral("Beach")}, {"Big", std::numeric_limits<qint64>::max()},
                       {"Duration", 12.25f}, {"Thumbnail", samplePicture().mirrored()},
                       {"List", QVariantList{1, QStringLiteral("two"), 3.5, 300, 70'000, 5'000'000'000LL}},
                       {"Nested", QVariantMap{{"Inner", true}, {"Empty", QVariantMap()}}}};
         }),
         {}},
        {"one long text in 80 records, a wide one in 20",
         notes(100,
               [&](Note &n, int i) {
                   n.text = i < 20 ? wide : longText;
                   n.number = i;
               }),
         {false, 70'000, 80}},
        {"20,000 records of different numbers",
         notes(20'000,
               [](Note &n, int i) {
                   n.number = qint64(i) * 977;
                   n.real = i / 7.0;
                   n.single = float(i);
               }),
         {}},
        {"pictures of their own in 30 records",
         notes(30, [](Note &n, int i) { n.info = {{"Thumbnail", QVariant::fromValue(HLStoredImage(noise({20, 10}, i)))}}; }),
         {}},
        {"one picture in 200 records",
         notes(200, [&](Note &n, int) { n.info = {{"Thumbnail", QVariant::fromValue(shared)}}; }),
         {true, quint64(shared.data().size()), 1}},
        {"equal pictures of their own in 200 records",
         notes(200, [&](Note &n, int) { n.info = {{"Thumbnail", QVariant::fromValue(HLStoredImage(noise({80, 60}, 7)))}}; }),
         {true, quint64(shared.data().size()), 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [written, measure] = archiveAndMeasure(c.record);
        const auto size = quint64(written.size());
        EXPECT_EQ(measure.leastBytes, size);
        EXPECT_EQ(measure.mostBytes, size);
        if (c.largest.picture) {
            EXPECT_LT(size, 2 * c.largest.bytes); // the picture once
        }
        // The file as written tells as much, read from its bytes.
        const HLArchiveMeasure asWritten = HLArchiveMeasure::measureOf(written);
        EXPECT_EQ(asWritten.values, measure.values);
        EXPECT_EQ(asWritten.expanded, measure.expanded);
        EXPECT_EQ(asWritten.leastBytes, measure.leastBytes);
        EXPECT_EQ(asWritten.mostBytes, measure.mostBytes);
        EXPECT_TRUE(within(written, measure.values, measure.expanded));
        EXPECT_FALSE(within(written, measure.values - 1, measure.expanded));
        EXPECT_FALSE(within(written, measure.values, measure.expanded - 1));
        if (c.largest.count > 0) {
            EXPECT_EQ(measure.largest.picture, c.largest.picture);
            EXPECT_EQ(measure.largest.bytes, c.largest.bytes);
            EXPECT_EQ(measure.largest.count, c.largest.count);
        }
    }
}

// A file whose writer happened to store one picture once for its three places: the most it may
// take is its size with the picture at each place, the least its size as it is.
TEST(HLArchiveMeasureTest, AFileAsWrittenMeasuresAMergedPictureAtEachPlace)
{
    QByteArray merged("bplist00");
    merged += QByteArray("\xA3\x01\x01\x01", 4); // a list naming object 1 three times
    merged += QByteArray("\x44" "abcd", 5);        // a picture of four bytes
    merged += QByteArray("\x08\x0C", 2);           // where the two objects are
    QByteArray trailer(32, '\0');
    trailer[6] = 1; // offsets and references of one byte
    trailer[7] = 1;
    trailer[15] = 2;  // objects
    trailer[31] = 17; // the offset table's place
    merged += trailer;
    // Unmerged: the list, three pictures (5 bytes each), 3 references, 4 offsets.
    const HLArchiveMeasure measure = HLArchiveMeasure::measureOf(merged);
    EXPECT_EQ(measure.mostBytes, quint64(8 + 1 + 3 * 5 + 3 + 4 + 32));
    EXPECT_EQ(measure.leastBytes, quint64(merged.size()));
    EXPECT_EQ(measure.values, 4u);
    EXPECT_EQ(measure.expanded, 12u); // the picture's four bytes at each of three places
    EXPECT_EQ(HLArchiveMeasure::measureOf(QByteArray("not a property list at all, not even close")).mostBytes, 0u);
    EXPECT_EQ(HLArchiveMeasure::measureOf(merged.left(merged.size() - 1)).mostBytes, 0u);
}

// A measure says what the reader would refuse of the file written: texts and pictures that
// expand past what a file of its size may hold, whatever the writer stores once.
TEST(HLArchiveMeasureTest, TheReaderRefusesWhatAMeasureShowsTooLarge)
{
    registerRecords();
    const QString text(1'000'000, QLatin1Char('T'));
    const struct
    {
        int records;
        bool refused;
    } cases[] = {{40, false}, {60, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.records);
        const auto record = notes(c.records, [&](Note &n, int) { n.text = text; });
        HLKeyedArchiver measuring = HLKeyedArchiver::measuring();
        measuring.encodeObject("kNSCodingRoot", record);
        const QString problem = HLKeyedUnarchiver::problemOf(measuring.measure(), HLKeyedUnarchiver::Limits());
        EXPECT_EQ(!problem.isEmpty(), c.refused) << problem.toStdString();
        if (c.refused) {
            EXPECT_TRUE(problem.contains("texts and pictures of 57.2 MB once read")) << problem.toStdString();
            HLKeyedArchiver archiver;
            archiver.encodeObject("kNSCodingRoot", record);
            EXPECT_THROW(archiver.encodedData(), HLArchiveError);
        }
    }
}

// The reader judges what a file may expand to by the least the file may take, and its size by
// the most: a file whose equal pictures the writer happened to store once is no larger to read.
TEST(HLArchiveMeasureTest, TheLeastBoundsWhatAFileMayExpandToAndTheMostItsSize)
{
    HLKeyedUnarchiver::Limits limits;
    limits.fileBytes = 10'000'000;
    limits.values = 1'000'000;
    limits.payloadAllowance = 1'000'000;
    const auto measure = [](quint64 values, quint64 expanded, quint64 least, quint64 most) {
        HLArchiveMeasure m;
        m.values = values;
        m.expanded = expanded;
        m.leastBytes = least;
        m.mostBytes = most;
        return m;
    };
    const struct
    {
        const char *name;
        HLArchiveMeasure measure;
        const char *refusal; // empty: read
    } cases[] = {
        {"within its least", measure(50'000, 2'000'000, 100'000, 9'000'000), ""},
        {"more values than its least may hold", measure(200'000, 1'000, 100'000, 9'000'000), "200000 values"},
        {"more texts and pictures than its least may hold", measure(1'000, 5'000'000, 100'000, 9'000'000),
         "texts and pictures of 4.8 MB"},
        {"its most larger than a file may be", measure(1'000, 1'000, 100'000, 11'000'000), "file of up to 10.5 MB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString problem = HLKeyedUnarchiver::problemOf(c.measure, limits);
        if (*c.refusal == '\0')
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.startsWith(QLatin1String(c.refusal))) << problem.toStdString();
    }
}

} // namespace

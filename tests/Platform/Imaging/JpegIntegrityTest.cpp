#include "Platform/Imaging/JpegIntegrity.h"
#include "Platform/Imaging/PhotoReader.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor kFlat(40, 160, 90);
const QSize kStored(512, 256);

// The JPEG with its frame header (sequential) claiming rows rows; its data and end marker kept.
QByteArray claimingRows(QByteArray jpeg, int rows)
{
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return {};
    jpeg[frame + 5] = char(rows >> 8);
    jpeg[frame + 6] = char(rows & 0xFF);
    return jpeg;
}

// A flat JPEG whose header claims as many rows as puts the share its data can cover at about
// share (the rows rounded up to whole units of 16): a flat block takes a few bits of data, so
// a header may claim a few times the rows stored before the walk can tell.
QByteArray coveringAbout(double share, const TestFolder &folder)
{
    const QByteArray stored = MediaFixtures::flatJpeg(kStored, kFlat);
    // What the data covers of a frame of sixteen times its rows, uncapped at that.
    const QString probe = folder.file("probe.jpg");
    if (!MediaFixtures::writeBytes(probe, claimingRows(stored, kStored.height() * 16)))
        return {};
    const double density = JpegIntegrity::dataOf(probe).mostCovered * 16;
    const int rows = int(std::ceil(kStored.height() * density / share / 16)) * 16;
    return claimingRows(stored, rows);
}

} // namespace

// A header that claims more rows than the data holds is cut short, though the file ends with
// its end marker: from a little more (the data covers 90 to 100 % of the frame) to far more.
TEST(JpegIntegrity, ScansThatCoverLessThanTheirFrameAreCutShort)
{
    TestFolder folder;
    const struct
    {
        const char *name;
        double share; // 1: the file as written
        double least, most; // where the walk must put it
    } cases[] = {
        {"whole.jpg", 1.0, 1.0, 1.0},
        {"95 %.jpg", 0.95, 0.9, 0.999},
        {"half.jpg", 0.5, 0.375, 0.6},
        {"a fifth.jpg", 0.2, 0.1, 0.25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.share == 1.0 ? MediaFixtures::flatJpeg(kStored, kFlat) : coveringAbout(c.share, folder);
        ASSERT_FALSE(bytes.isEmpty());
        const QString path = folder.file(c.name);
        ASSERT_TRUE(MediaFixtures::writeBytes(path, bytes));
        const JpegIntegrity::Data data = JpegIntegrity::dataOf(path);
        EXPECT_FALSE(data.endsEarly);
        EXPECT_GE(data.mostCovered, c.least);
        EXPECT_LE(data.mostCovered, c.most);
        EXPECT_EQ(data.cutShort(), c.share < 1.0);
    }
    // Without its end marker it ends early, whatever its scans cover.
    const QString chopped = folder.file("chopped.jpg");
    ASSERT_TRUE(MediaFixtures::writeBytes(chopped, MediaFixtures::flatJpeg(kStored, kFlat).chopped(2)));
    EXPECT_TRUE(JpegIntegrity::dataOf(chopped).endsEarly);
    EXPECT_TRUE(JpegIntegrity::dataOf(chopped).cutShort());
}

// A file stored a scan a component is as whole as its least covered component: one whose last
// scan (Cr) stops early is cut short, though the others are whole and the end marker closes it.
TEST(JpegIntegrity, OneComponentStoppingEarlyCutsTheFileShort)
{
    TestFolder folder;
    const QByteArray whole = MediaFixtures::scanPerComponentJpeg(kStored, kFlat);
    ASSERT_FALSE(whole.isEmpty());
    const QString wholePath = folder.file("whole.jpg");
    ASSERT_TRUE(MediaFixtures::writeBytes(wholePath, whole));
    ASSERT_FALSE(JpegIntegrity::dataOf(wholePath).cutShort());

    const QByteArray scan("\xFF\xDA", 2);
    const qsizetype last = whole.lastIndexOf(scan);
    ASSERT_GT(last, whole.indexOf(scan)) << "three scans";
    const qsizetype data = last + 2 + ((uchar(whole[last + 2]) << 8) | uchar(whole[last + 3]));
    const qsizetype kept = (whole.size() - 2 - data) / 5; // a fifth of Cr's data
    const QString cut = folder.file("cr cut.jpg");
    ASSERT_TRUE(MediaFixtures::writeBytes(cut, whole.left(data + kept) + QByteArray("\xFF\xD9", 2)));
    const JpegIntegrity::Data found = JpegIntegrity::dataOf(cut);
    EXPECT_FALSE(found.endsEarly);
    EXPECT_LT(found.mostCovered, 0.75);
    EXPECT_TRUE(found.cutShort());
}

// Scans that cannot cover three quarters of their frame are refused from the walk, before a
// decode would fill the header's size with grey; more is decoded, and what the decode finds
// missing decides.
TEST(JpegIntegrity, TheReaderRefusesScansCoveringLessThanThreeQuartersBeforeTheirDecode)
{
    TestFolder folder;
    const struct
    {
        double share;
        const char *refusal;
    } cases[] = {
        {0.5, "the file is cut short or damaged (its picture data is incomplete)"},
        {0.7, "the file is cut short or damaged (its picture data is incomplete)"},
        {0.8, "of the picture is missing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.share);
        const QString path = folder.file(QStringLiteral("%1.jpg").arg(c.share));
        ASSERT_TRUE(MediaFixtures::writeBytes(path, coveringAbout(c.share, folder)));
        const double covered = JpegIntegrity::dataOf(path).mostCovered;
        ASSERT_LT(std::abs(covered - c.share), 0.05) << covered;
        for (const QSize limit : {QSize(), QSize(64, 64)}) {
            SCOPED_TRACE(limit.width());
            QString error;
            EXPECT_TRUE(PhotoReader::load(path, limit, &error).isNull());
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.refusal))) << error.toStdString();
        }
    }
}

#include "Platform/Imaging/TiffStrips.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TiffFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

using TiffFixture::RgbTiff;

// What the header says of the strip its decoder holds whole, for each shape a TIFF is stored
// in: a compressed strip counts, classic or BigTIFF, one strip or many; an uncompressed one
// does not, libtiff reading it a few kilobytes at a time; and a strip whose bytes run past the
// end of the file is damage, whatever it claims.
TEST(TiffStrips, TheLargestCompressedStripAndAStripPastTheEndAreFoundInEveryShape)
{
    TestFolder folder;
    const QSize size(64, 48);
    const QByteArray rows = QByteArray(size.width() * 3, '\x7f');
    const QByteArray whole = rows.repeated(size.height()), deflated = TiffFixture::deflated(whole);
    const QByteArray sixteen = TiffFixture::deflated(rows.repeated(16));
    const struct
    {
        const char *name;
        QByteArray bytes;
        qint64 largestCompressed;
        bool pastTheEnd;
    } files[] = {
        {"one deflated strip", TiffFixture::bytesOf({.size = size, .compression = 8}, {deflated}), deflated.size(),
         false},
        {"one deflated strip, BigTIFF", TiffFixture::bytesOf({.size = size, .compression = 8, .big = true}, {deflated}),
         deflated.size(), false},
        {"deflated strips of 16 rows",
         TiffFixture::bytesOf({.size = size, .compression = 8, .rowsPerStrip = 16}, {sixteen, sixteen, deflated}),
         std::max(sixteen.size(), deflated.size()), false},
        {"one uncompressed strip", TiffFixture::bytesOf({.size = size}, {whole}), 0, false},
        {"one uncompressed strip, BigTIFF", TiffFixture::bytesOf({.size = size, .big = true}, {whole}), 0, false},
        {"one deflated strip claiming 2 GB",
         TiffFixture::bytesOf({.size = size, .compression = 8, .claimedBytes = 2'000'000'000}, {deflated}),
         2'000'000'000, true},
        {"one deflated strip claiming 2 GB, BigTIFF",
         TiffFixture::bytesOf({.size = size, .compression = 8, .big = true, .claimedBytes = 2'000'000'000},
                              {deflated}),
         2'000'000'000, true},
        {"one uncompressed strip claiming 2 GB",
         TiffFixture::bytesOf({.size = size, .claimedBytes = 2'000'000'000}, {whole}), 0, true},
        {"not a TIFF", MediaFixtures::flatJpeg(size, Qt::gray), 0, false},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = folder.file(QString::fromUtf8(f.name) + ".tif");
        ASSERT_TRUE(MediaFixtures::writeBytes(path, f.bytes));
        const TiffStrips::Found found = TiffStrips::of(path);
        EXPECT_EQ(found.largestCompressed, f.largestCompressed);
        EXPECT_EQ(found.pastTheEnd, f.pastTheEnd);
    }
}

// A file of 64 bytes whose first directory says it holds count entries, followed by two: the
// picture is compressed (deflate), and its one strip claims 2,000,000,000 bytes.
QByteArray directoryClaiming(bool big, quint64 count)
{
    QByteArray bytes;
    const auto put = [&bytes](quint64 value, int width) {
        for (int i = 0; i < width; ++i)
            bytes.append(char(value >> (8 * i) & 0xFF));
    };
    const int offsetWidth = big ? 8 : 4;
    bytes.append("II");
    put(big ? 43 : 42, 2);
    if (big) {
        put(8, 2);
        put(0, 2);
    }
    put(bytes.size() + offsetWidth, offsetWidth); // the directory follows
    put(count, big ? 8 : 2);
    for (const auto &[tag, type, value] : {std::tuple{259, 3, 8}, std::tuple{279, 4, 2'000'000'000}}) {
        put(tag, 2);
        put(type, 2);
        put(1, offsetWidth);
        put(quint64(value), offsetWidth);
    }
    bytes.append(QByteArray(64 - bytes.size(), '\0'));
    return bytes;
}

// A directory that claims more entries than the bytes left in the file hold is not read: its
// count is bounded by them before it is multiplied, so a BigTIFF's count of eight bytes that
// wraps to a few bytes once multiplied by its entries' 20 is refused too, not read past the
// entries it gave. The same entries under their true count are read.
TEST(TiffStrips, ADirectoryClaimingMoreEntriesThanTheFileHoldsIsNotRead)
{
    TestFolder folder;
    const struct
    {
        const char *name;
        QByteArray bytes;
        qint64 largestCompressed;
    } files[] = {
        {"BigTIFF of two entries", directoryClaiming(true, 2), 2'000'000'000},
        {"BigTIFF claiming three", directoryClaiming(true, 3), 0},
        {"BigTIFF whose count wraps to 4 bytes", directoryClaiming(true, 0x0CCCCCCCCCCCCCCDull), 0},
        {"BigTIFF whose count wraps to its 40 bytes", directoryClaiming(true, 0x4000000000000002ull), 0},
        {"BigTIFF claiming the most", directoryClaiming(true, ~0ull), 0},
        {"classic of two entries", directoryClaiming(false, 2), 2'000'000'000},
        {"classic claiming five", directoryClaiming(false, 5), 0},
        {"classic claiming the most", directoryClaiming(false, 0xFFFF), 0},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(f.bytes.size(), 64);
        const QString path = folder.file(QString::fromUtf8(f.name) + ".tif");
        ASSERT_TRUE(MediaFixtures::writeBytes(path, f.bytes));
        const TiffStrips::Found found = TiffStrips::of(path);
        EXPECT_EQ(found.largestCompressed, f.largestCompressed);
        EXPECT_FALSE(found.pastTheEnd);
    }
}

// A classic TIFF of three entries, the last its compression typed LONG8, whose 8 bytes cannot
// be held in a classic entry's 4: its field holds their offset, at the end of the file where
// compression is given, past it where it is not (a file of 46 bytes). Its one strip claims
// 2,000,000,000 bytes.
QByteArray classicWithWideCompression(std::optional<quint64> compression)
{
    QByteArray bytes;
    const auto put = [&bytes](quint64 value, int width) {
        for (int i = 0; i < width; ++i)
            bytes.append(char(value >> (8 * i) & 0xFF));
    };
    bytes.append("II");
    put(42, 2);
    put(8, 4); // the directory follows
    put(3, 2);
    const quint64 valueAt = 8 + 2 + 3 * 12 + 4; // after the entries and the next directory's offset
    for (const auto &[tag, type, value] :
         {std::tuple{273, 4, quint64(8)}, std::tuple{279, 4, quint64(2'000'000'000)}, std::tuple{259, 16, valueAt}}) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        put(value, 4);
    }
    if (compression) {
        put(0, 4); // no next directory
        put(*compression, 8);
    }
    return bytes;
}

// A value wider than a classic entry's field is read at the offset the field holds, never
// from the field and the bytes after it, which past the last entry are not the file's.
TEST(TiffStrips, AClassicEntrysEightByteValueIsReadAtItsOffset)
{
    TestFolder folder;
    const struct
    {
        const char *name;
        QByteArray bytes;
        qint64 largestCompressed;
    } files[] = {
        {"uncompressed", classicWithWideCompression(1), 0},
        {"deflated", classicWithWideCompression(8), 2'000'000'000},
        {"its value past the end", classicWithWideCompression(std::nullopt), 0},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = folder.file(QString::fromUtf8(f.name) + ".tif");
        ASSERT_TRUE(MediaFixtures::writeBytes(path, f.bytes));
        const TiffStrips::Found found = TiffStrips::of(path);
        EXPECT_EQ(found.largestCompressed, f.largestCompressed);
        EXPECT_TRUE(found.pastTheEnd);
    }
}

} // namespace

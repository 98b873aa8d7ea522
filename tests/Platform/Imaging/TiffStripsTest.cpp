#include "Platform/Imaging/TiffStrips.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TiffFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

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

} // namespace

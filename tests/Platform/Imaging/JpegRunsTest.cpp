#include "Platform/Foundation/HLThreads.h"
#include "Platform/Imaging/JpegDecoder.h"
#include "Platform/Imaging/JpegEncoder.h"
#include "Platform/Imaging/JpegIntervals.h"
#include "Platform/Imaging/ParallelRows.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>

namespace {

QString written(const TestFolder &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.file(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

const uchar *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uchar *>(bytes.constData());
}

} // namespace

// Our writer ends every row of blocks with a restart marker: colour units are 16 rows tall,
// grey ones 8.
TEST(JpegRuns, TheWriterMarksEveryRowOfBlocks)
{
    const struct
    {
        QImage image;
        int intervals;
    } cases[] = {
        {MediaFixtures::texturedPhoto(1203, 907), (907 + 15) / 16},
        {MediaFixtures::texturedPhoto(640, 483).convertToFormat(QImage::Format_Grayscale8), (483 + 7) / 8},
    };
    for (const auto &c : cases) {
        const QByteArray jpeg = JpegEncoder::encode(c.image, 85);
        const auto layout = JpegIntervals::of(bytesOf(jpeg), jpeg.size());
        ASSERT_TRUE(layout.has_value()) << c.image.width();
        EXPECT_EQ(layout->count(), c.intervals) << c.image.width();
    }
}

// What Qt's writer kept, ours keeps: the colour profile and the resolution.
TEST(JpegRuns, TheWriterKeepsTheProfileAndResolution)
{
    QImage image = MediaFixtures::texturedPhoto(320, 240);
    image.setColorSpace(QColorSpace::DisplayP3);
    image.setDotsPerMeterX(11811); // 300 dpi
    image.setDotsPerMeterY(11811);
    QByteArray jpeg = JpegEncoder::encode(image, 90);
    QBuffer buffer(&jpeg);
    QImageReader reader(&buffer, "jpeg");
    const QImage read = reader.read();
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_NEAR(read.dotsPerMeterX(), 11811, 40);
    EXPECT_NEAR(read.dotsPerMeterY(), 11811, 40);
}

// A picture shared among threads a run of rows each comes out as one thread's whole decode,
// to the pixel, at every reduction the decoder makes, its last rows of blocks cut short or not.
TEST(JpegRuns, RunsReadAsTheWholePicture)
{
    // Read once, on first use: ctest runs this test as a program of its own.
    qputenv("HL_THREADS", "4");
    ASSERT_EQ(HLThreads::count(), 4);
    TestFolder folder;
    const struct
    {
        QString name;
        QImage image;
    } pictures[] = {
        {QStringLiteral("colour.jpg"), MediaFixtures::texturedPhoto(1203, 907)},
        {QStringLiteral("even.jpg"), MediaFixtures::texturedPhoto(1200, 896)},
        {QStringLiteral("grey.jpg"), MediaFixtures::texturedPhoto(1024, 771).convertToFormat(QImage::Format_Grayscale8)},
    };
    for (const auto &picture : pictures) {
        const QString path = written(folder, picture.name, JpegEncoder::encode(picture.image, 85));
        ASSERT_FALSE(path.isEmpty());
        for (const int reduction : {1, 2, 4, 8}) {
            const QSize size((picture.image.width() + reduction - 1) / reduction,
                             (picture.image.height() + reduction - 1) / reduction);
            const QImage shared = JpegDecoder::decode(path, size);
            QImage whole;
            {
                const ImagingThreads::SerialBands oneThread;
                whole = JpegDecoder::decode(path, size);
            }
            ASSERT_FALSE(whole.isNull()) << picture.name.toStdString() << " / " << reduction;
            EXPECT_EQ(shared.size(), size) << picture.name.toStdString() << " / " << reduction;
            EXPECT_TRUE(shared == whole) << picture.name.toStdString() << " / " << reduction;
        }
    }
}

// Damage in one interval fails its run; the whole read then finds it too, and the picture is
// left to Qt's reader as before. A missing marker or one numbered out of turn leaves the
// picture to one whole read.
TEST(JpegRuns, DamagedIntervalsAreNotReadInRuns)
{
    qputenv("HL_THREADS", "4");
    ASSERT_EQ(HLThreads::count(), 4);
    TestFolder folder;
    const QByteArray jpeg = JpegEncoder::encode(MediaFixtures::texturedPhoto(1200, 900), 85);
    const int marker = int(jpeg.indexOf(QByteArray("\xFF\xD3", 2)));
    ASSERT_GT(marker, 0);

    QByteArray unmarked = jpeg;
    unmarked.remove(marker, 2);
    EXPECT_FALSE(JpegIntervals::of(bytesOf(unmarked), unmarked.size()).has_value());
    EXPECT_TRUE(JpegDecoder::decode(written(folder, QStringLiteral("unmarked.jpg"), unmarked)).isNull());

    QByteArray cut = jpeg;
    cut.truncate(marker + 2);
    EXPECT_TRUE(JpegDecoder::decode(written(folder, QStringLiteral("cut.jpg"), cut)).isNull());

    QByteArray renumbered = jpeg;
    renumbered[marker + 1] = char(0xD5);
    EXPECT_FALSE(JpegIntervals::of(bytesOf(renumbered), renumbered.size()).has_value());
    EXPECT_TRUE(JpegDecoder::decode(written(folder, QStringLiteral("renumbered.jpg"), renumbered)).isNull());
}

#include "Platform/Imaging/CancellableFile.h"
#include "Platform/Imaging/JpegDecoder.h"
#include "Platform/Imaging/PhotoReader.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TiffFixture.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <libheif/heif.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace {

using MediaFixtures::halves;
using MediaFixtures::jpegWithOrientation;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Qt writes no GIF; this one uses 8-bit codes and clears the table before it would widen
// them, so it needs no compressor. Red and blue only.
QByteArray gifOf(const QImage &image)
{
    QByteArray gif("GIF89a");
    auto le16 = [&](int v) { gif.append(char(v & 0xff)).append(char(v >> 8)); };
    le16(image.width());
    le16(image.height());
    gif.append(char(0xF6)).append(char(0)).append(char(0)); // global table of 128 colours
    QByteArray table(128 * 3, '\0');
    table[0] = char(255);                                    // 0 red
    table[5] = char(255);                                    // 1 blue
    gif.append(table);
    gif.append(char(0x2C));
    le16(0), le16(0), le16(image.width()), le16(image.height());
    gif.append(char(0)).append(char(7)); // no local table; minimum code size 7
    QByteArray codes;
    for (int i = 0; i < image.width() * image.height(); ++i) {
        if (i % 100 == 0)
            codes.append(char(128)); // clear
        codes.append(char(qBlue(image.pixel(i % image.width(), i / image.width())) > 128 ? 1 : 0));
    }
    codes.append(char(129)); // end of information
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append(char(0)).append(char(0x3B));
    return gif;
}

QByteArray encoded(const QImage &image, const char *format)
{
    if (QByteArray(format) == "GIF")
        return gifOf(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

bool reddish(QRgb p) { return qRed(p) > 200 && qBlue(p) < 60; }
bool bluish(QRgb p) { return qBlue(p) > 200 && qRed(p) < 60; }

TEST(PhotoReader, CameraOrientationArrivesUpright)
{
    TestFolder folder;
    const QString path = folder.file("portrait.jpg");
    writeFile(path, jpegWithOrientation(halves(32, 16), 6)); // stored on its side
    QString error;
    const QImage upright = PhotoReader::load(path, {}, &error);
    ASSERT_FALSE(upright.isNull()) << error.toStdString();
    EXPECT_EQ(upright.size(), QSize(16, 32));
    EXPECT_EQ(upright.format(), QImage::Format_ARGB32_Premultiplied);
    // Turned a quarter clockwise: the left (red) half is now on top.
    EXPECT_TRUE(reddish(upright.pixel(8, 4)));
    EXPECT_TRUE(bluish(upright.pixel(8, 28)));
}

// JPEG is decoded by libjpeg-turbo straight into the picture's format; it must give what Qt's
// own reader gives, in every orientation a camera records, whole and reduced, colour, grey and
// Adobe's inverted inks (CMYK and YCCK, which Qt's reader takes every file of inks to be).
TEST(PhotoReader, JpegsDecodeAsQtsReaderDecodesThem)
{
    TestFolder folder;
    const QImage colour = MediaFixtures::texturedPhoto(96, 64);
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    // Reduced inks differ more along the picture's edge on this grain, Qt's own reduced read of
    // them by up to 32.
    const struct
    {
        const char *name;
        QByteArray jpeg;
        int worstReduced;
    } kinds[] = {
        {"colour", MediaFixtures::jpegWithOrientation(colour, 0), 24},
        {"grey", MediaFixtures::jpegWithOrientation(grey, 0), 24},
        {"cmyk", MediaFixtures::cmykJpeg(colour), 48},
        {"ycck", MediaFixtures::cmykJpeg(colour, MediaFixtures::Inks::InvertedYcck), 48},
    };
    const auto qtsPicture = [](const QString &path, const QSize &limit) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return limit.isEmpty() ? image
                               : image.scaled(image.size().scaled(limit, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
    };
    for (const auto &kind : kinds) {
        for (quint16 orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << kind.name << ", orientation " << orientation);
            const QString path = folder.file(QStringLiteral("o%1%2.jpg").arg(orientation).arg(kind.name));
            writeFile(path, MediaFixtures::withOrientation(kind.jpeg, orientation));
            const QImage whole = PhotoReader::load(path);
            ASSERT_EQ(whole.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(whole, qtsPicture(path, {})); // the same pixels
            // Reduced by the decoder, then to the size by a bilinear pass (a quarter, then
            // 24 × 16 to 20 × 13), or read by Qt's reader, whose scaler takes the rows as they
            // come (a half, then 48 × 32 to 30 × 20). Close to a smooth scale of the whole: the
            // filters differ a little on this fine grain, a mirrored or turned picture differs
            // everywhere.
            for (const QSize limit : {QSize(20, 20), QSize(30, 30)}) {
                const QImage reduced = PhotoReader::load(path, limit);
                const QImage expected = qtsPicture(path, limit);
                ASSERT_EQ(reduced.size(), expected.size());
                int worst = 0;
                qint64 total = 0;
                for (int y = 0; y < reduced.height(); ++y) {
                    for (int x = 0; x < reduced.width(); ++x) {
                        const QRgb a = reduced.pixel(x, y);
                        const QRgb b = expected.pixel(x, y);
                        const int red = std::abs(qRed(a) - qRed(b)), green = std::abs(qGreen(a) - qGreen(b));
                        const int blue = std::abs(qBlue(a) - qBlue(b));
                        worst = std::max({worst, red, green, blue});
                        total += red + green + blue;
                    }
                }
                EXPECT_LE(worst, kind.worstReduced) << limit.width();
                EXPECT_LE(double(total) / (3.0 * reduced.width() * reduced.height()), 4.0) << limit.width();
            }
        }
    }
}

// A halving of an odd side is rounded up by the decoder (45 rows halve to 23, quarter to 12):
// sizes asked as such halvings are decoded reduced, not left to Qt's slower reader.
TEST(PhotoReader, JpegsDecodeReducedToHalvingsOfOddSides)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("odd.jpg"));
    ASSERT_TRUE(MediaFixtures::texturedPhoto(64, 45).save(path, "JPEG"));
    for (const QSize size : {QSize(32, 23), QSize(16, 12), QSize(8, 6)}) {
        const QImage reduced = JpegDecoder::decode(path, size);
        EXPECT_EQ(reduced.size(), size) << size.width();
    }
}

// Inks stored as they are, in a file without Adobe's mark, are read in their own colours,
// whole and at sizes the decoder reduces to and past, not inverted as Qt's reader takes them.
TEST(PhotoReader, InksStoredUninvertedReadInTheirColours)
{
    TestFolder folder;
    const QString path = folder.file("plain inks.jpg");
    writeFile(path, MediaFixtures::cmykJpeg(halves(256, 128), MediaFixtures::Inks::Plain));
    for (const QSize limit : {QSize(), QSize(64, 64), QSize(20, 20)}) {
        SCOPED_TRACE(limit.width());
        QString error;
        const QImage image = PhotoReader::load(path, limit, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_TRUE(reddish(image.pixel(image.width() / 4, image.height() / 2)));
        EXPECT_TRUE(bluish(image.pixel(image.width() * 3 / 4, image.height() / 2)));
    }
}

// A progressive photo read reduced by a reader that keeps the whole picture is averaged down
// from its full size as its rows come. At sides no multiple of the reduction (read at the
// preview's size, a quarter of the photo rounded up, then fitted) its last row and column
// average the pixels left over at the edge, as a smooth scale of Qt's whole decode shows them,
// and nothing of it is see-through.
TEST(PhotoReader, AProgressivePhotoOfOddSidesAveragesDownToItsLastRowAndColumn)
{
    TestFolder folder;
    for (const QSize stored : {QSize(1603, 1203), QSize(1601, 1202)}) {
        SCOPED_TRACE(testing::Message() << stored.width() << " x " << stored.height());
        const QString path = folder.file(QStringLiteral("%1.jpg").arg(stored.width()));
        QImage picture(stored, QImage::Format_RGB32);
        {
            QPainter painter(&picture);
            QLinearGradient gradient(0, 0, stored.width(), stored.height());
            gradient.setColorAt(0, QColor(230, 200, 40));
            gradient.setColorAt(1, QColor(40, 90, 220));
            painter.fillRect(picture.rect(), gradient);
        }
        QImageWriter writer(path, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(picture));
        PhotoReader reader(path);
        reader.setLimit(QSize(400, 300));
        reader.setKeepWhole(true);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_TRUE(reader.warning().isEmpty()) << reader.warning().toStdString();
        ASSERT_EQ(image.size(), stored.scaled(400, 300, Qt::KeepAspectRatio));
        const QImage expected = QImage(path)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                    .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int seeThrough = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                seeThrough += qAlpha(image.pixel(x, y)) != 255 ? 1 : 0;
        }
        EXPECT_EQ(seeThrough, 0);
        // The mean difference of a channel along a line of pixels.
        const auto meanDifference = [&](int count, const std::function<QPoint(int)> &at) {
            qint64 total = 0;
            for (int i = 0; i < count; ++i) {
                const QRgb a = image.pixel(at(i)), b = expected.pixel(at(i));
                total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
            return double(total) / (3.0 * count);
        };
        const int right = image.width() - 1, bottom = image.height() - 1;
        EXPECT_LE(meanDifference(image.width(), [&](int x) { return QPoint(x, bottom); }), 1.0) << "last row";
        EXPECT_LE(meanDifference(image.height(), [&](int y) { return QPoint(right, y); }), 1.0) << "last column";
    }
}

TEST(PhotoReader, LimitReducesTheUprightPicture)
{
    TestFolder folder;
    const QString path = folder.file("big.jpg");
    writeFile(path, jpegWithOrientation(halves(256, 128), 6));
    const QImage reduced = PhotoReader::load(path, QSize(40, 80));
    EXPECT_EQ(reduced.size(), QSize(40, 80));
    EXPECT_TRUE(reddish(reduced.pixel(20, 10)));
    // A photo inside the limit keeps its size; the limit never enlarges.
    EXPECT_EQ(PhotoReader::load(path, QSize(1000, 1000)).size(), QSize(128, 256));
}

// A part of the upright photo, read at the size it is drawn; camera orientation included.
TEST(PhotoReader, RegionIsCutBeforeTheLimit)
{
    TestFolder folder;
    const QString upright = folder.file("upright.jpg");
    writeFile(upright, encoded(halves(256, 128), "JPEG"));
    const QString turned = folder.file("turned.jpg");
    writeFile(turned, jpegWithOrientation(halves(256, 128), 6)); // upright 128 × 256, red on top
    const QString png = folder.file("halves.png");
    writeFile(png, encoded(halves(256, 128), "PNG"));
    // Inks stored as they are, which Qt's reader would invert.
    const QString inks = folder.file("plain inks.jpg");
    writeFile(inks, MediaFixtures::cmykJpeg(halves(256, 128), MediaFixtures::Inks::Plain));
    const struct
    {
        const QString &path;
        QRect region;
        QSize limit;
        QSize size;
        bool red;
    } cases[] = {
        {upright, {128, 0, 128, 128}, {}, {128, 128}, false},
        {upright, {0, 0, 128, 128}, {32, 32}, {32, 32}, true},
        {upright, {64, 32, 128, 64}, {1000, 1000}, {128, 64}, true}, // never enlarged; left half red
        {turned, {0, 0, 128, 128}, {}, {128, 128}, true},
        {turned, {0, 128, 128, 128}, {16, 16}, {16, 16}, false},
        {png, {200, 0, 100, 128}, {}, {56, 128}, false}, // clipped to the photo
        {inks, {128, 0, 128, 128}, {}, {128, 128}, false},
        {inks, {0, 0, 128, 128}, {32, 32}, {32, 32}, true},
    };
    for (const auto &c : cases) {
        QString error;
        const QImage part = PhotoReader::load(c.path, c.limit, &error, c.region);
        ASSERT_FALSE(part.isNull()) << error.toStdString();
        EXPECT_EQ(part.size(), c.size) << c.path.toStdString();
        EXPECT_EQ(part.format(), QImage::Format_ARGB32_Premultiplied);
        const QRgb corner = part.pixel(2, 2);
        EXPECT_TRUE(c.red ? reddish(corner) : bluish(corner)) << c.path.toStdString() << " " << c.region.x();
    }
    QString error;
    EXPECT_TRUE(PhotoReader::load(upright, {}, &error, QRect(300, 0, 10, 10)).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST(PhotoReader, ReadsEveryFormatByItsContent)
{
    TestFolder folder;
    const QImage source = halves(16, 12);
    for (const char *format : {"JPEG", "PNG", "TIFF", "GIF", "BMP", "WEBP"}) {
        SCOPED_TRACE(format);
        // Named as something else on purpose: the content decides.
        const QString path = folder.file(QStringLiteral("photo-%1.dat").arg(format));
        writeFile(path, encoded(source, format));
        QString error;
        const QImage image = PhotoReader::load(path, {}, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_EQ(image.size(), source.size());
        EXPECT_TRUE(reddish(image.pixel(2, 6)));
        EXPECT_TRUE(bluish(image.pixel(13, 6)));
    }
}

// A PNG that says it is of the given size, with hardly any pixels to decode.
QByteArray pngHeaderOf(quint32 width, quint32 height)
{
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 3; i >= 0; --i, value >>= 8)
            bytes[i] = char(value & 0xFF);
        return bytes;
    };
    const auto chunk = [&](const QByteArray &body) {
        quint32 crc = 0xFFFFFFFF;
        for (const char byte : body) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
        return bigEndian(quint32(body.size() - 4)) + body + bigEndian(~crc);
    };
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
           + chunk("IHDR" + bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5))
           + chunk(QByteArray("IDAT\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 13)) + chunk("IEND");
}

QByteArray bigEndian32(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// A row of pixels of the colour, each channel at 16 bits in the byte order asked for.
QByteArray pixels16Bit(int width, const QColor &colour, bool bigEndian)
{
    QByteArray pixel;
    for (const int channel : {colour.red(), colour.green(), colour.blue()}) {
        const quint16 value = quint16(channel * 257);
        pixel.append(char(bigEndian ? value >> 8 : value & 0xFF)).append(char(bigEndian ? value & 0xFF : value >> 8));
    }
    return pixel.repeated(width);
}

// A PNG of 16 bits a channel in one colour, as a camera's export or a panorama may be: each
// row after the first says it repeats the one above, so it compresses to little, quickly.
QByteArray flat16BitPng(QSize size, const QColor &colour)
{
    const auto chunk = [](const QByteArray &body) {
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()));
        return bigEndian32(quint32(body.size() - 4)) + body + bigEndian32(quint32(crc));
    };
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return {};
    QByteArray idat("IDAT");
    const auto compress = [&](const QByteArray &row, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = uInt(row.size());
        int status = Z_OK;
        do {
            char out[1 << 16];
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            status = deflate(&stream, flush);
            idat.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    };
    compress(char(0) + pixels16Bit(size.width(), colour, true), Z_NO_FLUSH); // filter: none
    QByteArray up(1 + qsizetype(size.width()) * 6, '\0');
    up[0] = char(2); // filter: as the row above
    for (int y = 1; y < size.height(); ++y)
        compress(up, y + 1 < size.height() ? Z_NO_FLUSH : Z_FINISH);
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
           + chunk("IHDR" + bigEndian32(size.width()) + bigEndian32(size.height()) + QByteArray("\x10\x02\x00\x00\x00", 5))
           + chunk(idat) + chunk("IEND");
}

// A TIFF of 16 bits a channel in one colour, in strips of 32 rows compressed with deflate.
QByteArray flat16BitTiff(QSize size, const QColor &colour)
{
    constexpr int kRows = 32;
    const QByteArray strip = TiffFixture::deflated(pixels16Bit(size.width(), colour, false).repeated(kRows));
    return TiffFixture::bytesOf({.size = size, .bits = 16, .compression = 8, .rowsPerStrip = kRows},
                                QList<QByteArray>((size.height() + kRows - 1) / kRows, strip));
}

// A 10000 × 10000 TIFF of 16 bits a channel in one deflated strip said to hold claimed bytes.
QByteArray oneStripClaiming(quint64 claimed, bool big)
{
    return TiffFixture::bytesOf(
        {.size = QSize(10000, 10000), .bits = 16, .compression = 8, .big = big, .claimedBytes = claimed},
        {QByteArray(16, '\0')});
}

// What a read on a thread of its own gave, or nothing when it had not answered by the deadline:
// a read gone wrong fails its test then, rather than hold the whole program until it ends. The
// thread keeps what it needs, so it may outlive the test that gave up on it.
struct Read
{
    QImage image;
    QString error;
};

// What work answered on a thread of its own, or nothing when it had not by the deadline. Work
// keeps what it needs, as the thread may outlive the test that gave up on it.
template <class Work>
auto within(std::chrono::seconds deadline, Work work) -> std::optional<decltype(work())>
{
    using Answer = decltype(work());
    auto answer = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answered = answer->get_future();
    std::thread([answer, work = std::move(work)]() mutable { answer->set_value(work()); }).detach();
    if (answered.wait_for(deadline) != std::future_status::ready)
        return std::nullopt;
    return answered.get();
}

std::optional<Read> readWithin(std::chrono::seconds deadline, const QString &path, const QSize &limit,
                               const QRect &region = {})
{
    return within(deadline, [path, limit, region] {
        Read done;
        done.image = PhotoReader::load(path, limit, &done.error, region);
        return done;
    });
}

// Time enough for any of these reads on a machine three times as loaded as need be; a read
// that decodes a photo's header at its word takes minutes and gigabytes.
constexpr std::chrono::seconds kReadDeadline{120};

bool allOf(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); y += std::max(1, image.height() / 16)) {
        for (int x = 0; x < image.width(); x += std::max(1, image.width() / 16)) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - colour.red()) > 3 || std::abs(qGreen(p) - colour.green()) > 3
                || std::abs(qBlue(p) - colour.blue()) > 3)
                return false;
        }
    }
    return true;
}

// A photo of more than 100 megapixels is decoded at most at that, reduced by its decoder, or
// at the size asked for where that is less; one that cannot be (a format that decodes whole,
// a JPEG of more than the decoder reads, or whose decode would hold more than the bound) is
// refused with its reason before any decode, also where its sides' product passes what 32
// bits hold; and one whose data does not cover its header is damaged, and said to be. Each read
// answers within seconds, whatever its header says.
TEST(PhotoReader, PhotosOfMoreThanAHundredMegapixelsAreReducedOrRefusedForTheirReason)
{
    TestFolder folder;
    const QColor flat(40, 160, 90);
    const struct
    {
        const char *name;
        QByteArray bytes;
        QSize whole;         // the size read with no limit; empty where refused
        const char *refusal; // what the reason says
        qint64 length = 0;   // the file's length where longer than its bytes, made up by a hole
    } files[] = {
        {"16000 x 16000.png", pngHeaderOf(16000, 16000), {}, "more than 100 megapixels"},
        {"10001 x 10000.png", pngHeaderOf(10001, 10000), {}, "more than 100 megapixels"},
        {"100000 x 1001.png", pngHeaderOf(100000, 1001), {}, "more than 100 megapixels"},
        {"50000 x 50000.png", pngHeaderOf(50000, 50000), {}, "more than 100 megapixels"},
        {"65536 x 65536.png", pngHeaderOf(65536, 65536), {}, "more than 100 megapixels"},
        // Qt decodes 16 bits a channel at 8 bytes a pixel, twice a picture's: such photos are
        // taken up to the most pixels too, and one whose decode would take more than a photo
        // may (32-bit floating point, 16 bytes a pixel) is too large, not damaged.
        {"8192 x 6144 16-bit.png", flat16BitPng(QSize(8192, 6144), flat), {8192, 6144}, nullptr},
        {"8192 x 6144 16-bit.tif", flat16BitTiff(QSize(8192, 6144), flat), {8192, 6144}, nullptr},
        {"9504 x 6336 floating-point.tif",
         TiffFixture::bytesOf({.size = QSize(9504, 6336), .bits = 32, .sampleFormat = 3}, {QByteArray(16, '\0')}),
         {},
         "its 9504 × 6336 pixels decode to 919 MB, more than the 763 MB one photo may take"},
        // Its decoder holds its one compressed strip whole beside the picture: said from the
        // header, classic TIFF or BigTIFF. The file holds the strip it claims (as a hole).
        {"10000 x 10000 16-bit one strip.tif", oneStripClaiming(400'000'000, false), {},
         "its 10000 × 10000 pixels decode to 1145 MB with the 382 MB strip they are stored in, more than the 891 MB",
         400'000'016},
        {"10000 x 10000 16-bit one strip BigTIFF.tif", oneStripClaiming(400'000'000, true), {},
         "its 10000 × 10000 pixels decode to 1145 MB with the 382 MB strip they are stored in, more than the 891 MB",
         400'000'016},
        // A strip claiming more than the file holds is damage, not size.
        {"10000 x 10000 16-bit claiming 2 GB.tif", oneStripClaiming(2'000'000'000, false), {},
         "cut short or damaged (a strip of its picture runs past the end of the file)"},
        {"12000 x 9000.jpg", MediaFixtures::flatJpeg(QSize(12000, 9000), flat), {6000, 4500}, nullptr},
        {"50000 x 50000 progressive.jpg", MediaFixtures::jpegClaiming(50000, 50000, true), {},
         "stored in several scans (progressive), whose decoding takes 7152 MB, more than the 512 MB"},
        // Within 100 megapixels, but its colour kept whole: its scans need more than the bound.
        {"9500 x 9500 progressive 4:4:4.jpg", MediaFixtures::jpegClaiming(9500, 9500, true, true), {},
         "stored in several scans (progressive), whose decoding takes 516 MB, more than the 512 MB"},
        {"50000 x 50000.jpg", MediaFixtures::jpegClaiming(50000, 50000), {}, "cut short or damaged"},
        {"65500 x 65500.jpg", MediaFixtures::jpegClaiming(65500, 65500), {}, "cut short or damaged"},
        {"65535 x 65535.jpg", MediaFixtures::jpegClaiming(65535, 65535), {},
         "65535 × 65535 pixels is more than JPEG decoding allows (65500 pixels a side)"},
    };
    // Each row says what it found, whatever the rows before it found.
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_FALSE(f.bytes.isEmpty());
        const QString path = folder.file(f.name);
        writeFile(path, f.bytes);
        if (f.length) {
            ASSERT_TRUE(QFile::resize(path, f.length));
        }
        // A photo decoded whole at any limit is read once: the limit adds nothing to its rule.
        const bool decodedWhole = !f.refusal && !QByteArray(f.name).endsWith(".jpg");
        for (const QSize limit : {QSize(), QSize(1200, 900)}) {
            if (decodedWhole && !limit.isEmpty())
                continue;
            SCOPED_TRACE(limit.width());
            const auto read = readWithin(kReadDeadline, path, limit);
            if (!read) {
                ADD_FAILURE() << "no answer within " << kReadDeadline.count() << " s";
                continue;
            }
            if (f.refusal) {
                EXPECT_TRUE(read->image.isNull());
                EXPECT_TRUE(read->error.contains(path)) << read->error.toStdString();
                EXPECT_TRUE(read->error.contains(QString::fromUtf8(f.refusal))) << read->error.toStdString();
                continue;
            }
            if (read->image.isNull()) {
                ADD_FAILURE() << read->error.toStdString();
                continue;
            }
            EXPECT_EQ(read->image.size(), limit.isEmpty() ? f.whole : QSize(1200, 900));
            EXPECT_TRUE(allOf(read->image, flat)) << "its colour, not black";
        }
    }
    // A photo of 100 megapixels is within the rule, its part read at its own pixels; one of a
    // row more is decoded reduced.
    for (const auto &[size, across] : {std::pair{QSize(10000, 10000), 80}, std::pair{QSize(10000, 10001), 40}}) {
        SCOPED_TRACE(size.height());
        const QString path = folder.file(QStringLiteral("%1 x %2.jpg").arg(size.width()).arg(size.height()));
        writeFile(path, MediaFixtures::flatJpeg(size, flat));
        const auto read = readWithin(kReadDeadline, path, {}, QRect(0, 0, 80, 80));
        if (!read) {
            ADD_FAILURE() << "no answer within " << kReadDeadline.count() << " s";
            continue;
        }
        EXPECT_EQ(read->image.width(), across) << read->error.toStdString();
        EXPECT_TRUE(allOf(read->image, flat));
    }
    // A part of a large photo is read at the size it is drawn, its place on the whole kept.
    const QString path = folder.file("12000 x 9000.jpg");
    const auto part = readWithin(kReadDeadline, path, QSize(640, 360), QRect(6000, 0, 6000, 4500));
    ASSERT_TRUE(part);
    ASSERT_FALSE(part->image.isNull()) << part->error.toStdString();
    EXPECT_EQ(part->image.size(), QSize(480, 360));
    EXPECT_TRUE(allOf(part->image, flat));
}

// A counter that answers true from its given ask on, from whichever thread asks.
class CancelOnAsk
{
public:
    explicit CancelOnAsk(int from) : m_from(from) {}
    bool operator()() { return ++m_asks >= m_from; }
    int asks() const { return m_asks; }

private:
    const int m_from;
    std::atomic<int> m_asks{0};
};

// What a read cancelled on its fifth ask gave, and then a read with no cancel by the same reader.
struct CancelledRead
{
    bool nullPicture = false;
    bool cancelled = false;
    QString error;
    int asks = 0;
    bool thenWhole = false;
    QString thenError;
    bool thenCancelled = true;
};

// Cancel reaches into the decode of a large photo: the read stops where it was asked, between
// rows or between a progressive file's passes, well before its end, and says it was cancelled.
// A read with no cancel on the same file decodes it whole.
TEST(PhotoReader, CancelStopsTheDecodeOfALargePhotoWithinIt)
{
    TestFolder folder;
    const struct
    {
        const char *name;
        QByteArray bytes;
        QSize limit;
    } files[] = {
        {"sequential.jpg", MediaFixtures::flatJpeg(QSize(4000, 3000), Qt::darkCyan), {}},
        {"progressive.jpg", MediaFixtures::flatJpeg(QSize(3000, 2000), Qt::darkCyan, true), {}},
        // Read whole to find what is missing: by the same decoder, not Qt's.
        {"progressive cut short.jpg", MediaFixtures::flatJpeg(QSize(3000, 2000), Qt::darkCyan, true).chopped(2), {}},
        {"large.jpg", MediaFixtures::flatJpeg(QSize(12000, 9000), Qt::darkCyan), QSize(1200, 900)},
        {"cmyk.jpg", MediaFixtures::cmykJpeg(MediaFixtures::texturedPhoto(1600, 1200)), {}},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.bytes.isEmpty());
        const QString path = folder.file(f.name);
        writeFile(path, f.bytes);
        const auto read = within(kReadDeadline, [path, limit = f.limit] {
            CancelledRead done;
            CancelOnAsk cancel(5);
            PhotoReader reader(path);
            reader.setLimit(limit);
            {
                const PhotoReader::CancelScope scope([&cancel] { return cancel(); });
                done.nullPicture = reader.read().isNull();
            }
            done.cancelled = reader.wasCancelled();
            done.error = reader.errorString();
            done.asks = cancel.asks();
            // Out of the scope, nothing cancels.
            done.thenWhole = !reader.read().isNull();
            done.thenError = reader.errorString();
            done.thenCancelled = reader.wasCancelled();
            return done;
        });
        ASSERT_TRUE(read) << "no answer within " << kReadDeadline.count() << " s";
        EXPECT_TRUE(read->nullPicture);
        EXPECT_TRUE(read->cancelled);
        EXPECT_EQ(read->error.toStdString(), QStringLiteral("Reading %1 was cancelled").arg(path).toStdString());
        EXPECT_EQ(read->asks, 5) << "asked along the decode, and it stopped at the first yes";
        EXPECT_TRUE(read->thenWhole) << read->thenError.toStdString();
        EXPECT_FALSE(read->thenCancelled);
    }
}

// How many times Qt's reader, reading the photo at path as the photo reader does, asks a
// cancellable file to go on: once for each read.
int readsOf(const QString &path)
{
    int asks = 0;
    CancellableFile file(path, [&asks] { return ++asks < 0; });
    if (!file.open())
        return -1;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return -1;
    const bool jpeg = reader.format() == "jpeg";
    if (!reader.size().isValid())
        return -1;
    reader.transformation();
    if (!jpeg)
        reader.imageFormat();
    return reader.read().isNull() ? -1 : asks;
}

// Qt's reader cannot be stopped within a decode, so the photos it reads (PNG, TIFF, those of
// 16 bits a channel) are read through a file whose reads fail once cancelled: the cancel is
// asked along the decode, and the read stops at the first yes, well before its end, and says
// it was cancelled.
TEST(PhotoReader, CancelStopsQtsReaderWithinAPhoto)
{
    TestFolder folder;
    const QImage photo = MediaFixtures::texturedPhoto(1600, 1200);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"textured.png", encoded(photo, "PNG")},
        // In strips of 16 rows, as many writers store it; Qt's own strips hold 4 MB each.
        {"strips.tif", TiffFixture::bytesOf({.size = photo.size(), .rowsPerStrip = 16},
                                            QList<QByteArray>(photo.height() / 16, QByteArray(photo.width() * 3 * 16, '\x50')))},
        {"16-bit.png", encoded(photo.convertToFormat(QImage::Format_RGBX64), "PNG")},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.bytes.isEmpty());
        const QString path = folder.file(f.name);
        writeFile(path, f.bytes);
        PhotoReader reader(path);
        CancelOnAsk never(std::numeric_limits<int>::max());
        {
            const PhotoReader::CancelScope scope([&never] { return never(); });
            ASSERT_FALSE(reader.read().isNull()) << reader.errorString().toStdString();
        }
        const int asks = never.asks();
        ASSERT_GE(asks, 60) << "asked along the decode";
        // Once more after the file's last read, so a cancel that comes while the decode ends
        // stops the read too.
        EXPECT_EQ(asks, readsOf(path) + 1);
        for (const int at : {asks / 2, asks}) {
            SCOPED_TRACE(at);
            CancelOnAsk cancel(at);
            {
                const PhotoReader::CancelScope scope([&cancel] { return cancel(); });
                EXPECT_TRUE(reader.read().isNull());
            }
            EXPECT_TRUE(reader.wasCancelled());
            EXPECT_EQ(reader.errorString().toStdString(),
                      QStringLiteral("Reading %1 was cancelled").arg(path).toStdString());
            EXPECT_EQ(cancel.asks(), at) << "it stopped at the first yes";
        }
    }
}

TEST(PhotoReader, UnusableFilesGiveNothingAndSayWhy)
{
    TestFolder folder;
    const QByteArray png = encoded(halves(16, 12), "PNG");
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"empty.jpg", QByteArray()},
        {"text.png", QByteArray("this is not a picture at all\n")},
        {"noise.jpg", QByteArray(300, '\x5a')},
        {"truncated.png", png.left(40)},
        {"header only.jpg", encoded(halves(16, 12), "JPEG").left(20)},
        // A frame of 200 components, more than a JPEG holds, then a scan of component 1 and its
        // data: the scans are judged against no frame (the sanitizers see a walk past it).
        {"200 components.jpg", QByteArray("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\xC8\x01\x11\x00", 15)
                                   + QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10)
                                   + QByteArray(64, '\x12') + QByteArray("\xFF\xD9", 2)},
    };
    for (const auto &f : files)
        writeFile(folder.file(f.name), f.bytes);
    QStringList paths{folder.file("missing.jpg"), folder.path()};
    for (const auto &f : files)
        paths.append(folder.file(f.name));
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        const auto read = readWithin(kReadDeadline, path, {});
        ASSERT_TRUE(read) << "no answer within " << kReadDeadline.count() << " s";
        EXPECT_TRUE(read->image.isNull());
        EXPECT_FALSE(read->error.isEmpty());
    }
}

// A picture whose header reads but whose data does not is named as what it most likely is: a
// file cut short or damaged, in words a user knows, never the decoder's own.
TEST(PhotoReader, PicturesCutShortSaySo)
{
    TestFolder folder;
    const QByteArray png = encoded(MediaFixtures::texturedPhoto(320, 240), "PNG");
    const QString heicPath = folder.file("whole.heic");
    const bool heic = MediaFixtures::writeHeic(heicPath, MediaFixtures::texturedPhoto(320, 240));
    const QByteArray heif = heic ? MediaFixtures::readBytes(heicPath) : QByteArray();
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *damage;
    } files[] = {
        {"half.png", png.left(png.size() / 2), "its picture data is incomplete"},
        {"header only.png", png.left(40), "its picture data is incomplete"},
        {"half.heic", heif.left(heif.size() / 2), "its picture data is incomplete"},
        {"cut in its index.heic", heif.left(200), "its index is missing"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        if (f.bytes.isEmpty())
            continue; // no HEVC encoder in this libheif
        writeFile(folder.file(f.name), f.bytes);
        QString error;
        EXPECT_TRUE(PhotoReader::load(folder.file(f.name), {}, &error).isNull());
        EXPECT_EQ(error, QStringLiteral("Cannot read %1: the file is cut short or damaged (%2)")
                             .arg(folder.file(f.name), QString::fromLatin1(f.damage)));
    }
}

// Whether p is the grey of fill a decoder gives the blocks it never got.
bool filledBy(QRgb p, int fill)
{
    return std::abs(qRed(p) - fill) <= 2 && std::abs(qGreen(p) - fill) <= 2 && std::abs(qBlue(p) - fill) <= 2;
}

// A JPEG cut short, as a failed copy leaves it: most of it is kept without the grey the
// decoder fills the rest with, and a warning says so; too little of it is refused. So too when
// the end-of-image marker closes what is left, read at any size, by a reader that keeps the
// whole picture or not, and whether it is stored in colour or in inks, whose missing part is
// dark grey.
TEST(PhotoReader, AJpegCutShortKeepsWhatDecodedOrIsRefused)
{
    TestFolder folder;
    const QImage picture = MediaFixtures::texturedPhoto(320, 240);
    const struct
    {
        const char *name;
        QByteArray jpeg;
        int fill;
    } kinds[] = {
        {"", MediaFixtures::jpegWithOrientation(picture, 0), 128},
        {"cmyk ", MediaFixtures::cmykJpeg(picture), 64},
        {"ycck ", MediaFixtures::cmykJpeg(picture, MediaFixtures::Inks::InvertedYcck), 64},
    };
    const struct
    {
        const char *name;
        quint16 orientation; // 6: stored on its side, shown turned a quarter clockwise
        double kept;         // share of the file's bytes left
        bool taken;
        bool closed = false; // the end-of-image marker put after what is left
    } cases[] = {
        {"whole.jpg", 1, 1.0, true},
        {"tail cut.jpg", 1, 0.9, true},
        {"turned tail cut.jpg", 6, 0.9, true},
        {"two thirds.jpg", 1, 2.0 / 3, false},
        {"turned two thirds.jpg", 6, 2.0 / 3, false},
        {"half.jpg", 1, 0.5, false},
        {"turned half.jpg", 6, 0.5, false},
        {"tail cut closed.jpg", 1, 0.9, true, true},
        {"turned tail cut closed.jpg", 6, 0.9, true, true},
        {"half closed.jpg", 1, 0.5, false, true},
    };
    for (const auto &[kind, uncut, fill] : kinds) {
        for (const auto &c : cases) {
            const QString path = folder.file(QString::fromUtf8(kind) + QString::fromUtf8(c.name));
            SCOPED_TRACE(path.toStdString());
            const QByteArray jpeg = MediaFixtures::withOrientation(uncut, c.orientation);
            const QByteArray end = c.closed ? QByteArray("\xFF\xD9", 2) : QByteArray();
            writeFile(path, jpeg.left(qsizetype(jpeg.size() * c.kept)) + end);
            for (const auto &[limit, keepWhole] : {std::pair{QSize(), false}, std::pair{QSize(160, 160), false},
                                                   std::pair{QSize(160, 160), true}}) {
                SCOPED_TRACE(testing::Message() << limit.width() << (keepWhole ? " kept whole" : ""));
                PhotoReader reader(path);
                reader.setLimit(limit);
                reader.setKeepWhole(keepWhole);
                const QImage image = reader.read();
                const QString error = reader.errorString(), warning = reader.warning();
                if (!c.taken) {
                    EXPECT_TRUE(image.isNull());
                    EXPECT_TRUE(error.contains("cut short")) << error.toStdString();
                    EXPECT_TRUE(error.contains(path)) << error.toStdString();
                    continue;
                }
                ASSERT_FALSE(image.isNull()) << error.toStdString();
                const QSize whole = c.orientation == 6 ? QSize(240, 320) : QSize(320, 240);
                const QSize upright = limit.isEmpty() ? whole : whole.scaled(limit, Qt::KeepAspectRatio);
                if (c.kept == 1.0) {
                    EXPECT_EQ(image.size(), upright);
                    EXPECT_TRUE(warning.isEmpty());
                    continue;
                }
                EXPECT_TRUE(warning.contains("cut short")) << warning.toStdString();
                EXPECT_TRUE(warning.contains(path)) << warning.toStdString();
                EXPECT_LT(image.width() * image.height(), upright.width() * upright.height());
                EXPECT_GE(image.width() * image.height(), upright.width() * upright.height() * 3 / 4);
                int grey = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x)
                        grey += filledBy(image.pixel(x, y), fill) ? 1 : 0;
                }
                EXPECT_EQ(grey, 0) << "the missing part's grey is left out";
            }
        }
    }
    // A progressive photo whose later scans are missing, closed with the marker, is taken with
    // less detail, and says so. Only a decode finds it cut: at its stored size that decode's
    // picture is the one taken and kept; at less, a reader that keeps the whole picture decodes
    // it at its full size once, the whole kept when that decode finds it cut, where another's
    // reduced decode that finds it is followed by a whole one.
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(picture));
    }
    const QString closed = folder.file("progressive closed.jpg");
    writeFile(closed, progressive.left(progressive.size() * 3 / 5) + QByteArray("\xFF\xD9", 2));
    const struct
    {
        QSize limit;
        bool keepWhole;
        int decodes;
    } reads[] = {{QSize(), true, 1}, {QSize(160, 160), true, 1}, {QSize(160, 160), false, 2}};
    for (const auto &[limit, keepWhole, decodes] : reads) {
        SCOPED_TRACE(testing::Message() << limit.width() << (keepWhole ? " kept whole" : ""));
        PhotoReader reader(closed);
        reader.setLimit(limit);
        reader.setKeepWhole(keepWhole);
        const int before = JpegDecoder::decodesBegun();
        const QImage image = reader.read();
        EXPECT_EQ(JpegDecoder::decodesBegun() - before, decodes);
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), picture.size().scaled(limit.isEmpty() ? picture.size() : limit, Qt::KeepAspectRatio));
        EXPECT_TRUE(reader.warning().contains(QStringLiteral("%1 is cut short").arg(closed)))
            << reader.warning().toStdString();
        EXPECT_EQ(reader.wholePicture().size(), keepWhole ? picture.size() : QSize(0, 0));
    }
    // So too turned and read in part, which is decoded whole before its cut: that decode is the
    // first to find its data running out.
    const QString turned = folder.file("turned progressive closed.jpg");
    writeFile(turned, MediaFixtures::withOrientation(MediaFixtures::readBytes(closed), 6));
    QString error, warning;
    const int before = JpegDecoder::decodesBegun();
    const QImage part = PhotoReader::load(turned, {}, &error, QRect(0, 0, 120, 160), &warning);
    EXPECT_EQ(JpegDecoder::decodesBegun() - before, 1);
    ASSERT_FALSE(part.isNull()) << error.toStdString();
    EXPECT_EQ(part.size(), QSize(120, 160));
    EXPECT_TRUE(warning.contains(QStringLiteral("%1 is cut short").arg(turned))) << warning.toStdString();
}

TEST(PhotoReader, ReadsHeicWithItsOrientation)
{
    TestFolder folder;
    const QString path = folder.file("phone.heic");
    if (!MediaFixtures::writeHeic(path, halves(64, 32), heif_orientation_rotate_90_cw))
        GTEST_SKIP() << "no HEVC encoder in this libheif";

    QString error;
    const QImage upright = PhotoReader::load(path, {}, &error);
    ASSERT_FALSE(upright.isNull()) << error.toStdString();
    EXPECT_EQ(upright.size(), QSize(32, 64));
    EXPECT_TRUE(reddish(upright.pixel(16, 8)));
    EXPECT_TRUE(bluish(upright.pixel(16, 56)));
    EXPECT_EQ(PhotoReader::load(path, QSize(16, 16)).size(), QSize(8, 16));
}

} // namespace

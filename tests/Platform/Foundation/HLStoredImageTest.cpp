/*
 * Tests HLStoredImage, a picture given either as a QImage or as PNG bytes, which makes its other
 * form on demand and keeps it. Process-wide decode and encode counters, read before and after each
 * step, show how often that work happens. Concurrent callers share one decode or encode, and a
 * form given is never made again. Archiving encodes each picture once however often it is
 * archived, while archiving stored bytes, unarchiving and checking PNG damage never decode.
 */
#include "ArchiveTestRecords.h"

#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Foundation/HLStoredImage.h"

#include <QBuffer>
#include <QtEndian>

#include <zlib.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Encodes with Qt's PNG writer; the tests rely on the same image giving the same bytes on each
// call when they compare against a fresh encoding.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Threads asking a picture for its other form at the same moment share one decode or one
// encode, and all get the same answer.
TEST(HLStoredImage, ThreadsAskingAtOnceShareOneDecodeOrEncode)
{
    const QImage picture = samplePicture();
    const HLStoredImage stored = HLStoredImage::fromData(pngOf(picture));
    const HLStoredImage made(picture);
    // The counters are shared by the whole process, so only their change from these readings is
    // checked.
    const quint64 decodes = HLStoredImage::decodeCount();
    const quint64 encodes = HLStoredImage::encodeCount();
    std::vector<QImage> images(8);
    std::vector<QByteArray> bytes(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < images.size(); ++i)
        threads.emplace_back([&, i] {
            images[i] = stored.image();
            bytes[i] = made.data();
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(HLStoredImage::decodeCount() - decodes, 1u);
    EXPECT_EQ(HLStoredImage::encodeCount() - encodes, 1u);
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The decoded image's format may differ from the original's, so it is converted before
        // comparing.
        EXPECT_EQ(images[i].convertToFormat(QImage::Format_ARGB32), picture);
        EXPECT_EQ(bytes[i], pngOf(picture));
    }
    // The forms given are never made again.
    EXPECT_EQ(stored.data(), pngOf(picture));
    // Reading back the form each picture was given must leave the counters where the threads left
    // them.
    EXPECT_EQ(made.image(), picture);
    EXPECT_EQ(HLStoredImage::decodeCount() - decodes, 1u);
    EXPECT_EQ(HLStoredImage::encodeCount() - encodes, 1u);
}

// Archiving shares the pictures: nothing is encoded until the archive's bytes are made, each
// picture once however often it is archived, and stored bytes go back as they are.
TEST(HLStoredImage, ArchivesCarryTheBytesAndEncodeEachPictureOnce)
{
    const HLStoredImage made(samplePicture());
    QImage other = samplePicture();
    other.setText(QStringLiteral("Comment"), QStringLiteral("kept as it is"));
    const QByteArray otherBytes = pngOf(other);
    const HLStoredImage stored = HLStoredImage::fromData(otherBytes);
    const quint64 encodes = HLStoredImage::encodeCount();
    const quint64 decodes = HLStoredImage::decodeCount();
    for (int round = 0; round < 2; ++round) {
        HLKeyedArchiver archiver;
        archiver.encodeImage(QStringLiteral("kNSCodingThumb"), made);
        archiver.encodeDictionary(QStringLiteral("kNSCodingInfo"),
                                  {{QStringLiteral("Thumbnail"), QVariant::fromValue(stored)}});
        // Adding a picture encodes nothing: the count is 0 in round 0 and 1 in round 1, from round
        // 0. encodedData brings it to 1 in both rounds, since the PNG made once is kept.
        EXPECT_EQ(HLStoredImage::encodeCount() - encodes, quint64(round));
        const QByteArray data = archiver.encodedData();
        EXPECT_EQ(HLStoredImage::encodeCount() - encodes, 1u);

        HLKeyedUnarchiver coder = HLKeyedUnarchiver::fromData(data);
        EXPECT_EQ(coder.decodeImage(QStringLiteral("kNSCodingThumb")).data(), made.data());
        const QVariantMap info = coder.decodeDictionary(QStringLiteral("kNSCodingInfo"));
        // The stored picture's bytes, text chunk included, must come back unchanged rather than
        // re-encoded.
        EXPECT_EQ(info.value(QStringLiteral("Thumbnail")).value<HLStoredImage>().data(), otherBytes);
    }
    // Neither archiving nor unarchiving decoded anything.
    EXPECT_EQ(HLStoredImage::decodeCount(), decodes);
}

// A key archived again drops the pictures its first value held: only the last are written.
TEST(HLStoredImage, AKeyArchivedAgainKeepsOnlyItsLastPictures)
{
    QImage first(3, 2, QImage::Format_ARGB32);
    first.fill(Qt::red);
    const HLStoredImage last(samplePicture());
    HLKeyedArchiver archiver;
    archiver.encodeImage(QStringLiteral("kNSCodingThumb"), first);
    archiver.encodeDictionary(QStringLiteral("kNSCodingInfo"), {{QStringLiteral("Thumbnail"), first}});
    archiver.encodeImage(QStringLiteral("kNSCodingThumb"), last);
    archiver.encodeDictionary(QStringLiteral("kNSCodingInfo"), {{QStringLiteral("Name"), QStringLiteral("x")}});
    HLKeyedUnarchiver coder = HLKeyedUnarchiver::fromData(archiver.encodedData());
    EXPECT_EQ(coder.decodeImage(QStringLiteral("kNSCodingThumb")).data(), last.data());
    // The dictionary read back holds only Name, so the Thumbnail in the replaced value is gone.
    EXPECT_EQ(coder.decodeDictionary(QStringLiteral("kNSCodingInfo")).keys(), QStringList{QStringLiteral("Name")});
}

// Damage is told from the bytes' structure and checksums, without decoding them.
TEST(HLStoredImage, DamagedBytesAreToldWithoutDecoding)
{
    const QByteArray png = pngOf(samplePicture());
    // Copies the PNG with bit 0x04 of one byte inverted, which leaves every chunk's length as it
    // was but breaks the checksum of the chunk holding that byte.
    const auto flipped = [&](qsizetype at) {
        QByteArray bytes = png;
        bytes[at] = char(bytes[at] ^ 0x04);
        return bytes;
    };
    QByteArray huge = png;
    // In a PNG, the IHDR chunk's width and height start at bytes 16 and 20; both become 60000,
    // about 3.6 billion pixels.
    qToBigEndian<quint32>(60000, huge.data() + 16);
    qToBigEndian<quint32>(60000, huge.data() + 20);
    // The CRC over the chunk type and its 13 data bytes (17 bytes from offset 12) is recomputed
    // and stored at 29, so only the size is wrong.
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(huge.constData() + 12), 17)),
                          huge.data() + 29);
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool intact;
    } cases[] = {
        {"whole", png, true},
        {"empty", QByteArray(), false},
        {"another format", QByteArray("GIF89a") + png.mid(6), false},
        {"cut short", png.left(png.size() - 5), false},
        {"a bit flipped in the header", flipped(18), false},
        {"a bit flipped in the pixels", flipped(png.size() - 20), false},
        {"bytes after the end", png + "junk", false},
        {"a header larger than a reader may allocate", huge, false},
    };
    // isIntactPNG must judge every case without decoding, so the decode count stays where it was.
    const quint64 decodes = HLStoredImage::decodeCount();
    for (const auto &c : cases)
        EXPECT_EQ(HLStoredImage::isIntactPNG(c.bytes), c.intact) << c.what;
    EXPECT_EQ(HLStoredImage::decodeCount(), decodes);
}

} // namespace

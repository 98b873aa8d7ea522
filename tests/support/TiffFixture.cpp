/*
 * Assembles little-endian TIFF bytes in memory: the header, the strips back to back, a padding
 * byte if needed, then one image directory with its out-of-line values after it. deflated prepares
 * strip data for compression 8.
 */
#include "tests/support/TiffFixture.h"

#include <zlib.h>

namespace TiffFixture {

namespace {

// TIFF field types SHORT, LONG and the BigTIFF-only LONG8.
constexpr quint16 kShort = 3, kLong = 4, kLong8 = 16;

// Low byte first: (0x0102, 2) gives bytes 02 01.
QByteArray littleEndian(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
    return out;
}

} // namespace

QByteArray bytesOf(const RgbTiff &layout, const QList<QByteArray> &strips)
{
    const int offsetWidth = layout.big ? 8 : 4;
    const quint16 offsetType = layout.big ? kLong8 : kLong;
    // The directory offset is written as zero here and patched once the strips' size is known.
    QByteArray tiff = layout.big ? QByteArray("II+\0\x08\0\0\0", 8) + littleEndian(0, 8)
                                 : QByteArray("II*\0", 4) + littleEndian(0, 4);
    QList<quint64> offsets, counts;
    for (const QByteArray &strip : strips) {
        offsets.append(quint64(tiff.size()));
        // A nonzero claimedBytes replaces the true size in every strip's count.
        counts.append(layout.claimedBytes ? layout.claimedBytes : quint64(strip.size()));
        tiff += strip;
    }
    // Pads to an even size so the directory starts on a word boundary.
    if (tiff.size() % 2)
        tiff += '\0';
    const quint64 rows = layout.rowsPerStrip > 0 ? quint64(layout.rowsPerStrip) : quint64(layout.size.height());
    const quint16 bits = layout.bits, format = layout.sampleFormat;
    const struct
    {
        quint16 tag, type;
        QList<quint64> values;
    } entries[] = {
        {256, kLong, {quint64(layout.size.width())}}, {257, kLong, {quint64(layout.size.height())}},
        {258, kShort, {bits, bits, bits}},            {259, kShort, {layout.compression}},
        {262, kShort, {2}},                           {273, offsetType, offsets},
        {277, kShort, {3}},                           {278, kLong, {rows}},
        {279, offsetType, counts},                    {284, kShort, {1}},
        {339, kShort, {format, format, format}},
    };
    const qsizetype count = sizeof entries / sizeof entries[0];
    const int countWidth = layout.big ? 8 : 2, entryWidth = layout.big ? 20 : 12;
    // Points the header at the directory, which begins at the current end of the bytes.
    tiff.replace(layout.big ? 8 : 4, offsetWidth, littleEndian(quint64(tiff.size()), offsetWidth));
    QByteArray directory = littleEndian(quint64(count), countWidth), values;
    // Values begin after the entry count, all entries and the next-directory offset.
    const quint64 valuesAt = quint64(tiff.size() + countWidth + count * entryWidth + offsetWidth);
    for (const auto &entry : entries) {
        const int width = entry.type == kShort ? 2 : entry.type == kLong ? 4 : 8;
        QByteArray bytes;
        for (const quint64 value : entry.values)
            bytes += littleEndian(value, width);
        directory += littleEndian(entry.tag, 2) + littleEndian(entry.type, 2)
                     + littleEndian(quint64(entry.values.size()), offsetWidth);
        // Values that fit the offset field sit inline, padded with zeros, and larger ones go to
        // the values area. Three 8-bit sample sizes take 6 bytes: inline in BigTIFF (8), out of
        // line in classic (4).
        if (bytes.size() <= offsetWidth) {
            directory += bytes.leftJustified(offsetWidth, '\0');
        } else {
            directory += littleEndian(valuesAt + quint64(values.size()), offsetWidth);
            values += bytes;
        }
    }
    // A zero next-directory offset ends the chain after this one directory.
    return tiff + directory + littleEndian(0, offsetWidth) + values;
}

QByteArray deflated(const QByteArray &bytes, int level)
{
    // compressBound gives the worst-case size. On any zlib failure the result is empty.
    QByteArray out(qsizetype(compressBound(uLong(bytes.size()))), '\0');
    uLongf length = uLongf(out.size());
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(bytes.constData()),
                  uLong(bytes.size()), level) != Z_OK)
        return {};
    out.truncate(qsizetype(length));
    return out;
}

} // namespace TiffFixture

#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

// TIFF files written byte by byte, so that their strips, compression and byte counts are what
// a test asks: classic (32-bit offsets) or BigTIFF, little-endian, RGB.
namespace TiffFixture {

struct RgbTiff
{
    QSize size;
    quint16 bits = 8;         // a channel
    quint16 sampleFormat = 1; // 1: whole numbers, 3: floating point
    quint16 compression = 1;  // 1: none, 8: deflate
    int rowsPerStrip = 0;     // 0: the whole picture in one strip
    bool big = false;         // BigTIFF
    quint64 claimedBytes = 0; // what each strip's byte count says, when not the strip's size
};

// The file of layout whose strips, top first, hold strips (one a strip its rows make).
QByteArray bytesOf(const RgbTiff &layout, const QList<QByteArray> &strips);

// bytes compressed with deflate (zlib), as a strip of compression 8 holds them.
QByteArray deflated(const QByteArray &bytes, int level = 1);

} // namespace TiffFixture

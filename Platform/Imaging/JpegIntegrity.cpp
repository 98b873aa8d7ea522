#include "Platform/Imaging/JpegIntegrity.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uchar kMarker = 0xFF;
constexpr uchar kEndOfImage = 0xD9;
constexpr uchar kStartOfScan = 0xDA;
constexpr uchar kBaseline = 0xC0, kExtended = 0xC1, kProgressive = 0xC2;
constexpr uchar kHuffmanTables = 0xC4, kArithmeticTables = 0xCC;
constexpr int kMostComponents = 4;

bool isRestart(uchar code)
{
    return code >= 0xD0 && code <= 0xD7;
}

bool isFrame(uchar code)
{
    return code >= 0xC0 && code <= 0xCF && code != kHuffmanTables && code != kArithmeticTables && code != 0xC8;
}

qint64 roundedUp(qint64 value, qint64 step)
{
    return (value + step - 1) / step;
}

// A Huffman-coded frame, as far as the share of it that its scans can cover goes.
struct Frame
{
    bool judged = false; // a sequential or progressive Huffman frame of a known height
    bool progressive = false;
    qint64 width = 0, height = 0;
    int components = 0;
    int ids[kMostComponents] = {};
    int across[kMostComponents] = {}, down[kMostComponents] = {}; // sampling factors
    int mostAcross = 1, mostDown = 1;
    double covered[kMostComponents] = {}; // the best share of each component a scan covers

    // Reads a frame header's segment (after its length); false when it is none this judges.
    bool read(uchar code, const uchar *segment, qint64 length)
    {
        if ((code != kBaseline && code != kExtended && code != kProgressive) || length < 6)
            return false;
        const int count = segment[5];
        if (count < 1 || count > kMostComponents || length < 6 + 3 * count)
            return false;
        height = (qint64(segment[1]) << 8) | segment[2];
        width = (qint64(segment[3]) << 8) | segment[4];
        components = count;
        if (height == 0 || width == 0)
            return false;
        for (int c = 0; c < components; ++c) {
            ids[c] = segment[6 + 3 * c];
            across[c] = segment[7 + 3 * c] >> 4;
            down[c] = segment[7 + 3 * c] & 0x0F;
            if (across[c] < 1 || down[c] < 1)
                return false;
            mostAcross = std::max(mostAcross, across[c]);
            mostDown = std::max(mostDown, down[c]);
        }
        progressive = code == kProgressive;
        return judged = true;
    }

    int indexOf(int id) const
    {
        for (int c = 0; c < components; ++c) {
            if (ids[c] == id)
                return c;
        }
        return -1;
    }

    // Takes a scan's header (after its length) and the bytes of its coded data. Every block of
    // a scan that carries the DC coefficient takes at least one bit of it (two in a sequential
    // scan, the AC coefficients' end being coded too); a progressive scan of AC coefficients
    // only may code a run of thousands of empty blocks in a few bits.
    void take(const uchar *segment, qint64 length, qint64 data)
    {
        if (!judged)
            return;
        const int count = length >= 1 ? segment[0] : 0;
        if (count < 1 || length < 1 + 2 * count + 3)
            return;
        const int first = segment[1 + 2 * count];
        const int bits = !progressive ? 2 : first == 0 ? 1 : 0;
        if (bits == 0)
            return;
        int in[kMostComponents];
        qint64 blocks = 0;
        for (int i = 0; i < count && i < kMostComponents; ++i) {
            in[i] = indexOf(segment[1 + 2 * i]);
            if (in[i] < 0)
                return;
        }
        if (count == 1) {
            const int c = in[0];
            blocks = roundedUp(roundedUp(width * across[c], mostAcross), 8)
                     * roundedUp(roundedUp(height * down[c], mostDown), 8);
        } else {
            qint64 perUnit = 0;
            for (int i = 0; i < count && i < kMostComponents; ++i)
                perUnit += across[in[i]] * down[in[i]];
            blocks = roundedUp(width, 8 * mostAcross) * roundedUp(height, 8 * mostDown) * perUnit;
        }
        const double share = std::min(1.0, double(data) * 8 / (double(blocks) * bits));
        for (int i = 0; i < count && i < kMostComponents; ++i)
            covered[in[i]] = std::max(covered[in[i]], share);
    }

    double mostCovered() const
    {
        if (!judged)
            return 1.0;
        double least = 1.0;
        for (int c = 0; c < components; ++c)
            least = std::min(least, covered[c]);
        return least;
    }
};

// Walks the segments from the start-of-image marker to the end of the data or of the image.
JpegIntegrity::Data walk(const uchar *data, qint64 size)
{
    JpegIntegrity::Data found;
    if (size < 2 || data[0] != kMarker || data[1] != 0xD8)
        return found; // not a JPEG stream this walk understands
    Frame frame;
    bool frameSeen = false;
    const auto ended = [&](bool early) {
        found.endsEarly = early;
        if (frameSeen)
            found.mostCovered = frame.mostCovered();
        return found;
    };
    qint64 at = 2;
    while (at + 1 < size) {
        if (data[at] != kMarker)
            return found; // damaged in some other way: the decoder says what it can
        const uchar code = data[at + 1];
        if (code == kMarker) {
            ++at; // fill byte
            continue;
        }
        if (code == kEndOfImage)
            return ended(false);
        if (isRestart(code) || code == 0x01) {
            at += 2;
            continue;
        }
        if (at + 3 >= size)
            return ended(true);
        const qint64 length = (qint64(data[at + 2]) << 8) | data[at + 3];
        const uchar *segment = data + at + 4;
        if (length < 2)
            return found;
        at += 2 + length;
        if (at > size)
            return ended(true);
        if (isFrame(code) && !frameSeen) {
            frameSeen = true;
            frame.read(code, segment, length - 2);
            found.inks = length >= 8 && segment[5] == 4;
        }
        if (code != kStartOfScan)
            continue;
        // Coded data runs to the next marker that is neither stuffing nor a restart.
        const qint64 begin = at;
        for (;;) {
            const void *next = at + 1 < size ? std::memchr(data + at, kMarker, size_t(size - at - 1)) : nullptr;
            if (!next) {
                at = size;
                break;
            }
            at = static_cast<const uchar *>(next) - data;
            const uchar after = data[at + 1];
            if (after != 0 && after != kMarker && !isRestart(after))
                break;
            at += after == kMarker ? 1 : 2;
        }
        frame.take(segment, length - 2, at - begin);
    }
    return ended(true);
}

bool isFill(QRgb pixel, QRgb fill)
{
    return std::abs(qRed(pixel) - qRed(fill)) <= 2 && std::abs(qGreen(pixel) - qGreen(fill)) <= 2
           && std::abs(qBlue(pixel) - qBlue(fill)) <= 2;
}

// Lines parallel to one side, counted inward from it.
struct Side
{
    bool horizontal; // lines are rows
    bool fromEnd;    // counted from the bottom row or the right column
};

QRgb pixelOf(const QImage &picture, const Side &side, int line, int along)
{
    const int extent = side.horizontal ? picture.height() : picture.width();
    const int index = side.fromEnd ? extent - 1 - line : line;
    return side.horizontal ? picture.pixel(along, index) : picture.pixel(index, along);
}

int fillDepth(const QImage &picture, const Side &side, QRgb fill)
{
    const int extent = side.horizontal ? picture.height() : picture.width();
    const int length = side.horizontal ? picture.width() : picture.height();
    int depth = 0;
    for (; depth < extent; ++depth) {
        for (int along = 0; along < length; ++along) {
            if (!isFill(pixelOf(picture, side, depth, along), fill))
                return depth;
        }
    }
    return depth;
}

} // namespace

JpegIntegrity::Data JpegIntegrity::dataOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 4)
        return {};
    const qint64 size = file.size();
    const uchar *data = file.map(0, size);
    if (!data)
        return {};
    const Data found = walk(data, size);
    file.unmap(const_cast<uchar *>(data));
    return found;
}

QRect JpegIntegrity::intactRect(const QImage &picture, QRgb fill)
{
    const QRect whole = picture.rect();
    if (picture.isNull())
        return whole;
    const std::array<Side, 4> sides{{{true, true}, {true, false}, {false, true}, {false, false}}};
    Side filled{};
    int depth = 0;
    for (const Side &side : sides) {
        const int found = fillDepth(picture, side, fill);
        if (found > depth) {
            depth = found;
            filled = side;
        }
    }
    if (depth == 0)
        return whole;
    // The last blocks that came decoded only part of their line: grey reaches one end.
    const int extent = filled.horizontal ? picture.height() : picture.width();
    const int length = filled.horizontal ? picture.width() : picture.height();
    while (depth < extent
           && (isFill(pixelOf(picture, filled, depth, 0), fill)
               || isFill(pixelOf(picture, filled, depth, length - 1), fill)))
        ++depth;
    if (filled.horizontal)
        return filled.fromEnd ? whole.adjusted(0, 0, 0, -depth) : whole.adjusted(0, depth, 0, 0);
    return filled.fromEnd ? whole.adjusted(0, 0, -depth, 0) : whole.adjusted(depth, 0, 0, 0);
}

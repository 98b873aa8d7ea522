#include "Platform/Imaging/JpegIntervals.h"

#include <cstring>

namespace {

constexpr uchar kMarker = 0xFF;
constexpr uchar kBaseline = 0xC0, kExtended = 0xC1;
constexpr uchar kFirstFrame = 0xC0, kLastFrame = 0xCF;
constexpr uchar kHuffmanTables = 0xC4, kArithmeticTables = 0xCC;
constexpr uchar kFirstRestart = 0xD0, kLastRestart = 0xD7;
constexpr uchar kEnd = 0xD9, kScan = 0xDA;

bool isRestart(uchar marker)
{
    return marker >= kFirstRestart && marker <= kLastRestart;
}

} // namespace

std::optional<JpegIntervals> JpegIntervals::of(const uchar *data, qint64 length)
{
    JpegIntervals layout;
    layout.m_data = data;
    int components = 0;
    // The segments before the scan, each a marker and its length; past the start of image.
    qint64 at = 2;
    for (;;) {
        if (at + 4 > length || data[at] != kMarker)
            return std::nullopt;
        while (at + 4 <= length && data[at + 1] == kMarker)
            ++at;
        if (at + 4 > length)
            return std::nullopt;
        const uchar marker = data[at + 1];
        const qint64 segment = (qint64(data[at + 2]) << 8) | data[at + 3];
        if (segment < 2 || at + 2 + segment > length)
            return std::nullopt;
        if (marker >= kFirstFrame && marker <= kLastFrame && marker != kHuffmanTables && marker != kArithmeticTables) {
            // Only sequential Huffman frames keep to one scan of every component.
            if ((marker != kBaseline && marker != kExtended) || segment < 8 || layout.m_heightAt != 0)
                return std::nullopt;
            layout.m_heightAt = at + 5;
            components = data[at + 9];
        } else if (marker == kScan) {
            if (layout.m_heightAt == 0 || segment < 3 || data[at + 4] != components)
                return std::nullopt;
            at += 2 + segment;
            break;
        } else if (isRestart(marker) || marker == kEnd || marker == 0xD8 || marker == 0x01) {
            return std::nullopt;
        }
        at += 2 + segment;
    }
    layout.m_headerEnd = at;
    layout.m_starts.push_back(at);
    // The scan's data: a marker byte inside it is followed by a zero; fill bytes may come
    // before a marker.
    while (at < length) {
        const void *found = std::memchr(data + at, kMarker, size_t(length - at));
        if (!found)
            return std::nullopt;
        at = static_cast<const uchar *>(found) - data;
        if (at + 1 >= length)
            return std::nullopt;
        const uchar next = data[at + 1];
        if (next == 0x00) {
            at += 2;
        } else if (next == kMarker) {
            ++at;
        } else if (isRestart(next)) {
            // Numbered out of turn, the file is damaged: one whole read judges it as it always did.
            if (next != kFirstRestart + ((layout.count() - 1) & 7))
                return std::nullopt;
            at += 2;
            layout.m_starts.push_back(at);
        } else if (next == kEnd) {
            layout.m_end = at;
            return layout;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QByteArray JpegIntervals::run(int first, int end, int height) const
{
    const qint64 from = m_starts[size_t(first)];
    const qint64 to = end < count() ? m_starts[size_t(end)] - 2 : m_end;
    QByteArray bytes;
    bytes.reserve(qsizetype(m_headerEnd + (to - from) + 2));
    bytes.append(reinterpret_cast<const char *>(m_data), qsizetype(m_headerEnd));
    bytes[qsizetype(m_heightAt)] = char(height >> 8);
    bytes[qsizetype(m_heightAt + 1)] = char(height & 0xFF);
    bytes.append(reinterpret_cast<const char *>(m_data + from), qsizetype(to - from));
    // The decoder expects the markers numbered 0 to 7 over and over from the scan's start.
    for (int k = first + 1; k < end; ++k)
        bytes[qsizetype(m_headerEnd + (m_starts[size_t(k)] - 1 - from))] = char(kFirstRestart + ((k - first - 1) & 7));
    bytes.append(char(kMarker));
    bytes.append(char(kEnd));
    return bytes;
}

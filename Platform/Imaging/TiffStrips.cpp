#include "Platform/Imaging/TiffStrips.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace {

constexpr quint16 kCompression = 259, kStripOffsets = 273, kStripByteCounts = 279, kTileOffsets = 324,
                  kTileByteCounts = 325;
constexpr quint16 kShort = 3, kLong = 4, kLong8 = 16;
constexpr quint16 kUncompressed = 1;
// More strips than a picture of 65535 rows a strip has; a directory claiming more is damaged.
constexpr quint64 kMostCounts = 1 << 20;

// The layout of a classic TIFF (32-bit offsets) or a BigTIFF (64-bit).
struct Layout
{
    int countWidth;  // of the directory's count of entries
    int entryWidth;  // of an entry
    int offsetWidth; // of an offset, and of an entry's values kept inside it
};
constexpr Layout kClassic{2, 12, 4}, kBig{8, 20, 8};

class Bytes
{
public:
    explicit Bytes(QFile &file) : m_file(file) {}

    bool readHeader()
    {
        const QByteArray head = m_file.read(16);
        if (head.size() < 8 || (head.left(2) != "II" && head.left(2) != "MM"))
            return false;
        m_little = head[0] == 'I';
        const quint64 version = number(head.constData() + 2, 2);
        if (version == 42) {
            m_layout = kClassic;
        } else if (version == 43 && head.size() == 16 && number(head.constData() + 4, 2) == 8) {
            m_layout = kBig;
        } else {
            return false;
        }
        m_directory = number(head.constData() + 4 + (m_layout.offsetWidth == 8 ? 4 : 0), m_layout.offsetWidth);
        return true;
    }

    const Layout &layout() const { return m_layout; }
    quint64 directory() const { return m_directory; }

    quint64 number(const char *at, int width) const
    {
        quint64 value = 0;
        for (int i = 0; i < width; ++i) {
            const quint64 byte = uchar(at[m_little ? width - 1 - i : i]);
            value = value << 8 | byte;
        }
        return value;
    }

    QByteArray at(quint64 offset, quint64 length)
    {
        if (offset > quint64(m_file.size()) || length > quint64(m_file.size()) || !m_file.seek(qint64(offset)))
            return {};
        const QByteArray bytes = m_file.read(qint64(length));
        return quint64(bytes.size()) == length ? bytes : QByteArray();
    }

private:
    QFile &m_file;
    bool m_little = true;
    Layout m_layout = kClassic;
    quint64 m_directory = 0;
};

} // namespace

TiffStrips::Found TiffStrips::of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Bytes bytes(file);
    if (!bytes.readHeader())
        return {};
    const Layout &layout = bytes.layout();
    const QByteArray count = bytes.at(bytes.directory(), layout.countWidth);
    if (count.isEmpty())
        return {};
    const quint64 entries = bytes.number(count.constData(), layout.countWidth);
    // Bounded by the bytes left before it is multiplied: a BigTIFF's count of 8 bytes would
    // wrap, and the loop below read past the entries it was given.
    const quint64 first = bytes.directory() + layout.countWidth; // the count was read: within the file
    if (entries > (quint64(file.size()) - first) / quint64(layout.entryWidth))
        return {};
    const QByteArray directory = bytes.at(first, entries * layout.entryWidth);
    if (directory.isEmpty())
        return {};
    QList<quint64> offsets, counts;
    bool compressed = false; // none given: stored uncompressed
    for (quint64 e = 0; e < entries; ++e) {
        const char *entry = directory.constData() + e * layout.entryWidth;
        const quint64 tag = bytes.number(entry, 2), type = bytes.number(entry + 2, 2);
        const quint64 values = bytes.number(entry + 4, layout.offsetWidth);
        const char *inside = entry + 4 + layout.offsetWidth;
        if (type != kShort && type != kLong && type != kLong8)
            continue;
        const int width = type == kShort ? 2 : type == kLong ? 4 : 8;
        // Values too wide for the entry's field (one LONG8 of a classic TIFF) are at the offset
        // it holds instead.
        const auto valuesOf = [&](quint64 count) {
            return count * width <= quint64(layout.offsetWidth)
                       ? QByteArray(inside, layout.offsetWidth)
                       : bytes.at(bytes.number(inside, layout.offsetWidth), count * width);
        };
        if (tag == kCompression) {
            const QByteArray held = valuesOf(1);
            if (!held.isEmpty())
                compressed = bytes.number(held.constData(), width) != kUncompressed;
            continue;
        }
        QList<quint64> *list = tag == kStripOffsets || tag == kTileOffsets         ? &offsets
                               : tag == kStripByteCounts || tag == kTileByteCounts ? &counts
                                                                                   : nullptr;
        if (!list || values == 0 || values > kMostCounts)
            continue;
        const QByteArray held = valuesOf(values);
        for (quint64 v = 0; v < values && !held.isEmpty(); ++v)
            list->append(bytes.number(held.constData() + v * width, width));
    }
    Found found;
    const quint64 fileSize = quint64(file.size());
    for (qsizetype s = 0; s < counts.size(); ++s) {
        const quint64 bytesOfStrip = counts[s];
        if (compressed)
            found.largestCompressed = std::max(
                found.largestCompressed, qint64(std::min<quint64>(bytesOfStrip, std::numeric_limits<qint64>::max())));
        if (s < offsets.size() && (offsets[s] > fileSize || bytesOfStrip > fileSize - offsets[s]))
            found.pastTheEnd = true;
    }
    return found;
}

#include "Platform/Imaging/TiffStrips.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr quint16 kCompression = 259, kStripByteCounts = 279, kTileByteCounts = 325;
constexpr quint16 kShort = 3, kLong = 4;
constexpr quint16 kUncompressed = 1;
// More strips than a picture of 65535 rows a strip has; a directory claiming more is damaged.
constexpr quint32 kMostCounts = 1 << 20;

class Bytes
{
public:
    explicit Bytes(QFile &file) : m_file(file) {}

    bool readHeader()
    {
        const QByteArray head = m_file.read(8);
        if (head.size() != 8 || (head.left(4) != QByteArray("II*\0", 4) && head.left(4) != QByteArray("MM\0*", 4)))
            return false;
        m_little = head[0] == 'I';
        m_directory = number(head.constData() + 4, 4);
        return true;
    }

    quint32 directory() const { return m_directory; }

    quint32 number(const char *at, int width) const
    {
        quint32 value = 0;
        for (int i = 0; i < width; ++i) {
            const quint32 byte = uchar(at[m_little ? width - 1 - i : i]);
            value = value << 8 | byte;
        }
        return value;
    }

    QByteArray at(qint64 offset, qint64 length)
    {
        if (!m_file.seek(offset))
            return {};
        const QByteArray bytes = m_file.read(length);
        return bytes.size() == length ? bytes : QByteArray();
    }

private:
    QFile &m_file;
    bool m_little = true;
    quint32 m_directory = 0;
};

} // namespace

qint64 TiffStrips::largestCompressed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    Bytes bytes(file);
    if (!bytes.readHeader())
        return 0;
    const QByteArray count = bytes.at(bytes.directory(), 2);
    if (count.isEmpty())
        return 0;
    const quint32 entries = bytes.number(count.constData(), 2);
    const QByteArray directory = bytes.at(bytes.directory() + 2, qint64(entries) * 12);
    if (directory.isEmpty())
        return 0;
    qint64 largest = 0;
    bool compressed = false; // none given: stored uncompressed
    for (quint32 e = 0; e < entries; ++e) {
        const char *entry = directory.constData() + e * 12;
        const quint32 tag = bytes.number(entry, 2), type = bytes.number(entry + 2, 2);
        const quint32 values = bytes.number(entry + 4, 4);
        if (type != kShort && type != kLong)
            continue;
        const int width = type == kShort ? 2 : 4;
        if (tag == kCompression) {
            compressed = bytes.number(entry + 8, width) != kUncompressed;
            continue;
        }
        if ((tag != kStripByteCounts && tag != kTileByteCounts) || values == 0 || values > kMostCounts)
            continue;
        const QByteArray counts = qint64(values) * width <= 4
                                      ? QByteArray(entry + 8, 4)
                                      : bytes.at(bytes.number(entry + 8, 4), qint64(values) * width);
        for (quint32 v = 0; v < values && !counts.isEmpty(); ++v)
            largest = std::max<qint64>(largest, bytes.number(counts.constData() + v * width, width));
    }
    return compressed ? largest : 0;
}

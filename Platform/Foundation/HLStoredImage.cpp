#include "Platform/Foundation/HLStoredImage.h"

#include <QBuffer>
#include <QImageReader>

#include <zlib.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<quint64> encodings{0};
std::atomic<quint64> decodings{0};

// Views and tests ask an info dictionary's value for a QImage; a picture kept as a QImage
// (a fixture's) reads as a stored one.
const bool registered = [] {
    QMetaType::registerConverter<HLStoredImage, QImage>(&HLStoredImage::image);
    QMetaType::registerConverter<QImage, HLStoredImage>([](const QImage &image) { return HLStoredImage(image); });
    return true;
}();

quint32 bigEndian32(const char *bytes)
{
    const auto *u = reinterpret_cast<const uchar *>(bytes);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

// No stored picture is larger than a photo is ever decoded at, whatever the image reader has
// been allowed for the photos read so far.
constexpr qint64 kMaximumStoredPixels = 100'000'000;

// A picture of this size decodes within what the image reader may allocate.
bool fitsReader(quint32 width, quint32 height)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    const qint64 pixels = qint64(width) * qint64(height);
    return pixels > 0 && pixels <= kMaximumStoredPixels && (limit <= 0 || pixels * 4 <= limit);
}

} // namespace

struct HLStoredImage::State
{
    bool stored = false; // the bytes were given, the picture is made from them
    mutable std::once_flag made;
    mutable QImage image;
    mutable QByteArray data;
};

HLStoredImage::HLStoredImage(const QImage &image)
{
    Q_UNUSED(registered);
    if (image.isNull())
        return;
    auto state = std::make_shared<State>();
    state->image = image;
    d = std::move(state);
}

HLStoredImage HLStoredImage::fromData(const QByteArray &png)
{
    HLStoredImage picture;
    if (png.isEmpty())
        return picture;
    auto state = std::make_shared<State>();
    state->stored = true;
    state->data = png;
    picture.d = std::move(state);
    return picture;
}

bool HLStoredImage::isNull() const
{
    return !d;
}

QImage HLStoredImage::image() const
{
    if (!d)
        return QImage();
    if (d->stored) {
        std::call_once(d->made, [this] {
            QByteArray bytes = d->data;
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer, "PNG");
            reader.read(&d->image);
            ++decodings;
        });
    }
    return d->image;
}

QByteArray HLStoredImage::data() const
{
    if (!d)
        return QByteArray();
    if (!d->stored) {
        std::call_once(d->made, [this] {
            QBuffer buffer(&d->data);
            buffer.open(QIODevice::WriteOnly);
            if (!d->image.save(&buffer, "PNG"))
                d->data.clear();
            ++encodings;
        });
    }
    return d->data;
}

bool HLStoredImage::operator==(const HLStoredImage &other) const
{
    if (d == other.d)
        return true;
    if (!d || !other.d)
        return false;
    if (d->stored && other.d->stored && d->data == other.d->data)
        return true;
    return image() == other.image();
}

bool HLStoredImage::isIntactPNG(const QByteArray &data)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (!data.startsWith(QByteArrayView(signature, 8)))
        return false;
    const char *bytes = data.constData();
    qsizetype at = 8;
    bool first = true;
    while (data.size() - at >= 12) {
        const quint32 length = bigEndian32(bytes + at);
        if (length > quint32(data.size() - at - 12))
            return false;
        const char *type = bytes + at + 4;
        const quint32 stored = bigEndian32(type + 4 + length);
        const uLong computed = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(type), uInt(length + 4));
        if (stored != quint32(computed))
            return false;
        const QByteArrayView name(type, 4);
        if (first && (name != "IHDR" || length != 13 || !fitsReader(bigEndian32(type + 4), bigEndian32(type + 8))))
            return false;
        first = false;
        at += 12 + qsizetype(length);
        if (name == "IEND")
            return at == data.size();
    }
    return false;
}

QSize HLStoredImage::pngSize(const QByteArray &data)
{
    // The header chunk's width and height follow the signature, its length and its name.
    if (data.size() < 24)
        return QSize();
    return QSize(int(bigEndian32(data.constData() + 16)), int(bigEndian32(data.constData() + 20)));
}

quint64 HLStoredImage::encodeCount()
{
    return encodings.load();
}

quint64 HLStoredImage::decodeCount()
{
    return decodings.load();
}

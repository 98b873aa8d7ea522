#include "Platform/Imaging/PhotoReader.h"

#include "Platform/Imaging/CancellableFile.h"
#include "Platform/Imaging/JpegDecoder.h"
#include "Platform/Imaging/JpegIntegrity.h"
#include "Platform/Imaging/PhotoBounds.h"
#include "Platform/Imaging/TiffStrips.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <libheif/heif.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// A photo cut short is taken when at least this share of it decoded.
constexpr double kIntactShare = 0.75;

// What Qt may allocate for the largest picture decoded: a photo of 16 bits a channel decodes
// at 8 bytes a pixel before it becomes a picture of 4. A larger one would hold gigabytes.
constexpr int kAllocationLimitMB = int(PhotoBounds::kMaximumPixels * 8 >> 20) + 1;

// Below this many pixels no JPEG's scans can hold more than the decoder's bound: a coefficient
// is 2 bytes, at most four components are stored whole, and their blocks are rounded up.
constexpr qint64 kPixelsWithinAnyBound = PhotoBounds::kDecoderBytes / 16;

bool tooLarge(qint64 width, qint64 height)
{
    return width * height > PhotoBounds::kMaximumPixels;
}

bool tooLarge(const QSize &size)
{
    return tooLarge(size.width(), size.height());
}

// The bytes of the picture Qt's reader decodes a photo of this size into, in the format its
// header gives (4 bytes a pixel where it gives none). A photo of 32-bit floating-point colour
// takes 16 bytes a pixel.
qint64 pictureBytes(const QSize &stored, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(stored.width()) * bits + 31) / 32 * 4 * stored.height();
}

// Why Qt's reader would refuse to allocate the picture it decodes a photo of this size into;
// empty when it would not.
QString allocationRefusal(const QString &path, const QSize &stored, QImage::Format format)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    const qint64 bytes = pictureBytes(stored, format);
    if (limit <= 0 || bytes <= limit)
        return {};
    return QStringLiteral("Cannot read %1: its %2 × %3 pixels decode to %4 MB, more than the %5 MB one photo may take")
        .arg(path)
        .arg(stored.width())
        .arg(stored.height())
        .arg((bytes + (1 << 20) - 1) >> 20)
        .arg(limit >> 20);
}

// Why the TIFF whose strips are found would take more than a photo may, its picture and the
// compressed strip its decoder holds whole beside it; empty when it would not.
QString stripRefusal(const QString &path, const QSize &stored, QImage::Format format, const TiffStrips::Found &strips)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    const qint64 strip = strips.largestCompressed;
    const qint64 bytes = pictureBytes(stored, format) + strip;
    const qint64 most = limit + PhotoBounds::kStripBytes;
    if (limit <= 0 || strip == 0 || bytes <= most)
        return {};
    return QStringLiteral("Cannot read %1: its %2 × %3 pixels decode to %4 MB with the %5 MB strip they are stored "
                          "in, more than the %6 MB one photo may take")
        .arg(path)
        .arg(stored.width())
        .arg(stored.height())
        .arg((bytes + (1 << 20) - 1) >> 20)
        .arg((strip + (1 << 20) - 1) >> 20)
        .arg(most >> 20);
}

// size with each side divided by by, rounded up as the JPEG decoder rounds its reductions.
QSize reducedBy(const QSize &size, int by)
{
    return {(size.width() + by - 1) / by, (size.height() + by - 1) / by};
}

// The cancel of the innermost CancelScope on this thread.
thread_local const std::function<bool()> *t_cancelled = nullptr;

const JpegDecoder::Cancel &cancelOfThisThread()
{
    static const JpegDecoder::Cancel never;
    return t_cancelled ? *t_cancelled : never;
}

// size reduced, aspect kept, to fit inside limit; unchanged when it fits already.
QSize fittedInside(const QSize &size, const QSize &limit)
{
    if (limit.isEmpty() || (size.width() <= limit.width() && size.height() <= limit.height()))
        return size;
    QSize fitted = size.scaled(limit, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

// A picture whose header reads but whose data does not, in the user's words.
QString cutOrDamaged(const QString &path, const QString &what)
{
    return QStringLiteral("Cannot read %1: the file is cut short or damaged (%2)").arg(path, what);
}

QString incomplete(const QString &path)
{
    return cutOrDamaged(path, QStringLiteral("its picture data is incomplete"));
}

QString unreadable(const QString &path, const QImageReader &reader)
{
    if (reader.error() == QImageReader::InvalidDataError)
        return incomplete(path);
    return QStringLiteral("Cannot read %1: %2").arg(path, reader.errorString());
}

QString unreadable(const QString &path, const heif_error &error)
{
    if (error.code == heif_error_Invalid_input)
        return error.subcode == heif_suberror_End_of_data ? incomplete(path)
                                                          : cutOrDamaged(path, QStringLiteral("its index is missing"));
    return QStringLiteral("Cannot read %1: %2").arg(path, QString::fromUtf8(error.message));
}

bool looksLikeHeif(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64);
    if (head.size() < 12)
        return false;
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

struct HeifFree
{
    void operator()(heif_context *p) const { heif_context_free(p); }
    void operator()(heif_image_handle *p) const { heif_image_handle_release(p); }
    void operator()(heif_image *p) const { heif_image_release(p); }
};

// The picture as stored, turned as the camera recorded (the order Qt's reader applies).
QImage turnedUpright(QImage image, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone)
        return image;
    image.mirror(turn.testFlag(QImageIOHandler::TransformationMirror),
                 turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// What a JPEG's header says the decoder cannot do within the bounds; empty when it can.
QString jpegRefusal(const QString &path, const JpegDecoder::Header &header)
{
    const QSize stored = header.stored;
    if (header.tooLong)
        return QStringLiteral("Cannot read %1: %2 × %3 pixels is more than JPEG decoding allows (%4 pixels a side)")
            .arg(path)
            .arg(stored.width())
            .arg(stored.height())
            .arg(JpegDecoder::kLongestSide);
    if (header.heldBytes > PhotoBounds::kDecoderBytes)
        return QStringLiteral("Cannot read %1: its %2 × %3 pixels are stored in several scans (progressive), whose "
                              "decoding takes %4 MB, more than the %5 MB one photo may take")
            .arg(path)
            .arg(stored.width())
            .arg(stored.height())
            .arg(header.heldBytes >> 20)
            .arg(PhotoBounds::kDecoderBytes >> 20);
    return {};
}

} // namespace

PhotoReader::PhotoReader(const QString &path)
    : m_path(path)
{
}

void PhotoReader::setLimit(const QSize &limit)
{
    m_limit = limit;
}

void PhotoReader::setRegion(const QRect &region)
{
    m_region = region;
}

void PhotoReader::setIntegrity(const JpegIntegrity::Data &data)
{
    m_integrity = data;
}

void PhotoReader::setKeepWhole(bool keep)
{
    m_keepWhole = keep;
}

QImage PhotoReader::wholePicture() const
{
    return m_whole;
}

PhotoReader::CancelScope::CancelScope(std::function<bool()> cancelled)
    : m_cancelled(std::move(cancelled))
    , m_outer(t_cancelled)
{
    t_cancelled = &m_cancelled;
}

PhotoReader::CancelScope::~CancelScope()
{
    t_cancelled = m_outer;
}

void PhotoReader::allowLargePhotos()
{
    if (QImageReader::allocationLimit() < kAllocationLimitMB)
        QImageReader::setAllocationLimit(kAllocationLimitMB);
}

QString PhotoReader::errorString() const
{
    return m_error;
}

QString PhotoReader::warning() const
{
    return m_warning;
}

bool PhotoReader::wasCancelled() const
{
    return m_cancelled;
}

QImage PhotoReader::load(const QString &path, const QSize &limit, QString *error, const QRect &region,
                         QString *warning)
{
    PhotoReader reader(path);
    reader.setLimit(limit);
    reader.setRegion(region);
    QImage image = reader.read();
    if (error)
        *error = reader.errorString();
    if (warning)
        *warning = reader.warning();
    return image;
}

QSize PhotoReader::uprightSize(const QString &path)
{
    if (looksLikeHeif(path)) {
        std::unique_ptr<heif_context, HeifFree> context(heif_context_alloc());
        heif_image_handle *rawHandle = nullptr;
        if (!context
            || heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code
                   != heif_error_Ok
            || heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
            return {};
        std::unique_ptr<heif_image_handle, HeifFree> handle(rawHandle);
        // libheif gives the size with the stored rotation applied.
        return {heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())};
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

QRect PhotoReader::intactRectOf(const QImage &picture)
{
    const QRect intact = JpegIntegrity::intactRect(picture, m_integrity.value_or(JpegIntegrity::Data()).fill());
    const double share = double(intact.width()) * intact.height() / (double(picture.width()) * picture.height());
    const int missing = int(std::lround((1.0 - share) * 100));
    if (share < kIntactShare) {
        failed(QStringLiteral("Cannot read %1: the file is cut short and %2 % of the picture is missing")
                   .arg(m_path)
                   .arg(missing));
        return {};
    }
    m_warning = intact == picture.rect()
                    ? QStringLiteral("%1 is cut short: its picture may show less detail").arg(m_path)
                    : QStringLiteral("%1 is cut short: %2 % of the picture is missing and was left out")
                          .arg(m_path)
                          .arg(std::max(missing, 1));
    return intact;
}

QImage PhotoReader::failed(const QString &reason)
{
    m_error = reason;
    return {};
}

QImage PhotoReader::cancelled()
{
    m_cancelled = true;
    return failed(QStringLiteral("Reading %1 was cancelled").arg(m_path));
}

std::optional<QImage> PhotoReader::decodeJpeg(const QSize &size, QImageIOHandler::Transformations turn,
                                              const std::function<bool()> &damageEnds, QImage *wholeWhenCut)
{
    JpegDecoder::Outcome outcome = JpegDecoder::Outcome::LeftToQt;
    QImage image = JpegDecoder::decode(m_path, size, cancelOfThisThread(), &outcome, wholeWhenCut);
    if (outcome == JpegDecoder::Outcome::Cancelled) {
        cancelled();
        return std::nullopt;
    }
    if (outcome == JpegDecoder::Outcome::Damaged && (!damageEnds || damageEnds())) {
        failed(incomplete(m_path));
        return std::nullopt;
    }
    if (outcome == JpegDecoder::Outcome::CutShort)
        m_dataRanOut = true;
    if (wholeWhenCut && !wholeWhenCut->isNull())
        *wholeWhenCut = turnedUpright(std::move(*wholeWhenCut), turn);
    return image.isNull() ? image : turnedUpright(std::move(image), turn);
}

QImage PhotoReader::read()
{
    m_error.clear();
    m_warning.clear();
    m_cancelled = false;
    m_dataRanOut = false;
    m_whole = QImage();
    const QFileInfo info(m_path);
    if (!info.exists())
        return failed(QStringLiteral("No such file: %1").arg(m_path));
    if (!info.isFile())
        return failed(QStringLiteral("Not a file: %1").arg(m_path));
    if (info.size() == 0)
        return failed(QStringLiteral("Empty file: %1").arg(m_path));
    QImage image = looksLikeHeif(m_path) ? readHeif() : readWithQt();
    if (image.isNull())
        return image;
    image = std::move(image).convertToFormat(kFormat);
    if (image.isNull())
        return failed(QStringLiteral("Out of memory reading %1").arg(m_path));
    return image;
}

QImage PhotoReader::readWithQt()
{
    CancellableFile file(m_path, cancelOfThisThread());
    if (!file.open())
        return failed(QStringLiteral("Cannot read %1: %2").arg(m_path, file.errorString()));
    QImage image = readWithQt(file);
    // A cancel that came while the decode ran past the file's last read stops it too.
    if (file.wasCancelled() || (!image.isNull() && cancelOfThisThread() && cancelOfThisThread()()))
        return cancelled();
    return image;
}

QImage PhotoReader::readWithQt(QIODevice &file)
{
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    static std::once_flag raised;
    std::call_once(raised, allowLargePhotos);
    if (!reader.canRead())
        return failed(QStringLiteral("Not a picture: %1 (%2)").arg(m_path, reader.errorString()));
    const bool jpeg = reader.format() == "jpeg";
    const QSize stored = reader.size();
    // libjpeg's own reading of a JPEG's header, made only where it decides: it tells a frame too
    // large to decode (Qt's reader finds no size there, and later calls it damage) and what a
    // file of several scans holds; the stored previews every frame reads need none of it.
    std::optional<JpegDecoder::Header> header;
    bool headerRead = false;
    const auto severalScans = [&] {
        if (!headerRead) {
            header = jpeg ? JpegDecoder::header(m_path) : std::nullopt;
            headerRead = true;
        }
        return header && header->heldBytes > 0;
    };
    if (jpeg && (!stored.isValid() || qint64(stored.width()) * stored.height() >= kPixelsWithinAnyBound)) {
        severalScans();
        const QString refusal = header ? jpegRefusal(m_path, *header) : QString();
        if (!refusal.isEmpty())
            return failed(refusal);
    }
    // Scans that cannot cover most of the frame would be decoded into the grey of its header's
    // size, and each later read would pay for that again. The walk passes over every byte of
    // the file, so it is made once a reader.
    if (jpeg && !m_integrity)
        m_integrity = JpegIntegrity::dataOf(m_path);
    const JpegIntegrity::Data data = jpeg ? *m_integrity : JpegIntegrity::Data();
    if (data.mostCovered < kIntactShare)
        return failed(incomplete(m_path));
    // Qt's reader says nothing when the data of a file of inks runs out, and takes every such
    // file's inks to be Adobe's: only the bounded decoder reads them, as it reads files of
    // several scans.
    const auto byDecoder = [&] { return data.inks || severalScans(); };
    const QImageIOHandler::Transformations turn = reader.transformation();
    if (stored.isValid() && tooLarge(stored)) {
        if (jpeg)
            return readLargeJpeg(stored, turn, data.cutShort());
        return failed(QStringLiteral("Cannot read %1: %2 × %3 pixels is more than 100 megapixels")
                          .arg(m_path)
                          .arg(stored.width())
                          .arg(stored.height()));
    }
    if (!jpeg && stored.isValid()) {
        const QImage::Format format = reader.imageFormat();
        const bool tiff = reader.format() == "tiff";
        const TiffStrips::Found strips = tiff ? TiffStrips::of(m_path) : TiffStrips::Found();
        // Its decoder would find that only after taking what the strip claims.
        if (strips.pastTheEnd)
            return failed(cutOrDamaged(m_path, QStringLiteral("a strip of its picture runs past the end of the file")));
        QString refusal = allocationRefusal(m_path, stored, format);
        if (refusal.isEmpty())
            refusal = stripRefusal(m_path, stored, format, strips);
        if (!refusal.isEmpty())
            return failed(refusal);
    }
    // A JPEG cut short is read whole, so that the grey the decoder fills its missing part
    // with is found and left out before any cut.
    const bool cutShort = data.cutShort() || m_dataRanOut;
    // A region is in upright terms; the decoder clips before it turns, so turned photos are
    // read whole and cut afterwards, as are photos of inks.
    if (!stored.isValid() || cutShort
        || (!m_region.isEmpty() && (turn != QImageIOHandler::TransformationNone || data.inks))) {
        QImage image = readWhole(reader, byDecoder(), turn);
        if (image.isNull())
            return image;
        return partOfWhole(std::move(image), cutShort);
    }
    // The limit applies to the upright picture; the decoder scales before it turns.
    const QSize limit = turn.testFlag(QImageIOHandler::TransformationRotate90) ? m_limit.transposed() : m_limit;
    if (jpeg && m_region.isEmpty()) {
        // A file of several scans or of inks the library cannot decode is not handed to Qt's
        // reader, which would be as long failing on it. One found cut short only by its decode
        // gives a reader that keeps the whole picture that decode's whole, not a decode more.
        QImage whole;
        const std::optional<QImage> decoded =
            decodeJpeg(fittedInside(stored, limit), turn, byDecoder, m_keepWhole ? &whole : nullptr);
        if (!decoded)
            return {};
        if (!whole.isNull())
            return partOfWhole(std::move(whole), true);
        // At its stored size the decode gives a file of several scans or of inks cut short whole,
        // its missing part filled: that picture is the one to cut, not a decode more.
        if (!decoded->isNull() && m_dataRanOut)
            return partOfWhole(*decoded, true);
        if (!decoded->isNull())
            return *decoded;
        if (m_dataRanOut)
            return readWithQt(); // again, read whole as a JPEG cut short
    }
    QSize part = stored;
    if (!m_region.isEmpty()) {
        const QRect clip = m_region.intersected(QRect(QPoint(0, 0), stored));
        if (clip.isEmpty())
            return failed(QStringLiteral("Nothing of %1 lies in the part asked for").arg(m_path));
        reader.setClipRect(clip);
        part = clip.size();
    }
    if (!m_limit.isEmpty()) {
        const QSize fitted = fittedInside(part, limit);
        if (fitted != part)
            reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    if (image.isNull())
        return failed(unreadable(m_path, reader));
    return image;
}

QImage PhotoReader::readWhole(QImageReader &reader, bool byDecoder, QImageIOHandler::Transformations turn)
{
    if (byDecoder) {
        const std::optional<QImage> decoded = decodeJpeg({}, turn);
        if (!decoded)
            return {};
        if (!decoded->isNull())
            return *decoded;
    }
    QImage image = reader.read();
    if (image.isNull())
        return failed(unreadable(m_path, reader));
    return image;
}

QImage PhotoReader::readLargeJpeg(const QSize &stored, QImageIOHandler::Transformations turn, bool cutShort)
{
    // A JPEG cut short is read whole to find the grey its decoder fills the rest with, which a
    // photo this large cannot be.
    if (cutShort)
        return failed(incomplete(m_path));
    const QSize upright = turn.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    const QRect whole(QPoint(0, 0), upright);
    const QRect part = m_region.isEmpty() ? whole : m_region.intersected(whole);
    if (part.isEmpty())
        return failed(QStringLiteral("Nothing of %1 lies in the part asked for").arg(m_path));
    const QSize wanted = fittedInside(part.size(), m_limit);
    // The least reduction that brings the photo within the bound, or more while the part still
    // covers the size asked for. An eighth of any JPEG the decoder reads is within it.
    int by = 1;
    while (by < 8 && tooLarge(reducedBy(stored, by)))
        by *= 2;
    while (by < 8 && part.width() / (by * 2) >= wanted.width() && part.height() / (by * 2) >= wanted.height())
        by *= 2;
    std::optional<QImage> decoded = decodeJpeg(reducedBy(stored, by), turn);
    if (!decoded)
        return {};
    if (m_dataRanOut)
        return failed(incomplete(m_path));
    if (decoded->isNull())
        return failed(QStringLiteral("Cannot read %1: %2 × %3 pixels is more than 100 megapixels, and its colours "
                                     "do not decode reduced")
                          .arg(m_path)
                          .arg(stored.width())
                          .arg(stored.height()));
    QImage image = *std::move(decoded);
    // The part in the reduced picture's pixels.
    const double across = double(image.width()) / upright.width(), down = double(image.height()) / upright.height();
    const QRect reducedPart =
        QRectF(part.x() * across, part.y() * down, part.width() * across, part.height() * down)
            .toAlignedRect()
            .intersected(image.rect());
    if (reducedPart != image.rect())
        image = image.copy(reducedPart);
    // Never enlarged: a photo asked for whole comes at its reduced size.
    const QSize size = wanted.width() <= image.width() && wanted.height() <= image.height()
                           ? wanted
                           : fittedInside(image.size(), m_limit);
    if (size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage PhotoReader::partOfWhole(QImage image, bool cutShort)
{
    QRect usable = image.rect();
    // The whole read's own decode may be the first to find the data running out.
    if (cutShort || m_dataRanOut) {
        image = std::move(image).convertToFormat(kFormat);
        usable = intactRectOf(image);
        if (usable.isEmpty())
            return {};
    }
    if (m_keepWhole) {
        m_whole = (usable == image.rect() ? std::move(image) : image.copy(usable)).convertToFormat(kFormat);
        image = m_whole;
        usable = image.rect();
    }
    return cutAndFitted(std::move(image), usable);
}

QImage PhotoReader::cutAndFitted(QImage image, const QRect &usable)
{
    const QRect clip = m_region.isEmpty() ? usable : m_region.intersected(usable);
    if (clip.isEmpty())
        return failed(QStringLiteral("Nothing of %1 lies in the part asked for").arg(m_path));
    if (clip != image.rect())
        image = image.copy(clip);
    const QSize fitted = fittedInside(image.size(), m_limit);
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage PhotoReader::readHeif()
{
    std::unique_ptr<heif_context, HeifFree> context(heif_context_alloc());
    if (!context)
        return failed(QStringLiteral("Out of memory reading %1").arg(m_path));
    heif_error error = heif_context_read_from_file(context.get(), QFile::encodeName(m_path).constData(), nullptr);
    if (error.code != heif_error_Ok)
        return failed(unreadable(m_path, error));
    heif_image_handle *rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HeifFree> handle(rawHandle);
    if (error.code != heif_error_Ok)
        return failed(unreadable(m_path, error));
    const int storedWidth = heif_image_handle_get_width(handle.get());
    const int storedHeight = heif_image_handle_get_height(handle.get());
    if (tooLarge(storedWidth, storedHeight))
        return failed(QStringLiteral("Cannot read %1: %2 × %3 pixels is more than 100 megapixels")
                          .arg(m_path)
                          .arg(storedWidth)
                          .arg(storedHeight));
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    // libheif applies the stored rotation and mirroring itself while decoding.
    heif_image *rawImage = nullptr;
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    std::unique_ptr<heif_image, HeifFree> decoded(rawImage);
    if (error.code != heif_error_Ok)
        return failed(unreadable(m_path, error));
    int stride = 0;
    const uint8_t *data = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!data || width <= 0 || height <= 0)
        return failed(QStringLiteral("Cannot decode %1: no pixels").arg(m_path));
    const QImage view(data, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QImage image = view.convertToFormat(kFormat); // a copy: the view dies with the decoded image
    if (image.isNull())
        return failed(QStringLiteral("Out of memory reading %1").arg(m_path));
    const QRect whole = image.rect();
    return cutAndFitted(std::move(image), whole);
}

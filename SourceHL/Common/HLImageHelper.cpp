#include "SourceHL/Common/HLImageHelper.h"

#include "Platform/Imaging/JpegEncoder.h"
#include "Platform/Imaging/JpegIntegrity.h"
#include "Platform/Imaging/ParallelRows.h"
#include "Platform/Imaging/PhotoReader.h"
#include "Platform/Imaging/PixelPool.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

void static_validate_object(const QString &object)
{
    HL_ASSERT(!object.isNull(), "bad obj");
}

void static_validate_min_max(float value, float minimum, float maximum)
{
    HL_ASSERT(minimum <= value && value <= maximum, "bad value");
}

void static_validate_size(QSizeF size)
{
    HL_ASSERT(size.width() > 0 && size.height() > 0, "bad size");
}

void static_validate_crop_ratio_rect(QRectF rect)
{
    const float x = float(rect.x()), y = float(rect.y()), w = float(rect.width()), h = float(rect.height());
    HL_ASSERT(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= 1 && y + h <= 1, "bad rect");
}

namespace {

// Draws the whole of image into target; reductions are averaged first, which the painter's
// bilinear sampling alone would alias.
void drawWhole(QPainter &painter, const QImage &image, const QRectF &target)
{
    const QSize reduced(std::max(1, qRound(target.width())), std::max(1, qRound(target.height())));
    if (reduced.width() < image.width() || reduced.height() < image.height())
        painter.drawImage(target, image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        painter.drawImage(target, image);
}

QImage redrawn(const QImage &image, QSizeF size)
{
    // A reduction lands on whole pixels: the averaged image is the picture itself, without
    // a painter pass to copy it.
    const QSize whole(std::max(1, int(std::min(size.width(), double(INT_MAX)))),
                      std::max(1, int(std::min(size.height(), double(INT_MAX)))));
    if (whole.width() < image.width() || whole.height() < image.height())
        return image.scaled(whole, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return HLImageHelper::hlImageOf(size, [&](QPainter &painter, const QRectF &rect) {
        drawWhole(painter, image, rect);
    });
}

// Whether pixels of this stored format can be anything but opaque (palettes may hold
// transparent entries).
bool mayBeTransparent(QImage::Format stored)
{
    const QPixelFormat pixel = QImage::toPixelFormat(stored);
    return stored == QImage::Format_Invalid || pixel.colorModel() == QPixelFormat::Indexed
           || pixel.alphaUsage() == QPixelFormat::UsesAlpha;
}

// A second name (hard link) for a file the program owns and never writes again, else a copy.
// Only a regular file gets one: a symbolic link would lead to a file that is not ours.
bool linkOrCopy(const QString &from, const QString &to, QString *error)
{
    const QByteArray name = QFile::encodeName(from);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode)
        && ::link(name.constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    QFile file(from);
    if (!file.copy(to)) {
        *error = QStringLiteral("Cannot write %1: %2").arg(to, file.errorString());
        return false;
    }
    return true;
}

// The photo reader's picture, whose upright size is upright, at the size hlLimitInsideImageOf
// gives for limit: decoded straight at it where the format reduces while decoding (JPEG), then
// averaged onto it when the decoder lands a pixel off. The reader says why when it is null.
QImage reducedInside(PhotoReader &reader, QSize upright, QSizeF limit)
{
    // The box fitted, cut to whole pixels.
    const QSizeF inside = HLImageHelper::maxInsideSize(QSizeF(upright), limit);
    const QSize reduced(std::max(1, int(inside.width())), std::max(1, int(inside.height())));
    reader.setLimit(reduced);
    QImage picture = reader.read();
    if (!picture.isNull() && picture.size() != reduced)
        picture = picture.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

// The photo reader's whole picture; the reader says why when it is null.
QImage wholeOf(PhotoReader &reader)
{
    reader.setLimit({});
    return reader.read();
}

bool writePicture(const QImage &image, const QString &path, bool png, float quality, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    if (png) {
        QImageWriter writer(&file, "png");
        if (!writer.write(image)) {
            *error = QStringLiteral("Cannot write %1: %2").arg(path, writer.errorString());
            file.cancelWriting();
            return false;
        }
    } else {
        // Our own writer: its files let a jump's decode share one picture's rows among threads.
        const QByteArray jpeg = JpegEncoder::encode(image, qRound(quality * 100));
        if (jpeg.isEmpty() || file.write(jpeg) != jpeg.size()) {
            const QString reason =
                jpeg.isEmpty() ? QStringLiteral("the picture could not be encoded") : file.errorString();
            *error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A JPEG is kept byte for byte, as a second name of path where the file system allows:
// re-encoding it would cost time and lose detail, and the turn its camera recorded is applied
// wherever it is read. It is still decoded once, which proves it whole; straight at the
// preview's size when one is needed, as JPEG reduces while decoding (one of several scans at
// its full size, averaged down as its rows come, as only that decode can find it cut short and
// then gives the whole picture kept of it). The photo reader's rule
// decides whether it can be decoded at all, before anything is written. Nothing, and nothing
// written, for one the decode finds cut short: only the part that decoded is kept of it, which
// the reader then holds whole where its decode made it, and its warning says why.
std::optional<QSizeF> keptJpeg(PhotoReader &reader, const QString &path, QSize upright, const QString &sourcePath,
                               const std::function<QString()> &previewPath, float compress, QSizeF limit,
                               QString *error)
{
    QString reason;
    auto failed = [&] {
        if (error)
            *error = reason;
        return QSizeF(0, 0);
    };
    const bool reduce = upright.width() > limit.width() && upright.height() > limit.height();
    const QImage picture = reduce ? reducedInside(reader, upright, limit) : wholeOf(reader);
    reason = reader.errorString();
    // A reduction may be Qt's, which passes over data that runs out and fills the rest grey: a
    // side of that grey is looked into at the full size, which the bounded decoder reads.
    if (reduce && reader.warning().isEmpty() && !picture.isNull()
        && JpegIntegrity::intactRect(picture) != picture.rect())
        wholeOf(reader);
    if (!reader.warning().isEmpty())
        return std::nullopt;
    if (picture.isNull())
        return failed();
    if (!linkOrCopy(path, sourcePath, &reason))
        return failed();
    if (reduce && !writePicture(picture, previewPath(), false, compress, &reason)) {
        QFile::remove(sourcePath);
        return failed();
    }
    if (error)
        error->clear();
    return QSizeF(upright);
}

} // namespace

QImage HLImageHelper::hlImageOf(QSizeF size, const DrawBlock &drawBy)
{
    static_validate_size(size);
    static_validate_object(drawBy);
    // At least one pixel: a size below one point still makes a picture.
    const int width = std::max(1, int(std::min(size.width(), double(INT_MAX))));
    const int height = std::max(1, int(std::min(size.height(), double(INT_MAX))));
    QImage image = PixelPool::shared().image(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    drawBy(painter, QRectF(0, 0, width, height));
    return image;
}

QSizeF HLImageHelper::hlValidate(const QString &path, const PathBlock &source, const PathBlock &preview,
                                 float compress, QSizeF limit, QString *error, QString *warning,
                                 std::optional<JpegIntegrity::Data> *keptData)
{
    static_validate_object(path);
    static_validate_object(source);
    static_validate_object(preview);
    static_validate_min_max(compress, 0, 1);
    QString reason;
    auto failed = [&] {
        if (error)
            *error = reason;
        return QSizeF(0, 0);
    };
    if (keptData)
        keptData->reset();
    const QString name = QFileInfo(path).fileName();
    QImageReader probe(path);
    probe.setDecideFormatFromContent(true);
    const QSize stored = probe.size();
    // A JPEG's data is walked once an import, and every read of it told what the walk found.
    const bool jpeg = probe.format() == "jpeg";
    const JpegIntegrity::Data checked = jpeg ? JpegIntegrity::dataOf(path) : JpegIntegrity::Data();
    PhotoReader reader(path);
    if (jpeg)
        reader.setIntegrity(checked);
    reader.setKeepWhole(true);
    if (jpeg && stored.isValid() && !checked.cutShort()) {
        const bool turned = probe.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        if (const auto kept = keptJpeg(reader, path, turned ? stored.transposed() : stored, source(name),
                                       [&] { return preview(name); }, compress, limit, error)) {
            if (warning)
                warning->clear();
            if (keptData && !kept->isEmpty())
                *keptData = checked;
            return *kept;
        }
    }
    // A JPEG the decode found cut short is not decoded again: its part that decoded is kept.
    QImage picture = reader.wholePicture();
    if (picture.isNull())
        picture = wholeOf(reader);
    if (warning)
        *warning = reader.warning();
    reason = reader.errorString();
    if (picture.isNull())
        return failed();
    // Transparency would turn black in a JPEG; such photos are kept as PNG.
    const bool png = mayBeTransparent(probe.imageFormat()) && HLImageHelper::hasTransparency(picture);
    const QString sourcePath = source(name);
    if (!writePicture(picture, sourcePath, png, std::max(compress, kSourceQuality), &reason))
        return failed();
    const QImage reduced = hlLimitInsideImageOf(picture, limit);
    if (reduced.cacheKey() != picture.cacheKey() && !writePicture(reduced, preview(name), png, compress, &reason)) {
        QFile::remove(sourcePath);
        return failed();
    }
    if (error)
        error->clear();
    return QSizeF(picture.size());
}

bool HLImageHelper::hlRemakePreview(const QString &source, const QString &preview, float compress, QSizeF limit,
                                    QString *error)
{
    static_validate_object(source);
    static_validate_object(preview);
    static_validate_min_max(compress, 0, 1);
    static_validate_size(limit);
    QString reason;
    auto failed = [&] {
        if (error)
            *error = reason;
        return false;
    };
    QImageReader probe(source);
    probe.setDecideFormatFromContent(true);
    probe.setAutoTransform(true);
    QSize upright = probe.size();
    if (!upright.isValid()) {
        reason = QStringLiteral("Cannot read %1: %2").arg(source, probe.errorString());
        return failed();
    }
    if (probe.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        upright.transpose();
    if (upright.width() <= limit.width() || upright.height() <= limit.height()) {
        // A photo this small has no preview: it shows from its source.
        if (QFileInfo::exists(preview) && !QFile::remove(preview)) {
            reason = QStringLiteral("Cannot remove %1").arg(preview);
            return failed();
        }
        return true;
    }
    PhotoReader reader(source);
    const QImage picture = reducedInside(reader, upright, limit);
    reason = reader.errorString();
    if (picture.isNull())
        return failed();
    // Transparency would turn black in a JPEG, as in hlValidate.
    const bool png = mayBeTransparent(probe.imageFormat()) && HLImageHelper::hasTransparency(picture);
    if (!writePicture(picture, preview, png, compress, &reason))
        return failed();
    if (error)
        error->clear();
    return true;
}

QImage HLImageHelper::hlGradientImageOf(QSizeF size, const QColor &start, const QColor &end, float angle)
{
    static_validate_size(size);
    return hlImageOf(size, [&](QPainter &painter, const QRectF &rect) {
        // The gradient line runs through the centre at the angle (y-up, so flipped here) and
        // reaches the corners.
        const double radians = angle * M_PI / 180.0;
        const QPointF along(std::cos(radians), -std::sin(radians));
        const double half = (std::abs(rect.width() * along.x()) + std::abs(rect.height() * along.y())) * 0.5;
        QLinearGradient gradient(rect.center() - along * half, rect.center() + along * half);
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        painter.fillRect(rect, gradient);
    });
}

QImage HLImageHelper::hlCroppedImageOf(const QImage &image, const QRectF &ratio)
{
    static_validate_crop_ratio_rect(ratio);
    if (ratio == QRectF(0, 0, 1, 1))
        return image;
    const QSizeF size(float(image.width()) * float(ratio.width()), float(image.height()) * float(ratio.height()));
    const QRectF whole = croppedDrawRect(QSizeF(image.size()), ratio);
    return hlImageOf(size, [&](QPainter &painter, const QRectF &rect) {
        painter.drawImage(flipped(whole, rect.height()), image);
    });
}

QImage HLImageHelper::hlMaxInsideImageOf(const QImage &image, QSizeF box)
{
    static_validate_size(box);
    if (QSizeF(image.size()) == box)
        return image;
    return redrawn(image, maxInsideSize(QSizeF(image.size()), box));
}

QImage HLImageHelper::hlMinOutsideImageOf(const QImage &image, QSizeF box)
{
    static_validate_size(box);
    if (QSizeF(image.size()) == box)
        return image;
    return redrawn(image, minOutsideSize(QSizeF(image.size()), box));
}

QImage HLImageHelper::hlLimitInsideImageOf(const QImage &image, QSizeF box)
{
    static_validate_size(box);
    if (image.width() > box.width() && image.height() > box.height())
        return hlMaxInsideImageOf(image, box);
    return image;
}

QImage HLImageHelper::hlLimitOutsideImageOf(const QImage &image, QSizeF box)
{
    static_validate_size(box);
    if (image.width() > box.width() && image.height() > box.height())
        return hlMinOutsideImageOf(image, box);
    return image;
}

QImage HLImageHelper::hlLimitCroppedImageOf(const QImage &image, QSizeF box)
{
    static_validate_size(box);
    const QImage cut = hlCroppedImageOf(image, limitCroppedRatioRect(QSizeF(image.size()), box));
    return hlLimitOutsideImageOf(cut, box);
}

bool HLImageHelper::hasTransparency(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = argb.width();
    std::atomic<bool> found{false};
    // A row's alphas taken together: one look at each pixel, and a photo's rows all opaque.
    // The look runs at the speed of memory, so bands of rows share it out.
    ImagingThreads::forEachBand(argb.height(), width, [&](int begin, int end) {
        for (int y = begin; y < end && !found.load(std::memory_order_relaxed); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(argb.constScanLine(y));
            quint32 all = 0xff000000u;
            for (int x = 0; x < width; ++x)
                all &= line[x];
            if ((all & 0xff000000u) != 0xff000000u)
                found = true;
        }
    });
    return found;
}

QImage HLImageHelper::hlThumbnailOf(const QImage &image, QSizeF box)
{
    static_validate_size(box);
    const double across = double(image.width()) * box.height();
    const double down = double(image.height()) * box.width();
    if (across > kThumbnailStretch * down)
        return hlLimitCroppedImageOf(image, QSizeF(box.width() * kThumbnailStretch, box.height()));
    if (down > kThumbnailStretch * across)
        return hlLimitCroppedImageOf(image, QSizeF(box.width(), box.height() * kThumbnailStretch));
    return hlLimitOutsideImageOf(image, box);
}

QImage HLImageHelper::hlDragImageOf(const QImage &image, qint64 count, const QFont &font, const QColor &textColor,
                                    const QColor &background)
{
    if (count <= 1)
        return image;
    const QString text = QString::number(count);
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const double side = std::max(textSize.width(), textSize.height());
    const QImage badge = hlImageOf(QSizeF(side, side), [&](QPainter &painter, const QRectF &rect) {
        QPainterPath oval;
        oval.addEllipse(rect);
        painter.fillPath(oval, background);
        painter.setClipPath(oval);
        painter.setFont(font);
        painter.setPen(textColor);
        const QRectF place((rect.width() - textSize.width()) * 0.5, (rect.height() - textSize.height()) * 0.5,
                           textSize.width(), textSize.height());
        painter.drawText(place, Qt::AlignCenter, text);
    });
    const QRectF badgeRect = dragBadgeRect(QSizeF(image.size()));
    return hlImageOf(QSizeF(image.size()), [&](QPainter &painter, const QRectF &rect) {
        painter.drawImage(rect, image);
        drawWhole(painter, badge, flipped(badgeRect, rect.height()));
    });
}

QSizeF HLImageHelper::maxInsideSize(QSizeF size, QSizeF box)
{
    const float r = float(size.width()) / float(size.height());
    const float t = float(box.width()) / float(box.height());
    if (r > t)
        return QSizeF(float(box.width()), float(box.width()) / r);
    return QSizeF(float(box.height()) * r, float(box.height()));
}

QSizeF HLImageHelper::minOutsideSize(QSizeF size, QSizeF box)
{
    const float r = float(size.width()) / float(size.height());
    const float t = float(box.width()) / float(box.height());
    if (r > t)
        return QSizeF(float(box.height()) * r, float(box.height()));
    return QSizeF(float(box.width()), float(box.width()) / r);
}

QRectF HLImageHelper::limitCroppedRatioRect(QSizeF size, QSizeF box)
{
    const float w = float(size.width()), h = float(size.height());
    const float r = w / h;
    const float t = float(box.width() / box.height());
    // Rounding may push the cut a hair past the picture; it never leaves it.
    const float cutWidth = t <= r ? std::min(w, h * t) : w;
    const float cutHeight = t <= r ? h : std::min(h, w / t);
    return QRectF((w - cutWidth) * 0.5f / w, (h - cutHeight) * 0.5f / h, cutWidth / w, cutHeight / h);
}

QRect HLImageHelper::pixelRectOf(QSizeF size, const QRectF &ratio)
{
    const int left = qRound(ratio.left() * size.width());
    const int right = qRound(ratio.right() * size.width());
    const int top = qRound((1.0 - ratio.bottom()) * size.height());
    const int bottom = qRound((1.0 - ratio.top()) * size.height());
    return QRect(left, top, right - left, bottom - top);
}

QRectF HLImageHelper::croppedDrawRect(QSizeF size, const QRectF &ratio)
{
    const float w = float(size.width()), h = float(size.height());
    return QRectF(-w * float(ratio.x()), -h * float(ratio.y()), w, h);
}

QRectF HLImageHelper::dragBadgeRect(QSizeF size)
{
    const double d = std::min(size.width(), size.height()) / 3.0;
    return QRectF(size.width() - 1.05 * d, 0.05 * d, d, d);
}

QRectF HLImageHelper::flipped(const QRectF &yUp, double height)
{
    return QRectF(yUp.x(), height - yUp.y() - yUp.height(), yUp.width(), yUp.height());
}

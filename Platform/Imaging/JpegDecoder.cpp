#include "Platform/Imaging/JpegDecoder.h"

#include "Platform/Imaging/PixelPool.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// The most pixels decoded whole before a pass that reduces them: a stored preview's.
constexpr qint64 kLargestReduced = 1600 * 1200;

struct ErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings are counted by the library (num_warnings); none is printed.
void silent(j_common_ptr) {}

// The largest power-of-two reduction whose picture still covers size (the decoder rounds its
// sides up, so a half of 675 rows is 338): decoding at other eighths is slower than decoding
// whole.
unsigned int reductionFor(const jpeg_decompress_struct &info, const QSize &size)
{
    if (size.isEmpty())
        return 1;
    for (const unsigned int reduction : {8u, 4u, 2u}) {
        if ((info.image_width + reduction - 1) / reduction >= unsigned(size.width())
            && (info.image_height + reduction - 1) / reduction >= unsigned(size.height()))
            return reduction;
    }
    return 1;
}

// Decodes into *picture. Keeps no object with a destructor in this frame: an error leaves it
// by longjmp. False when the library failed or warned.
bool decodeInto(jpeg_decompress_struct *info, ErrorManager *errors, const uchar *data, qint64 length,
                const QSize *size, QImage *picture)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_mem_src(info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info->jpeg_color_space != JCS_YCbCr && info->jpeg_color_space != JCS_RGB
        && info->jpeg_color_space != JCS_GRAYSCALE)
        return false;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info->out_color_space = JCS_EXT_BGRA;
#else
    info->out_color_space = JCS_EXT_ARGB;
#endif
    info->scale_num = 1;
    info->scale_denom = reductionFor(*info, *size);
    jpeg_calc_output_dimensions(info);
    // What is left to reduce after the decoder's own scaling is Qt's when it is more than a
    // quarter, or the picture is larger than a preview's: its reader scales the rows as they
    // come, where this would hold the whole larger picture first (the export's workers would
    // hold one each).
    const bool reduced = !size->isEmpty() && QSize(int(info->output_width), int(info->output_height)) != *size;
    if (reduced
        && (qint64(size->width()) * 4 < qint64(info->output_width) * 3
            || qint64(info->output_width) * info->output_height > kLargestReduced))
        return false;
    jpeg_start_decompress(info);
    *picture = PixelPool::shared().image(QSize(int(info->output_width), int(info->output_height)),
                                         QImage::Format_ARGB32_Premultiplied);
    if (picture->isNull())
        return false;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = picture->scanLine(int(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return errors->manager.num_warnings == 0;
}

} // namespace

QImage JpegDecoder::decode(const QString &path, const QSize &size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    const qint64 length = file.size();
    const uchar *data = file.map(0, length);
    if (!data)
        return {};
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave;
    errors.manager.output_message = silent;
    jpeg_create_decompress(&info);
    QImage picture;
    const bool decoded = decodeInto(&info, &errors, data, length, &size, &picture);
    jpeg_destroy_decompress(&info);
    if (!decoded)
        return {};
    if (size.isEmpty() || picture.size() == size)
        return picture;
    // Reducing by less than a quarter, a bilinear pass skips no pixel and takes a third of the
    // time of Qt's smooth scale, which would run on this thread alone.
    QImage fitted(size, QImage::Format_ARGB32_Premultiplied);
    if (fitted.isNull())
        return {};
    QPainter painter(&fitted);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(fitted.rect()), picture);
    return fitted;
}

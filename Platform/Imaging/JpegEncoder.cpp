#include "Platform/Imaging/JpegEncoder.h"

#include "Platform/Imaging/JpegErrors.h"

#include <QColorSpace>

#include <cstdlib>

namespace {

// Compresses image (grey or RGB32) into *out. Keeps no object with a destructor in this frame:
// an error leaves it by longjmp.
bool compressInto(jpeg_compress_struct *info, JpegErrors *errors, const QImage *image, int quality,
                  const QByteArray *profile, unsigned char **out, unsigned long *length)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_mem_dest(info, out, length);
    info->image_width = JDIMENSION(image->width());
    info->image_height = JDIMENSION(image->height());
    if (image->format() == QImage::Format_Grayscale8) {
        info->input_components = 1;
        info->in_color_space = JCS_GRAYSCALE;
    } else {
        info->input_components = 4;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        info->in_color_space = JCS_EXT_BGRX;
#else
        info->in_color_space = JCS_EXT_XRGB;
#endif
    }
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    info->restart_in_rows = 1;
    // The resolution and colour profile the picture came with, as Qt's writer keeps them.
    info->density_unit = 1;
    info->X_density = UINT16(qBound(1, qRound(image->dotsPerMeterX() * 0.0254), 65535));
    info->Y_density = UINT16(qBound(1, qRound(image->dotsPerMeterY() * 0.0254), 65535));
    jpeg_start_compress(info, TRUE);
    if (!profile->isEmpty())
        jpeg_write_icc_profile(info, reinterpret_cast<const JOCTET *>(profile->constData()),
                               unsigned(profile->size()));
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = const_cast<uchar *>(image->constScanLine(int(info->next_scanline)));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

QByteArray JpegEncoder::encode(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    // What has no colour is written grey; anything else as opaque RGB, transparent parts
    // black, as Qt's writer leaves them.
    const bool grey = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16
                      || (image.colorCount() > 0 && image.isGrayscale());
    const QImage rows = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (rows.isNull())
        return {};
    jpeg_compress_struct info;
    JpegErrors errors;
    errors.installOn(reinterpret_cast<jpeg_common_struct *>(&info));
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long length = 0;
    const QByteArray profile = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
    const bool compressed = compressInto(&info, &errors, &rows, qBound(0, quality, 100), &profile, &out, &length);
    jpeg_destroy_compress(&info);
    QByteArray bytes;
    if (compressed)
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(length));
    std::free(out);
    return bytes;
}

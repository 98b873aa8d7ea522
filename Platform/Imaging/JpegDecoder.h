#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Decodes a whole JPEG file with libjpeg-turbo straight into premultiplied ARGB32, reduced
// by the decoder's own scaling (halves, quarters, eighths) and, for pictures of a preview's
// size, a bilinear pass of less than a quarter to the exact size. Qt's reader decodes to RGB
// and converts every row afterwards, which costs a third of a preview's decode. As stored:
// the orientation the camera recorded is not applied.
class JpegDecoder
{
public:
    // The picture in path fitted to size (the stored size when empty). A null image for what
    // this decoder leaves to Qt's reader: larger reductions, CMYK files, damaged data,
    // anything that warned.
    static QImage decode(const QString &path, const QSize &size = {});
};

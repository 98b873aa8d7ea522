#pragma once

#include <QByteArray>
#include <QImage>

// Writes pictures as baseline JPEG with libjpeg-turbo, with a restart marker after every row
// of blocks: each row's data then stands on its own, and JpegDecoder reads a picture's rows
// on several threads at once. Chroma is halved both ways, and the resolution and colour
// profile are kept, as Qt's writer does.
class JpegEncoder
{
public:
    // The file's bytes for image at quality (0 to 100); empty when the library failed.
    static QByteArray encode(const QImage &image, int quality);
};

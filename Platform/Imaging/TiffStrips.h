#pragma once

#include <QString>
#include <QtGlobal>

// The strips (or tiles) of a TIFF file, as far as what its decoder holds goes: libtiff reads
// a compressed strip whole before it decodes it, so a photo stored as one compressed strip
// holds its file beside its picture.
class TiffStrips
{
public:
    // The bytes of the largest compressed strip or tile of the first picture in the TIFF file
    // at path; 0 for one stored uncompressed (read a part of a strip at a time), a file that
    // is no classic TIFF, or one whose sizes cannot be read.
    static qint64 largestCompressed(const QString &path);
};

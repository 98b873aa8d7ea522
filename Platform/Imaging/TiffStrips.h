#pragma once

#include <QString>
#include <QtGlobal>

// The strips (or tiles) of a TIFF file (classic or BigTIFF), as far as what its decoder holds
// goes: libtiff reads a compressed strip whole before it decodes it, so a photo stored as one
// compressed strip holds its file beside its picture. One stored uncompressed in one strip is
// read a part at a time (libtiff cuts it into strips of a few kilobytes).
class TiffStrips
{
public:
    // What the first picture's directory in the TIFF file at path says of its strips or tiles;
    // all zero and false for a file that is no TIFF or whose directory cannot be read.
    struct Found
    {
        // The bytes of the largest compressed strip or tile; 0 when stored uncompressed.
        qint64 largestCompressed = 0;
        // A strip or tile runs past the end of the file: the file is cut short or damaged.
        bool pastTheEnd = false;
    };
    static Found of(const QString &path);
};

#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// JPEG files cut short, as a failed copy or download leaves them: their data ends before
// the end-of-image marker, or before what its frame needs, and the decoder fills the part it
// never got with flat grey.
class JpegIntegrity
{
public:
    // What the decoder fills the part it never got with: mid grey, or in inks (CMYK, YCCK) the
    // dark grey their mid-grey inks make (63 or 64, stored inverted or not).
    static constexpr QRgb kGreyFill = qRgb(128, 128, 128), kInkFill = qRgb(64, 64, 64);

    // What a JPEG file's data holds, from its segments and the lengths of its scans alone.
    struct Data
    {
        // The data ends before the end-of-image marker.
        bool endsEarly = false;
        // The largest share of the picture its scans' data can cover: each block takes at
        // least a bit of a Huffman-coded scan that carries it, whatever it shows. A header
        // that claims more than its data holds falls short of 1 whatever the file ends with;
        // a photo's own detail takes far more, so one cut later shows only in its decode. It
        // is 1 where that cannot be told (arithmetic coding, a file this does not understand).
        double mostCovered = 1.0;

        // Its frame holds four components, inks (CMYK or YCCK).
        bool inks = false;

        bool cutShort() const { return endsEarly || mostCovered < 1.0; }
        QRgb fill() const { return inks ? kInkFill : kGreyFill; }
    };
    // Walks every byte of the file (some milliseconds for a camera's photo of several MB):
    // callers check a file once and pass what it found along.
    static Data dataOf(const QString &path);
    // The part of a decoded picture left when the fill along one of its sides (the bottom as
    // stored, wherever turning the picture upright put it) is cut away; the whole picture when
    // there is none.
    static QRect intactRect(const QImage &picture, QRgb fill = kGreyFill);
};

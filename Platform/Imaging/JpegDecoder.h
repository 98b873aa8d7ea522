#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// Decodes a whole JPEG file with libjpeg-turbo straight into premultiplied ARGB32, reduced
// by the decoder's own scaling (halves, quarters, eighths) and, for pictures of a preview's
// size, a bilinear pass of less than a quarter to the exact size. Qt's reader decodes to RGB
// and converts every row afterwards, which costs a third of a preview's decode. As stored:
// the orientation the camera recorded is not applied.
class JpegDecoder
{
public:
    // The longest side the decoder reads (libjpeg's JPEG_MAX_DIMENSION).
    static constexpr int kLongestSide = 65500;

    // What decoding a JPEG takes, from its header alone.
    struct Header
    {
        QSize stored;
        // A side longer than kLongestSide: the file cannot be decoded.
        bool tooLong = false;
        // What the decoder holds of its own whatever the size decoded at: a JPEG stored in
        // several scans keeps the coefficients of the whole photo. Zero for one of one scan.
        qint64 heldBytes = 0;
    };
    // Nothing when the file holds no JPEG header.
    static std::optional<Header> header(const QString &path);

    // Asked between rows, and between the passes over a progressive file; true stops the
    // decode. May be asked from several threads at once.
    using Cancel = std::function<bool()>;
    enum class Outcome { Decoded, LeftToQt, Damaged, CutShort, Cancelled };

    // The picture in path fitted to size (the stored size when empty). A null image for what
    // this decoder leaves to Qt's reader (larger reductions of files of one scan in colour or
    // grey: outcome LeftToQt), for data the library cannot decode, a file of one scan that warned
    // or what would hold more than PhotoBounds allow (Damaged), when a scan's data ran out before
    // its picture was whole, whatever the file ends with (CutShort), and when cancel stopped it
    // (Cancelled). A file of several scans or of inks (CMYK, YCCK) that warned gives what decoded,
    // as Qt's reader does; one cut short only at its stored size, its missing part the fill
    // JpegIntegrity::Data names. Given wholeWhenCut, a file of several scans asked for reduced
    // is decoded at its stored size, its rows averaged down as they come (all its scans are read
    // before its first row, which tells whether its data ran out): one cut short then gives its
    // whole picture there, its missing part filled, for the caller to cut and reduce, and answers
    // a null image (CutShort), decoded once.
    static QImage decode(const QString &path, const QSize &size = {}, const Cancel &cancel = {},
                         Outcome *outcome = nullptr, QImage *wholeWhenCut = nullptr);

    // How many decodes this process has begun, of any outcome: tests see a photo decoded no
    // more often than its read needs.
    static int decodesBegun();
};

#pragma once

#include "Platform/Imaging/JpegIntegrity.h"

#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;
class QImageReader;

// Reads a photo file (JPEG, PNG, TIFF, GIF, BMP, WebP, HEIC/HEIF) into an upright picture:
// the orientation the camera recorded is applied. The format is found from the content, not
// the file name. Uses QImage only, so it may run on any thread. Every reader of photos goes
// through it, so one rule (PhotoBounds) sets what size of photo the program takes and how
// much decoding one may hold: a JPEG of more than 100 megapixels is decoded reduced, a photo
// the rule cannot decode is refused from its header, with the reason.
class PhotoReader
{
public:
    explicit PhotoReader(const QString &path);

    // Decodes no larger than limit, aspect kept (JPEG decodes reduced sizes natively); a
    // photo already inside it is read at its own size. An empty limit reads the full size.
    void setLimit(const QSize &limit);
    // Reads only this part of the upright photo (pixels, y down), clipped to the photo; the
    // limit then applies to the part. JPEG decodes just the rows and columns it covers (one in
    // inks, CMYK, is decoded whole). An empty region reads the whole photo.
    void setRegion(const QRect &region);
    // What JpegIntegrity found of the file, when its caller has checked it already: the reads
    // take it rather than walk the file again. Reads of a file it does not fit (one changed
    // since) fail or warn as the decoder finds it, as for any damaged file.
    void setIntegrity(const JpegIntegrity::Data &data);
    // Keeps the whole upright picture a read decodes on its way to a part or a reduction of it
    // (a JPEG cut short is decoded whole, then its missing part left out), for wholePicture():
    // one who needs both then decodes the photo once: a JPEG of several scans read reduced is
    // then decoded at its full size and averaged down, as only its decode can find it cut short.
    void setKeepWhole(bool keep);
    // The whole picture the last read kept, its missing part left out; null when it decoded none.
    QImage wholePicture() const;
    // What the reads found of a JPEG's data by walking it (or were told), for later reads of
    // the same file; nothing before a JPEG is read.
    std::optional<JpegIntegrity::Data> integrity() const { return m_integrity; }

    // Qt refuses decodes above its allocation limit (128 MB in Qt 6.4: about 33 megapixels).
    // Raised at start-up to what a 100-megapixel photo needs, of 16 bits a channel too, so large
    // camera photos decode; the first read raises it too. A photo of more pixels is decoded
    // reduced to at most that (JPEG), or refused before it is decoded (other formats), as is
    // one whose decode would take more than the limit, with that reason.
    static void allowLargePhotos();

    // While one lives, reads on its thread ask cancelled between the rows of a JPEG's decode
    // (and between a progressive JPEG's passes) and stop when it answers true; other formats,
    // and the JPEGs left to Qt's reader (regions and large reductions of files of one scan in
    // colour or grey), ask it on each read of the file and stop there. HEIC is read in one go.
    // It may be asked from several threads at once.
    class CancelScope
    {
    public:
        explicit CancelScope(std::function<bool()> cancelled);
        ~CancelScope();
        CancelScope(const CancelScope &) = delete;
        CancelScope &operator=(const CancelScope &) = delete;

    private:
        std::function<bool()> m_cancelled;
        const std::function<bool()> *m_outer;
    };

    // The upright photo in premultiplied ARGB32, or a null image when the file is missing,
    // empty, damaged or no picture; errorString() then says why. A JPEG cut short (its data
    // stops early, or its scans hold too little for its frame, whatever its last bytes) gives
    // the part that decoded when that is most of it, and warning() says so. A JPEG of more than
    // 100 megapixels comes at most at that, even when no limit is set.
    QImage read();
    QString errorString() const;
    QString warning() const;
    // Whether the last read stopped because its CancelScope asked it to.
    bool wasCancelled() const;

    // The upright size of the photo at path from its header alone; an invalid size when it
    // cannot be read.
    static QSize uprightSize(const QString &path);

    // One-call form of the above.
    static QImage load(const QString &path, const QSize &limit = {}, QString *error = nullptr,
                       const QRect &region = {}, QString *warning = nullptr);

private:
    QImage readHeif();
    // Through a file whose reads fail once the read's CancelScope answers true: Qt's reader
    // cannot be stopped otherwise, and ends at its next read.
    QImage readWithQt();
    QImage readWithQt(QIODevice &file);
    QImage failed(const QString &reason);
    QImage cancelled();
    // The JPEG fitted to size (empty: stored size) by the bounded decoder and turned upright;
    // a null image for one it leaves to Qt's reader, or for one cut short (m_dataRanOut set)
    // but at its stored size, when it has several scans or inks. Nothing, the read failed with
    // the reason, when cancelled or when its data is damaged, unless damageEnds answers false,
    // which leaves the damage to Qt's reader too. Given wholeWhenCut, one of several scans cut short
    // gives its whole upright picture there instead (JpegDecoder::decode).
    std::optional<QImage> decodeJpeg(const QSize &size, QImageIOHandler::Transformations turn,
                                     const std::function<bool()> &damageEnds = {}, QImage *wholeWhenCut = nullptr);
    // The whole upright picture, as a JPEG cut short or a turned photo's region needs it. A JPEG
    // of several scans is decoded by the bounded decoder (byDecoder): Qt's reader could not be
    // stopped and takes many times as long over a damaged one; so is one of inks, whose cut Qt's
    // reader would not tell. Null, the reason set, when it fails.
    QImage readWhole(QImageReader &reader, bool byDecoder, QImageIOHandler::Transformations turn);
    // A JPEG of more than the most pixels decoded: reduced by its decoder to at most that, or
    // to the size asked for where that is less; refused when cut short.
    QImage readLargeJpeg(const QSize &stored, QImageIOHandler::Transformations turn, bool cutShort);
    // The part of a JPEG cut short that decoded, with the warning set; an empty rect, with
    // the error set, when too little of it did.
    QRect intactRectOf(const QImage &picture);
    // The part asked for of a whole upright picture, fitted inside the limit: of its intact
    // part, with the warning set, when cutShort or the decode found the data running out; the
    // picture kept when asked. Null, the error set, when too little of it decoded.
    QImage partOfWhole(QImage image, bool cutShort);
    // The region cut out of the usable part of a whole upright picture, then fitted inside
    // the limit.
    QImage cutAndFitted(QImage image, const QRect &usable);

    QString m_path;
    std::optional<JpegIntegrity::Data> m_integrity;
    bool m_keepWhole = false;
    QImage m_whole;
    QSize m_limit;
    QRect m_region;
    QString m_error;
    QString m_warning;
    bool m_cancelled = false;
    // The JPEG decoder found a scan's data ended before its picture was whole.
    bool m_dataRanOut = false;
};

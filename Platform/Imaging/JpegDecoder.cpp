#include "Platform/Imaging/JpegDecoder.h"

#include "Platform/Foundation/HLThreads.h"
#include "Platform/Imaging/JpegErrors.h"
#include "Platform/Imaging/JpegIntervals.h"
#include "Platform/Imaging/ParallelRows.h"
#include "Platform/Imaging/PhotoBounds.h"
#include "Platform/Imaging/PixelPool.h"

#include <QFile>
#include <QPainter>

#include <jerror.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

static_assert(JpegDecoder::kLongestSide == JPEG_MAX_DIMENSION);

namespace {

// The most pixels decoded whole before a pass that reduces them: a stored preview's.
constexpr qint64 kLargestReduced = 1600 * 1200;
// The least a thread's share of a picture read in runs holds: fewer rows or pixels, and the
// interval read above and below each run and the run's own header cost more than they save.
constexpr int kIntervalsPerRun = 4;
constexpr qint64 kPixelsPerRun = 128 * 1024;

// Stops a decode between rows and between the passes over a progressive file's scans: when
// cancel says so, or at the first warning, whose picture is left to Qt's reader anyway. A file
// of several scans or of inks is never left to it (see leftToQt): its damage is passed over, as
// Qt's reader passes over it.
struct Watch
{
    jpeg_progress_mgr progress{}; // first: the library hands back its address
    JpegErrors *errors = nullptr;
    const JpegDecoder::Cancel *cancel = nullptr;
    bool cancelled = false;
    bool passOverDamage = false;
    // A scan's data ended, at a marker or at the file's end, before its picture was whole.
    bool ranShort = false;

    // The library's own counting of warnings, noting those that say the data ran out.
    static void note(j_common_ptr info, int level)
    {
        if (level >= 0)
            return;
        const int code = info->err->msg_code;
        if (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF)
            reinterpret_cast<Watch *>(info->progress)->ranShort = true;
        ++info->err->num_warnings;
    }

    static void monitor(j_common_ptr info)
    {
        auto *watch = reinterpret_cast<Watch *>(info->progress);
        if (*watch->cancel && (*watch->cancel)()) {
            watch->cancelled = true;
            std::longjmp(watch->errors->jump, 1);
        }
        if (!watch->passOverDamage && info->err->num_warnings != 0)
            std::longjmp(watch->errors->jump, 1);
    }
};

// The decoder holds no more than the bound of its own: a larger need fails its decode, which
// never gets to fill gigabytes.
void prepare(jpeg_decompress_struct *info, JpegErrors *errors, Watch *watch, const JpegDecoder::Cancel *cancel)
{
    errors->installOn(reinterpret_cast<jpeg_common_struct *>(info));
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = long(PhotoBounds::kDecoderBytes);
    watch->errors = errors;
    watch->cancel = cancel;
    watch->progress.progress_monitor = Watch::monitor;
    info->progress = &watch->progress;
    errors->manager.emit_message = Watch::note;
}

// Reads the header alone; keeps no object with a destructor in this frame. False when the
// library failed; errors then holds its reason.
bool readHeaderOnly(jpeg_decompress_struct *info, JpegErrors *errors, const uchar *data, qint64 length)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_mem_src(info, data, static_cast<unsigned long>(length));
    return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
}

// Whether a header-read JPEG is stored in several scans, so that its decoder holds the
// coefficients of the whole photo (progressive files, and sequential ones of a scan a colour).
bool severalScans(const jpeg_decompress_struct &info)
{
    return info.progressive_mode || info.comps_in_scan < info.num_components;
}

// What the decoder keeps of a header-read file for its whole decode: a file of several scans
// holds every component's coefficients, in rows of whole units.
qint64 heldBytesOf(const jpeg_decompress_struct &info)
{
    if (!severalScans(info))
        return 0;
    qint64 bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info &component = info.comp_info[c];
        const auto roundedUp = [](qint64 value, qint64 step) { return (value + step - 1) / step * step; };
        bytes += roundedUp(component.width_in_blocks, component.h_samp_factor)
                 * roundedUp(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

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

// Whether a header-read JPEG is stored in inks (CMYK, or YCCK, which the library turns to CMYK).
bool ofInks(const jpeg_decompress_struct &info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Turns a row the library decoded in inks into pixels, in place. Adobe's writers, which mark
// their files, store inks inverted (0 is full ink), as Qt's reader takes every file to be.
void inksToPixels(const jpeg_decompress_struct &info, uchar *row)
{
    const bool inverted = info.saw_Adobe_marker;
    auto *pixel = reinterpret_cast<QRgb *>(row);
    for (const uchar *ink = row, *end = row + qsizetype(info.output_width) * 4; ink != end; ink += 4, ++pixel) {
        const int c = inverted ? ink[0] : 255 - ink[0], m = inverted ? ink[1] : 255 - ink[1];
        const int y = inverted ? ink[2] : 255 - ink[2], k = inverted ? ink[3] : 255 - ink[3];
        *pixel = qRgb(k * c / 255, k * m / 255, k * y / 255);
    }
}

// Reads the header of the JPEG in data and sets its output: colour order and the decoder's own
// reduction. Keeps no object with a destructor in this frame: an error leaves it by longjmp.
// False when the library failed, or for colours this decoder leaves to Qt's reader.
bool readHeader(jpeg_decompress_struct *info, JpegErrors *errors, const uchar *data, qint64 length,
                const QSize *size, unsigned int reduction)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_mem_src(info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info->jpeg_color_space != JCS_YCbCr && info->jpeg_color_space != JCS_RGB
        && info->jpeg_color_space != JCS_GRAYSCALE && !ofInks(*info))
        return false;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info->out_color_space = ofInks(*info) ? JCS_CMYK : JCS_EXT_BGRA;
#else
    info->out_color_space = ofInks(*info) ? JCS_CMYK : JCS_EXT_ARGB;
#endif
    info->scale_num = 1;
    info->scale_denom = reduction != 0 ? reduction : reductionFor(*info, *size);
    jpeg_calc_output_dimensions(info);
    return true;
}

// Whether what is left to reduce after the decoder's own scaling is more than a quarter.
bool reducedMuchFurther(const jpeg_decompress_struct &info, const QSize &size)
{
    return qint64(size.width()) * 4 < qint64(info.output_width) * 3;
}

// What is left to reduce after the decoder's own scaling is Qt's when it is more than a
// quarter, or the picture is larger than a preview's: its reader scales the rows as they come,
// where this would hold the whole larger picture first (the export's workers would hold one
// each). Not a file of several scans: Qt's reader would hold its coefficients as well, could
// not be stopped, and takes many times as long over a damaged one. Nor one of inks: Qt's reader
// says nothing when its data runs out, and takes every file's inks to be Adobe's.
bool leftToQt(const jpeg_decompress_struct &info, const QSize &size)
{
    const bool reduced = !size.isEmpty() && QSize(int(info.output_width), int(info.output_height)) != size;
    return reduced && !severalScans(info) && !ofInks(info)
           && (reducedMuchFurther(info, size) || qint64(info.output_width) * info.output_height > kLargestReduced);
}

// Starts the decode of a header-read JPEG: a file of several scans is read whole here, so its
// Watch knows then whether its data ran out. Keeps no object with a destructor in this frame.
// False when the library failed or the decode was cancelled.
bool startDecode(jpeg_decompress_struct *info, JpegErrors *errors)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_start_decompress(info);
    return true;
}

// Sets a header-read JPEG to decode at its full size. Keeps no object with a destructor in this
// frame. False when the library failed.
bool setFullSize(jpeg_decompress_struct *info, JpegErrors *errors)
{
    if (setjmp(errors->jump))
        return false;
    info->scale_denom = 1;
    jpeg_calc_output_dimensions(info);
    return true;
}

// Decodes rows [0, skip + rows) of a header-read JPEG (started when started): the first skip
// into scratch, the rest into the rows from first on, stride apart. Keeps no object with a
// destructor in this frame. False when the library failed, or warned where its Watch does not
// pass over damage, or the decode was cancelled.
bool readRows(jpeg_decompress_struct *info, JpegErrors *errors, int skip, int rows, uchar *first,
              qsizetype stride, uchar *scratch, bool started = false)
{
    if (setjmp(errors->jump))
        return false;
    if (!started)
        jpeg_start_decompress(info);
    for (int row = 0; row < skip + rows; ++row) {
        JSAMPROW line = row < skip ? scratch : first + qsizetype(row - skip) * stride;
        if (jpeg_read_scanlines(info, &line, 1) != 1)
            return false;
        if (row >= skip && info->out_color_space == JCS_CMYK)
            inksToPixels(*info, line);
    }
    if (info->output_scanline == info->output_height)
        jpeg_finish_decompress(info);
    return errors->manager.num_warnings == 0 || reinterpret_cast<const Watch *>(info->progress)->passOverDamage;
}

// Decodes the rows of a started JPEG, each square of by × by pixels (fewer at the right and
// bottom edges) averaged into one pixel of the picture at bits, stride apart; row holds one
// decoded row, sums a total for each of the picture's bytes of a row, zero to begin with.
// Keeps no object with a destructor in this frame. False when the library failed or the decode
// was cancelled.
bool readRowsAveraged(jpeg_decompress_struct *info, JpegErrors *errors, int by, uchar *bits, qsizetype stride,
                      uchar *row, quint32 *sums)
{
    if (setjmp(errors->jump))
        return false;
    const int width = int(info->output_width), height = int(info->output_height);
    const int reduced = (width + by - 1) / by;
    for (int y = 0; y < height; ++y) {
        JSAMPROW line = row;
        if (jpeg_read_scanlines(info, &line, 1) != 1)
            return false;
        if (info->out_color_space == JCS_CMYK)
            inksToPixels(*info, line);
        for (int x = 0; x < width; x += by) {
            quint32 *sum = sums + x / by * 4;
            for (const uchar *pixel = row + x * 4, *end = row + std::min(width, x + by) * 4; pixel != end; pixel += 4) {
                sum[0] += pixel[0];
                sum[1] += pixel[1];
                sum[2] += pixel[2];
                sum[3] += pixel[3];
            }
        }
        if ((y + 1) % by != 0 && y + 1 != height)
            continue;
        uchar *out = bits + qsizetype(y / by) * stride;
        const quint32 rows = quint32(y % by + 1);
        for (int x = 0; x < reduced * 4; ++x) {
            const quint32 count = rows * quint32(std::min(by, width - x / 4 * by));
            out[x] = uchar((sums[x] + count / 2) / count);
            sums[x] = 0;
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

// A picture read in runs of restart intervals, a run to a thread.
struct Runs
{
    JpegIntervals intervals;
    int count = 0;
    int intervalRows = 0; // stored rows in each interval
};

// How a header-read picture is shared among threads, or nothing when one thread reads it whole:
// each restart interval must hold whole rows of the scan's units, and the picture be large.
std::optional<Runs> runsOf(const jpeg_decompress_struct &info, const uchar *data, qint64 length)
{
    if (info.restart_interval == 0 || info.progressive_mode)
        return std::nullopt;
    // One component's scan has blocks for units; several components' units span them all.
    const bool one = info.num_components == 1;
    const int unitWidth = one ? DCTSIZE : info.max_h_samp_factor * DCTSIZE;
    const int unitHeight = one ? DCTSIZE : info.max_v_samp_factor * DCTSIZE;
    const unsigned int unitsPerRow = (info.image_width + unitWidth - 1) / unitWidth;
    if (info.restart_interval % unitsPerRow != 0)
        return std::nullopt;
    const int intervalRows = int(info.restart_interval / unitsPerRow) * unitHeight;
    const qint64 intervals = (qint64(info.image_height) + intervalRows - 1) / intervalRows;
    const int wanted = int(std::min<qint64>({HLThreads::count(), intervals / kIntervalsPerRun,
                                             qint64(info.image_width) * info.image_height / kPixelsPerRun}));
    if (wanted <= 1)
        return std::nullopt;
    auto layout = JpegIntervals::of(data, length);
    if (!layout || layout->count() != intervals)
        return std::nullopt;
    return Runs{std::move(*layout), wanted, intervalRows};
}

// Reads runs into picture on the band threads. Each run reads the interval above it and the
// one below as well: a row's chroma is drawn from its neighbours', so its pixels come out as
// in the whole picture's decode.
bool readInRuns(const Runs &runs, const jpeg_decompress_struct &whole, QImage *picture,
                const JpegDecoder::Cancel &cancel, std::atomic<bool> *cancelled)
{
    const int scale = int(whole.scale_denom);
    const int intervals = runs.intervals.count();
    uchar *const bits = picture->bits();
    const qsizetype stride = picture->bytesPerLine();
    std::atomic<bool> failed{false};
    ImagingThreads::forEachBand(runs.count, kPixelsPerRun, [&](int begin, int end) {
        const int first = begin * intervals / runs.count, last = end * intervals / runs.count;
        const int from = std::max(0, first - 1), to = std::min(intervals, last + 1);
        const int top = from * runs.intervalRows;
        const QByteArray bytes =
            runs.intervals.run(from, to, std::min(int(whole.image_height), to * runs.intervalRows) - top);
        const int firstRow = first * runs.intervalRows / scale;
        const int rows = std::min(int(whole.output_height), last * runs.intervalRows / scale) - firstRow;
        std::vector<uchar> scratch(static_cast<size_t>(stride));
        jpeg_decompress_struct info;
        JpegErrors errors;
        Watch watch;
        prepare(&info, &errors, &watch, &cancel);
        const bool decoded =
            readHeader(&info, &errors, reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), nullptr,
                       whole.scale_denom)
            && info.output_width == whole.output_width
            && readRows(&info, &errors, (first - from) * runs.intervalRows / scale, rows, bits + firstRow * stride,
                        stride, scratch.data());
        jpeg_destroy_decompress(&info);
        if (watch.cancelled)
            *cancelled = true;
        if (!decoded)
            failed = true;
    });
    return !failed;
}

} // namespace

std::optional<JpegDecoder::Header> JpegDecoder::header(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return std::nullopt;
    const qint64 length = file.size();
    const uchar *data = file.map(0, length);
    if (!data)
        return std::nullopt;
    jpeg_decompress_struct info;
    JpegErrors errors;
    Watch watch;
    const Cancel never;
    prepare(&info, &errors, &watch, &never);
    std::optional<Header> header;
    if (readHeaderOnly(&info, &errors, data, length))
        header = Header{QSize(int(info.image_width), int(info.image_height)), false, heldBytesOf(info)};
    else if (errors.manager.msg_code == JERR_IMAGE_TOO_BIG) // the frame's size was read
        header = Header{QSize(int(info.image_width), int(info.image_height)), true, 0};
    jpeg_destroy_decompress(&info);
    return header;
}

namespace {

std::atomic<int> g_decodesBegun{0};

} // namespace

int JpegDecoder::decodesBegun()
{
    return g_decodesBegun.load();
}

QImage JpegDecoder::decode(const QString &path, const QSize &size, const Cancel &cancel, Outcome *outcome,
                          QImage *wholeWhenCut)
{
    ++g_decodesBegun;
    const auto answer = [outcome](Outcome said, QImage picture = {}) {
        if (outcome)
            *outcome = said;
        return picture;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return answer(Outcome::LeftToQt);
    const qint64 length = file.size();
    const uchar *data = file.map(0, length);
    if (!data)
        return answer(Outcome::LeftToQt);
    jpeg_decompress_struct info;
    JpegErrors errors;
    Watch watch;
    prepare(&info, &errors, &watch, &cancel);
    QImage picture;
    Outcome said = Outcome::LeftToQt;
    bool smoothly = false;
    if (readHeader(&info, &errors, data, length, &size, 0) && !leftToQt(info, size)) {
        smoothly = reducedMuchFurther(info, size);
        const bool several = severalScans(info);
        watch.passOverDamage = several || ofInks(info);
        const int by = int(info.scale_denom);
        if (wholeWhenCut && several && by > 1) {
            // Its scans are all read before a row comes: at its full size, its picture is made
            // whole when its data ran out, else averaged down as the rows come.
            if (setFullSize(&info, &errors) && startDecode(&info, &errors)) {
                const QSize full(int(info.output_width), int(info.output_height));
                const QSize reduced((full.width() + by - 1) / by, (full.height() + by - 1) / by);
                const bool whole = watch.ranShort;
                picture = PixelPool::shared().image(whole ? full : reduced, QImage::Format_ARGB32_Premultiplied);
                if (!picture.isNull()) {
                    std::vector<uchar> row(whole ? 0 : std::size_t(full.width()) * 4);
                    std::vector<quint32> sums(whole ? 0 : std::size_t(reduced.width()) * 4);
                    const bool decoded =
                        whole ? readRows(&info, &errors, 0, full.height(), picture.bits(), picture.bytesPerLine(),
                                         nullptr, true)
                              : readRowsAveraged(&info, &errors, by, picture.bits(), picture.bytesPerLine(),
                                                 row.data(), sums.data());
                    said = watch.cancelled ? Outcome::Cancelled
                           : whole         ? Outcome::CutShort
                           : decoded       ? Outcome::Decoded
                                           : Outcome::Damaged;
                }
            } else {
                said = watch.cancelled ? Outcome::Cancelled : Outcome::Damaged;
            }
        } else {
            picture = PixelPool::shared().image(QSize(int(info.output_width), int(info.output_height)),
                                                QImage::Format_ARGB32_Premultiplied);
        }
        if (said == Outcome::LeftToQt && !picture.isNull()) {
            const auto runs = runsOf(info, data, length);
            std::atomic<bool> cancelled{false};
            // A run that fails leaves the picture to one whole read, which finds the fault.
            const bool decoded =
                (runs && readInRuns(*runs, info, &picture, cancel, &cancelled))
                || (!cancelled
                    && readRows(&info, &errors, 0, int(info.output_height), picture.bits(), picture.bytesPerLine(),
                                nullptr));
            said = cancelled || watch.cancelled ? Outcome::Cancelled
                   : watch.ranShort             ? Outcome::CutShort
                   : decoded                    ? Outcome::Decoded
                                                : Outcome::Damaged;
        }
    }
    const QSize stored(int(info.image_width), int(info.image_height));
    jpeg_destroy_decompress(&info);
    // A file of several scans or of inks cut short gives what decoded, the rest its fill, at its
    // own size, or where it was decoded at its own size for another, as the whole picture asked
    // for.
    if (said == Outcome::CutShort && !picture.isNull() && watch.passOverDamage && picture.size() == stored) {
        if (size.isEmpty() || size == stored)
            return answer(said, picture);
        if (wholeWhenCut) {
            *wholeWhenCut = picture;
            return answer(said);
        }
    }
    if (said != Outcome::Decoded)
        return answer(said);
    if (size.isEmpty() || picture.size() == size)
        return answer(said, picture);
    if (smoothly) // a bilinear pass would skip pixels
        return answer(said, picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Reducing by less than a quarter, a bilinear pass skips no pixel and takes a third of the
    // time of Qt's smooth scale, which would run on this thread alone.
    QImage fitted(size, QImage::Format_ARGB32_Premultiplied);
    if (fitted.isNull())
        return answer(Outcome::LeftToQt);
    QPainter painter(&fitted);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(fitted.rect()), picture);
    return answer(said, fitted);
}

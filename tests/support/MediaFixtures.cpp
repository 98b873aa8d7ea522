/*
 * Makes media files for tests and reads back what they encode. Clips, tones and sweeps come from
 * ffmpeg's generated (lavfi) sources through runFFmpeg, and frameIndexOf and frameNumberOf decode
 * the frame patterns that makeIndexedClip and makeNumberedClip draw. setMp4Rotation patches a
 * track header in place. JPEGs are built with libjpeg, one row at a time, with its errors caught
 * by setjmp/longjmp, and EXIF orientation is spliced in by hand. HEIC goes through libheif, with
 * each of its handles held by a unique_ptr.
 */
#include "tests/support/MediaFixtures.h"

#include "tests/support/ChildProcess.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace MediaFixtures {

bool runFFmpeg(const QStringList &args)
{
    // The prepended flags overwrite an existing output, keep ffmpeg from reading stdin and cut its
    // log to errors; success means exit code 0 and nothing else.
    return ChildProcess::run("ffmpeg", QStringList{"-y", "-nostdin", "-loglevel", "error"} + args).exitCode == 0;
}

namespace {

// Shared by the column pattern makeNumberedClip draws and the reader, so frame numbers run from 0
// to 1023.
constexpr int kNumberBits = 10;

// A black lavfi colour source of the recipe's size, rate and length, whose luma geq sets per pixel
// from luma; chroma 128 keeps every frame grey.
bool makeGeneratedClip(const QString &path, const ClipRecipe &recipe, const QString &luma,
                       const QString &after = QString())
{
    // %6 takes after verbatim, so a non-empty after must begin with a comma to extend the same
    // filter chain.
    const QString video = QString("color=c=black:s=%1x%2:r=%3:d=%4,format=yuv420p,"
                                  "geq=lum='%5':cb=128:cr=128%6")
                              .arg(recipe.size.width())
                              .arg(recipe.size.height())
                              .arg(recipe.fps)
                              .arg(recipe.seconds)
                              .arg(luma, after);
    QStringList args{"-f", "lavfi", "-i", video};
    // Sound is a second lavfi input, added only when the recipe names an audio codec.
    if (!recipe.audioCodec.isEmpty()) {
        args << "-f" << "lavfi" << "-i"
             << QString("aevalsrc=0.5*sin(2*PI*%1*t):s=44100:c=stereo:d=%2").arg(recipe.toneHz).arg(recipe.seconds);
    }
    // Empty lists add no arguments; -t cuts the output to the recipe's length even when an input
    // runs longer.
    args << recipe.videoCodec << recipe.audioCodec << recipe.extra << "-t" << QString::number(recipe.seconds) << path;
    return runFFmpeg(args);
}

} // namespace

bool makeIndexedClip(const QString &path, const ClipRecipe &recipe)
{
    // Frame N gets studio luma 16 + 4N, so frame 10 is luma 56.
    return makeGeneratedClip(path, recipe, "16+4*N");
}

bool makeNumberedClip(const QString &path, const ClipRecipe &recipe)
{
    // Grain, as cameras record it, makes pictures of a realistic size: every one starts a
    // packet of its own in a program stream, as on discs and camcorders.
    return makeGeneratedClip(path, recipe,
                             QString("if(mod(floor(N/pow(2,floor(X*%1/W))),2),235,16)").arg(kNumberBits),
                             ",noise=alls=24:allf=t");
}

// Reads one sample per column at mid-height; a set bit gives the column's power of two.
int frameNumberOf(const QImage &image)
{
    if (image.isNull())
        return -1;
    int number = 0;
    for (int bit = 0; bit < kNumberBits; ++bit) {
        // The centre of column bit; for a width of 64, bit 0 samples x = 3 and bit 9 samples x =
        // 60.
        const int x = int((bit + 0.5) * image.width() / kNumberBits);
        // 128 lies between the black (16) and white (235) that were drawn, so grain and codec
        // drift don't flip a bit.
        if (qGray(image.pixel(x, image.height() / 2)) > 128)
            number |= 1 << bit;
    }
    return number;
}

int frameIndexOf(const QImage &image)
{
    if (image.isNull())
        return -1;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int cx = rgb.width() / 2;
    const int cy = rgb.height() / 2;
    double sum = 0;
    int count = 0;
    // Averages the up-to-8×8 block around the centre, clamped to the image, to smooth codec noise;
    // a non-null image always gives at least one sample.
    for (int y = std::max(0, cy - 4); y < std::min(rgb.height(), cy + 4); ++y) {
        for (int x = std::max(0, cx - 4); x < std::min(rgb.width(), cx + 4); ++x) {
            sum += qGray(rgb.pixel(x, y));
            ++count;
        }
    }
    const double grey = sum / count;
    // Studio-range luma 16 + 4i became full-range grey (Y − 16) × 255 / 219.
    return int(std::lround(grey * 219.0 / 255.0 / 4.0));
}

bool setMp4Rotation(const QString &path, int degrees)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // Takes the first "tkhd" in the file; the four bytes before it are the box's size field.
    const qsizetype tag = bytes.indexOf("tkhd");
    // The size field must fit before the tag, and a version 0 header's matrix ends 80 bytes past
    // the tag.
    if (tag < 4 || tag + 80 > bytes.size())
        return false;
    const qsizetype box = tag - 4;
    const int version = quint8(bytes[tag + 4]);
    // The fields before the matrix take 48 bytes in version 0; in version 1 the two times and the
    // duration are 64-bit, adding 12.
    const qsizetype matrix = box + (version == 1 ? 60 : 48);
    // The display matrix {a b u; c d v; x y w} in 16.16 (and 2.30 for the last column).
    const qint32 one = 0x10000;
    qint32 a = one, b = 0, c = 0, d = one;
    // Any degrees other than 90, 180 or 270 leaves the identity matrix, so the file is marked
    // unrotated.
    if (degrees == 90) {
        a = 0; b = one; c = -one; d = 0;
    } else if (degrees == 180) {
        a = -one; d = -one;
    } else if (degrees == 270) {
        a = 0; b = -one; c = one; d = 0;
    }
    // u, v and the translation stay zero; w is 1.0 in 2.30 fixed point.
    const qint32 values[9] = {a, b, 0, c, d, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        qToBigEndian(values[i], bytes.data() + matrix + 4 * i);
    // The whole buffer, the same size as before, is written back from the start.
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

bool makeTone(const QString &path, double seconds, int sampleRate, int channels, const QStringList &codec,
              double frequency, double amplitude)
{
    // Any count other than 1 or 6 is labelled stereo; 4 channels gives stereo.
    const QString layout = channels == 1 ? "mono" : channels == 6 ? "5.1" : "stereo";
    const QString source = QString("aevalsrc=%1*sin(2*PI*%2*t):s=%3:c=%4:d=%5")
                               .arg(amplitude)
                               .arg(frequency)
                               .arg(sampleRate)
                               .arg(layout)
                               .arg(seconds);
    QStringList args{"-f", "lavfi", "-i", source};
    args << codec << path;
    return runFFmpeg(args);
}

bool makeSilenceThenNoise(const QString &path, double seconds, const QStringList &codec)
{
    // The escaped commas keep if's arguments from splitting the filter graph; past half the length
    // each sample is random(0) − 0.5, within ±0.5.
    const QString source =
        QString("aevalsrc=if(lt(t\\,%1)\\,0\\,random(0)-0.5):s=44100:c=stereo:d=%2").arg(seconds / 2).arg(seconds);
    QStringList args{"-f", "lavfi", "-i", source};
    args << codec << path;
    return runFFmpeg(args);
}

bool makeSweep(const QString &path, double seconds, const QStringList &audioCodec, bool withVideo,
               const QStringList &videoCodec)
{
    // Phase 200t + 100t² gives a frequency of 200 + 200t Hz, so at t = 2 s the tone is at 600 Hz.
    QStringList args{"-f", "lavfi", "-i",
                     QString("aevalsrc=0.5*sin(2*PI*(200*t+100*t*t)):s=44100:c=stereo:d=%1").arg(seconds)};
    if (withVideo) {
        args << "-f" << "lavfi" << "-i" << QString("testsrc2=size=64x48:rate=25:d=%1").arg(seconds) << videoCodec;
    }
    args << audioCodec << "-t" << QString::number(seconds) << path;
    return runFFmpeg(args);
}

QImage halves(int width, int height, const QColor &left, const QColor &right)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    // The right half takes the odd pixel: width 5 fills 2 columns left and 3 right.
    painter.fillRect(width / 2, 0, width - width / 2, height, right);
    return image;
}

QByteArray jpegWithOrientation(const QImage &image, quint16 orientation, int quality)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Empty when Qt can't write JPEG; orientation 0 returns the plain encoding.
    if (!image.save(&buffer, "JPEG", quality))
        return {};
    return orientation == 0 ? jpeg : withOrientation(jpeg, orientation);
}

QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    // An 8-byte TIFF header followed by a single IFD carrying only the orientation tag.
    QByteArray tiff("II*\0\x08\0\0\0", 8);      // little-endian, first IFD at 8
    tiff.append("\x01\0", 2);                   // one entry
    tiff.append("\x12\x01\x03\0\x01\0\0\0", 8); // tag 0x0112, SHORT, count 1
    // The 4-byte value field holds the SHORT little-endian in its first two bytes, then padding.
    tiff.append(char(orientation & 0xff)).append(char(orientation >> 8)).append("\0\0", 2);
    tiff.append("\0\0\0\0", 4);                 // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes and the payload, not the marker.
    const int length = int(payload.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    // Assumes jpeg opens with its 2-byte start-of-image marker and puts APP1 right after it.
    return jpeg.left(2) + app1 + jpeg.mid(2); // right after the start-of-image marker
}

namespace {

// manager comes first so that the err pointer libjpeg hands to error_exit can be cast back to the
// whole struct to reach jump.
struct JpegFailure
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// How a fixture's JPEG is stored, beside libjpeg's defaults.
struct JpegShape
{
    J_COLOR_SPACE space = JCS_RGB;
    J_COLOR_SPACE stored = JCS_UNKNOWN; // libjpeg's choice for space when unknown
    bool adobeMarker = true;            // where libjpeg writes one (CMYK, YCCK)
    int components = 3;
    int quality = 75;
    bool progressive = false;
    bool scanPerComponent = false; // one sequential scan a component, as some writers store them
};

// Encodes the rows row(y) gives into the compressor; no object with a destructor in this frame,
// which an error leaves by longjmp. False when the library failed.
bool encodeRows(jpeg_compress_struct *info, JpegFailure *failure, unsigned char **bytes, unsigned long *length,
                const JpegShape &shape, const std::function<JSAMPLE *(int)> &row)
{
    // A libjpeg error jumps back here with a non-zero result; the caller still destroys the
    // compressor and frees any output.
    if (setjmp(failure->jump))
        return false;
    jpeg_mem_dest(info, bytes, length);
    jpeg_set_defaults(info);
    if (shape.stored != JCS_UNKNOWN)
        jpeg_set_colorspace(info, shape.stored);
    // libjpeg's defaults set the marker only for CMYK and YCCK; shape can turn it off but never
    // on.
    info->write_Adobe_marker = info->write_Adobe_marker && shape.adobeMarker;
    jpeg_set_quality(info, shape.quality, TRUE);
    if (shape.progressive)
        jpeg_simple_progression(info);
    // Lives in this frame through jpeg_finish_compress, since scan_info points to it; zeroed Ss,
    // Ah and Al with Se 63 make each scan one full sequential component.
    jpeg_scan_info scans[3] = {};
    if (shape.scanPerComponent) {
        for (int c = 0; c < 3; ++c) {
            scans[c].comps_in_scan = 1;
            scans[c].component_index[0] = c;
            scans[c].Se = 63;
        }
        info->scan_info = scans;
        info->num_scans = 3;
    }
    jpeg_start_compress(info, TRUE);
    // Asks row for each line from 0 upward; one buffer can serve every call, as each line is
    // compressed before the next is asked.
    while (info->next_scanline < info->image_height) {
        JSAMPROW line = row(int(info->next_scanline));
        jpeg_write_scanlines(info, &line, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

// A JPEG of size stored as shape says, its rows from row(y) (shape.components samples a
// pixel); empty when libjpeg failed.
QByteArray encodedJpeg(QSize size, const JpegShape &shape, const std::function<JSAMPLE *(int)> &row)
{
    jpeg_compress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    // A captureless lambda converts to the function pointer libjpeg wants; it leaves by longjmp
    // and never returns into the library.
    failure.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegFailure *>(common->err)->jump, 1);
    };
    jpeg_create_compress(&info);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = shape.components;
    info.in_color_space = shape.space;
    unsigned char *bytes = nullptr;
    unsigned long length = 0;
    const bool encoded = encodeRows(&info, &failure, &bytes, &length, shape, row);
    // Destroyed on both paths; the copy is made before the buffer that jpeg_mem_dest allocated is
    // released with free.
    jpeg_destroy_compress(&info);
    QByteArray jpeg = encoded ? QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length)) : QByteArray();
    std::free(bytes);
    return jpeg;
}

// One row of size's width in colour, three samples a pixel.
std::vector<JSAMPLE> flatRow(QSize size, const QColor &colour)
{
    // All lines share this row, since the colour is flat.
    std::vector<JSAMPLE> row(size_t(size.width()) * 3);
    for (size_t x = 0; x < row.size(); x += 3) {
        row[x] = JSAMPLE(colour.red());
        row[x + 1] = JSAMPLE(colour.green());
        row[x + 2] = JSAMPLE(colour.blue());
    }
    return row;
}

} // namespace

QByteArray flatJpeg(QSize size, const QColor &colour, bool progressive)
{
    std::vector<JSAMPLE> row = flatRow(size, colour);
    JpegShape shape;
    shape.quality = 85;
    shape.progressive = progressive;
    return encodedJpeg(size, shape, [&row](int) { return row.data(); });
}

QByteArray scanPerComponentJpeg(QSize size, const QColor &colour)
{
    std::vector<JSAMPLE> row = flatRow(size, colour);
    JpegShape shape;
    shape.scanPerComponent = true;
    return encodedJpeg(size, shape, [&row](int) { return row.data(); });
}

QByteArray cmykJpeg(const QImage &image, Inks inks)
{
    // Four samples a pixel, refilled for each line before libjpeg takes it.
    std::vector<JSAMPLE> row(size_t(image.width()) * 4);
    JpegShape shape;
    shape.space = JCS_CMYK;
    // Plain stores CMYK unmarked, Inverted stores CMYK with the Adobe marker, and InvertedYcck
    // stores YCCK with it.
    shape.stored = inks == Inks::InvertedYcck ? JCS_YCCK : JCS_CMYK;
    shape.adobeMarker = inks != Inks::Plain;
    shape.components = 4;
    // Cyan takes red away, magenta green and yellow blue; inverted, a sample is the colour left.
    const auto stored = [inks](int left) { return JSAMPLE(inks == Inks::Plain ? 255 - left : left); };
    return encodedJpeg(image.size(), shape, [&](int y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const JSAMPLE ink[] = {stored(qRed(p)), stored(qGreen(p)), stored(qBlue(p)), stored(255)};
            std::copy(std::begin(ink), std::end(ink), row.begin() + x * 4);
        }
        return row.data();
    });
}

QByteArray jpegClaiming(quint16 width, quint16 height, bool progressive, bool fullColour)
{
    QByteArray jpeg = flatJpeg(QSize(16, 16), QColor(40, 160, 90), progressive);
    // SOF2 for progressive, SOF0 for baseline; the first such marker is taken.
    const qsizetype frame = jpeg.indexOf(progressive ? QByteArray("\xFF\xC2", 2) : QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return {};
    // Marker, length and precision come before the height and the width.
    for (const auto &[at, value] : {std::pair{frame + 5, height}, std::pair{frame + 7, width}}) {
        jpeg[at] = char(value >> 8);
        jpeg[at + 1] = char(value & 0xFF);
    }
    // Then the count of components, and each one's number, sampling and table: the first
    // component's sampling sets the colour's reduction.
    if (fullColour)
        jpeg[frame + 11] = char(0x11);
    return jpeg;
}

QImage numberedPhoto(int k)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1600, 1200);
    // The hue steps 37° per k, and the end stop sits 120° away from the start, so neighbouring
    // numbers differ in colour.
    gradient.setColorAt(0, QColor::fromHsv((k * 37) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((k * 37 + 120) % 360, 160, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont("DejaVu Sans", 200));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(k));
    return image;
}

QByteArray noisePng(QSize size, quint32 seed)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = seed = seed * 1664525u + 1013904223u;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "PNG").write(picture);
    return png;
}

QImage texturedPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits of the state, times 4, give grain from 0 to 60 in steps of 4.
            const int grain = int(seed >> 28) * 4;
            image.setPixel(x, y, qRgb(40 + x * 180 / width + grain, 200 - y * 150 / height + grain, 30 + grain));
        }
    }
    return image;
}

bool writeImage(const QString &path, const QImage &image, const char *format)
{
    QImageWriter writer(path, format);
    return writer.write(image);
}

namespace {

// One deleter overloaded for each libheif handle, so every early return releases what was made so
// far with the matching call.
struct HeifFree
{
    void operator()(heif_context *p) const { heif_context_free(p); }
    void operator()(heif_encoder *p) const { heif_encoder_release(p); }
    void operator()(heif_image *p) const { heif_image_release(p); }
    void operator()(heif_encoding_options *p) const { heif_encoding_options_free(p); }
};

} // namespace

bool writeHeic(const QString &path, const QImage &picture, int orientation)
{
    std::unique_ptr<heif_context, HeifFree> context(heif_context_alloc());
    heif_encoder *rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_encoder, HeifFree> encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    // Three bytes a pixel, matching libheif's interleaved RGB plane.
    const QImage source = picture.convertToFormat(QImage::Format_RGB888);
    heif_image *rawImage = nullptr;
    if (heif_image_create(source.width(), source.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage)
            .code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_image, HeifFree> image(rawImage);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, source.width(), source.height(), 8).code
        != heif_error_Ok)
        return false;
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(plane + y * stride, source.constScanLine(y), size_t(source.width()) * 3);
    std::unique_ptr<heif_encoding_options, HeifFree> options(heif_encoding_options_alloc());
    // The EXIF value is cast straight to libheif's orientation enum, whose values run 1 to 8 in
    // the same order.
    options->image_orientation = heif_orientation(orientation);
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), nullptr).code != heif_error_Ok)
        return false;
    // encodeName gives the path in the local file-name encoding that libheif's C call takes.
    return heif_context_write_to_file(context.get(), QFile::encodeName(path).constData()).code == heif_error_Ok;
}

bool writeClip(const QString &path, bool sound, double seconds)
{
    const QString length = QString::number(seconds);
    QStringList arguments{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=" + length};
    if (sound)
        arguments << "-f" << "lavfi" << "-i" << "sine=frequency=440:duration=" + length;
    // Both sources last the same length; -shortest ends the file when the first one stops.
    arguments << "-pix_fmt" << "yuv420p" << "-shortest" << path;
    return runFFmpeg(arguments);
}

bool writeTone(const QString &path, double seconds)
{
    return runFFmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=" + QString::number(seconds), path});
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate drops any longer old content; true only when every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace MediaFixtures

// Importing photos of the shapes that cost most for what they show, as the media store imports
// them, each against a baseline photo of the same pixels in the plain shape: a header that
// claims more than its data holds (50000 × 50000 and 10000 × 10000 progressive, 10000 × 10000
// sequential, over 16 × 16 pixels, against those 16 × 16 pixels), a photo over 100 megapixels
// its camera recorded turned (against the same photo upright), a 16-bit photo (against the same
// picture in 8 bits), a TIFF in one deflated strip and a BigTIFF in one (against the same
// pixels in a TIFF of deflated strips of 16 rows, as most writers store it), that TIFF of
// strips (against the same pixels in a PNG), and a JPEG cut short, sequential and progressive
// (against the same JPEG whole). With an argument the file given is the one shape, against the
// 16 × 16 progressive photo. Each import runs in a process of its own that has read a small
// JPEG and PNG first, so that no shape pays for loading the readers; the best of kRuns of each,
// taken in turn. Prints each shape's outcome, wall time and the memory its import added to the
// process's peak, then "ratio photo header memory <the largest of added memory ÷ its
// baseline's>" and, last, "ratio photo header <the largest of wall time ÷ its baseline's>"; an
// import counts as taking at least kLeastSeconds and adding at least kLeastAddedKib.
#include "Platform/Imaging/PhotoReader.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ProcStatus.h"
#include "tests/support/TiffFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;
// An import quicker than this, or adding less memory, counts as this much: a refusal or a
// 16 × 16 photo takes under a millisecond and a few pages, and their ratio would be chance.
constexpr double kLeastSeconds = 0.005;
constexpr long long kLeastAddedKib = 1024;

// The child's part: reads the warm-up photos in folder, then imports path into a media store
// of its own and prints "import <seconds> <peak KiB> <KiB before the import> <outcome>".
int importInChild(const QString &path, const QString &folder)
{
    PhotoReader::allowLargePhotos();
    for (const char *name : {"warm.jpg", "warm.png"}) {
        if (PhotoReader::load(QDir(folder).filePath(name)).isNull()) {
            std::fprintf(stderr, "cannot read the warm-up photo %s\n", name);
            return 1;
        }
    }
    QTemporaryDir work;
    HLResourceItem::configureForImage();
    HLResourcePool::update(QDir(work.path()).filePath("Images"), HLResourceSourceTemp, HLResourceTypeImage);
    const auto pool = HLResourcePool::resourcePoolOfSource(HLResourceSourceTemp, HLResourceTypeImage);
    const long long before = procStatusKib("VmHWM");
    QElapsedTimer timer;
    timer.start();
    QString reason;
    const auto item = pool->addResourceFrom(
        path,
        [](HLResourceType type, const QString &identifier, const QString &hash, const QString &placed,
           QString *why) { return HLResourceItem::itemOf(type, identifier, hash, placed, why); },
        &reason);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The process's own high-water mark, which exec starts afresh (getrusage's ru_maxrss keeps
    // the parent's size at the fork).
    std::printf("import %.6f %lld %lld %s\n", seconds, procStatusKib("VmHWM"), before,
                item ? "imported" : qPrintable(QStringLiteral("refused: ") + reason));
    return 0;
}

struct Import
{
    bool ended = false; // the child printed its figures
    QString outcome;
    double seconds = 0;
    long long peakKib = 0;
    long long beforeKib = 0;

    double counted() const { return std::max(seconds, kLeastSeconds); }
    long long addedKib() const { return std::max(peakKib - beforeKib, kLeastAddedKib); }
};

Import importOnce(const QString &path, const QString &folder)
{
    const ChildProcess child = ChildProcess::run(QCoreApplication::applicationFilePath(),
                                                 {QStringLiteral("--import"), path, folder}, true);
    // The last line is the child's answer (Qt may say things before it).
    const QByteArray answer = child.output.trimmed().split('\n').last();
    const QList<QByteArray> words = answer.split(' ');
    if (child.exitCode != 0 || words.size() < 5 || words[0] != "import")
        return {};
    const qsizetype figures = words[0].size() + words[1].size() + words[2].size() + words[3].size() + 4;
    return {true, QString::fromUtf8(answer.mid(figures)), words[1].toDouble(), words[2].toLongLong(),
            words[3].toLongLong()};
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

bool write(const QString &path, const QImage &image)
{
    if (!image.isNull() && image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// A photo-like gradient, in the pixel format asked for (16 bits a channel or 8).
QImage gradient(QSize size, QImage::Format format)
{
    QImage image(size, format);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, size.width(), size.height());
    fill.setColorAt(0, QColor(200, 120, 40));
    fill.setColorAt(1, QColor(30, 90, 170));
    painter.fillRect(image.rect(), fill);
    return image;
}

// image in deflated strips of rowsPerStrip rows (0: one strip), 8 bits a channel.
QByteArray tiffOf(const QImage &image, int rowsPerStrip, bool big)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int rows = rowsPerStrip > 0 ? rowsPerStrip : rgb.height();
    QList<QByteArray> strips;
    for (int top = 0; top < rgb.height(); top += rows) {
        QByteArray strip;
        for (int y = top; y < std::min(top + rows, rgb.height()); ++y)
            strip.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
        strips.append(TiffFixture::deflated(strip));
    }
    return TiffFixture::bytesOf({.size = rgb.size(), .compression = 8, .rowsPerStrip = rowsPerStrip, .big = big},
                                strips);
}

QByteArray jpegOf(const QImage &image, bool progressive)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? jpeg : QByteArray();
}

// A shape and the baseline it is measured against, with the best of their imports.
struct Row
{
    QString shape;
    QString baseline;
    Import shapeBest;
    Import baselineBest;
};

void keepBest(Import *best, const Import &import)
{
    if (!best->ended) {
        *best = import;
        return;
    }
    best->seconds = std::min(best->seconds, import.seconds);
    if (import.addedKib() < best->addedKib()) {
        best->peakKib = import.peakKib;
        best->beforeKib = import.beforeKib;
    }
}

void print(const Row &row)
{
    std::printf("%s: %s\n", qPrintable(QFileInfo(row.shape).fileName()), qPrintable(row.shapeBest.outcome));
    for (const Import *import : {&row.shapeBest, &row.baselineBest}) {
        std::printf("  %s %.4f s, %lld MB added to a peak of %lld MB\n",
                    import == &row.shapeBest ? "import" : qPrintable("baseline " + QFileInfo(row.baseline).fileName()),
                    import->seconds, (import->peakKib - import->beforeKib) >> 10, import->peakKib >> 10);
    }
    std::printf("  time %.3f, memory %.3f\n", row.shapeBest.counted() / row.baselineBest.counted(),
                double(row.shapeBest.addedKib()) / double(row.baselineBest.addedKib()));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QStringLiteral("--import"))
        return importInChild(args[1], args[2]);

    QTemporaryDir work;
    const QDir dir(work.path());
    const auto file = [&dir](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
    const QColor green(40, 160, 90);
    const QByteArray large = MediaFixtures::flatJpeg(QSize(12000, 9000), green);
    const QImage photo = MediaFixtures::texturedPhoto(4000, 3000);
    const QByteArray sequential = jpegOf(photo, false), progressive = jpegOf(photo, true);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } photos[] = {
        {"warm.jpg", MediaFixtures::flatJpeg(QSize(16, 16), QColor(200, 60, 60))},
        {"16 x 16 progressive.jpg", MediaFixtures::flatJpeg(QSize(16, 16), green, true)},
        {"16 x 16.jpg", MediaFixtures::flatJpeg(QSize(16, 16), green)},
        {"50000 x 50000 progressive header.jpg", MediaFixtures::jpegClaiming(50000, 50000, true)},
        {"10000 x 10000 progressive header.jpg", MediaFixtures::jpegClaiming(10000, 10000, true)},
        {"10000 x 10000 header.jpg", MediaFixtures::jpegClaiming(10000, 10000)},
        {"12000 x 9000.jpg", large},
        {"12000 x 9000 turned.jpg", MediaFixtures::withOrientation(large, 6)},
        {"4000 x 3000 one strip.tif", tiffOf(photo, 0, false)},
        {"4000 x 3000 one strip BigTIFF.tif", tiffOf(photo, 0, true)},
        {"4000 x 3000 strips.tif", tiffOf(photo, 16, false)},
        {"4000 x 3000.jpg", sequential},
        // What a failed copy leaves: the data stops, no end marker.
        {"4000 x 3000 cut.jpg", sequential.left(sequential.size() * 9 / 10)},
        {"4000 x 3000 progressive.jpg", progressive},
        // Its later scans missing, closed with the end marker.
        {"4000 x 3000 progressive cut.jpg", progressive.left(progressive.size() * 3 / 5) + QByteArray("\xFF\xD9", 2)},
    };
    for (const auto &photo : photos) {
        if (!write(file(photo.name), photo.bytes))
            return 2;
    }
    if (!write(file("warm.png"), gradient(QSize(16, 16), QImage::Format_RGB32))
        || !write(file("4000 x 3000 16-bit.png"), gradient(QSize(4000, 3000), QImage::Format_RGBX64))
        || !write(file("4000 x 3000.png"), gradient(QSize(4000, 3000), QImage::Format_RGB32))
        || !write(file("4000 x 3000 textured.png"), photo))
        return 2;

    std::vector<Row> rows;
    if (!args.isEmpty()) {
        rows.push_back({QFileInfo(args[0]).absoluteFilePath(), file("16 x 16 progressive.jpg")});
    } else {
        rows = {
            {file("50000 x 50000 progressive header.jpg"), file("16 x 16 progressive.jpg")},
            {file("10000 x 10000 progressive header.jpg"), file("16 x 16 progressive.jpg")},
            {file("10000 x 10000 header.jpg"), file("16 x 16.jpg")},
            {file("12000 x 9000 turned.jpg"), file("12000 x 9000.jpg")},
            {file("4000 x 3000 16-bit.png"), file("4000 x 3000.png")},
            {file("4000 x 3000 one strip.tif"), file("4000 x 3000 strips.tif")},
            {file("4000 x 3000 one strip BigTIFF.tif"), file("4000 x 3000 strips.tif")},
            {file("4000 x 3000 strips.tif"), file("4000 x 3000 textured.png")},
            {file("4000 x 3000 cut.jpg"), file("4000 x 3000.jpg")},
            {file("4000 x 3000 progressive cut.jpg"), file("4000 x 3000 progressive.jpg")},
        };
    }
    for (int run = 0; run < kRuns; ++run) {
        for (Row &row : rows) {
            for (auto [path, best] :
                 {std::pair{&row.shape, &row.shapeBest}, std::pair{&row.baseline, &row.baselineBest}}) {
                const Import import = importOnce(*path, dir.path());
                if (!import.ended) {
                    std::fprintf(stderr, "the import of %s did not end normally\n", qPrintable(*path));
                    return 1;
                }
                keepBest(best, import);
            }
        }
    }
    double time = 0, memory = 0;
    for (const Row &row : rows) {
        print(row);
        time = std::max(time, row.shapeBest.counted() / row.baselineBest.counted());
        memory = std::max(memory, double(row.shapeBest.addedKib()) / double(row.baselineBest.addedKib()));
    }
    std::printf("ratio photo header memory %.3f\n", memory);
    std::printf("ratio photo header %.3f\n", time);
    return 0;
}

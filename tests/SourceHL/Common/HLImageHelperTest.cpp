#include "SourceHL/Common/HLImageHelper.h"

#include "Platform/Imaging/JpegDecoder.h"
#include "Platform/Imaging/PhotoReader.h"

#include "tests/support/HangGuard.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Three bands from left to right: red quarter, green half, blue quarter.
QImage bands(int width, int height)
{
    QImage image = solid(width, height, Qt::green);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 4, height, Qt::red);
    painter.fillRect(width - width / 4, 0, width / 4, height, Qt::blue);
    return image;
}

// The quantisation tables (DQT segments) of a JPEG file, in the order written; the coarser
// a table's steps, the lower the quality.
std::vector<std::vector<int>> quantisationTables(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    auto byteAt = [&](qsizetype i) { return i < bytes.size() ? int(uchar(bytes[i])) : 0; };
    std::vector<std::vector<int>> tables;
    for (qsizetype at = 2; at + 4 <= bytes.size() && byteAt(at) == 0xFF;) {
        const int marker = byteAt(at + 1);
        const qsizetype length = byteAt(at + 2) << 8 | byteAt(at + 3);
        if (marker == 0xDA) // the picture data: no tables after it
            break;
        for (qsizetype i = at + 4; marker == 0xDB && i < at + 2 + length;) {
            const bool wide = byteAt(i) >> 4; // 16-bit steps
            std::vector<int> table;
            for (int k = 0; k < 64; ++k)
                table.push_back(wide ? byteAt(i + 1 + 2 * k) << 8 | byteAt(i + 2 + 2 * k) : byteAt(i + 1 + k));
            tables.push_back(table);
            i += 1 + (wide ? 128 : 64);
        }
        at += 2 + length;
    }
    return tables;
}

void expectSize(QSizeF actual, QSizeF expected)
{
    EXPECT_NEAR(actual.width(), expected.width(), 1e-3);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-3);
}

void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

void expectAssertion(const std::function<void()> &call, const char *message)
{
    try {
        call();
        ADD_FAILURE() << "no assertion, expected " << message;
    } catch (const HLAssertionFailure &failure) {
        EXPECT_STREQ(failure.what(), message);
    }
}

TEST(HLImageHelper, GeometryGivesTheWorkedExamples)
{
    expectSize(HLImageHelper::maxInsideSize({400, 300}, {100, 100}), {100, 75});
    expectSize(HLImageHelper::minOutsideSize({400, 300}, {100, 100}), {133.3333, 100});
    expectSize(HLImageHelper::maxInsideSize({4000, 3000}, {1200, 900}), {1200, 900});
    expectSize(HLImageHelper::maxInsideSize({300, 400}, {100, 100}), {75, 100});
    expectSize(HLImageHelper::minOutsideSize({300, 400}, {100, 100}), {100, 133.3333});
    // The middle 300 × 300 of 400 × 300, and the whole of it for a box of its own aspect.
    expectRect(HLImageHelper::limitCroppedRatioRect({400, 300}, {100, 100}), {0.125, 0, 0.75, 1});
    expectRect(HLImageHelper::limitCroppedRatioRect({400, 300}, {400, 300}), {0, 0, 1, 1});
    expectRect(HLImageHelper::limitCroppedRatioRect({300, 400}, {100, 100}), {0, 0.125, 1, 0.75});
    expectRect(HLImageHelper::croppedDrawRect({400, 300}, {0.25, 0, 0.5, 1}), {-100, 0, 400, 300});
    expectRect(HLImageHelper::dragBadgeRect({300, 600}), {195, 5, 100, 100});
    expectRect(HLImageHelper::flipped({195, 5, 100, 100}, 600), {195, 495, 100, 100});
}

TEST(HLImageHelper, ArgumentChecks)
{
    EXPECT_NO_THROW(static_validate_crop_ratio_rect({0.5, 0.5, 0.5, 0.5}));
    EXPECT_NO_THROW(static_validate_crop_ratio_rect({0, 0, 1, 1}));
    for (const QRectF &bad : {QRectF(0.6, 0, 0.5, 1), QRectF(0, 0, 0, 1), QRectF(-0.1, 0, 0.5, 0.5),
                              QRectF(0, 0.5, 1, 0.6)})
        expectAssertion([&] { static_validate_crop_ratio_rect(bad); }, "bad rect");
    expectAssertion([] { static_validate_size({0, 10}); }, "bad size");
    expectAssertion([] { static_validate_min_max(1.5f, 0, 1); }, "bad value");
    expectAssertion([] { static_validate_object(QString()); }, "bad obj");
    expectAssertion([] { HLImageHelper::hlImageOf({10, 10}, nullptr); }, "bad obj");
    expectAssertion([] { HLImageHelper::hlMaxInsideImageOf(solid(4, 4, Qt::red), {0, 5}); }, "bad size");
}

TEST(HLImageHelper, OffScreenPicturesHaveWholePixelsAndAtLeastOne)
{
    QRectF given;
    const QImage image = HLImageHelper::hlImageOf({10.9, 5.2}, [&](QPainter &painter, const QRectF &rect) {
        given = rect;
        painter.fillRect(rect, Qt::red);
    });
    EXPECT_EQ(image.size(), QSize(10, 5));
    EXPECT_EQ(given, QRectF(0, 0, 10, 5));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(9, 4), qRgb(255, 0, 0));
    // Below one point: still a picture, not a null one.
    EXPECT_EQ(HLImageHelper::hlImageOf({0.5, 0.3}, [](QPainter &, const QRectF &) {}).size(), QSize(1, 1));
}

struct FitCase
{
    const char *name;
    std::function<QImage(const QImage &)> fit;
    QSize from, to;
    bool same; // the very picture comes back
};

TEST(HLImageHelper, FitsAndLimitsGiveTheirSizes)
{
    using H = HLImageHelper;
    const FitCase cases[] = {
        {"max inside", [](const QImage &i) { return H::hlMaxInsideImageOf(i, {100, 100}); }, {400, 300}, {100, 75}, false},
        {"min outside", [](const QImage &i) { return H::hlMinOutsideImageOf(i, {100, 100}); }, {400, 300}, {133, 100}, false},
        {"max inside, same size", [](const QImage &i) { return H::hlMaxInsideImageOf(i, {40, 30}); }, {40, 30}, {40, 30}, true},
        // The preview limit scaled down tenfold: 120 × 90.
        {"limit inside, larger", [](const QImage &i) { return H::hlLimitInsideImageOf(i, {120, 90}); }, {400, 300}, {120, 90}, false},
        {"limit inside, smaller", [](const QImage &i) { return H::hlLimitInsideImageOf(i, {120, 90}); }, {120, 90}, {120, 90}, true},
        {"limit inside, one way", [](const QImage &i) { return H::hlLimitInsideImageOf(i, {120, 90}); }, {400, 80}, {400, 80}, true},
        {"limit outside", [](const QImage &i) { return H::hlLimitOutsideImageOf(i, {10, 10}); }, {400, 300}, {13, 10}, false},
        {"limit outside, one way", [](const QImage &i) { return H::hlLimitOutsideImageOf(i, {10, 10}); }, {400, 8}, {400, 8}, true},
        {"limit cropped", [](const QImage &i) { return H::hlLimitCroppedImageOf(i, {100, 100}); }, {400, 300}, {100, 100}, false},
        {"limit cropped, own aspect", [](const QImage &i) { return H::hlLimitCroppedImageOf(i, {400, 300}); }, {400, 300}, {400, 300}, true},
        {"crop whole", [](const QImage &i) { return H::hlCroppedImageOf(i, {0, 0, 1, 1}); }, {400, 300}, {400, 300}, true},
        {"crop middle", [](const QImage &i) { return H::hlCroppedImageOf(i, {0.25, 0, 0.5, 1}); }, {400, 300}, {200, 300}, false},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = bands(c.from.width(), c.from.height());
        const QImage fitted = c.fit(source);
        EXPECT_EQ(fitted.size(), c.to);
        EXPECT_EQ(fitted.cacheKey() == source.cacheKey(), c.same);
    }
}

TEST(HLImageHelper, CropsCountFromTheBottomLeft)
{
    // The middle half of the bands is all green.
    const QImage middle = HLImageHelper::hlCroppedImageOf(bands(400, 300), {0.25, 0, 0.5, 1});
    for (QPoint p : {QPoint(0, 0), QPoint(199, 299), QPoint(100, 150)})
        EXPECT_EQ(middle.pixel(p), qRgb(0, 255, 0));
    QImage halves = solid(20, 20, Qt::blue);
    QPainter(&halves).fillRect(0, 0, 20, 10, Qt::red); // the top half
    const QImage upper = HLImageHelper::hlCroppedImageOf(halves, {0, 0.5, 1, 0.5});
    ASSERT_EQ(upper.size(), QSize(20, 10));
    EXPECT_EQ(upper.pixel(10, 0), qRgb(255, 0, 0));
    EXPECT_EQ(upper.pixel(10, 9), qRgb(255, 0, 0));
    // The cover cut keeps the middle 50…350, reduced by 3: a sixth of each outer band is left.
    const QImage cover = HLImageHelper::hlLimitCroppedImageOf(bands(400, 300), {100, 100});
    EXPECT_EQ(cover.pixel(10, 50), qRgb(255, 0, 0));
    EXPECT_EQ(cover.pixel(50, 50), qRgb(0, 255, 0));
    EXPECT_EQ(cover.pixel(90, 50), qRgb(0, 0, 255));
}

TEST(HLImageHelper, GradientsRunAlongTheirAngle)
{
    const QImage across = HLImageHelper::hlGradientImageOf({50, 20}, Qt::black, Qt::white, 0);
    EXPECT_LT(qRed(across.pixel(0, 10)), 10);
    EXPECT_GT(qRed(across.pixel(49, 10)), 245);
    const QImage up = HLImageHelper::hlGradientImageOf({20, 50}, Qt::black, Qt::white, 90);
    EXPECT_LT(qRed(up.pixel(10, 49)), 10); // the bottom row starts
    EXPECT_GT(qRed(up.pixel(10, 0)), 245);
    const QImage single = HLImageHelper::hlGradientImageOf({8, 8}, QColor(10, 20, 30), QColor(10, 20, 30), 90);
    EXPECT_EQ(single.pixel(4, 4), qRgb(10, 20, 30));
}

// One see-through pixel anywhere in a picture large enough to be looked at in bands of rows
// is found, wherever the bands fall; opaque pictures and formats without alpha have none.
TEST(HLImageHelper, OneSeeThroughPixelAnywhereIsFound)
{
    const QImage opaque = solid(1200, 900, Qt::gray);
    EXPECT_FALSE(HLImageHelper::hasTransparency(opaque));
    EXPECT_FALSE(HLImageHelper::hasTransparency(opaque.convertToFormat(QImage::Format_RGB32)));
    for (const QPoint at : {QPoint(0, 0), QPoint(1199, 0), QPoint(600, 450), QPoint(0, 899), QPoint(1199, 899)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        QImage holed = opaque;
        holed.setPixel(at, qRgba(0, 0, 0, 254));
        EXPECT_TRUE(HLImageHelper::hasTransparency(holed));
        EXPECT_TRUE(HLImageHelper::hasTransparency(holed.convertToFormat(QImage::Format_ARGB32)));
    }
}

TEST(HLImageHelper, DragBadgeSitsNearTheLowerRightCorner)
{
    const QImage picture = solid(300, 300, Qt::white);
    QFont font;
    font.setPixelSize(8);
    EXPECT_EQ(HLImageHelper::hlDragImageOf(picture, 1, font, Qt::white, Qt::red).cacheKey(), picture.cacheKey());
    const QImage dragged = HLImageHelper::hlDragImageOf(picture, 12, font, Qt::white, Qt::red);
    ASSERT_EQ(dragged.size(), picture.size());
    // Badge of diameter 100 at x 195…295, 5…105 up from the bottom (y 195…295 down): red
    // fills most of that square (the disc is 79 % of it, less the count) and nothing else.
    int insideRed = 0, outsideRed = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            const QRgb p = dragged.pixel(x, y);
            const bool red = qRed(p) > 200 && qGreen(p) < 100;
            (x >= 195 && x < 295 && y >= 195 && y < 295 ? insideRed : outsideRed) += red;
        }
    EXPECT_GT(insideRed, 5000);
    EXPECT_EQ(outsideRed, 0);
    EXPECT_EQ(dragged.pixel(10, 10), qRgb(255, 255, 255));
}

class HLImageValidate : public ::testing::Test
{
protected:
    QString write(const QString &name, const QImage &image, const char *format)
    {
        const QString path = folder.file(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QSizeF validate(const QString &path, QSizeF limit, QString *error = nullptr, QString *warning = nullptr)
    {
        QDir().mkpath(folder.file("Source"));
        QDir().mkpath(folder.file("Preview"));
        return HLImageHelper::hlValidate(
            path, [&](const QString &name) { return folder.file("Source/" + name); },
            [&](const QString &name) { return folder.file("Preview/" + name); }, 0.5f, limit, error, warning);
    }
    QSize sizeAt(const QString &path) { return QImageReader(path).size(); }

    TestFolder folder;
};

TEST_F(HLImageValidate, WritesTheSourceAndAPreviewOnlyWhenLargerBothWays)
{
    const struct
    {
        QSize photo;
        QSize preview; // empty: none written
    } cases[] = {{{400, 300}, {120, 90}}, {{120, 90}, {}}, {{100, 60}, {}}, {{400, 80}, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.photo.width() << "x" << c.photo.height());
        const QString name = QStringLiteral("p%1x%2.jpg").arg(c.photo.width()).arg(c.photo.height());
        const QString path = write(name, bands(c.photo.width(), c.photo.height()), "JPEG");
        EXPECT_EQ(validate(path, {120, 90}), QSizeF(c.photo));
        EXPECT_EQ(sizeAt(folder.file("Source/" + name)), c.photo);
        EXPECT_EQ(QFile::exists(folder.file("Preview/" + name)), !c.preview.isEmpty());
        if (!c.preview.isEmpty()) {
            EXPECT_EQ(sizeAt(folder.file("Preview/" + name)), c.preview);
        }
    }
}

TEST_F(HLImageValidate, KeepsTheSourceAtHighQuality)
{
    QImage detail(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            detail.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) * 4 % 256));
    const QString path = write("detail.png", detail, "PNG");
    ASSERT_EQ(validate(path, {1200, 900}), QSizeF(64, 64));
    // Quality at least 0.9: every step of the kept file's quantisation tables is as fine as
    // quality 0.9's or finer.
    const QString kept = folder.file("Source/detail.png");
    EXPECT_EQ(QImageReader(kept).format(), "jpeg");
    const QString highQuality = folder.file("high.jpg");
    ASSERT_TRUE(detail.save(highQuality, "JPEG", 90));
    const std::vector<std::vector<int>> keptTables = quantisationTables(kept);
    const std::vector<std::vector<int>> limits = quantisationTables(highQuality);
    ASSERT_EQ(keptTables.size(), limits.size());
    ASSERT_FALSE(limits.empty());
    for (size_t t = 0; t < limits.size(); ++t) {
        ASSERT_EQ(keptTables[t].size(), 64u);
        for (size_t i = 0; i < 64; ++i)
            EXPECT_LE(keptTables[t][i], limits[t][i]) << "table " << t << " step " << i;
    }
}

// The bytes of a JPEG of image, with an EXIF block recording orientation when it is not 0.
QByteArray jpegBytes(const QImage &image, quint16 orientation)
{
    return MediaFixtures::jpegWithOrientation(image, orientation);
}

// A JPEG is kept byte for byte, turned or not: the turn its camera recorded is applied where
// it is read. Its size is the upright one, and its preview the upright photo reduced.
TEST_F(HLImageValidate, KeepsJpegsAsTheyAreWithAnUprightPreview)
{
    const struct
    {
        quint16 orientation;
        QSize upright;
    } cases[] = {{0, {400, 240}}, {1, {400, 240}}, {6, {240, 400}}, {8, {240, 400}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString name = QStringLiteral("o%1.jpg").arg(c.orientation);
        const QString path = folder.file(name);
        const QByteArray original = jpegBytes(bands(400, 240), c.orientation);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(original);
        }
        ASSERT_EQ(validate(path, {120, 90}), QSizeF(c.upright));
        EXPECT_EQ(MediaFixtures::readBytes(folder.file("Source/" + name)), original);
        for (const char *file : {"Source/", "Preview/"}) {
            const QImage back = PhotoReader::load(folder.file(file + name));
            ASSERT_FALSE(back.isNull()) << file;
            EXPECT_EQ(back.size(), c.upright.scaled(file == std::string("Source/") ? c.upright : QSize(120, 90),
                                                     Qt::KeepAspectRatio))
                << file;
            // The red quarter is on the left, on top once turned a quarter clockwise, at the
            // bottom once turned the other way.
            const QPoint red = c.orientation == 6   ? QPoint(back.width() / 2, back.height() / 10)
                               : c.orientation == 8 ? QPoint(back.width() / 2, back.height() * 9 / 10)
                                                    : QPoint(back.width() / 10, back.height() / 2);
            EXPECT_GT(qRed(back.pixel(red)), 200) << file;
            EXPECT_LT(qGreen(back.pixel(red)), 60) << file;
        }
        // The preview is upright even for a reader that ignores orientation tags.
        QImageReader plain(folder.file("Preview/" + name));
        plain.setAutoTransform(false);
        EXPECT_EQ(plain.size(), c.upright.scaled(QSize(120, 90), Qt::KeepAspectRatio));
    }
}

// A progressive photo is decoded once an import, whole or cut short, its preview reduced a
// quarter or less: one whose later scans are missing, closed with its end marker, is found cut
// only by its decode, which must then not be followed by another. The cut one is kept whole
// with less detail and says so; the whole one is kept as it is.
TEST_F(HLImageValidate, AProgressivePhotoIsDecodedOnceWholeOrCutShort)
{
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(MediaFixtures::texturedPhoto(1600, 1200)));
    }
    const QByteArray end("\xFF\xD9", 2);
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool cut;
    } photos[] = {
        {"whole.jpg", progressive, false},
        {"two fifths closed.jpg", progressive.left(progressive.size() * 2 / 5) + end, true},
        {"three fifths closed.jpg", progressive.left(progressive.size() * 3 / 5) + end, true},
    };
    for (const QSize preview : {QSize(400, 300), QSize(1200, 900)}) {
        for (const auto &p : photos) {
            const QString name = QStringLiteral("%1 %2").arg(preview.width()).arg(QString::fromUtf8(p.name));
            SCOPED_TRACE(name.toStdString());
            const QString path = folder.file(name);
            ASSERT_TRUE(MediaFixtures::writeBytes(path, p.bytes));
            QString error, warning;
            const int before = JpegDecoder::decodesBegun();
            ASSERT_EQ(validate(path, preview, &error, &warning), QSizeF(1600, 1200)) << error.toStdString();
            EXPECT_EQ(JpegDecoder::decodesBegun() - before, 1);
            EXPECT_EQ(warning.contains(QStringLiteral("%1 is cut short").arg(path)), p.cut) << warning.toStdString();
            const QString source = folder.file(QStringLiteral("Source/") + name);
            EXPECT_EQ(MediaFixtures::readBytes(source) == p.bytes, !p.cut);
            EXPECT_EQ(sizeAt(source), QSize(1600, 1200));
            const QImage reduced(folder.file(QStringLiteral("Preview/") + name));
            ASSERT_EQ(reduced.size(), preview);
            // Its colours, not the decoder's grey: red grows to the right, green to the top.
            const QRgb left = reduced.pixel(preview.width() / 8, preview.height() / 2);
            const QRgb right = reduced.pixel(preview.width() * 7 / 8, preview.height() / 2);
            EXPECT_GT(qRed(right), qRed(left) + 60);
            EXPECT_GT(qGreen(reduced.pixel(preview.width() / 2, preview.height() / 8)),
                      qGreen(reduced.pixel(preview.width() / 2, preview.height() * 7 / 8)) + 60);
        }
    }
}

// A photo in inks (CMYK, or YCCK) cut short is imported by the rule of any other, whether its
// end marker closes what is left or not: most of it is kept without the dark grey its missing
// part decodes to, and says so; too little of it is refused, and nothing is written.
TEST_F(HLImageValidate, APhotoInInksCutShortIsKeptInPartOrRefused)
{
    const QImage photo = MediaFixtures::texturedPhoto(400, 300);
    const QByteArray end("\xFF\xD9", 2);
    for (const auto inks : {MediaFixtures::Inks::Inverted, MediaFixtures::Inks::InvertedYcck}) {
        const QByteArray jpeg = MediaFixtures::cmykJpeg(photo, inks);
        const struct
        {
            const char *name;
            QByteArray bytes;
            bool kept;
        } photos[] = {
            {"tail cut.jpg", jpeg.left(jpeg.size() * 9 / 10), true},
            {"tail cut closed.jpg", jpeg.left(jpeg.size() * 9 / 10) + end, true},
            {"half.jpg", jpeg.left(jpeg.size() / 2), false},
            {"half closed.jpg", jpeg.left(jpeg.size() / 2) + end, false},
        };
        for (const auto &p : photos) {
            const QString name = QStringLiteral("%1 %2").arg(int(inks)).arg(QString::fromUtf8(p.name));
            SCOPED_TRACE(name.toStdString());
            const QString path = folder.file(name);
            ASSERT_TRUE(MediaFixtures::writeBytes(path, p.bytes));
            QString error, warning;
            const QSizeF size = validate(path, {120, 90}, &error, &warning);
            const QString source = folder.file(QStringLiteral("Source/") + name);
            if (!p.kept) {
                EXPECT_EQ(size, QSizeF(0, 0));
                EXPECT_TRUE(error.contains(QStringLiteral("Cannot read %1: the file is cut short").arg(path)))
                    << error.toStdString();
                EXPECT_FALSE(QFile::exists(source));
                continue;
            }
            EXPECT_TRUE(warning.contains(QStringLiteral("%1 is cut short").arg(path))) << warning.toStdString();
            EXPECT_EQ(size.width(), 400);
            EXPECT_LT(size.height(), 300);
            EXPECT_GE(size.height(), 300 * 3 / 4);
            const QImage kept(source);
            ASSERT_EQ(kept.size(), size.toSize());
            // Its last row is the photo's, not the decoder's dark grey.
            const auto darkGrey = [](QRgb p) {
                return std::abs(qRed(p) - 64) <= 4 && std::abs(qGreen(p) - 64) <= 4 && std::abs(qBlue(p) - 64) <= 4;
            };
            int grey = 0;
            for (int x = 0; x < kept.width(); ++x)
                grey += darkGrey(kept.pixel(x, kept.height() - 1)) ? 1 : 0;
            EXPECT_LT(grey, kept.width() / 10);
        }
    }
}

TEST_F(HLImageValidate, KeepsTransparencyAsPng)
{
    QImage clear(400, 300, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPainter(&clear).fillRect(0, 0, 200, 300, QColor(255, 0, 0, 128));
    const QString path = write("logo.png", clear, "PNG");
    ASSERT_EQ(validate(path, {120, 90}), QSizeF(400, 300));
    for (const char *kept : {"Source/logo.png", "Preview/logo.png"}) {
        SCOPED_TRACE(kept);
        QImageReader reader(folder.file(kept));
        EXPECT_EQ(reader.format(), "png");
        const QImage back = reader.read();
        EXPECT_EQ(qAlpha(back.pixel(back.width() - 1, 0)), 0);
        EXPECT_NEAR(qAlpha(back.pixel(0, 0)), 128, 1);
    }
}

// A preview written again from the source hlValidate kept is the one it wrote: the same size
// and format (JPEG for an opaque photo, PNG for one with transparency), or none for a photo
// too small to have one. A source that gives no picture is said, and nothing is written.
TEST_F(HLImageValidate, APreviewIsWrittenAgainFromTheSourceAsItWas)
{
    QImage clear = bands(400, 300);
    {
        QPainter painter(&clear);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 100, 300, Qt::transparent);
    }
    const struct
    {
        const char *name;
        QImage photo;
        const char *format;
    } photos[] = {
        {"opaque.jpg", bands(400, 300), "JPEG"},
        {"tall.png", bands(300, 500), "PNG"},
        {"clear.png", clear, "PNG"},
        {"small.jpg", bands(400, 80), "JPEG"},
    };
    for (const auto &p : photos) {
        SCOPED_TRACE(p.name);
        ASSERT_FALSE(validate(write(p.name, p.photo, p.format), {120, 90}).isEmpty());
        const QString source = folder.file(QStringLiteral("Source/") + p.name);
        const QString preview = folder.file(QStringLiteral("Preview/") + p.name);
        const bool had = QFile::exists(preview);
        const QSize size = sizeAt(preview);
        const QByteArray format = QImageReader(preview).format();
        ASSERT_TRUE(solid(900, 700, Qt::black).save(preview, "PNG")); // damaged: larger than any written

        QString error;
        EXPECT_TRUE(HLImageHelper::hlRemakePreview(source, preview, 0.5f, {120, 90}, &error))
            << error.toStdString();
        EXPECT_EQ(QFile::exists(preview), had);
        if (had) {
            EXPECT_EQ(sizeAt(preview), size);
            EXPECT_EQ(QImageReader(preview).format(), format);
        }
    }
    EXPECT_EQ(QImageReader(folder.file("Preview/clear.png")).format(), "png");

    const QString broken = folder.file("Source/broken.jpg");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8\xFF not really");
    }
    QString error;
    EXPECT_FALSE(HLImageHelper::hlRemakePreview(broken, folder.file("Preview/broken.jpg"), 0.5f, {120, 90}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file("Preview/broken.jpg")));
}

TEST_F(HLImageValidate, FailuresWriteNothingAndSayWhy)
{
    // The imports run on this thread: one that hangs (a broken header read forever) ends the
    // program here rather than at the runner's timeout.
    const HangGuard guard("HLImageValidate.FailuresWriteNothingAndSayWhy", std::chrono::seconds(40));
    const QString broken = folder.file("broken.jpg");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8\xFF not really");
    }
    QString error;
    EXPECT_EQ(validate(broken, {120, 90}, &error), QSizeF(0, 0));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file("Source/broken.jpg")));

    // A destination that cannot be written is a failed import, not a crash.
    const QString photo = write("photo.jpg", bands(400, 300), "JPEG");
    error.clear();
    EXPECT_EQ(HLImageHelper::hlValidate(
                  photo, [](const QString &) { return QStringLiteral("/nonexistent/dir/photo.jpg"); },
                  [](const QString &) { return QStringLiteral("/nonexistent/dir/preview.jpg"); }, 0.5f, {120, 90},
                  &error),
              QSizeF(0, 0));
    EXPECT_FALSE(error.isEmpty());
    // The preview failing takes the source back with it.
    error.clear();
    const QString sourcePath = folder.file("kept.jpg");
    EXPECT_EQ(HLImageHelper::hlValidate(
                  photo, [&](const QString &) { return sourcePath; },
                  [](const QString &) { return QStringLiteral("/nonexistent/dir/preview.jpg"); }, 0.5f, {120, 90},
                  &error),
              QSizeF(0, 0));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(sourcePath));

    expectAssertion([&] { HLImageHelper::hlValidate(photo, nullptr, nullptr, 0.5f, {1, 1}); }, "bad obj");
}

// Time enough for any of these imports on a machine three times as loaded as need be; one that
// decodes a photo's header at its word takes minutes and gigabytes.
constexpr std::chrono::seconds kImportDeadline{120};

struct Validated
{
    QSizeF size;
    QString error;
};

// hlValidate of path into the folders Source and Preview under into, on a thread of its own,
// or nothing when it had not answered by the deadline: an import gone wrong fails its test
// rather than hold the whole program. The thread keeps what it needs, so it may outlive the test.
std::optional<Validated> validatedWithin(std::chrono::seconds deadline, const QString &path, const QString &into,
                                         QSizeF limit, std::function<bool()> cancel = {})
{
    auto answer = std::make_shared<std::promise<Validated>>();
    std::future<Validated> validated = answer->get_future();
    std::thread([answer, path, into, limit, cancel] {
        std::optional<PhotoReader::CancelScope> scope;
        if (cancel)
            scope.emplace(cancel);
        Validated done;
        QDir().mkpath(into + "/Source");
        QDir().mkpath(into + "/Preview");
        done.size = HLImageHelper::hlValidate(
            path, [&](const QString &name) { return into + "/Source/" + name; },
            [&](const QString &name) { return into + "/Preview/" + name; }, 0.5f, limit, &done.error);
        answer->set_value(std::move(done));
    }).detach();
    if (validated.wait_for(deadline) != std::future_status::ready)
        return std::nullopt;
    return validated.get();
}

// Photos follow the photo reader's rule at import too: a JPEG over 100 megapixels is kept as
// it is, turned or not, with an upright preview of its own colours; one the rule cannot decode
// is refused with the reason, and nothing is written. Whatever a header claims, the import
// answers within seconds.
TEST_F(HLImageValidate, LargePhotosFollowThePhotoReadersRule)
{
    PhotoReader::allowLargePhotos(); // as the program does at start-up
    const QColor flat(200, 120, 40);
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *refusal; // null: kept
        QSize preview;
        bool flat; // the preview in the photo's colour
    } photos[] = {
        {"12000 x 9000.jpg", MediaFixtures::flatJpeg(QSize(12000, 9000), flat), nullptr, {1200, 900}, true},
        {"12000 x 9000 turned.jpg",
         MediaFixtures::withOrientation(MediaFixtures::flatJpeg(QSize(12000, 9000), flat), 6), nullptr, {675, 900},
         true},
        {"12000 x 9000 turned back.jpg",
         MediaFixtures::withOrientation(MediaFixtures::flatJpeg(QSize(12000, 9000), flat), 8), nullptr, {675, 900},
         true},
        {"50000 x 50000 progressive.jpg", MediaFixtures::jpegClaiming(50000, 50000, true),
         "are stored in several scans (progressive), whose decoding takes 7152 MB, more than the 512 MB", {}, false},
        {"65535 x 65535.jpg", MediaFixtures::jpegClaiming(65535, 65535),
         "65535 × 65535 pixels is more than JPEG decoding allows (65500 pixels a side)", {}, false},
        // Within the bounds, but its scans hold a few blocks of the frame, though the file ends
        // with its end marker: nothing to keep, found without decoding the frame's grey.
        {"10000 x 10000 progressive.jpg", MediaFixtures::jpegClaiming(10000, 10000, true),
         "the file is cut short or damaged (its picture data is incomplete)", {}, false},
        {"10000 x 10000.jpg", MediaFixtures::jpegClaiming(10000, 10000),
         "the file is cut short or damaged (its picture data is incomplete)", {}, false},
    };
    for (const auto &p : photos) {
        SCOPED_TRACE(p.name);
        const QString path = folder.file(p.name);
        ASSERT_FALSE(p.bytes.isEmpty());
        ASSERT_TRUE(MediaFixtures::writeBytes(path, p.bytes));
        const auto validated = validatedWithin(kImportDeadline, path, folder.path(), {1200, 900});
        if (!validated) {
            ADD_FAILURE() << "no answer within " << kImportDeadline.count() << " s";
            continue;
        }
        const QString source = folder.file(QStringLiteral("Source/") + p.name);
        const QString preview = folder.file(QStringLiteral("Preview/") + p.name);
        if (p.refusal) {
            EXPECT_EQ(validated->size, QSizeF(0, 0));
            EXPECT_TRUE(validated->error.contains(path)) << validated->error.toStdString();
            EXPECT_TRUE(validated->error.contains(QString::fromUtf8(p.refusal))) << validated->error.toStdString();
            EXPECT_FALSE(QFile::exists(source));
            EXPECT_FALSE(QFile::exists(preview));
            continue;
        }
        ASSERT_EQ(validated->size, QSizeF(PhotoReader::uprightSize(path))) << validated->error.toStdString();
        EXPECT_EQ(MediaFixtures::readBytes(source), p.bytes);
        const QImage reduced(preview);
        ASSERT_EQ(reduced.size(), p.preview);
        if (p.flat) {
            const QColor middle = reduced.pixelColor(600, 450);
            EXPECT_NEAR(middle.red(), flat.red(), 3);
            EXPECT_NEAR(middle.green(), flat.green(), 3);
            EXPECT_NEAR(middle.blue(), flat.blue(), 3);
        }
    }
}

// Cancel reaches into the import of a large photo: it stops within the photo's decode, which
// was asked along the way, and leaves nothing written.
TEST_F(HLImageValidate, CancelStopsTheImportOfALargePhotoWithinIt)
{
    const QString path = folder.file("large.jpg");
    ASSERT_TRUE(MediaFixtures::writeBytes(path, MediaFixtures::flatJpeg(QSize(12000, 9000), Qt::darkCyan)));
    auto asks = std::make_shared<std::atomic<int>>(0);
    const auto validated = validatedWithin(kImportDeadline, path, folder.path(), {1200, 900},
                                           [asks] { return ++*asks >= 3; });
    ASSERT_TRUE(validated) << "no answer within " << kImportDeadline.count() << " s";
    EXPECT_EQ(validated->size, QSizeF(0, 0));
    EXPECT_EQ(validated->error.toStdString(),
              QStringLiteral("Reading %1 was cancelled").arg(path).toStdString());
    EXPECT_EQ(asks->load(), 3);
    EXPECT_FALSE(QFile::exists(folder.file("Source/large.jpg")));
    EXPECT_FALSE(QFile::exists(folder.file("Preview/large.jpg")));
}

} // namespace

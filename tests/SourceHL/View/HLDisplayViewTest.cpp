#include "SourceHL/View/HLDisplayVCtrl.h"
#include "SourceHL/View/HLDisplayView.h"

#include <gtest/gtest.h>

namespace {

QImage filledPicture(int width, int height, QColor color)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

struct FitProbe
{
    QSize picture;
    QPoint red[3];  // inside the fitted picture
    QPoint back[2]; // beside it
};

// A wide picture touches the sides and is centred vertically; a narrow one touches top and
// bottom and is centred across.
TEST(HLDisplayViewTest, FitsWideAndNarrowPicturesCentred)
{
    const FitProbe probes[] = {
        {{1600, 600}, {{0, 150}, {399, 150}, {200, 80}}, {{200, 70}, {200, 230}}},   // drawn 400 × 150 from y 75
        {{300, 600}, {{200, 0}, {200, 299}, {130, 150}}, {{120, 150}, {280, 150}}}, // drawn 150 × 300 from x 125
    };
    for (const FitProbe &probe : probes) {
        HLDisplayView view;
        view.setClBack(QColor(0, 0, 255));
        view.resize(400, 300);
        view.update(filledPicture(probe.picture.width(), probe.picture.height(), Qt::red));
        const QImage shot = view.grab().toImage();
        for (QPoint point : probe.red)
            EXPECT_EQ(QColor(shot.pixel(point)), QColor(Qt::red)) << point.x() << "," << point.y();
        for (QPoint point : probe.back)
            EXPECT_EQ(QColor(shot.pixel(point)), QColor(0, 0, 255)) << point.x() << "," << point.y();
    }
}

// A picture painted again comes from what the view kept of it, the same to the pixel as the
// first painting; what the view keeps never outlives a new picture or a new size.
TEST(HLDisplayViewTest, APicturePaintedAgainIsTheSameAndANewOneReplacesIt)
{
    QImage gradient(640, 360, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 255 / 639, y * 255 / 359, (x + y) & 255));
    HLDisplayView view;
    view.setClBack(QColor(0, 0, 255));
    view.resize(300, 200);
    view.update(gradient);
    const QImage first = view.grab().toImage();
    EXPECT_EQ(view.grab().toImage(), first);
    EXPECT_EQ(view.grab().toImage(), first);
    view.update(filledPicture(640, 360, Qt::red));
    for (int paint = 0; paint < 3; ++paint)
        EXPECT_EQ(QColor(view.grab().toImage().pixel(150, 100)), QColor(Qt::red)) << "painting " << paint;
    view.resize(200, 300);
    const QImage narrow = view.grab().toImage();
    EXPECT_EQ(QColor(narrow.pixel(100, 150)), QColor(Qt::red));
    EXPECT_EQ(QColor(narrow.pixel(100, 20)), QColor(0, 0, 255)); // above the picture, which fits across
}

TEST(HLDisplayViewTest, NullPictureLeavesOnlyTheBackground)
{
    HLDisplayView view;
    view.setClBack(QColor(0, 0, 255));
    view.resize(40, 30);
    view.update(filledPicture(40, 30, Qt::red));
    view.update(QImage());
    EXPECT_TRUE(view.imgDisplay().isNull());
    EXPECT_EQ(QColor(view.grab().toImage().pixel(20, 15)), QColor(0, 0, 255));
}

// The title layer lies over the frame, both fitted alike, so a title picture of the frame's
// size lands on the frame.
TEST(HLDisplayViewTest, PreviewLaysTitlesOverTheFrame)
{
    HLDisplayVCtrl display;
    display.resize(400, 300);
    QImage titles(160, 60, QImage::Format_ARGB32_Premultiplied);
    titles.fill(Qt::transparent);
    titles.setPixelColor(80, 30, Qt::green); // the middle of the title picture
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            titles.setPixelColor(80 + dx, 30 + dy, Qt::green);
    display.updateImage(filledPicture(160, 60, Qt::red));
    display.updateText(titles);
    const QImage shot = display.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(200, 150)), QColor(Qt::green));
    EXPECT_EQ(QColor(shot.pixel(10, 150)), QColor(Qt::red));
    EXPECT_EQ(qRed(shot.pixel(200, 10)), qRound(0.12 * 255)); // the back around a wide frame

    display.hiddenText(true);
    EXPECT_EQ(QColor(display.grab().toImage().pixel(200, 150)), QColor(Qt::red));
}

} // namespace

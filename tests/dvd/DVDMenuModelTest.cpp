/*
 * Checks the DVD menu model by building menu items, menus and text images directly, setting their
 * public fields and comparing the resulting rectangles, pictures and pixel colours with worked
 * values. Item tests cover how the display rectangle and picture follow the video picture, the
 * frame, a local image or text. Menu tests cover defaults, placing of the button and title,
 * cropping of the background and composing the whole menu picture. The remaining tests cover the
 * NTSC region list, font and size rules of text images, their backgrounds and fills, and the
 * search for runs of characters.
 */
#include "dvd/DVDFuncLib.h"
#include "dvd/DVDMenuEditObject.h"
#include "dvd/DVDMenuItemEditObject.h"
#include "dvd/EffectTextImage.h"

#include "Frameworks/Trevanel/TrevanelFrameResource.h"
#include "Frameworks/Trevanel/TrevanelResource.h"
#include "SourceHL/Common/HLFontHelper.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {

// Builds a premultiplied ARGB picture filled with one colour, so any pixel read back from a
// composed image can be compared with that exact colour.
QImage plain(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace

TEST(DVDMenuItemEditObject, DisplayRectangleFollowsTheShownPicture)
{
    DVDMenuItemEditObject item;
    item.frame = QRectF(100, 100, 200, 200);
    // With no picture set, the display rectangle falls back to the frame.
    EXPECT_EQ(item.getRealDisplayRect(), item.frame); // no picture yet
    item.setVideoImage(plain(400, 200, Qt::green));
    // A 400×200 picture keeps its own size and is centred on the frame's centre (200, 200): x =
    // 200 − 400/2 = 0 and y = 200 − 200/2 = 100.
    EXPECT_EQ(item.getRealDisplayRect(), QRectF(0, 100, 400, 200));
    item.hasBorder = true;
    // A border makes the frame itself the display rectangle, whatever the picture's size.
    EXPECT_EQ(item.getRealDisplayRect(), item.frame);
    item.hasBorder = false;
    item.useLocalImage = true;
    item.localImage = plain(100, 200, Qt::blue);
    // The local image wins over the video picture: 100×200 centred on (200, 200) gives x = 150 and
    // y = 100.
    EXPECT_EQ(item.getRealDisplayRect(), QRectF(150, 100, 100, 200));
    // Text wins over the local image: the rectangle takes the text's size and stays centred on the
    // frame.
    item.useText = true;
    const QSizeF text = item.text->size();
    EXPECT_EQ(item.getRealDisplayRect().center(), QPointF(200, 200));
    EXPECT_EQ(item.getRealDisplayRect().size(), text);
}

TEST(DVDMenuItemEditObject, DisplayPictureIsFramedOrEmptyAndNeverHuge)
{
    DVDMenuItemEditObject item;
    item.frame = QRectF(0, 0, 200, 200);
    // With nothing to show, the picture is still frame-sized but fully transparent.
    const QImage empty = item.getNewDisplayImage();
    ASSERT_EQ(empty.size(), QSize(200, 200));
    EXPECT_EQ(empty.pixelColor(100, 100).alpha(), 0);

    item.setVideoImage(plain(400, 200, Qt::green));
    item.hasBorder = true;
    ASSERT_TRUE(item.frameResource);
    const QImage framed = item.getNewDisplayImage();
    // The frame's opening shows the picture at the centre, while x = 2 lies under the opaque frame
    // art.
    EXPECT_EQ(framed.pixelColor(100, 100), QColor(Qt::green));      // the opening shows the picture
    EXPECT_NE(framed.pixelColor(2, 100), QColor(Qt::green));        // the frame covers its edge
    EXPECT_EQ(framed.pixelColor(2, 100).alpha(), 255);

    item.frame = QRectF(10, 10, 0, 50);
    // A zero-width frame gives a null picture rather than an empty-sized one.
    EXPECT_TRUE(item.getNewDisplayImage().isNull());
    item.frame = QRectF(-1e7, -1e7, 2e7, 2e7);
    const QImage huge = item.getNewDisplayImage();
    // A 2e7-wide frame is capped so the longest side is at most 4096 pixels.
    EXPECT_LE(std::max(huge.width(), huge.height()), 4096);
}

TEST(DVDMenuEditObject, DefaultsPlacesAndComposition)
{
    DVDMenuEditObject menu;
    // A new menu shows its title text "My DVD", while its button has the text "DVD Video" but
    // shows no text and uses the first shared frame resource.
    EXPECT_TRUE(menu.dvdText->useText);
    EXPECT_EQ(menu.dvdText->text->textString, QStringLiteral("My DVD"));
    EXPECT_EQ(menu.dvdItem->text->textString, QStringLiteral("DVD Video"));
    EXPECT_FALSE(menu.dvdItem->useText);
    EXPECT_EQ(menu.dvdItem->frameResource, TrevanelResource::share().frames().front());

    menu.menuSize = QSizeF(700, 500);
    menu.adjustItemsPosition();
    // The 200×200 button is centred: (700 − 200)/2 = 250 and (500 − 200)/2 = 150.
    EXPECT_EQ(menu.dvdItem->frame, QRectF(250, 150, 200, 200));
    const QSizeF title = menu.dvdText->text->size();
    // The title sits 20 in from the left, and its frame ends at y = 480, 20 short of the menu's
    // 500 height.
    EXPECT_EQ(menu.dvdText->frame, QRectF(20, 480 - title.height(), title.width(), title.height()));

    menu.bgImage = plain(1600, 900, Qt::red);
    menu.menuSize = QSizeF(720, 540);
    // The 1600×900 background is cropped to the menu's 4:3 shape: its width is 900 × 4/3 = 1200,
    // centred at x = (1600 − 1200)/2 = 200.
    EXPECT_EQ(menu.getBgImageSourceRect(), QRectF(200, 0, 1200, 900));

    // A green button at the bottom left of the menu (y up) lands in the picture's last rows.
    menu.dvdItem->frame = QRectF(0, 0, 100, 100);
    menu.dvdItem->setVideoImage(plain(100, 100, Qt::green));
    // With the shadow off, no shadow pixels change the colours around the button.
    menu.dvdItem->hasShadow = false;
    const QImage picture = menu.getMenuEditDisplayImage();
    ASSERT_EQ(picture.size(), QSize(720, 540));
    // In the y-up menu, the button at (0, 0, 100, 100) covers picture rows 440–539, so the point
    // (50, 490) is green.
    EXPECT_EQ(picture.pixelColor(50, 540 - 50), QColor(Qt::green));
    EXPECT_EQ(picture.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(600, 500), QColor(Qt::red));

    // Huge and empty buttons still give a menu picture.
    menu.dvdItem->frame = QRectF(-1e7, -1e7, 2e7, 2e7);
    EXPECT_FALSE(menu.getMenuEditDisplayImage().isNull());
    menu.dvdItem->frame = QRectF();
    // An empty button frame draws nothing, leaving the red background at the centre.
    EXPECT_EQ(menu.getMenuEditDisplayImage().pixelColor(360, 270), QColor(Qt::red));
}

TEST(DVDFuncLib, NtscRegions)
{
    // Each of these region codes defaults to NTSC, while the others and the empty code do not.
    for (const char *code : {"US", "JP", "CA", "KR", "TW"})
        EXPECT_TRUE(DVDFuncLib::isDefaultUseDVDNTSC(QString::fromLatin1(code))) << code;
    for (const char *code : {"GB", "FR", "DE", ""})
        EXPECT_FALSE(DVDFuncLib::isDefaultUseDVDNTSC(QString::fromLatin1(code))) << code;
    // Aspect type 1 gives a 16:9 menu of 960×540.
    EXPECT_EQ(DVDFuncLib::menuSizeForAspectType(1), QSizeF(960, 540));
}

TEST(EffectTextImage, SizesFontsAndKeys)
{
    EffectTextImage text;
    text.textString.clear();
    // Even empty text measures at least 1×1 and still yields a non-null source image.
    EXPECT_GE(text.size().width(), 1.0);
    EXPECT_GE(text.size().height(), 1.0);
    EXPECT_FALSE(text.textSourceImage().isNull());
    text.textFontName = QStringLiteral("No Such Font At All");
    text.textFontSize = 0.5;
    // An unknown font with size 0.5 still gives a usable font, raised to a pixel size of 2.
    EXPECT_EQ(text.textFont().pixelSize(), 2);
    const QStringList keys = EffectTextImage::allCoderKeys();
    // Sixteen coder keys are expected, with "textGradient" at index 10, so the key order is fixed.
    EXPECT_EQ(keys.size(), 16);
    EXPECT_EQ(keys.indexOf(QStringLiteral("textGradient")), 10);
}

// A menu text is drawn in the face a title of the same font's name gets: the default
// "Times-Roman" in Liberation Serif on every machine, not whatever stands in for Times there.
TEST(EffectTextImage, TextsAreDrawnInTheFacesTitlesGet)
{
    EffectTextImage text;
    // Each name, known or not, must resolve to the same family and style that hl_fontWithName
    // gives at size 20.
    for (const char *name : {"Times-Roman", "Helvetica-Bold", "Courier New", "DejaVu Sans", "No Such Font At All"}) {
        text.textFontName = QString::fromLatin1(name);
        const QFontInfo drawn(text.textFont()), titled(hl_fontWithName(text.textFontName, 20));
        EXPECT_EQ(drawn.family(), titled.family()) << name;
        EXPECT_EQ(drawn.styleName(), titled.styleName()) << name;
    }
    text.textFontName = QStringLiteral("Times-Roman");
    // The default "Times-Roman" must land on Liberation Serif.
    EXPECT_EQ(QFontInfo(text.textFont()).family(), QStringLiteral("Liberation Serif"));
}

TEST(EffectTextImage, BackgroundsAndFills)
{
    EffectTextImage text;
    text.textString = QStringLiteral("Wide");
    text.backgroundType = EffectTextImage::BackgroundColor;
    text.backgroundColor = Qt::blue;
    text.backgroundRadius = 1.0f;
    const QImage rounded = text.textSourceImage();
    // Radius 1.0 rounds the corners away, so the top-left pixel is clear while the top-middle
    // pixel is blue.
    EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(rounded.pixelColor(rounded.width() / 2, 1), QColor(Qt::blue));

    // Only behind the text: not on the blanks at the line's ends, on the one between words.
    EffectTextImage behind;
    behind.textString = QStringLiteral("  ab  cd  ");
    // Fully transparent letters leave only the background visible, so the pixel checks see the
    // background alone.
    behind.textColor = QColor(0, 0, 0, 0);
    behind.backgroundType = EffectTextImage::BackgroundColor;
    behind.backColorOnlyOnText = true;
    behind.backgroundColor = Qt::blue;
    const QImage line = behind.textSourceImage();
    const int y = line.height() / 2;
    // The two leading and trailing blanks get no background, but the blank between the words does.
    EXPECT_EQ(line.pixelColor(2, y).alpha(), 0);
    EXPECT_EQ(line.pixelColor(line.width() - 2, y).alpha(), 0);
    EXPECT_EQ(line.pixelColor(line.width() / 2, y), QColor(Qt::blue));

    // A gradient with no second colour is one plain colour.
    EffectTextImage gradient;
    gradient.textString = QStringLiteral("IIII");
    gradient.textFillType = EffectTextImage::FillGradient;
    gradient.textColor = Qt::red;
    // An invalid second colour turns the gradient into a single colour, so every fully opaque
    // pixel must be pure red, and at least one must exist.
    gradient.textGradientColor = QColor();
    const QImage letters = gradient.textSourceImage();
    int red = 0;
    for (int yy = 0; yy < letters.height(); ++yy) {
        for (int x = 0; x < letters.width(); ++x) {
            const QColor c = letters.pixelColor(x, yy);
            if (c.alpha() == 255) {
                EXPECT_EQ(c, QColor(Qt::red));
                ++red;
            }
        }
    }
    EXPECT_GT(red, 0);
}

TEST(EffectTextImage, FirstRunOfASet)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' '); };
    using Range = std::pair<qsizetype, qsizetype>;
    // The range is (start, length) of the first run of matching characters inside the searched
    // span: "  ab" gives (0, 2), and "ab  cd" gives (2, 2).
    EXPECT_EQ(EffectTextImage::rangeOfCharacterFromSet(blank, QStringLiteral("  ab"), 0, 4), Range(0, 2));
    EXPECT_EQ(EffectTextImage::rangeOfCharacterFromSet(blank, QStringLiteral("ab  cd"), 0, 6), Range(2, 2));
    // Searching "ab  cd" from index 3 with length 3 starts inside the run, so only the blank at
    // index 3 is found.
    EXPECT_EQ(EffectTextImage::rangeOfCharacterFromSet(blank, QStringLiteral("ab  cd"), 3, 3), Range(3, 1));
    // With no matching character, the start is −1.
    EXPECT_EQ(EffectTextImage::rangeOfCharacterFromSet(blank, QStringLiteral("abcd"), 0, 4).first, -1);
}

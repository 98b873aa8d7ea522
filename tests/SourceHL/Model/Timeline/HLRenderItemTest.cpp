#include "Platform/Imaging/Picture.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Timeline/HLBackEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLRenderEditCrop.h"
#include "SourceHL/Model/Timeline/HLRenderEditEffect.h"
#include "SourceHL/Model/Timeline/HLRenderEditRotate.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "TimelineFixtures.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

using namespace TimelineFixtures;

namespace {

TEST(HLRenderItem, SizesLengthsEqualityAndCopy)
{
    auto still = HLRenderItem::renderItemOf(photo("1", 1920, 1080));
    EXPECT_EQ(HLRenderItem::renderItemOf(nullptr), nullptr);
    EXPECT_EQ(still->oTrim(), nullptr);
    EXPECT_EQ(still->renderDisplayDuration(), 0);
    EXPECT_EQ(still->renderDisplaySize(), QSizeF(1920, 1080));
    still->oRotate()->rotateL();
    EXPECT_EQ(still->renderDisplaySize(), QSizeF(1080, 1920));
    EXPECT_FLOAT_EQ(still->renderDisplayRatio(), 0.5625f);

    auto movie = HLRenderItem::renderItemOf(clip("2", 9));
    ASSERT_TRUE(movie->oTrim());
    movie->oTrim()->setDTrimMin(1.5f);
    EXPECT_EQ(movie->renderDisplayDuration(), 7.5f);
    EXPECT_EQ(HLRenderItem::renderItemOf(clip("3", 0))->oTrim(), nullptr);
    EXPECT_EQ(HLRenderItem::renderItemOf(clip("3", 0))->renderDisplayDuration(), 0);

    auto a = HLRenderItem::renderItemOf(photo("5"));
    auto b = HLRenderItem::renderItemOf(photo("5"));
    EXPECT_TRUE(a->isEqual(*b));
    b->oEffect()->setDHue(1.5f);
    EXPECT_FALSE(a->isEqual(*b));
    EXPECT_FALSE(a->isEqual(*HLRenderItem::renderItemOf(photo("6"))));
    EXPECT_FALSE(movie->isEqual(*HLRenderItem::renderItemOf(photo("2"))));

    a->makeDirty();
    auto copy = a->copy();
    EXPECT_TRUE(copy->isEqual(*a));
    EXPECT_EQ(copy->iDirtyGeneration(), 0u);
    EXPECT_EQ(copy->oResource(), a->oResource());
    copy->oCrop()->setDRatioW(0.5f);
    EXPECT_EQ(a->oCrop()->dRatioW(), 1.0f);
    auto movieCopy = movie->copy();
    EXPECT_TRUE(movieCopy->isEqual(*movie));
    movieCopy->oTrim()->setDTrimMax(5);
    EXPECT_FALSE(movieCopy->isEqual(*movie));
}

// Photos kept on disk the way an import keeps them, for the picture requests.
class RenderItemPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HLResourceItem::configureForImage();
        const QString images = m_folder.file(QStringLiteral("Images"));
        HLResourcePool::update(images, HLResourceSourceTemp, HLResourceTypeImage);
        QDir().mkpath(images + "/4242");
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter(&image).fillRect(150, 0, 100, 300, Qt::red); // the middle band
        ASSERT_TRUE(image.save(images + "/4242/Source", "PNG"));
        m_resource = photo("4242", 400, 300);
    }

    TestFolder m_folder;
    std::shared_ptr<HLResourceItem> m_resource;
};

// A panorama exceeds its place in one direction only: in preview too it comes reduced to the
// place's width, not at its full size for every later step (framing it on a 4:3 canvas of its
// own width alone would fill a picture hundreds of megabytes large).
TEST_F(RenderItemPictures, PanoramasComeReducedToTheirPlace)
{
    const QString folder = m_folder.file(QStringLiteral("Images/4343"));
    QDir().mkpath(folder);
    QImage image(6000, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(folder + "/Source", "PNG"));
    auto item = HLRenderItem::renderItemOf(photo("4343", 6000, 100));
    for (HLRenderMode mode : {HLRenderModePreview, HLRenderModeExport}) {
        SCOPED_TRACE(mode);
        const QSizeF size = item->originalImage(mode, HLMediaTime(), QSizeF(600, 450), false).extent().size();
        // The preview reads the halving that covers the place: 6000 / 8.
        EXPECT_EQ(size.width(), mode == HLRenderModePreview ? 750 : 600 * 1.2);
        EXPECT_NEAR(size.width() / size.height(), 60, 6); // its shape kept
    }
}

TEST_F(RenderItemPictures, PhotosAreReadAtTheSizeTheyAreDrawn)
{
    auto item = HLRenderItem::renderItemOf(m_resource);
    // Export: the limit is shaped to the picture (90 × 67.5) and enlarged by 1.2.
    const Picture source = item->originalImage(HLRenderModeExport, HLMediaTime(), QSizeF(120, 67.5), false);
    EXPECT_EQ(source.extent().size(), QSizeF(108, 81));
    EXPECT_FALSE(m_resource->bLoadSource());
    // Preview: at the smallest halving that covers the picture limited inside the limit as it
    // is (90 × 67.5): a quarter, as the decoder reads it. Neither kind of request loads the
    // whole picture into the resource, which the editors share.
    for (const bool persistent : {true, false}) {
        const Picture preview = item->originalImage(HLRenderModePreview, HLMediaTime(), QSizeF(120, 67.5), persistent);
        EXPECT_EQ(preview.extent().size(), QSizeF(100, 75));
    }
    EXPECT_FALSE(m_resource->bLoadPreview());
    // Large pictures come back unreduced.
    EXPECT_EQ(item->originalImage(HLRenderModePreview, HLMediaTime(), QSizeF(1200, 900), false).extent().size(),
              QSizeF(400, 300));
    // A 4:3 picture on a 16:9 place is shaped to 360 × 270; the preview takes the whole 400 × 300
    // rather than reduce it by a tenth (no halving covers it), the export reduces it.
    EXPECT_EQ(item->originalImage(HLRenderModePreview, HLMediaTime(), QSizeF(400, 225), false).extent().size(),
              QSizeF(400, 300));
    EXPECT_EQ(item->originalImage(HLRenderModeExport, HLMediaTime(), QSizeF(400, 225), false).extent().size(),
              QSizeF(360, 270));

    // Where the import stored a smaller preview, the preview reads that one, cut where the
    // crop cuts it: its right half is green, its left half blue.
    QImage stored(200, 150, QImage::Format_ARGB32_Premultiplied);
    stored.fill(Qt::green);
    QPainter(&stored).fillRect(0, 0, 100, 150, Qt::blue);
    ASSERT_TRUE(stored.save(m_folder.file(QStringLiteral("Images/4242/Preview")), "PNG"));
    item->oCrop()->setDRatioW(0.5f);
    item->oCrop()->setDRatioX(0.5f);
    const QImage right = item->originalImage(HLRenderModePreview, HLMediaTime(), QSizeF(1200, 900), false, item->oCrop().get()).image();
    EXPECT_EQ(right.size(), QSize(100, 150));
    EXPECT_EQ(right.pixelColor(5, 75), QColor(Qt::green));
    EXPECT_EQ(right.pixelColor(95, 75), QColor(Qt::green));
    // The export still draws from the photo itself: the middle band's right half is red.
    const QImage exported = item->originalImage(HLRenderModeExport, HLMediaTime(), QSizeF(200, 300), false, item->oCrop().get()).image();
    EXPECT_EQ(exported.size(), QSize(200, 300));
    EXPECT_EQ(exported.pixelColor(20, 150), QColor(Qt::red));
    EXPECT_EQ(exported.pixelColor(120, 150), QColor(Qt::white));
}

// A photo of more than 100 megapixels, imported as the media store imports it, is drawn in its
// own colours: in the export from the photo itself at the size it is drawn, in preview from its
// stored preview, and in its thumbnail.
TEST_F(RenderItemPictures, APhotoOfMoreThanAHundredMegapixelsIsDrawnInItsColours)
{
    const QColor flat(200, 120, 40);
    const QString path = m_folder.file(QStringLiteral("large.jpg"));
    ASSERT_TRUE(MediaFixtures::writeBytes(path, MediaFixtures::flatJpeg(QSize(12000, 9000), flat)));
    QString reason;
    const auto resource =
        HLResourcePool::resourcePoolOfSource(HLResourceSourceTemp, HLResourceTypeImage)
            ->addResourceFrom(
                path,
                [](HLResourceType type, const QString &identifier, const QString &hash, const QString &placed,
                   QString *why) { return HLResourceItem::itemOf(type, identifier, hash, placed, why); },
                &reason);
    ASSERT_TRUE(resource) << reason.toStdString();
    EXPECT_EQ(resource->imageResolution(), QSizeF(12000, 9000));
    const auto inItsColour = [&](const QImage &image) {
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        return std::abs(middle.red() - flat.red()) <= 3 && std::abs(middle.green() - flat.green()) <= 3
               && std::abs(middle.blue() - flat.blue()) <= 3;
    };
    const QImage thumbnail = resource->imageThumbnail();
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_TRUE(inItsColour(thumbnail));
    auto item = HLRenderItem::renderItemOf(resource);
    // Export: the limit shaped to the 4:3 photo (1440 × 1080) and enlarged by 1.2.
    const QImage exported = item->originalImage(HLRenderModeExport, HLMediaTime(), QSizeF(1920, 1080), false).image();
    EXPECT_EQ(exported.size(), QSize(1728, 1296));
    EXPECT_TRUE(inItsColour(exported));
    const QImage preview = item->originalImage(HLRenderModePreview, HLMediaTime(), QSizeF(1200, 900), false).image();
    EXPECT_EQ(preview.size(), QSize(1200, 900));
    EXPECT_TRUE(inItsColour(preview));
}

// A quarter-turned photo is drawn upright (300 × 400) but read as stored (400 × 300): the size
// read is the drawn size turned back, or the photo comes smaller than it is drawn and soft.
TEST_F(RenderItemPictures, AQuarterTurnedPhotoIsReadAtTheSizeItIsDrawn)
{
    auto item = HLRenderItem::renderItemOf(m_resource);
    item->oRotate()->rotateL();
    const struct
    {
        HLRenderMode mode;
        QSizeF read;
    } cases[] = {
        // The limit shaped to the upright photo (90 × 120) and enlarged by 1.2, turned back.
        {HLRenderModeExport, QSizeF(144, 108)},
        // The halving of the upright photo that covers it inside the limit (150 × 200), turned back.
        {HLRenderModePreview, QSizeF(200, 150)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        const Picture picture = item->originalImage(c.mode, HLMediaTime(), QSizeF(160, 120), false, nullptr,
                                                    item->oRotate().get());
        EXPECT_EQ(picture.extent().size(), c.read);
    }
}

// The editor's picture of a photo larger than its limit follows every edit made between two
// asks, and the photo loaded again after a release: only the limited photo is kept.
TEST_F(RenderItemPictures, TheEditorsPictureFollowsEachEditBetweenAsks)
{
    const QString folder = m_folder.file(QStringLiteral("Images/4444"));
    QDir().mkpath(folder);
    QImage image(2400, 1800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter(&image).fillRect(900, 0, 600, 1800, Qt::red);
    ASSERT_TRUE(image.save(folder + "/Source", "PNG"));
    auto item = HLRenderItem::renderItemOf(photo("4444", 2400, 1800));

    const QImage first = item->editedPreviewImageAt(0);
    EXPECT_EQ(first.size(), QSize(1000, 750));
    EXPECT_EQ(first.pixelColor(500, 20), QColor(Qt::red));
    item->oRotate()->rotateL();
    const QImage turned = item->editedPreviewImageAt(0);
    EXPECT_EQ(turned.size(), QSize(750, 1000));
    EXPECT_EQ(turned.pixelColor(20, 500), QColor(Qt::red));
    item->oRotate()->reset();
    item->oEffect()->setDSaturation(0);
    const QColor grey = item->editedPreviewImageAt(0).pixelColor(500, 20);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    item->oEffect()->reset();
    item->releaseLoaded();
    EXPECT_EQ(item->editedPreviewImageAt(0), first);
}

TEST_F(RenderItemPictures, EditedPreviewAndBackgroundPicture)
{
    auto item = HLRenderItem::renderItemOf(m_resource);
    item->oRotate()->rotateL();
    const QImage turned = item->editedPreviewImageAt(0);
    EXPECT_EQ(turned.size(), QSize(300, 400));
    EXPECT_EQ(turned.pixelColor(150, 200), QColor(Qt::red)); // the band now runs across
    EXPECT_EQ(turned.pixelColor(150, 20), QColor(Qt::white));
    EXPECT_TRUE(m_resource->bLoadPreview());
    item->releaseLoaded();
    EXPECT_FALSE(m_resource->bLoadPreview());

    auto back = HLBackEditSlideshow::backEdit();
    back->setBBackground(true);
    back->setEnBackType(1);
    back->setOBack(m_resource);
    // The middle 400 × 225 band, reduced to cover 128 × 72.
    const QImage background = back->backgroundOf(QSizeF(128, 72));
    EXPECT_EQ(background.size(), QSize(128, 72));
    EXPECT_EQ(background.pixelColor(64, 36), QColor(Qt::red));
    EXPECT_EQ(background.pixelColor(5, 36), QColor(Qt::white));
    EXPECT_FALSE(m_resource->bLoadSource());
    EXPECT_EQ(back->previewImage().size(), QSize(400, 300));
    EXPECT_FALSE(m_resource->bLoadPreview());
}

} // namespace

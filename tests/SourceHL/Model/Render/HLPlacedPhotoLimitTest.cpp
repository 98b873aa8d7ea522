#include "Platform/Composer/Composition.h"
#include "SourceHL/Model/Render/HLPlacedPhotoLimit.h"
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<const Composition> layoutOf(const QString &picture)
{
    QString error;
    auto c = Composition::fromJson(
        QStringLiteral(R"J({"format": 1, "layers": [{"type": "repeat", "layers": [%1]}]})J").arg(picture).toUtf8(),
        SlideTiming{1, 2, 1, 1, 1, 1}, &error);
    EXPECT_TRUE(c) << qPrintable(error);
    return c;
}

// The size a photo is read at: its place's, in the frame, as the slide frames it.
TEST(HLPlacedPhotoLimit, APhotoIsReadAtTheLargestSizeItsPlaceIsDrawn)
{
    const QSize frame(1200, 900);
    const QSizeF whole(frame);
    const QString middle = R"J({"type": "picture", "image": "item", "fit": "stretch", "rect": [0.25, 0.25, 0.5, 0.5]})J";
    const QString zoomed = R"J({"type": "picture", "image": "item", "fit": "fill", "scale": "mix(1, 1.2, phold)"})J";
    const QString trimmedFill =
        R"J({"type": "picture", "image": "item", "fit": "fill", "trim": true, "rect": [0, 0, 0.5, 0.5]})J";
    const QString secondOnly =
        R"J({"type": "picture", "image": "item", "visible": "i == 1", "rect": [0, 0, 0.5, 0.5]})J";
    auto backed = HLRenderEditSlideshow::renderEdit();
    auto bare = HLRenderEditSlideshow::renderEdit();
    bare->setBImageBackground(false);
    const struct
    {
        const char *what;
        QString layer;
        std::shared_ptr<HLRenderEditSlideshow> frameEdit;
        std::size_t index;
        QSizeF photo, limit;
    } cases[] = {
        {"a place of half the frame", middle, backed, 1, QSizeF(1200, 900), QSizeF(600, 450)},
        {"a wide photo in it, framed 4:3", middle, backed, 0, QSizeF(1600, 900), QSizeF(600, 337.5)},
        {"a place zoomed past the frame", zoomed, backed, 0, QSizeF(1200, 900), whole},
        // A portrait photo on a backed 4:3 canvas fills the place as that canvas; on a bare one
        // the template trims the clear sides and fills the place with the photo itself.
        {"a portrait on a backed canvas", trimmedFill, backed, 0, QSizeF(900, 1200), QSizeF(337.5, 450)},
        {"a portrait on a bare canvas", trimmedFill, bare, 0, QSizeF(900, 1200), QSizeF(600, 800)},
        {"a place never drawn", secondOnly, backed, 0, QSizeF(1200, 900), whole},
        {"no such place", middle, backed, 3, QSizeF(1200, 900), whole},
    };
    for (const auto &k : cases) {
        const QSizeF limit = hlPlacedPhotoLimit(layoutOf(k.layer), k.index, 3, k.frameEdit, frame)(k.photo);
        EXPECT_NEAR(limit.width(), k.limit.width(), k.limit.width() * 0.02) << k.what;
        EXPECT_NEAR(limit.height(), k.limit.height(), k.limit.height() * 0.02) << k.what;
    }
    // One template asked again: each frame edit, as it is at each ask, gets its own limit.
    const auto shared = layoutOf(trimmedFill);
    const auto limitOf = [&](const std::shared_ptr<HLRenderEditSlideshow> &frameEdit) {
        return hlPlacedPhotoLimit(shared, 0, 3, frameEdit, frame)(QSizeF(900, 1200)).toSize();
    };
    const QSize onBacked = limitOf(backed);
    const QSize onBare = limitOf(bare);
    EXPECT_NEAR(onBacked.height(), 450, 9);
    EXPECT_NEAR(onBare.height(), 800, 16);
    EXPECT_EQ(limitOf(backed), onBacked);
    bare->setBImageBackground(true);
    EXPECT_EQ(limitOf(bare), onBacked) << "a frame edit changed after an ask";
    // Without a template or a frame the limit is the frame.
    EXPECT_EQ(hlPlacedPhotoLimit(nullptr, 0, 3, backed, frame)(QSizeF(1200, 900)), whole);
    EXPECT_EQ(hlPlacedPhotoLimit(layoutOf(middle), 0, 3, nullptr, frame)(QSizeF(1200, 900)), whole);
}

} // namespace

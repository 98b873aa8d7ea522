#include "SourceHL/Model/Render/HLPlacedPhotoLimit.h"

#include "Platform/Composer/CompositionRenderer.h"
#include "Platform/Imaging/Picture.h"
#include "SourceHL/Common/HLImageHelper.h"
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"

#include <QVariantList>
#include <QVariantMap>

namespace {

// The stand-in photo's longer side: enough for the frame's border to keep its share.
constexpr int kStandInSide = 160;

} // namespace

HLRenderItem::PlacedLimit hlPlacedPhotoLimit(std::shared_ptr<const Composition> layout, std::size_t index,
                                             std::size_t count, std::shared_ptr<const HLRenderEditSlideshow> frame,
                                             QSize size)
{
    const QSizeF whole(size);
    if (!layout || !frame || index >= count)
        return [whole](QSizeF) { return whole; };
    return [layout = std::move(layout), index, count, frame = std::move(frame), whole](QSizeF upright) {
        if (upright.isEmpty())
            return whole;
        // A small opaque photo of the same shape, framed as the slide frames its photos: the
        // template fits, cuts and trims it as it would the photo.
        const QSize shape = upright.scaled(kStandInSide, kStandInSide, Qt::KeepAspectRatio).toSize().expandedTo({1, 1});
        QImage standIn(shape, QImage::Format_ARGB32_Premultiplied);
        standIn.fill(Qt::gray);
        QVariantList images;
        for (std::size_t k = 0; k < count; ++k) {
            images.append(QVariantMap{{QStringLiteral("Image"),
                                       k == index ? QVariant::fromValue(frame->render(Picture::fromImage(standIn)))
                                                  : QVariant()}});
        }
        CompositionRenderer probe(layout, whole.toSize());
        probe.setValue(QStringLiteral("Images"), images);
        const double scale = probe.largestScaleOf(int(index));
        // A move that peaks between the times looked at may draw it a few hundredths larger,
        // which a preview does not show.
        const QSizeF needed = QSizeF(shape) * scale;
        const QSizeF fitted = HLImageHelper::maxInsideSize(upright, whole);
        if (!(scale > 0) || needed.width() >= fitted.width() || needed.height() >= fitted.height())
            return whole;
        return needed;
    };
}

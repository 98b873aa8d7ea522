/*
 * Draws one preview frame at a timeline time the direct way. It finds the slideshow item at that
 * time and either renders the item's template at its local template time or, inside the item's
 * transition, blends the item's end picture into the next item's start. Plain keeps the render and
 * the preview frame size for both steps. picture() makes one slide's picture from its stored
 * preview, and slideshow() composes the slides a template shows at a given time. The two guards at
 * the top of plainPreviewFrame are locals, so every picture below is made while they live.
 */
#include "PlainFrame.h"

#include "Platform/Imaging/ParallelRows.h"
#include "Platform/Imaging/PhotoReader.h"
#include "Platform/Imaging/Picture.h"
#include "Platform/Imaging/PixelPool.h"
#include "SourceHL/Common/HLImageHelper.h"
#include "SourceHL/Model/Render/HLIndexesRender.h"
#include "SourceHL/Model/Render/HLQuartzItem.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLSlideshowRender.h"
#include "SourceHL/Model/Render/HLTimelineRender.h"
#include "SourceHL/Model/Render/HLTransitionRender.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLBackEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLRenderEditCrop.h"
#include "SourceHL/Model/Timeline/HLRenderEditEffect.h"
#include "SourceHL/Model/Timeline/HLRenderEditRotate.h"
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"

#include <QPainter>

namespace {

// The unit rectangle: a cut equal to it means no crop, so the photo is decoded without a region.
const QRectF kWhole(0, 0, 1, 1);

// Holds the render by reference, so a Plain must not outlive it; frame is the size every renderer
// here is made at.
struct Plain
{
    const HLTimelineRender &render;
    QSize frame;

    // The picture of the item's slide index: its stored preview decoded whole, cut, filtered and
    // turned by its edits, then framed as the item frames its slides; a one-picture item's
    // picture fitted inside the frame on black, which is then the frame itself. Clips are not
    // drawn (a jump to one is not compared).
    Picture picture(const HLSlideshowItem &item, std::size_t index) const
    {
        const auto renderItem = item.logicRenderItemAt(index);
        const auto resource = renderItem->oResource();
        if (resource->isVideo())
            return {};
        const QString path = resource->previewPath();
        // The crop's ratio rect is mapped back through the rotation because decoding happens
        // before turning, so the cut is in the upright photo's unit coordinates.
        const QRectF cut = renderItem->oRotate()->unturnedRect(renderItem->oCrop()->ratioRect());
        const QRect region = cut == kWhole ? QRect() : HLImageHelper::pixelRectOf(PhotoReader::uprightSize(path), cut);
        Picture picture = Picture::fromImage(PhotoReader::load(path, {}, nullptr, region));
        // A failed decode returns a null picture, which slideshow() passes on in that slide's
        // place.
        if (picture.isNull())
            return {};
        // The effect runs before the rotation, in the same order the crop was undone.
        picture = renderItem->oEffect()->render(picture);
        picture = renderItem->oRotate()->render(picture);
        if (!item.isSpecial())
            return Picture::fromImage(item.oRenderEdit()->render(picture).image());
        const QImage pixels = picture.image();
        // Letterboxing example: a 4000 × 3000 picture in a 1920 × 1080 frame is drawn 1440 × 1080
        // at x = (1920 − 1440) / 2 = 240, with black bars on both sides.
        return Picture::fromImage(HLImageHelper::hlImageOf(QSizeF(frame), [&](QPainter &painter, const QRectF &rect) {
            painter.fillRect(rect, Qt::black);
            const QSizeF drawn = HLImageHelper::maxInsideSize(QSizeF(pixels.size()), rect.size());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF((rect.width() - drawn.width()) / 2, (rect.height() - drawn.height()) / 2),
                                     drawn),
                              pixels);
        }));
    }

    // The item's picture at a template time: its slideshow template drawn by a new renderer
    // over its background, with the pictures the template shows then.
    QImage slideshow(const HLSlideshowItem &item, float metaTime) const
    {
        // A special item skips its template: slide 0, already fitted to the frame, is the whole
        // frame.
        if (item.isSpecial())
            return picture(item, 0).image();
        const QString name = item.oSlideshowInfo() ? item.oSlideshowInfo()->strName() : QString();
        const auto quartz = render.oSlideshowPool()->quartzOf(name);
        // Without info the name is empty; an unknown name gives no quartz and so a null image.
        if (!quartz)
            return {};
        const auto drawer = HLSlideshowRender::initSized(frame, name, quartz->oContent());
        const auto indexer = HLIndexesRender::initFreely(render.bFreely(), name, quartz->oIndexes());
        if (!drawer || !indexer)
            return {};
        // Only the slides the indexer shows at this time are decoded; the others stay null so that
        // list positions still match slide indexes.
        const auto shown = indexer->indexSetAt(metaTime, item.logicItemsCount());
        // The background is made at the drawer's own size and set before the pictures.
        drawer->updateBackground(Picture::fromImage(item.oBackEdit()->backgroundOf(drawer->szSize())));
        QList<Picture> pictures;
        for (std::size_t index = 0; index < item.logicItemsCount(); ++index)
            pictures.append(shown.count(index) ? picture(item, index) : Picture());
        drawer->updateImages(pictures);
        return drawer->snapshotNSImageAt(metaTime);
    }
};

} // namespace

QImage plainPreviewFrame(const HLTimelineRender &render, float seconds)
{
    const ImagingThreads::SerialBands oneThread;
    const PixelPool::PlainPictures plainMemory;
    const Plain plain{render, render.frameSizeOf(HLRenderModePreview)};
    const auto timeline = render.oTimeline();
    const auto item = timeline->slideshowItemAt(seconds);
    // No item at this time, or an empty preview size, gives a null image.
    if (!item || plain.frame.isEmpty())
        return {};
    // The item's local time, counted from the item's start on the timeline.
    const float local = seconds - timeline->slideshowOffsetOf(item);
    if (!(item->bHasTransition() && item->isInTransitionAt(local)))
        return plain.slideshow(*item, item->slideshowMetaTimeAt(local));
    // Inside the closing transition: the item's last picture blended into the next item's first.
    const QString name = item->oTransitionInfo() ? item->oTransitionInfo()->strName() : QString();
    const auto quartz = render.oTransitionPool()->quartzOf(name);
    // With no quartz, null content is passed and initSized decides; a null renderer gives a null
    // image.
    const auto transition = HLTransitionRender::initSized(plain.frame, name, quartz ? quartz->oContent() : nullptr);
    if (!transition)
        return {};
    const auto next = timeline->nextSlideshowItemAt(seconds);
    transition->updateImageA(
        Picture::fromImage(plain.slideshow(*item, item->slideshowMetaTimeAt(item->slideshowDuration()))));
    // When no item follows, side B is a null image.
    transition->updateImageB(Picture::fromImage(next ? plain.slideshow(*next, 0) : QImage()));
    return transition->snapshotNSImageAt(item->transitionMetaTimeAt(local));
}

/*
 * Ties a media resource to the edits that shape how it is drawn: crop, rotate and effect, plus a
 * trim for video clips. originalImage is the main path. The crop and rotation decide which part of
 * the stored source to read; photos are decoded at the size they will be drawn, while video frames
 * are fetched through the trim, then cut and limited. Loads on the shared resource are either
 * temporary, switched on and off around one read, or held once per kind until releaseLoaded or the
 * destructor gives them back. copy shares the resource but duplicates every edit, and the archive
 * keeps all five parts but drops the trim of a photo.
 */
#include "SourceHL/Model/Timeline/HLRenderItem.h"

#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Imaging/Picture.h"
#include "Platform/Imaging/PhotoReader.h"
#include "SourceHL/Common/HLImageHelper.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLRenderEditCrop.h"
#include "SourceHL/Model/Timeline/HLRenderEditEffect.h"
#include "SourceHL/Model/Timeline/HLRenderEditRotate.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLUndrawnPhotoReport.h"

#include <cmath>
#include <utility>

std::shared_ptr<HLRenderItem> HLRenderItem::renderItemOf(const std::shared_ptr<HLResourceItem> &resource)
{
    // A null resource gives no item.
    if (!resource)
        return nullptr;
    auto item = std::make_shared<HLRenderItem>();
    item->m_oResource = resource;
    item->m_oCrop = HLRenderEditCrop::editCrop();
    item->m_oRotate = HLRenderEditRotate::editRotate();
    item->m_oEffect = HLRenderEditEffect::editEffect();
    if (resource->enType() == HLResourceTypeVideo)
        item->m_oTrim = HLRenderEditTrim::editTrimOf(resource->videoDuration());
    return item;
}

HLRenderItem::~HLRenderItem()
{
    // Any loads this item still holds are given back, so the resource's counts fall when the item
    // goes.
    releaseLoaded();
}

bool HLRenderItem::isEqual(const HLRenderItem &other) const
{
    if (this == &other)
        return true;
    // Resource, crop, rotate and effect must be set on both items. Only the trim may be missing,
    // and two items without one are equal.
    if (!m_oResource->isEqual(*other.m_oResource) || !m_oCrop->isEqual(*other.m_oCrop)
        || !m_oRotate->isEqual(*other.m_oRotate) || !m_oEffect->isEqual(*other.m_oEffect))
        return false;
    if (!m_oTrim || !other.m_oTrim)
        return !m_oTrim && !other.m_oTrim;
    return m_oTrim->isEqual(*other.m_oTrim);
}

std::shared_ptr<HLRenderItem> HLRenderItem::copy() const
{
    auto item = std::make_shared<HLRenderItem>();
    // The resource is shared, not duplicated, and held loads are not carried over to the copy.
    item->m_oResource = m_oResource;
    item->m_oCrop = m_oCrop->copy();
    item->m_oRotate = m_oRotate->copy();
    item->m_oEffect = m_oEffect->copy();
    if (m_oTrim)
        item->m_oTrim = m_oTrim->copy();
    return item;
}

// Loading -----------------------------------------------------------------------------------
// The resource counts its loads; this item takes at most one of each kind and keeps it until
// releaseLoaded(), however often the renderer asks for a persistent picture.

void HLRenderItem::p_holdPreview()
{
    // exchange tests and sets the flag in one atomic step, so two threads asking at once still
    // turn loading on only once.
    if (!m_bHoldsPreview.exchange(true))
        m_oResource->setBLoadPreview(true);
}

void HLRenderItem::p_holdSource()
{
    if (!m_bHoldsSource.exchange(true))
        m_oResource->setBLoadSource(true);
}

void HLRenderItem::releaseLoaded()
{
    // Each kind is released only if this item took it, so a second call, or a call with nothing
    // held, changes no counts.
    if (m_bHoldsPreview.exchange(false))
        m_oResource->setBLoadPreview(false);
    if (m_bHoldsSource.exchange(false))
        m_oResource->setBLoadSource(false);
}

// Pictures ----------------------------------------------------------------------------------

QSizeF HLRenderItem::renderDisplaySize() const
{
    // Anything that is not an image takes its size from the video resolution.
    const QSizeF size = m_oResource->enType() == HLResourceTypeImage ? m_oResource->imageResolution()
                                                                     : m_oResource->videoResolution();
    // A turn that swaps the sides shows, for example, 1920x1080 as 1080x1920.
    return m_oRotate->isNormal() ? size : size.transposed();
}

float HLRenderItem::renderDisplayRatio() const
{
    const QSizeF size = renderDisplaySize();
    return float(size.width() / size.height());
}

float HLRenderItem::renderDisplayDuration() const
{
    // 0 for photos and for clips without a trim.
    if (m_oResource->enType() != HLResourceTypeVideo || !m_oTrim)
        return 0;
    return m_oTrim->trimedDuraton();
}

namespace {

const QRectF kWhole(0, 0, 1, 1);

// The limit shaped to a picture of size, with some room for the templates' zooms.
QSizeF shapedLimit(QSizeF size, QSizeF limit)
{
    const float pictureRatio = float(size.width() / size.height());
    const float limitRatio = float(limit.width() / limit.height());
    // For example, a 4000x1000 picture with a 1000x1000 limit has ratio 4 > 1, giving 1000x250,
    // then 1200x300 after the 1.2 factor.
    if (pictureRatio > limitRatio)
        limit.setHeight(limit.width() / double(pictureRatio));
    else
        limit.setWidth(limit.height() * double(pictureRatio));
    return limit * double(1.2f);
}

// Whether the limit is shaped to the picture: always in export, and in the preview for a
// panorama, which limiting would leave larger than its place in one direction, at its full size,
// for every later step of the preview to pay for.
bool shapesLimit(QSizeF upright, QSizeF limit, bool exporting)
{
    // For example, an upright 3000x500 picture with a 1000x1000 limit is over in width only, so
    // the limit is shaped. A 2000x2000 picture is over in both directions, so the preview leaves
    // the limit as it is.
    return exporting || (upright.width() > limit.width()) != (upright.height() > limit.height());
}

// The smallest of a stored preview's halvings (whole, a half, a quarter, an eighth) that covers
// drawn: the decoder halves as it reads, where any other size costs a pass more, and the frame's
// drawing reduces the picture anyway.
QSizeF halvingCovering(QSizeF stored, QSizeF drawn)
{
    QSizeF read = stored;
    for (int halves = 1; halves <= 3; ++halves) {
        // For example, with a stored 4000x3000 and a drawn 900x700, the half and the quarter
        // (2000x1500, 1000x750) still cover it, but the eighth (500x375) does not, so 1000x750 is
        // read.
        const QSizeF half(std::ceil(stored.width() / (1 << halves)), std::ceil(stored.height() / (1 << halves)));
        if (half.width() < drawn.width() || half.height() < drawn.height())
            break;
        read = half;
    }
    return read;
}

} // namespace

QImage HLRenderItem::p_loadedFrame(HLRenderMode mode, HLMediaTime time, bool persistent)
{
    const bool preview = mode == HLRenderModePreview;
    const auto setLoad = [&](bool load) {
        if (preview)
            m_oResource->setBLoadPreview(load);
        else
            m_oResource->setBLoadSource(load);
    };
    // A load is temporary only when the caller does not want it kept and this item does not
    // already hold that kind. Otherwise the hold is taken, at most once, and kept until
    // releaseLoaded.
    const bool temporary = !persistent && !(preview ? m_bHoldsPreview : m_bHoldsSource);
    if (temporary)
        setLoad(true);
    else if (preview)
        p_holdPreview();
    else
        p_holdSource();
    // The trim's end is exclusive: past it the last frame inside the trim stays.
    const QImage image = m_oTrim ? m_oResource->videoFrameAt(m_oTrim->mappedTime(time),
                                                             HLMediaTime::fromSeconds(m_oTrim->dTrimMax()))
                                 : m_oResource->videoFrameAt(HLMediaTime());
    // Switched off after the read, so a one-off frame leaves the resource's count as it was.
    if (temporary)
        setLoad(false);
    return image;
}

Picture HLRenderItem::p_photoAtDrawnSize(bool exporting, QSizeF limit, const QRectF &cut, bool turned,
                                         const PlacedLimit &placed, HLUndrawnPhotos *undrawn) const
{
    // Read straight at the size drawn: the export's from the photo, the preview's from its
    // stored preview, which decoded whole and then reduced cost most of a jump's first frame.
    const QString file = exporting ? m_oResource->sourcePath() : m_oResource->previewPath();
    // Export uses the resource's own resolution and falls back to the file's upright size. The
    // preview always measures its preview file, whose size may differ from the photo's.
    QSize stored = exporting ? m_oResource->imageResolution().toSize() : QSize();
    if (stored.isEmpty())
        stored = PhotoReader::uprightSize(file);
    // An unreadable file is reported to undrawn and gives an empty Picture.
    if (stored.isEmpty()) {
        hlReportUndrawnPhoto(undrawn, *m_oResource,
                             [&] { return QStringLiteral("Cannot read %1: it holds no picture").arg(file); });
        return {};
    }
    // The whole picture is read through a null region; any other cut is turned into pixels of the
    // stored size.
    const QRect region = cut == kWhole ? QRect() : HLImageHelper::pixelRectOf(stored, cut);
    const QSizeF part = region.isNull() ? QSizeF(stored) : QSizeF(region.size());
    // A cut that comes to no pixels gives an empty Picture without a report.
    if (part.isEmpty())
        return {};
    const QSizeF upright = turned ? part.transposed() : part;
    // In the preview, a given placed callback replaces the limit, worked out from the upright size
    // of the part.
    if (!exporting && placed)
        limit = placed(upright);
    QSizeF drawn = shapesLimit(upright, limit, exporting) ? shapedLimit(upright, limit) : limit;
    // maxInsideSize fits the upright part into the drawn size, boundedTo stops it above the part's
    // own size, and halvingCovering rounds it up to a decoder halving. For example, a 4000x3000
    // part fitted to 900x675 reads 1000x750.
    if (!exporting)
        drawn = halvingCovering(upright, HLImageHelper::maxInsideSize(upright, drawn).boundedTo(upright));
    // The sizes were worked out upright; they are transposed back because the region is read from
    // the unturned file.
    if (turned)
        drawn.transpose();
    return Picture::fromImage(
        hlDrawnPhoto(*m_oResource, file, region, drawn.toSize().expandedTo(QSize(1, 1)), undrawn));
}

Picture HLRenderItem::originalImage(HLRenderMode mode, HLMediaTime time, QSizeF limit, bool persistent,
                                    const HLRenderEditCrop *crop, const HLRenderEditRotate *rotate,
                                    const PlacedLimit &placed, HLUndrawnPhotos *undrawn)
{
    // The crop is given in the turned picture's terms, so unturnedRect maps it back onto the
    // stored source before any read. With no crop and no rotation the cut stays kWhole and
    // everything is read.
    const QRectF kept = crop ? crop->ratioRect() : kWhole;
    const QRectF cut = rotate ? rotate->unturnedRect(kept) : kept;
    const bool turned = rotate && !rotate->isNormal();
    // Any mode other than the preview counts as export.
    const bool exporting = mode != HLRenderModePreview;
    if (m_oResource->enType() != HLResourceTypeVideo)
        return p_photoAtDrawnSize(exporting, limit, cut, turned, placed, undrawn);

    QImage image = p_loadedFrame(mode, time, persistent);
    if (image.isNull())
        return {};
    // Video frames are decoded whole and the cut is copied out afterwards.
    if (cut != kWhole) {
        image = image.copy(HLImageHelper::pixelRectOf(image.size(), cut));
        if (image.isNull())
            return {};
    }
    const QSize upright = turned ? image.size().transposed() : image.size();
    // The limit is shaped upright and then transposed to match the unturned frame. The frame
    // itself is not turned here.
    if (shapesLimit(upright, limit, exporting)) {
        limit = shapedLimit(upright, limit);
        if (turned)
            limit.transpose();
    }
    return Picture::fromImage(HLImageHelper::hlLimitInsideImageOf(image, limit));
}

QImage HLRenderItem::editedPreviewImageAt(float time)
{
    // Holds the preview load until releaseLoaded, rather than for this one read.
    p_holdPreview();
    const QImage image = m_oResource->enType() == HLResourceTypeVideo
                             ? m_oResource->videoFrameAt(HLMediaTime::fromSeconds(time))
                             : m_oResource->imagePreview();
    if (image.isNull())
        return {};
    // The copy limited to 1000x1000 is cached by the source image's cacheKey, so repeated calls on
    // the same frame skip the reduction, while a new frame or preview replaces it.
    if (m_imgLimited.isNull() || image.cacheKey() != m_iLimitedFrom) {
        m_imgLimited = HLImageHelper::hlLimitInsideImageOf(image, QSizeF(1000, 1000));
        m_iLimitedFrom = image.cacheKey();
    }
    Picture picture = Picture::fromImage(m_imgLimited);
    // Effect and then rotation are applied to the reduced picture; the crop is not applied here.
    picture = m_oEffect->render(picture);
    picture = m_oRotate->render(picture);
    return picture.image();
}

// Archive -----------------------------------------------------------------------------------

void HLRenderItem::encodeWithCoder(HLKeyedArchiver &coder) const
{
    coder.encodeObject(QStringLiteral("kNSCodingResource"), m_oResource);
    coder.encodeObject(QStringLiteral("kNSCodingCrop"), m_oCrop);
    coder.encodeObject(QStringLiteral("kNSCodingRotate"), m_oRotate);
    coder.encodeObject(QStringLiteral("kNSCodingEffect"), m_oEffect);
    coder.encodeObject(QStringLiteral("kNSCodingTrim"), m_oTrim);
}

std::shared_ptr<HLRenderItem> HLRenderItem::initWithCoder(HLKeyedUnarchiver &coder)
{
    auto item = std::make_shared<HLRenderItem>();
    item->m_oResource = coder.decodeObject<HLResourceItem>(QStringLiteral("kNSCodingResource"));
    item->m_oCrop = coder.decodeObject<HLRenderEditCrop>(QStringLiteral("kNSCodingCrop"));
    item->m_oRotate = coder.decodeObject<HLRenderEditRotate>(QStringLiteral("kNSCodingRotate"));
    item->m_oEffect = coder.decodeObject<HLRenderEditEffect>(QStringLiteral("kNSCodingEffect"));
    // The trim is optional; a clip decoded without one keeps a null trim, and its frames are then
    // read at HLMediaTime() whatever time is asked.
    item->m_oTrim = coder.decodeOptionalObject<HLRenderEditTrim>(QStringLiteral("kNSCodingTrim"));
    const HLResourceType type = item->m_oResource->enType();
    // Only photos and clips are accepted; any other resource type makes the whole decode fail.
    if (type != HLResourceTypeVideo && type != HLResourceTypeImage)
        throw HLArchiveError(QStringLiteral("HLRenderItem: kNSCodingResource is neither photo nor clip"));
    if (type == HLResourceTypeImage)
        item->m_oTrim = nullptr; // a photo plays no clip
    return item;
}

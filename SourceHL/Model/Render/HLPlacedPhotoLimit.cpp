#include "SourceHL/Model/Render/HLPlacedPhotoLimit.h"

#include "Platform/Composer/CompositionRenderer.h"
#include "Platform/Imaging/Picture.h"
#include "SourceHL/Common/HLImageHelper.h"
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"

#include <QVariantList>
#include <QVariantMap>

#include <mutex>
#include <vector>

namespace {

// The stand-in photo's longer side: enough for the frame's border to keep its share.
constexpr int kStandInSide = 160;

// The largest scale a template draws a stand-in of shape at, in its place among count pictures
// and framed by frame, in a frame of whole pixels.
double largestScaleOf(const std::shared_ptr<const Composition> &layout, std::size_t index, std::size_t count,
                      const HLRenderEditSlideshow &frame, QSize whole, QSize shape)
{
    // A small opaque photo of the same shape, framed as the slide frames its photos: the
    // template fits, cuts and trims it as it would the photo.
    QImage standIn(shape, QImage::Format_ARGB32_Premultiplied);
    standIn.fill(Qt::gray);
    QVariantList images;
    for (std::size_t k = 0; k < count; ++k) {
        images.append(QVariantMap{{QStringLiteral("Image"),
                                   k == index ? QVariant::fromValue(frame.render(Picture::fromImage(standIn)))
                                              : QVariant()}});
    }
    CompositionRenderer probe(layout, whole);
    probe.setValue(QStringLiteral("Images"), images);
    return probe.largestScaleOf(int(index));
}

// Scales worked out before: every photo of one shape in one place of a template is read at the
// same size, and working it out takes a good part of a millisecond, which a jump waits for.
class ProbedScales
{
public:
    double scaleOf(const std::shared_ptr<const Composition> &layout, std::size_t index, std::size_t count,
                   const HLRenderEditSlideshow &frame, QSize whole, QSize shape)
    {
        {
            std::lock_guard lock(m_mutex);
            for (const Probe &kept : m_probes) {
                if (kept.layout == layout && kept.index == index && kept.count == count && kept.whole == whole
                    && kept.shape == shape && kept.frame->isEqual(frame))
                    return kept.scale;
            }
        }
        const double scale = largestScaleOf(layout, index, count, frame, whole, shape);
        std::lock_guard lock(m_mutex);
        if (m_probes.size() >= kKept)
            m_probes.clear();
        m_probes.push_back({layout, index, count, frame.copy(), whole, shape, scale});
        return scale;
    }

private:
    static constexpr std::size_t kKept = 256;
    struct Probe
    {
        std::shared_ptr<const Composition> layout;
        std::size_t index, count;
        std::shared_ptr<const HLRenderEditSlideshow> frame; // a copy: the caller may change its own
        QSize whole, shape;
        double scale;
    };
    std::mutex m_mutex;
    std::vector<Probe> m_probes;
};

ProbedScales &probedScales()
{
    static ProbedScales scales;
    return scales;
}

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
        const QSize shape = upright.scaled(kStandInSide, kStandInSide, Qt::KeepAspectRatio).toSize().expandedTo({1, 1});
        const double scale = probedScales().scaleOf(layout, index, count, *frame, whole.toSize(), shape);
        // A move that peaks between the times looked at may draw it a few hundredths larger,
        // which a preview does not show.
        const QSizeF needed = QSizeF(shape) * scale;
        const QSizeF fitted = HLImageHelper::maxInsideSize(upright, whole);
        if (!(scale > 0) || needed.width() >= fitted.width() || needed.height() >= fitted.height())
            return whole;
        return needed;
    };
}

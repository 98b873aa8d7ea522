/*
 * Does the photo and video editor's plain rectangle arithmetic: fitting a rectangle of a given
 * ratio into an area, turning crop fractions into points over the picture frame and back, and
 * holding a typed crop side within the crop view's limits. The functions share no state;
 * ratioFrameIn and cropRatiosOf undo each other while d is not empty.
 */
#include "SourceHL/Editors/HLImageEditGeometry.h"

#include <algorithm>
#include <cmath>

namespace HLImageEditGeometry {

Rect insideFrameIn(const Rect &r, float ratio)
{
    // The negated test also turns away a NaN ratio, which fails every comparison.
    if (r.width <= 0 || r.height <= 0 || !(ratio > 0))
        return {};
    const float a = float(r.width / r.height);
    double width = r.width;
    double height = r.height;
    // For r of 650 × 400 (a = 1.625), ratio 1.5 keeps the height and gives width 600 at x + 25;
    // ratio 2 keeps the width and gives height 325 at y + 37.5.
    if (ratio <= a)
        width = r.height * ratio;
    else
        height = r.width / ratio;
    return {r.x + (r.width - width) / 2, r.y + (r.height - height) / 2, width, height};
}

Rect pictureFrameIn(const Rect &area, float ratio)
{
    return insideFrameIn(area.inset(kCropViewGapRadius), ratio);
}

Rect referenceFrame(bool video, float ratio)
{
    // The photo's area inset by the 6-point gap leaves 638 × 388 for the picture.
    return pictureFrameIn({0, 0, 650, video ? 350.0 : 400.0}, ratio);
}

Rect ratioFrameIn(const Rect &d, const CropRatios &ratios)
{
    return {d.x + d.width * ratios.x, d.y + d.height * ratios.y, d.width * ratios.w, d.height * ratios.h};
}

std::optional<CropRatios> cropRatiosOf(const Rect &d, const Rect &c)
{
    if (d.width <= 0 || d.height <= 0)
        return std::nullopt;
    return CropRatios{float((c.x - d.x) / d.width), float((c.y - d.y) / d.height), float(c.width / d.width),
                      float(c.height / d.height)};
}

CropRatios typedCrop(const CropRatios &now, bool width, float ratio, const Rect &d, double resizeRatio)
{
    const double minimum = HLCropGeometry::minimumSide(resizeRatio, false);
    // The crop view compares its sides in single precision; so does this.
    const auto side = [minimum](float r, double pictureSide) {
        // If minimumSide gave 24, a fraction of 0.05 over a 400-point side (20 points) would be
        // raised to 0.06.
        if (pictureSide > 0 && float(double(r) * pictureSide) < float(minimum))
            r = float(minimum / pictureSide);
        return std::clamp(r, 0.0f, 1.0f);
    };
    CropRatios kept = now;
    (width ? kept.w : kept.h) = ratio;
    kept.w = side(kept.w, d.width);
    kept.h = side(kept.h, d.height);
    // The place is clamped only after the sides are, so 1 − w is never negative; x 0.6 with a
    // typed width of 0.5 moves x back to 0.5.
    kept.x = std::clamp(kept.x, 0.0f, 1.0f - kept.w);
    kept.y = std::clamp(kept.y, 0.0f, 1.0f - kept.h);
    return kept;
}

int cropPixels(double pictureSide, float ratio)
{
    const double pixels = pictureSide * double(ratio);
    // An infinite or NaN product gives 0 instead of being converted to int.
    return std::isfinite(pixels) ? int(pixels) : 0;
}

} // namespace HLImageEditGeometry

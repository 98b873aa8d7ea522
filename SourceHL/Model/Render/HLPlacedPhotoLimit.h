#pragma once

#include "SourceHL/Model/Timeline/HLRenderItem.h"

#include <QSize>

#include <cstddef>
#include <memory>

class Composition;
class HLRenderEditSlideshow;

// The limit a slide's photo is read at for the preview: the largest its slideshow template ever
// draws it, in its place among the slide's pictures and framed as the slide frames it, never
// more than the frame. A collage's photos are then read at about half the frame's size, which
// the decoder does as it reads, and the first frame after a jump waits for less.
// layout: the template's composition; frame: the slide's frame edit; size: the frame's pixels.
// Without a layout or a frame, or where the template never draws the place, the limit is the
// frame.
HLRenderItem::PlacedLimit hlPlacedPhotoLimit(std::shared_ptr<const Composition> layout, std::size_t index,
                                             std::size_t count, std::shared_ptr<const HLRenderEditSlideshow> frame,
                                             QSize size);

#pragma once

#include <QImage>

class HLTimelineRender;

// The preview frame the render draws at seconds, drawn instead the straightforward way a
// renderer without caches would after a jump, for comparing a jump with: on the calling thread
// alone, each stored preview the frame shows decoded whole (not through the photo cache), given
// its edits and its slide's frame, and drawn by new composition renderers of the same templates
// at the same time and size; no picture takes the pixel pool's memory. A null image when the
// frame cannot be drawn.
QImage plainPreviewFrame(const HLTimelineRender &render, float seconds);

#pragma once

#include <QtGlobal>

// How much of a photo the program decodes: one rule for the import, the stored preview, the
// thumbnails and the export, which all read photos through PhotoReader.
namespace PhotoBounds {

// The most pixels a photo is decoded at (4 bytes a pixel). A JPEG of more is decoded reduced
// by its decoder (to a half, a quarter or an eighth of its sides), which every JPEG the
// decoder reads fits within; other formats decode whole, so one of more is refused.
constexpr qint64 kMaximumPixels = 100'000'000;

// The most the JPEG decoder may hold of its own beside the picture it makes. A JPEG stored in
// several scans (progressive) keeps every coefficient of the whole photo, whatever size it is
// decoded at: one that would need more is refused from its header, before its decode.
constexpr qint64 kDecoderBytes = qint64(512) << 20;

// The most a TIFF's decoder may hold of its file beside the largest picture decoded: libtiff
// reads a compressed strip whole before decoding it, so a photo stored as one strip holds its
// file as well as its picture. One that would need more is refused from its header.
constexpr qint64 kStripBytes = qint64(128) << 20;

} // namespace PhotoBounds

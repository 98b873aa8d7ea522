#pragma once

#include <functional>

class QImage;
class QPainter;

namespace ImagingThreads {

// Calls band(begin, end) over consecutive row ranges that together cover [0, rows). Large
// jobs are shared with pool threads; the caller works too, so a call made from a busy pool
// thread still finishes. Bands never overlap, so each may write its own rows freely.
// workPerRow estimates the cost of one row (pixels, say) and decides how many bands pay.
// When a band throws, the call returns only after every band has ended, then rethrows.
void forEachBand(int rows, long long workPerRow, const std::function<void(int begin, int end)> &band);

// Draws image in bands of rows side by side: draw(painter, top) is called once for each band,
// with a painter whose device is that band alone, its first row the image's row top. The
// bands are drawn on threads of Qt's pool gained for the call, the first on the caller's:
// there Qt draws each fill's rows itself instead of handing them over. One band, on the
// caller's thread, for a small image or while a SerialBands lives. When draw throws, the call
// returns only after every band has ended, then rethrows.
void paintInBands(QImage &image, const std::function<void(QPainter &painter, int top)> &draw);

// While one lives, forEachBand and paintInBands calls made on its thread run every band on
// that thread. For work already spread over threads a picture at a time, as the export is:
// sharing each picture's rows as well only adds hand-overs and takes cores from the encoder.
class SerialBands
{
public:
    SerialBands();
    ~SerialBands();
    SerialBands(const SerialBands &) = delete;
    SerialBands &operator=(const SerialBands &) = delete;

private:
    bool m_outer;
};

} // namespace ImagingThreads

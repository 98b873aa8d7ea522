#include "Platform/Composer/CompositionPainter.h"

#include "Platform/Composer/CompositionMask.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>

using CompositionMask::outlineOf;

namespace {

// Closer than this to whole pixels, resampling changes a pixel by well under a level.
constexpr double kWhole = 1e-3;

// Gradients a renderer keeps: the few a template's layers fill, at the sizes it is drawn at.
constexpr std::size_t kKeptGradients = 8;

bool isWhole(double v)
{
    return std::abs(v - std::round(v)) < kWhole;
}

bool isWhole(const QRectF &r)
{
    return isWhole(r.x()) && isWhole(r.y()) && isWhole(r.width()) && isWhole(r.height());
}

// A clear premultiplied picture to draw a cache entry into.
QImage clearImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The picture kept under key, made when missing; a cache past its limit starts over. The bands
// of a frame ask side by side: the first makes it, and a band that asks meanwhile waits for that
// picture alone, while pictures under other keys are made at the same time.
template <class Cache, class Key, class Make>
QImage kept(std::mutex &mutex, Cache &cache, const Key &key, std::size_t limit, Make make)
{
    std::promise<QImage> making;
    std::shared_future<QImage> picture;
    bool maker = false;
    {
        std::lock_guard lock(mutex);
        if (const auto found = cache.find(key); found != cache.end()) {
            picture = found->second; // made, or being made by another band
        } else {
            if (cache.size() > limit)
                cache.clear();
            picture = making.get_future().share();
            cache.emplace(key, picture);
            maker = true;
        }
    }
    if (maker) {
        try {
            making.set_value(make());
        } catch (...) {
            making.set_exception(std::current_exception());
            std::lock_guard lock(mutex);
            cache.erase(key); // not kept: a later frame tries again
        }
    }
    return picture.get();
}

using KeptGradient = CompositionRenderer::Caches::KeptGradient;
using GradientKey = decltype(CompositionRenderer::Caches::gradients)::key_type;

// Marks the rows of [first, last) not filled yet as filled, and gives them as runs.
std::vector<std::pair<int, int>> claimRows(std::vector<bool> &filled, int first, int last)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = first; y < last;) {
        if (filled[size_t(y)]) {
            ++y;
            continue;
        }
        const int from = y;
        while (y < last && !filled[size_t(y)])
            filled[size_t(y++)] = true;
        runs.emplace_back(from, y);
    }
    return runs;
}

// The gradient kept under key, made when missing, with the runs of rows [first, last) not
// filled yet, which the caller is to fill; null when there is no memory to keep it in.
std::shared_ptr<KeptGradient> claimedGradient(CompositionRenderer::Caches &caches, const GradientKey &key,
                                              QSize pixels, int first, int last,
                                              std::vector<std::pair<int, int>> *missing)
{
    std::lock_guard lock(caches.mutex);
    auto found = caches.gradients.find(key);
    if (found == caches.gradients.end()) {
        auto made = std::make_shared<KeptGradient>();
        made->image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (made->image.isNull())
            return nullptr;
        made->rows = made->image.bits();
        made->filled.assign(size_t(pixels.height()), false);
        if (caches.gradients.size() >= kKeptGradients)
            caches.gradients.clear();
        found = caches.gradients.emplace(key, std::move(made)).first;
    }
    *missing = claimRows(found->second->filled, first, last);
    return found->second;
}

} // namespace

void CompositionPainter::items(QPainter &p, const std::vector<Item> &list, const QTransform &base)
{
    for (const Item &it : list)
        item(p, it, base);
}

void CompositionPainter::item(QPainter &p, const Item &it, const QTransform &base)
{
    const CompositionLayer &l = *it.layer;
    p.save();
    p.setTransform(it.xf * base);
    p.setOpacity(it.opacity * m_fade);
    if (l.type != CompositionLayer::Type::Group && l.type != CompositionLayer::Type::Repeat)
        p.setCompositionMode(l.blend);
    switch (l.type) {
    case CompositionLayer::Type::Fill:
        p.fillRect(it.rect, it.colour);
        break;
    case CompositionLayer::Type::Gradient:
        gradient(p, it);
        break;
    case CompositionLayer::Type::Picture:
    case CompositionLayer::Type::Shape:
        framed(p, it);
        break;
    case CompositionLayer::Type::Text:
        textItem(p, it);
        break;
    case CompositionLayer::Type::Group:
    case CompositionLayer::Type::Repeat:
        group(p, it, base);
        break;
    }
    p.restore();
}

void CompositionPainter::gradient(QPainter &p, const Item &it)
{
    const CompositionLayer &l = *it.layer;
    auto fill = [&](QPainter &into) {
        QGradientStops stops;
        for (const auto &s : l.stops)
            stops.append({s.at, s.colour.constant});
        if (l.radial) {
            QRadialGradient r(it.from, std::max(it.gradientRadius, 1e-3));
            r.setStops(stops);
            into.fillRect(it.rect, r);
        } else {
            QLinearGradient lg(it.from, it.to);
            lg.setStops(stops);
            into.fillRect(it.rect, lg);
        }
    };
    // Only where the copy is exact: the same pixel coordinates as the fill of an unmoved layer,
    // laid in the band of the frame being drawn (a moved or partly transparent gradient is
    // sampled and rounded a little differently).
    const QRectF &r = it.rect;
    const QTransform &band = p.transform();
    const bool wholeMove = band.type() <= QTransform::TxTranslate && isWhole(band.dx()) && isWhole(band.dy());
    if (!it.xf.isIdentity() || !wholeMove || p.opacity() < 1 || r.topLeft() != QPointF(0, 0) || !isWhole(r)
        || r.width() < 1 || r.height() < 1) {
        fill(p);
        return;
    }
    const QSize pixels = r.size().toSize();
    const auto key = std::make_tuple(static_cast<const void *>(&l), pixels.width(), pixels.height(), it.from.x(),
                                     it.from.y(), it.to.x(), it.to.y(), it.gradientRadius);
    // The rows this band shows; a band's rows are its own while the frame is drawn.
    const int top = int(std::lround(-band.dy()));
    const int first = std::clamp(top, 0, pixels.height());
    const int last = std::clamp(top + p.device()->height(), 0, pixels.height());
    std::vector<std::pair<int, int>> missing; // runs of rows this band fills
    const auto gradient = claimedGradient(m_caches, key, pixels, first, last, &missing);
    if (!gradient) { // no memory to keep it in: drawn straight
        fill(p);
        return;
    }
    const qsizetype stride = gradient->image.bytesPerLine();
    try {
        for (const auto &[from, to] : missing) {
            QImage rows(gradient->rows + from * stride, pixels.width(), to - from, stride, gradient->image.format());
            rows.fill(Qt::transparent);
            QPainter into(&rows);
            into.setRenderHints(p.renderHints());
            into.translate(0, -from);
            fill(into);
        }
    } catch (...) {
        std::lock_guard lock(m_caches.mutex);
        for (const auto &[from, to] : missing) // not kept: a later frame fills them again
            std::fill(gradient->filled.begin() + from, gradient->filled.begin() + to, false);
        throw;
    }
    p.drawImage(QPoint(0, 0), gradient->image);
}

void CompositionPainter::framed(QPainter &p, const Item &it)
{
    const CompositionLayer &l = *it.layer;
    const bool backdrop = !it.backdropSource.isEmpty();
    // a picture on its backdrop is framed, shadowed and rounded as the whole rect
    const QRectF r = backdrop ? it.rect : it.target;
    if (!reaches(p, r, it))
        return;
    if (it.shadowColour.isValid())
        shadowOf(p, r, it);
    if (l.type == CompositionLayer::Type::Picture) {
        if (it.radius > 0) {
            p.save();
            p.setClipPath(outlineOf(r, it.radius, false), Qt::IntersectClip);
        }
        if (backdrop)
            p.drawImage(r, softened(it));
        drawPicture(p, it.target, *it.image, it.source);
        if (it.radius > 0)
            p.restore();
    } else if (it.colour.alpha() > 0) {
        p.fillPath(outlineOf(r, it.radius, l.ellipse), it.colour);
    }
    if (it.border > 0) {
        const double h = it.border / 2;
        QPen pen(it.borderColour, it.border);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(outlineOf(r.adjusted(h, h, -h, -h), std::max(0.0, it.radius - h), l.ellipse));
    }
}

bool CompositionPainter::reaches(const QPainter &p, const QRectF &r, const Item &it)
{
    QRectF drawn = r;
    if (it.shadowColour.isValid()) {
        // the blurred sprite's padding, with room to spare
        const double spread = 3 * it.shadowBlur + 4;
        drawn |= r.translated(it.shadowDx, it.shadowDy).adjusted(-spread, -spread, spread, spread);
    }
    const QRectF device(0, 0, p.device()->width(), p.device()->height());
    return p.transform().mapRect(drawn.adjusted(-1, -1, 1, 1)).intersects(device);
}

void CompositionPainter::drawPicture(QPainter &p, const QRectF &target, const QImage &image, const QRectF &source)
{
    const QTransform &t = p.transform();
    if (t.type() <= QTransform::TxTranslate) {
        const QRectF d = target.translated(t.dx(), t.dy());
        if (isWhole(d) && isWhole(source) && std::abs(d.width() - source.width()) < kWhole
            && std::abs(d.height() - source.height()) < kWhole) {
            p.save();
            p.resetTransform();
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(QPoint(int(std::lround(d.x())), int(std::lround(d.y()))), image,
                        QRect(int(std::lround(source.x())), int(std::lround(source.y())),
                              int(std::lround(source.width())), int(std::lround(source.height()))));
            p.restore();
            return;
        }
    }
    p.drawImage(target, image, source);
}

void CompositionPainter::shadowOf(QPainter &p, const QRectF &r, const Item &it)
{
    const int w = int(std::lround(r.width())), h = int(std::lround(r.height()));
    if (w <= 0 || h <= 0)
        return;
    const int blur = int(std::lround(it.shadowBlur));
    const auto key = std::make_tuple(w, h, int(std::lround(it.radius)) + (it.layer->ellipse ? 100000 : 0),
                                     blur, it.shadowColour.rgba());
    // drawn at a reduced scale: a blurred edge needs no fine pixels
    const double down = std::max(1.0, blur / 3.0);
    const int pad = int(std::ceil(blur * 2 / down)) + 1;
    const QImage sprite = kept(m_caches.mutex, m_caches.shadows, key, 32, [&] {
        const QSize size(int(std::ceil(w / down)) + 2 * pad, int(std::ceil(h / down)) + 2 * pad);
        const QRectF shape(pad, pad, w / down, h / down);
        if (it.radius <= 0 && !it.layer->ellipse)
            return blurredRect(size, shape, blur / down, it.shadowColour);
        QImage drawn = clearImage(size);
        {
            QPainter sp(&drawn);
            sp.setRenderHint(QPainter::Antialiasing);
            sp.fillPath(outlineOf(shape, it.radius / down, it.layer->ellipse), it.shadowColour);
        }
        return blurred(drawn, blur / down);
    });
    const QRectF target(r.x() + it.shadowDx - pad * down, r.y() + it.shadowDy - pad * down,
                        sprite.width() * down, sprite.height() * down);
    p.drawImage(target, sprite);
}

QImage CompositionPainter::softened(const Item &it)
{
    // Drawn small and enlarged: the blur is a few pixels of the reduced copy, and the smooth
    // enlargement softens it further, so a whole-frame backdrop costs one scaled draw.
    constexpr double kSmallBlur = 2.5;
    const double down = std::max(1.0, it.backdropBlur / kSmallBlur);
    const QSize small(std::max(4, int(std::ceil(it.rect.width() / down))),
                      std::max(4, int(std::ceil(it.rect.height() / down))));
    // whole source pixels, so that every frame that shares this cache entry gets the same pixels
    const QRect part = it.backdropSource.toAlignedRect().intersected(it.image->rect());
    const auto key = std::make_tuple(it.image->cacheKey(), part.x(), part.y(), part.width(), part.height(),
                                     small.width(), small.height(), it.backdropColour.rgba());
    return kept(m_caches.mutex, m_caches.backdrops, key, 16, [&] {
        QImage reduced = clearImage(small);
        {
            QPainter sp(&reduced);
            sp.setRenderHint(QPainter::SmoothPixmapTransform);
            sp.drawImage(QRectF(reduced.rect()), *it.image, QRectF(part));
        }
        reduced = blurred(reduced, down > 1 ? kSmallBlur : 0, true);
        QPainter(&reduced).fillRect(reduced.rect(), it.backdropColour);
        return reduced;
    });
}

QImage CompositionPainter::blurredRect(QSize size, const QRectF &rect, double radius, const QColor &colour)
{
    // How much of each pixel along one side the rectangle covers, then blurred as blurred()
    // blurs a row: three box passes, nothing beyond the ends.
    auto profile = [&](int n, double from, double to) {
        std::vector<double> line(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            line[size_t(k)] = std::clamp(std::min(k + 1.0, to) - std::max(double(k), from), 0.0, 1.0);
        if (radius < 0.5)
            return line;
        const int r = boxRadius(radius);
        std::vector<double> summed(static_cast<size_t>(n) + 1);
        for (int pass = 0; pass < 3; ++pass) {
            for (int k = 0; k < n; ++k)
                summed[size_t(k) + 1] = summed[size_t(k)] + line[size_t(k)];
            for (int k = 0; k < n; ++k)
                line[size_t(k)] = (summed[size_t(std::min(n, k + r + 1))] - summed[size_t(std::max(0, k - r))])
                                  / (2 * r + 1);
        }
        return line;
    };
    const std::vector<double> across = profile(size.width(), rect.left(), rect.right());
    const std::vector<double> down = profile(size.height(), rect.top(), rect.bottom());
    const QRgb c = qPremultiply(colour.rgba());
    const double channel[4] = {double(qAlpha(c)), double(qRed(c)), double(qGreen(c)), double(qBlue(c))};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double k = across[size_t(x)] * down[size_t(y)];
            row[x] = qRgba(int(channel[1] * k + 0.5), int(channel[2] * k + 0.5), int(channel[3] * k + 0.5),
                           int(channel[0] * k + 0.5));
        }
    }
    return image;
}

int CompositionPainter::boxRadius(double radius)
{
    return std::max(1, int(std::lround(radius / 1.7)));
}

QImage CompositionPainter::blurred(const QImage &alpha, double radius, bool clampEdges)
{
    if (radius < 0.5)
        return alpha;
    QImage img = alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    const int r = boxRadius(radius);
    // Pixels through one pointer: asking the image for each row would check its sharing at
    // every pixel of the columns.
    quint32 *const pixels = reinterpret_cast<quint32 *>(img.bits());
    const qsizetype stride = img.bytesPerLine() / qsizetype(sizeof(quint32));
    std::vector<quint32> line(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int dir = 0; dir < 2; ++dir) {
            const int n = dir == 0 ? w : h, lines = dir == 0 ? h : w;
            const qsizetype step = dir == 0 ? 1 : stride;
            for (int l = 0; l < lines; ++l) {
                quint32 *const first = pixels + (dir == 0 ? l * stride : l);
                for (int k = 0; k < n; ++k)
                    line[size_t(k)] = first[k * step];
                int sum[4] = {0, 0, 0, 0};
                auto add = [&](int k, int sign) {
                    if (k < 0 || k >= n) {
                        if (!clampEdges)
                            return;
                        k = std::clamp(k, 0, n - 1);
                    }
                    const quint32 c = line[size_t(k)];
                    sum[0] += sign * int(c >> 24);
                    sum[1] += sign * int((c >> 16) & 0xff);
                    sum[2] += sign * int((c >> 8) & 0xff);
                    sum[3] += sign * int(c & 0xff);
                };
                for (int k = -r; k <= r; ++k)
                    add(k, 1);
                const int div = 2 * r + 1;
                for (int k = 0; k < n; ++k) {
                    first[k * step] = (quint32(sum[0] / div) << 24) | (quint32(sum[1] / div) << 16)
                                      | (quint32(sum[2] / div) << 8) | quint32(sum[3] / div);
                    add(k + r + 1, 1);
                    add(k - r, -1);
                }
            }
        }
    }
    return img;
}

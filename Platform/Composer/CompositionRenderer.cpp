/*
 * Turns a composition and its keyed inputs into frames. setValue files each input, moving pictures
 * and picture lists into their own tables and bumping a generation counter for every change except
 * "Time". evaluate fills the frame's slot values from the inputs, runs the composition's lets in
 * order, then has CompositionEvaluator lay the layers out into a tree of items and a trace of
 * evaluated values. render compares that trace and the generation with the last frame's to hand
 * back the last picture, and otherwise paints the items with CompositionPainter. indexes and
 * largestScaleOf evaluate frames without painting to answer questions about the "Images" entries.
 */
#include "Platform/Composer/CompositionRenderer.h"

#include "Platform/Composer/CompositionEvaluator.h"
#include "Platform/Composer/CompositionFrame.h"
#include "Platform/Composer/CompositionPainter.h"
#include "Platform/Imaging/ParallelRows.h"
#include "Platform/Imaging/Picture.h"
#include "Platform/Imaging/PixelPool.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString kTime = QStringLiteral("Time");
const QString kCount = QStringLiteral("Count");
const QString kImage = QStringLiteral("Image");
const QString kIndexes = QStringLiteral("Indexs");

// Frames are drawn in premultiplied ARGB32, so pictures are stored that way. A null picture, or
// one already in that format, is returned as it stands.
QImage premultiplied(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Any picture value an input may hold, as premultiplied pixels (null when it holds none).
QImage pictureOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QImage>())
        return premultiplied(v.value<QImage>());
    if (v.metaType() == QMetaType::fromType<Picture>())
        return premultiplied(v.value<Picture>().image());
    return {};
}

// Texts are drawn in one piece: a font shared by painters on several threads at once is not
// safe, and a title's frame is mostly bare.
bool hasText(const std::vector<CompositionRenderer::Item> &items)
{
    return std::any_of(items.begin(), items.end(), [](const CompositionRenderer::Item &it) {
        return it.layer->type == CompositionLayer::Type::Text || hasText(it.children);
    });
}

// The most frame pixels one pixel of picture covers among the items that draw it.
double largestScaleIn(const std::vector<CompositionRenderer::Item> &items, const QImage *picture)
{
    // Items are matched by the address of picture, so it must be the element held in m_lists that
    // the evaluator drew from, not a copy of it.
    double largest = 0;
    for (const CompositionRenderer::Item &it : items) {
        // An empty source is skipped, which keeps the divisions by its width and height away from
        // zero.
        if (it.image == picture && !it.source.isEmpty()) {
            // across and down are the lengths of the transform's x and y unit steps. Multiplied by
            // the target-to-source ratio, they give frame pixels per picture pixel: a 2x transform
            // drawing a 400-wide source into a 200-wide target gives 2 × 200 / 400 = 1.
            const double across = std::hypot(it.xf.m11(), it.xf.m12());
            const double down = std::hypot(it.xf.m21(), it.xf.m22());
            largest = std::max({largest, across * it.target.width() / it.source.width(),
                                down * it.target.height() / it.source.height()});
        }
        // Children are searched whether or not their parent matched.
        largest = std::max(largest, largestScaleIn(it.children, picture));
    }
    return largest;
}

} // namespace

// The size is raised to at least 1×1, so the aspect W / H in prepareSlots never divides by zero.
CompositionRenderer::CompositionRenderer(std::shared_ptr<const Composition> composition, QSize size)
    : m_composition(std::move(composition)), m_size(size.expandedTo(QSize(1, 1))),
      m_caches(std::make_unique<Caches>())
{
}

CompositionRenderer::~CompositionRenderer() = default;

void CompositionRenderer::setValue(const QString &key, const QVariant &value)
{
    if (key == kTime) { // time changes every frame; the frame trace covers it
        m_inputs.insert(key, value);
        return;
    }
    // Any other key bumps the generation, so render cannot reuse the last picture. The key's old
    // picture and list are dropped first, and the new value then decides which table, if any, it
    // enters.
    ++m_generation;
    m_pictures.remove(key);
    m_lists.remove(key);
    if (!value.isValid()) {
        m_inputs.remove(key);
        return;
    }
    m_inputs.insert(key, value);
    // A picture goes to m_pictures. A list becomes one picture per entry in m_lists, with a null
    // picture for an entry without one, so list positions stay the entries' indexes. Other values
    // live only in m_inputs.
    if (const QImage picture = pictureOf(value); !picture.isNull()) {
        m_pictures.insert(key, picture);
    } else if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        std::vector<QImage> list;
        for (const QVariant &entry : value.toList())
            list.push_back(pictureOf(entry.toMap().value(kImage)));
        m_lists.insert(key, std::move(list));
    }
}

void CompositionRenderer::setPicture(const QString &key, const Picture &picture)
{
    // A null picture becomes an invalid QVariant, which empties the input.
    setValue(key, picture.isNull() ? QVariant() : QVariant::fromValue(picture));
}

QVariant CompositionRenderer::value(const QString &key) const
{
    // "Indexs" is not stored: each read evaluates a whole frame through indexes().
    if (key == kIndexes) {
        QVariantMap map;
        for (int i : indexes())
            map.insert(QString::number(i), i);
        return map;
    }
    return m_inputs.value(key);
}

void CompositionRenderer::prepareSlots(std::vector<double> &values) const
{
    const Composition &c = *m_composition;
    // Every slot starts at 0, so slots that are not set here, such as the lets', begin from zero.
    values.assign(size_t(c.slotCount()), 0.0);
    // A missing, non-numeric or non-finite input gives the fallback: with "X" unset, SlotX is 0.5.
    auto number = [this](const QString &key, double fallback) {
        bool ok = false;
        const double v = m_inputs.value(key).toDouble(&ok);
        return ok && std::isfinite(v) ? v : fallback;
    };
    const double W = m_size.width(), H = m_size.height();
    values[Composition::SlotTime] = number(kTime, 0);
    const auto list = m_lists.constFind(kImages);
    const double listCount = list == m_lists.constEnd() ? 0 : double(list->size());
    // Count defaults to the size of the "Images" list, then is floored and clamped: 3.7 gives 3,
    // and -2 gives 0.
    values[Composition::SlotCount] = std::clamp(std::floor(number(kCount, listCount)), 0.0, 10000.0);
    values[Composition::SlotWidth] = W;
    values[Composition::SlotHeight] = H;
    values[Composition::SlotAspect] = W / H;
    // The scale relative to a 600×450 canvas, by the larger ratio: 1200×450 gives max(2, 1) = 2.
    values[Composition::SlotRef] = std::max(W / 600, H / 450);
    values[Composition::SlotMoveIn] = number(QStringLiteral("MoveIn"), 0.2);
    values[Composition::SlotMoveOut] = number(QStringLiteral("MoveOut"), 0.8);
    values[Composition::SlotX] = number(QStringLiteral("X"), 0.5);
    values[Composition::SlotY] = number(QStringLiteral("Y"), 0.5);
    values[Composition::SlotFontSize] = number(QStringLiteral("FontSize"), 60);
    values[Composition::SlotTotal] = c.timing().total(int(values[Composition::SlotCount]));
}

void CompositionRenderer::evaluate(Frame &frame, std::optional<double> time, int onlyEntry) const
{
    prepareSlots(frame.values);
    // An explicit time overrides "Time" only in this frame's values, not in m_inputs.
    if (time)
        frame.values[Composition::SlotTime] = *time;
    const int count = int(frame.values[Composition::SlotCount]);
    // The phases are recomputed only when the count differs from the cached one.
    if (m_caches->phasesCount != count) {
        m_caches->phases = m_composition->timing().phases(count);
        m_caches->phasesCount = count;
    }
    CompositionEvaluator e(frame, m_inputs, m_pictures, m_lists, m_caches->phases, m_caches->opaque, m_size);
    e.layOutOnly(onlyEntry);
    // Lets are evaluated in order before the layers, so layer expressions, and each later let,
    // read the values already written.
    for (const auto &[slot, expr] : m_composition->lets())
        frame.values[size_t(slot)] = e.ev(expr);
    e.layers(m_composition->layers(), QTransform(), 1.0, frame.items);
}

std::vector<int> CompositionRenderer::indexes() const
{
    Frame frame;
    evaluate(frame);
    // frame.indexes may hold indexes at or beyond the count; only those below it are kept.
    const int count = int(frame.values[Composition::SlotCount]);
    std::vector<int> result;
    for (int i : frame.indexes)
        if (i < count)
            result.push_back(i);
    return result;
}

double CompositionRenderer::largestScaleOf(int entry) const
{
    const auto list = m_lists.constFind(kImages);
    // The result is 0 when there is no "Images" list, when entry is out of range, or when the
    // entry has no picture.
    if (list == m_lists.constEnd() || entry < 0 || entry >= int(list->size()) || (*list)[size_t(entry)].isNull())
        return 0;
    const QImage *picture = &(*list)[size_t(entry)];
    Frame frame;
    prepareSlots(frame.values);
    const int count = int(frame.values[Composition::SlotCount]);
    // The marks are 0, the total, and each phase's four times, sorted and deduplicated. The list
    // is never empty, so max_element below always has an element.
    std::vector<double> marks{0, frame.values[Composition::SlotTotal]};
    for (const SlideTiming::Phase &p : m_composition->timing().phases(count))
        marks.insert(marks.end(), {p.entry, p.hold, p.exit, p.end});
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    // The frame is reused for every time, so its items and trace are cleared. evaluate refills its
    // values through prepareSlots.
    auto scaleAt = [&](double time) {
        frame.items.clear();
        frame.trace.clear();
        evaluate(frame, time, entry);
        return largestScaleIn(frame.items, picture);
    };
    std::vector<double> scales;
    for (double mark : marks)
        scales.push_back(scaleAt(mark));
    double largest = *std::max_element(scales.begin(), scales.end());
    // Between two marks a picture moves along one ease: three more times where it is drawn at
    // either end catch the most of a curve that overshoots.
    for (size_t k = 0; k + 1 < marks.size(); ++k) {
        // Intervals where the picture is drawn at neither end are skipped. Marks 1 and 2 add
        // samples at 1.25, 1.5 and 1.75.
        if (scales[k] > 0 || scales[k + 1] > 0)
            for (double part : {0.25, 0.5, 0.75})
                largest = std::max(largest, scaleAt(marks[k] + (marks[k + 1] - marks[k]) * part));
    }
    return largest;
}

QImage CompositionRenderer::render(double time)
{
    // "Time" is stored without bumping the generation, so a frame can still be reused when its
    // trace matches.
    setValue(kTime, time);
    return render();
}

QImage CompositionRenderer::render()
{
    Frame frame;
    evaluate(frame);
    // Reuse needs a last picture, no input change other than "Time" since it was drawn, and an
    // identical trace.
    if (!m_lastImage.isNull() && m_lastGeneration == m_generation && frame.trace == m_lastTrace) {
        ++m_reused;
        return m_lastImage;
    }
    // The last frame's pixels are drawn over again when nobody else holds them any more: a fresh
    // full-frame buffer costs as much as drawing a picture into it.
    QImage image;
    if (m_lastImage.isDetached() && m_lastImage.size() == m_size)
        std::swap(image, m_lastImage);
    else
        image = PixelPool::shared().image(m_size, QImage::Format_ARGB32_Premultiplied);
    // Drops this renderer's hold on the old frame before drawing begins.
    m_lastImage = QImage();
    // An index composition draws nothing and yields a transparent frame.
    if (m_composition->isIndex()) {
        image.fill(Qt::transparent);
    } else {
        const QColor background = m_composition->background();
        // Called with a painter on a band whose first row is top. The translation by -top maps
        // frame coordinates into that band.
        auto paint = [&](QPainter &p, int top) {
            // Each band clears its own rows: on one thread, clearing the frame costs as much as
            // drawing a band.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), background);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
            // Each band gets its own CompositionPainter, all sharing m_caches.
            CompositionPainter(*m_caches, m_size).items(p, frame.items, QTransform::fromTranslate(0, -top));
        };
        if (hasText(frame.items)) {
            QPainter p(&image);
            paint(p, 0);
        } else {
            ImagingThreads::paintInBands(image, paint);
        }
    }
    ++m_drawn;
    m_lastTrace = std::move(frame.trace);
    m_lastGeneration = m_generation;
    // The returned image shares pixels with m_lastImage. While a caller keeps it, the next render
    // finds the buffer attached and takes a fresh one from the pool.
    m_lastImage = image;
    return image;
}

/*
 * Turns a composition's layer tree into the nested items to draw for one frame, with every value
 * evaluated. The constructor points the expression environment at the frame's value slots and at
 * the slide phases. layers() walks a list and runs a Repeat layer once per entry, writing index,
 * phase and let slots before each pass. layer() places each layer (visibility, opacity, rectangle,
 * transform) and then fills the fields for its type. Every expression result goes through ev(),
 * which appends it to the frame trace in call order; "Images" entries a picture reads are recorded
 * in the frame's index set, and trimmed bounds are cached by image cache key in the shared opaque
 * map.
 */
#include "Platform/Composer/CompositionEvaluator.h"

#include "Platform/Imaging/FontFaces.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// The part of a picture inside its transparent margins (the bands a portrait photo gets when it is
// padded to 4:3 without a background); a half-covered edge pixel counts as margin.
QRect opaqueBounds(const QImage &image)
{
    const int w = image.width(), h = image.height();
    // The scan line is read as 32-bit QRgb values; a pixel counts as opaque only at alpha 128 or
    // above, so alpha 127 is margin.
    auto opaque = [&](int x, int y) { return qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]) >= 128; };
    auto rowOpaque = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (opaque(x, y))
                return true;
        return false;
    };
    int top = 0, bottom = h - 1;
    // A picture with no opaque pixel at all gives its whole rectangle, not an empty one.
    while (top < h && !rowOpaque(top))
        ++top;
    if (top == h)
        return image.rect();
    // Needs no bound: row top is known to hold an opaque pixel, so this stops at top at the
    // latest.
    while (!rowOpaque(bottom))
        --bottom;
    auto columnOpaque = [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (opaque(x, y))
                return true;
        return false;
    };
    int left = 0, right = w - 1;
    // Both column scans stop inside the image, because rows top to bottom hold at least one opaque
    // pixel.
    while (!columnOpaque(left))
        ++left;
    while (!columnOpaque(right))
        --right;
    // The points are inclusive: opaque columns 50 to 349 of a 400-pixel-wide image give x 50 and
    // width 300.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

CompositionEvaluator::CompositionEvaluator(CompositionRenderer::Frame &frame, const QHash<QString, QVariant> &inputs,
                                           const QHash<QString, QImage> &pictures,
                                           const QHash<QString, std::vector<QImage>> &lists,
                                           const std::vector<SlideTiming::Phase> &phases,
                                           std::map<qint64, QRect> &opaque, QSize size)
    : m_frame(frame), m_inputs(inputs), m_pictures(pictures), m_lists(lists), m_phases(phases),
      m_opaque(opaque), m_size(size)
{
    // Expressions read and write the frame's value slots in place, so a slot set here before an
    // ev() call is seen by that call.
    m_env.values = m_frame.values.data();
    // which 0, 1 and 2 give entry, hold and exit, and any other value gives end. k is clamped to
    // the phases there are, so k 7 with 3 phases reads phase 2; with no phases every answer is 0.
    m_env.phaseOf = [this](int which, int k) {
        if (m_phases.empty())
            return 0.0;
        const auto &p = m_phases[size_t(std::clamp(k, 0, int(m_phases.size()) - 1))];
        return which == 0 ? p.entry : which == 1 ? p.hold : which == 2 ? p.exit : p.end;
    };
}

double CompositionEvaluator::ev(const Expression &e)
{
    // Each result is appended to the trace, so evaluating fewer, more or other expressions gives a
    // different trace.
    const double v = e.evaluate(m_env);
    m_frame.trace.push_back(v);
    return v;
}

QColor CompositionEvaluator::colour(const CompositionLayer::Colour &c) const
{
    // No input name means the constant; an input holding a QColor is used as is, and any other
    // value is parsed as a colour name, falling back to the constant when that fails.
    if (c.input.isEmpty())
        return c.constant;
    const QVariant v = m_inputs.value(c.input);
    if (v.metaType() == QMetaType::fromType<QColor>())
        return v.value<QColor>();
    const QColor named = QColor::fromString(v.toString());
    return named.isValid() ? named : c.constant;
}

QString CompositionEvaluator::text(const CompositionLayer::Text &t) const
{
    // An input name absent from the inputs gives an empty text, which a Text layer then does not
    // draw.
    return t.input.isEmpty() ? t.constant : m_inputs.value(t.input).toString();
}

void CompositionEvaluator::layers(const std::vector<CompositionLayer> &list, const QTransform &parent,
                                  double inherited, std::vector<Item> &out)
{
    for (const CompositionLayer &l : list) {
        if (l.type != CompositionLayer::Type::Repeat) {
            layer(l, parent, inherited, out);
            continue;
        }
        // Slots SlotIndex through SlotPout are saved here and restored after the loop, so siblings
        // and enclosing repeaters see their own values again.
        double *s = m_frame.values.data();
        const std::vector<double> saved(s + Composition::SlotIndex, s + Composition::SlotPout + 1);
        const bool images = l.over == u"Images";
        // An "Images" repeater counts the value in SlotCount; any other runs once per picture in
        // the list it names, and an absent list gives no passes.
        const int count = images ? int(s[Composition::SlotCount]) : int(m_lists.value(l.over).size());
        const double time = s[Composition::SlotTime];
        for (int i = 0; i < count; ++i) {
            // The layOutOnly() filter applies to "Images" repeaters alone; other repeaters lay out
            // every entry.
            if (images && m_onlyEntry >= 0 && i != m_onlyEntry)
                continue;
            SlideTiming::Phase p;
            // Entries past the last phase reuse the last one; with no phases the phase keeps its
            // default values.
            if (!m_phases.empty())
                p = m_phases[size_t(std::min(i, int(m_phases.size()) - 1))];
            // Rises linearly from 0 at a to 1 at b; entry 2, hold 3 and time 2.5 give 0.5. A span
            // of zero or negative length becomes a step that is 1 only once time passes b.
            auto ramp = [time](double a, double b) {
                return b <= a ? (time > b ? 1.0 : 0.0) : std::clamp((time - a) / (b - a), 0.0, 1.0);
            };
            s[Composition::SlotIndex] = i;
            s[Composition::SlotEntry] = p.entry;
            s[Composition::SlotHold] = p.hold;
            s[Composition::SlotExit] = p.exit;
            s[Composition::SlotEnd] = p.end;
            s[Composition::SlotPin] = ramp(p.entry, p.hold);
            s[Composition::SlotPhold] = ramp(p.hold, p.exit);
            s[Composition::SlotPout] = ramp(p.exit, p.end);
            // Lets are evaluated after the phase slots are set and in their stored order, so a let
            // can read the phases and the lets before it.
            for (const auto &[slot, e] : l.lets)
                s[slot] = ev(e);
            // The layer itself is passed on; its Repeat type sends it to groupItem(), which lays
            // out its children for this entry.
            layer(l, parent, inherited, out);
        }
        std::copy(saved.begin(), saved.end(), s + Composition::SlotIndex);
    }
}

const QImage *CompositionEvaluator::pictureOf(const CompositionLayer::ImageRef &ref, int *listIndex) const
{
    *listIndex = -1;
    if (!ref.key.isEmpty()) {
        auto it = m_pictures.constFind(ref.key);
        return it == m_pictures.constEnd() || it->isNull() ? nullptr : &*it;
    }
    const int k = ref.item ? int(m_frame.values[Composition::SlotIndex]) : ref.index;
    *listIndex = k;
    auto it = m_lists.constFind(kImages);
    if (it == m_lists.constEnd() || k < 0 || k >= int(it->size()) || (*it)[size_t(k)].isNull())
        return nullptr;
    return &(*it)[size_t(k)];
}

void CompositionEvaluator::layer(const CompositionLayer &l, const QTransform &parent, double inherited,
                                 std::vector<Item> &out)
{
    Item it;
    // An invisible or fully transparent layer returns here, before any expression of its type is
    // evaluated or traced.
    const double opacity = placed(l, parent, inherited, it);
    if (opacity <= 0)
        return;
    bool drawn = true;
    switch (l.type) {
    case CompositionLayer::Type::Fill:
        it.colour = colour(l.colour);
        break;
    case CompositionLayer::Type::Gradient: {
        const double W = m_size.width(), H = m_size.height();
        it.from = QPointF(ev(l.from[0]) * W, ev(l.from[1]) * H);
        it.to = QPointF(ev(l.to[0]) * W, ev(l.to[1]) * H);
        // The radius is a share of the canvas diagonal: on 1920×1080 the diagonal is about 2203,
        // so 0.5 gives about 1101 pixels.
        it.gradientRadius = ev(l.gradientRadius) * std::hypot(W, H);
        break;
    }
    case CompositionLayer::Type::Picture:
        drawn = pictureItem(l, it);
        break;
    case CompositionLayer::Type::Shape:
        it.colour = colour(l.colour);
        frame(l, it);
        it.target = it.rect;
        break;
    case CompositionLayer::Type::Text:
        // The font size, outline width and shadow scale with the reference value in SlotRef.
        textLayer(l, it, m_frame.values[Composition::SlotRef]);
        drawn = !it.text.isEmpty();
        break;
    case CompositionLayer::Type::Group:
    case CompositionLayer::Type::Repeat:
        drawn = groupItem(l, opacity, it);
        break;
    }
    // A picture that is missing or cropped away, an empty text and a group with no drawn children
    // add no item.
    if (drawn)
        out.push_back(std::move(it));
}

double CompositionEvaluator::placed(const CompositionLayer &l, const QTransform &parent, double inherited, Item &it)
{
    const double W = m_size.width(), H = m_size.height();
    // A zero visibility returns before opacity is evaluated, so a hidden layer traces only this
    // one value.
    if (ev(l.visible) == 0)
        return 0;
    const double opacity = std::clamp(ev(l.opacity), 0.0, 1.0);
    if (opacity <= 0)
        return 0;
    it.layer = &l;
    // The item carries opacity times inherited, while the layer's own opacity is returned for
    // groupItem() to use.
    it.opacity = opacity * inherited;
    it.rect = QRectF(ev(l.rect[0]) * W, ev(l.rect[1]) * H, ev(l.rect[2]) * W, ev(l.rect[3]) * H);
    // The anchor is a share of the rectangle: 0.5, 0.5 turns and scales the layer about its
    // centre.
    const QPointF anchor(it.rect.x() + ev(l.anchor[0]) * it.rect.width(),
                         it.rect.y() + ev(l.anchor[1]) * it.rect.height());
    const QPointF shift(ev(l.translate[0]) * W, ev(l.translate[1]) * H);
    // The overall scale multiplies both axis scales, so scale 2 with scaleX 0.5 gives sx 1 and sy
    // 2.
    const double scale = ev(l.scale), sx = ev(l.scaleX) * scale, sy = ev(l.scaleY) * scale;
    const double rotate = ev(l.rotate);
    QTransform local;
    // With nothing to move, local stays the identity; otherwise the layer is scaled and then
    // rotated (in degrees) about the anchor and finally shifted.
    if (shift != QPointF() || sx != 1 || sy != 1 || rotate != 0) {
        local.translate(anchor.x() + shift.x(), anchor.y() + shift.y());
        local.rotate(rotate);
        local.scale(sx, sy);
        local.translate(-anchor.x(), -anchor.y());
    }
    // In Qt's order local applies first, then the parent's transform, so transforms nest from the
    // innermost layer outward.
    it.xf = local * parent;
    return opacity;
}

void CompositionEvaluator::frame(const CompositionLayer &l, Item &it)
{
    it.radius = ev(l.radius) * m_frame.values[Composition::SlotRef];
    if (l.border.on) {
        it.border = ev(l.border.width) * m_frame.values[Composition::SlotRef];
        it.borderColour = colour(l.border.colour);
    }
    shadow(l.shadow, it);
}

bool CompositionEvaluator::pictureItem(const CompositionLayer &l, Item &it)
{
    int listIndex = -1;
    it.image = pictureOf(l.image, &listIndex);
    // The entry is recorded even when its picture is missing or out of range, since listIndex is
    // set before those checks.
    if (listIndex >= 0)
        m_frame.indexes.insert(listIndex);
    // Crop, pan, frame and backdrop values are evaluated before the null check, so the trace holds
    // them whether or not a picture is present.
    const double crop[4] = {ev(l.crop[0]), ev(l.crop[1]), ev(l.crop[2]), ev(l.crop[3])};
    const double maxCut = ev(l.maxCut), pan = std::clamp(ev(l.pan), 0.0, 1.0);
    frame(l, it);
    if (l.backdrop.on) {
        it.backdropBlur = std::max(0.0, ev(l.backdrop.blur)) * m_frame.values[Composition::SlotRef];
        it.backdropColour = colour(l.backdrop.colour);
    }
    if (!it.image)
        return false; // nothing to draw; an empty entry leaves its place empty
    const QRectF whole = l.trim ? QRectF(trimmed(*it.image)) : QRectF(QPointF(0, 0), QSizeF(it.image->size()));
    // Crop is x, y, width and height as shares of the trimmed picture: crop 0.25, 0, 0.5, 1 on
    // 800×600 keeps x 200 to 600.
    const QRectF src = QRectF(whole.x() + crop[0] * whole.width(), whole.y() + crop[1] * whole.height(),
                              crop[2] * whole.width(), crop[3] * whole.height())
                           .intersected(whole);
    if (src.isEmpty())
        return false;
    CompositionLayer::Fit fit = l.fit;
    if (fit == CompositionLayer::Fit::Fill) {
        // only one side is cut, so the share of the area kept is the share of that side
        const QRectF kept = filled(src, it.rect, 0.5);
        if (kept.width() * kept.height() < src.width() * src.height() * (1 - maxCut))
            fit = CompositionLayer::Fit::Fit; // too much would be lost: show it whole
    }
    fitted(fit, src, pan, it);
    const QRectF bare = it.rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // When the fitted target leaves part of the rect bare (allowing half a pixel at each edge),
    // the backdrop uses the centred fill crop of the picture to cover it.
    if (l.backdrop.on && !it.target.contains(bare))
        it.backdropSource = filled(src, it.rect, 0.5);
    return true;
}

QRectF CompositionEvaluator::filled(const QRectF &src, const QRectF &dst, double pan)
{
    // src is never empty here; dst's height and aspect are floored at 1e-9 so a flat rect gives no
    // division by zero.
    const double srcAspect = src.width() / src.height();
    const double dstAspect = dst.width() / std::max(dst.height(), 1e-9);
    if (srcAspect > dstAspect) { // cut the sides
        // Example: src 1600×900 into a square dst keeps width 900, and pan 0.5 starts it 350
        // pixels in, cutting both sides equally.
        const double w = src.height() * dstAspect;
        return QRectF(src.x() + (src.width() - w) * pan, src.y(), w, src.height());
    }
    const double h = src.width() / std::max(dstAspect, 1e-9);
    return QRectF(src.x(), src.y() + (src.height() - h) * pan, src.width(), h);
}

void CompositionEvaluator::fitted(CompositionLayer::Fit fit, QRectF src, double pan, Item &it)
{
    QRectF dst = it.rect;
    const double srcAspect = src.width() / src.height();
    const double dstAspect = dst.width() / std::max(dst.height(), 1e-9);
    // Fill crops the source to the target's aspect; Fit shrinks the target about its centre to the
    // source's aspect; any other fit stretches the whole source over the rect.
    if (fit == CompositionLayer::Fit::Fill) {
        src = filled(src, dst, pan);
    } else if (fit == CompositionLayer::Fit::Fit) {
        if (srcAspect > dstAspect) {
            // Example: a 4:3 source in 1000×1000 gets height 750, starting 125 pixels down.
            const double h = dst.width() / srcAspect;
            dst = QRectF(dst.x(), dst.center().y() - h / 2, dst.width(), h);
        } else {
            const double w = dst.height() * srcAspect;
            dst = QRectF(dst.center().x() - w / 2, dst.y(), w, dst.height());
        }
    }
    it.source = src;
    it.target = dst;
}

bool CompositionEvaluator::groupItem(const CompositionLayer &l, double opacity, Item &it)
{
    const CompositionLayer::Mask &m = l.mask;
    // Without a mask these values keep the Item defaults: progress 1, feather 0, count and rows 0.
    if (m.type != CompositionLayer::MaskType::None) {
        const double W = m_size.width(), H = m_size.height();
        it.progress = ev(m.progress);
        it.angle = ev(m.angle);
        it.feather = std::max(0.0, ev(m.feather));
        // Count and rows are whole numbers of at least 1, so 0 or 2.7 become 1 and 2.
        it.count = std::max(1.0, std::floor(ev(m.count)));
        it.rows = std::max(1.0, std::floor(ev(m.rows)));
        it.maskRadius = ev(m.radius) * m_frame.values[Composition::SlotRef];
        it.center = QPointF(ev(m.center[0]) * W, ev(m.center[1]) * H);
        it.maskRect = QRectF(ev(m.rect[0]) * W, ev(m.rect[1]) * H, ev(m.rect[2]) * W, ev(m.rect[3]) * H);
    }
    const bool feathered = it.feather > 0
                           && (m.type == CompositionLayer::MaskType::Wipe || m.type == CompositionLayer::MaskType::Iris);
    // Children draw straight onto the canvas unless blending, a soft mask or a shared
    // opacity needs them flattened first.
    // A soft wipe draws its solid part straight and flattens only its feathered band.
    it.offscreen = (feathered && m.type == CompositionLayer::MaskType::Iris)
                   || l.blend != QPainter::CompositionMode_SourceOver || (opacity < 1 && l.children.size() > 1);
    // Offscreen children inherit 1, since the group's opacity is then applied once to the
    // flattened result; otherwise each child carries the group's opacity. One child, or full
    // opacity, gives the same pixels either way.
    layers(l.children, it.xf, it.offscreen ? 1.0 : it.opacity, it.children);
    return !it.children.empty();
}

QRect CompositionEvaluator::trimmed(const QImage &image)
{
    auto found = m_opaque.find(image.cacheKey());
    if (found == m_opaque.end()) {
        // Past 64 entries the cache is emptied before adding, so it holds at most 65 bounds.
        if (m_opaque.size() > 64)
            m_opaque.clear();
        found = m_opaque.emplace(image.cacheKey(), opaqueBounds(image)).first;
    }
    return found->second;
}

void CompositionEvaluator::shadow(const CompositionLayer::Shadow &s, Item &it)
{
    if (!s.on)
        return;
    const double ref = m_frame.values[Composition::SlotRef];
    it.shadowBlur = std::max(0.0, ev(s.blur)) * ref;
    it.shadowDx = ev(s.dx) * ref;
    it.shadowDy = ev(s.dy) * ref;
    it.shadowColour = colour(s.colour);
    // A fully transparent shadow colour becomes an invalid QColor, which the painter reads as no
    // shadow.
    if (it.shadowColour.alpha() == 0)
        it.shadowColour = QColor();
}

void CompositionEvaluator::textLayer(const CompositionLayer &l, Item &it, double ref)
{
    it.text = text(l.text);
    // The pixel size is rounded to a whole number, at least 1.
    const double px = std::max(1.0, std::round(ev(l.fontSize) * ref));
    it.colour = colour(l.colour);
    if (l.outline.on) {
        it.outline = std::max(0.0, ev(l.outline.width)) * ref;
        it.borderColour = colour(l.outline.colour);
    }
    shadow(l.shadow, it);
    // Colour, outline and shadow are evaluated before this check, so an empty text still traces
    // them.
    if (it.text.isEmpty())
        return;
    // The face a static title of that font name is drawn in.
    QFont font = FontFaces::drawnIn(text(l.font));
    font.setPixelSize(int(px));
    if (l.bold)
        font.setBold(true);
    if (l.italic)
        font.setItalic(true);
    font.setKerning(false); // letters are placed one by one; keep whole texts the same
    font.setStyleStrategy(QFont::PreferAntialias);
    it.font = font;
    const QFontMetricsF fm(font);
    const QStringList lines = it.text.split(u'\n');
    const double lineHeight = fm.lineSpacing();
    // Example: 2 lines with line spacing 30 and leading 2 make a block 58 tall; with ascent 22 and
    // centre y 100 the first baseline is 100 − 29 + 22 = 93.
    const double blockHeight = lineHeight * lines.size() - fm.leading();
    const QPointF c = it.rect.center();
    double y = c.y() - blockHeight / 2 + fm.ascent();
    const bool perLetter = l.letters.on;
    // total counts every character of every line, spaces included but not the line breaks, and is
    // what SlotLetters holds.
    int total = 0;
    for (const QString &line : lines)
        total += int(line.size());
    int index = 0;
    for (const QString &line : lines) {
        const double width = fm.horizontalAdvance(line);
        // Each line is centred on the rect's centre by its own advance.
        const double x0 = c.x() - width / 2;
        if (!perLetter) {
            it.letters.push_back({line, QPointF(x0, y), 1, 1, 0, {}});
        } else {
            double x = x0;
            for (const QChar ch : line) {
                Item::Letter letter;
                letter.glyph = QString(ch);
                letter.origin = QPointF(x, y);
                // Each character is advanced by its own width, so the letters together span the
                // line's advance.
                x += fm.horizontalAdvance(ch);
                double *s = m_frame.values.data();
                // The letter index is written before the letter expressions run, so they can vary
                // letter by letter.
                s[Composition::SlotLetter] = index++;
                s[Composition::SlotLetters] = total;
                letter.opacity = std::clamp(ev(l.letters.opacity), 0.0, 1.0);
                letter.scale = ev(l.letters.scale);
                letter.rotate = ev(l.letters.rotate);
                letter.shift = QPointF(ev(l.letters.translate[0]) * m_size.width(),
                                       ev(l.letters.translate[1]) * m_size.height());
                // Spaces still advance x, use up an index and trace their values, but add no
                // letter.
                if (!ch.isSpace())
                    it.letters.push_back(letter);
            }
        }
        y += lineHeight;
    }
}

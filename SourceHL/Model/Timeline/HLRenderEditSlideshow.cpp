/*
 * Frames a picture for a slideshow. render centres the picture on a 4:3 canvas that just contains
 * it, fills the canvas with a background colour if enabled, and paints a border ring just inside
 * the picture's edge. A 4:3 picture that needs no visible background skips building a canvas and
 * is copied in row bands instead. The two ratios are kept in range by the setters and again after
 * decoding, through p_borderRatioOf and p_backgroundRatioOf, so edited and archived values obey
 * the same limits. reset and copy both go through keepTheSame, and isEqual compares all six
 * settings.
 */
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"

#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Imaging/ParallelRows.h"
#include "Platform/Imaging/Picture.h"
#include "Platform/Imaging/PixelPool.h"
#include "SourceHL/Common/HLColorHelper.h"
#include "SourceHL/Common/HLImageHelper.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

std::shared_ptr<HLRenderEditSlideshow> HLRenderEditSlideshow::renderEdit()
{
    auto edit = std::make_shared<HLRenderEditSlideshow>();
    edit->reset();
    return edit;
}

bool HLRenderEditSlideshow::isEqual(const HLRenderEditSlideshow &other) const
{
    if (this == &other)
        return true;
    return m_bImageBorder == other.m_bImageBorder && m_bImageBackground == other.m_bImageBackground
           && hlIsEqual(other.m_clBorderColor, m_clBorderColor) && m_dBorderRatio == other.m_dBorderRatio
           && hlIsEqual(other.m_clBackgroundColor, m_clBackgroundColor)
           && m_dBackgroundRatio == other.m_dBackgroundRatio;
}

std::shared_ptr<HLRenderEditSlideshow> HLRenderEditSlideshow::copy() const
{
    auto edit = std::make_shared<HLRenderEditSlideshow>();
    edit->keepTheSame(this);
    return edit;
}

void HLRenderEditSlideshow::keepTheSame(const HLRenderEditSlideshow *other)
{
    if (other) {
        m_bImageBorder = other->m_bImageBorder;
        m_clBorderColor = other->m_clBorderColor;
        m_dBorderRatio = other->m_dBorderRatio;
        m_bImageBackground = other->m_bImageBackground;
        m_clBackgroundColor = other->m_clBackgroundColor;
        m_dBackgroundRatio = other->m_dBackgroundRatio;
    } else {
        m_bImageBorder = false;
        m_clBorderColor = Qt::white;
        m_dBorderRatio = 0.7f;
        // The background is on by default, so a fresh edit already counts as edited in isEdited.
        m_bImageBackground = true;
        m_clBackgroundColor = Qt::black;
        m_dBackgroundRatio = 1.0f;
    }
}

void HLRenderEditSlideshow::reset()
{
    keepTheSame(nullptr);
}

bool HLRenderEditSlideshow::isEdited() const
{
    return m_bImageBorder || m_bImageBackground;
}

Picture HLRenderEditSlideshow::render(const Picture &picture) const
{
    const QRectF extent = picture.extent();
    // Rounding first keeps the canvas and the place on whole pixels, which the exact comparisons
    // of the fast path below depend on.
    const float w = std::round(float(extent.width()));
    const float h = std::round(float(extent.height()));
    const float q = 4.0f / 3.0f;
    // A picture no wider than 4:3 gets a wider canvas, otherwise a taller one. For example,
    // 1000x1000 gives 1333x1000 with the picture at x 166.5, and 1600x900 gives 1600x1200 with it
    // at y 150.
    const QSizeF canvas = w / h <= q ? QSizeF(std::floor(h * q), h) : QSizeF(w, std::floor(w / q));
    // Centred; the offsets are the same measured from the top or from the bottom.
    const QRectF place((canvas.width() - w) * 0.5, (canvas.height() - h) * 0.5, w, h);
    // The border scales with the canvas width. For example, a width of 1333 and a ratio of 0.7
    // gives 1333 / 400 * 10 * 0.7, about 23.3 pixels.
    const float border = float(canvas.width()) / 400.0f * 10.0f * m_dBorderRatio;
    const QColor background = hlAlphaColor(m_clBackgroundColor, m_dBackgroundRatio);
    const QImage pixels = picture.image();
    auto frame = [&](QPainter &painter) {
        if (!m_bImageBorder)
            return;
        QPainterPath ring;
        // The odd-even fill of the outer and the inset rectangle paints only the band between
        // them, leaving the middle of the picture untouched.
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRect(place);
        ring.addRect(place.adjusted(border, border, -border, -border));
        painter.fillPath(ring, m_clBorderColor);
    };
    // A 4:3 picture fills its canvas: drawn over the background, an opaque one is itself, and
    // every picture is when there is no background. Its border is drawn straight onto a copy.
    if (place == QRectF(QPointF(0, 0), canvas) && pixels.size() == canvas.toSize()
        && (!m_bImageBackground || !HLImageHelper::hasTransparency(pixels))) {
        // Without a border, the picture is returned without any drawing.
        if (!m_bImageBorder)
            return Picture::fromImage(pixels);
        QImage framed = PixelPool::shared().image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        // A null buffer from the pool ends the render with an empty Picture.
        if (framed.isNull())
            return {};
        // In bands of rows, as the copy runs at the speed of memory: whole pixels copied and a
        // ring moved by whole rows come out the same however the rows are shared.
        ImagingThreads::paintInBands(framed, [&](QPainter &painter, int top) {
            // Each band's painter starts at its own top row, so translating by -top lets every
            // band draw in whole-image coordinates.
            painter.translate(0, -top);
            // Source mode replaces whatever the pooled buffer holds, alpha included, instead of
            // blending over it.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, pixels);
            // Back to SourceOver so the ring blends over the photo beneath it.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setRenderHint(QPainter::Antialiasing);
            frame(painter);
        });
        return Picture::fromImage(framed);
    }
    const QImage framed = HLImageHelper::hlImageOf(canvas, [&](QPainter &painter, const QRectF &rect) {
        if (m_bImageBackground)
            painter.fillRect(rect, background);
        // SourceOver makes the picture blend over the fill, so a transparent picture shows the
        // background through.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(place, pixels);
        frame(painter);
    });
    return Picture::fromImage(framed);
}

void HLRenderEditSlideshow::encodeWithCoder(HLKeyedArchiver &coder) const
{
    coder.encodeBool(QStringLiteral("kNSCodingImageBorder"), m_bImageBorder);
    coder.encodeColor(QStringLiteral("kNSCodingBorderColor"), m_clBorderColor);
    coder.encodeFloat(QStringLiteral("kNSCodingBorderRatio"), m_dBorderRatio);
    coder.encodeBool(QStringLiteral("kNSCodingImageBackground"), m_bImageBackground);
    coder.encodeColor(QStringLiteral("kNSCodingBackgroundColor"), m_clBackgroundColor);
    coder.encodeFloat(QStringLiteral("kNSCodingBackgroundRatio"), m_dBackgroundRatio);
}

void HLRenderEditSlideshow::setClBorderColor(const QColor &color)
{
    if (color.isValid())
        m_clBorderColor = color;
}

void HLRenderEditSlideshow::setDBorderRatio(float ratio)
{
    // Non-finite values are ignored. Negative values become 0 and there is no upper bound: -0.5
    // stores 0, and 2.5 stays 2.5.
    if (std::isfinite(ratio))
        m_dBorderRatio = p_borderRatioOf(ratio);
}

void HLRenderEditSlideshow::setClBackgroundColor(const QColor &color)
{
    if (color.isValid())
        m_clBackgroundColor = color;
}

void HLRenderEditSlideshow::setDBackgroundRatio(float ratio)
{
    // For example, 1.4 stores 1 and -0.2 stores 0.
    if (std::isfinite(ratio))
        m_dBackgroundRatio = p_backgroundRatioOf(ratio);
}

float HLRenderEditSlideshow::p_borderRatioOf(float ratio)
{
    return std::max(ratio, 0.0f);
}

float HLRenderEditSlideshow::p_backgroundRatioOf(float ratio)
{
    return std::clamp(ratio, 0.0f, 1.0f);
}

std::shared_ptr<HLRenderEditSlideshow> HLRenderEditSlideshow::initWithCoder(HLKeyedUnarchiver &coder)
{
    auto edit = std::make_shared<HLRenderEditSlideshow>();
    edit->m_bImageBorder = coder.decodeBool(QStringLiteral("kNSCodingImageBorder"));
    edit->m_clBorderColor = coder.decodeColor(QStringLiteral("kNSCodingBorderColor"));
    // The ratios are decoded as finite floats and then clamped as the setters clamp them. The
    // colours are taken as decoded, without the setters' validity check.
    edit->m_dBorderRatio = coder.decodeFiniteFloat(QStringLiteral("kNSCodingBorderRatio"));
    edit->m_bImageBackground = coder.decodeBool(QStringLiteral("kNSCodingImageBackground"));
    edit->m_clBackgroundColor = coder.decodeColor(QStringLiteral("kNSCodingBackgroundColor"));
    edit->m_dBackgroundRatio = coder.decodeFiniteFloat(QStringLiteral("kNSCodingBackgroundRatio"));
    edit->m_dBorderRatio = p_borderRatioOf(edit->m_dBorderRatio);
    edit->m_dBackgroundRatio = p_backgroundRatioOf(edit->m_dBackgroundRatio);
    return edit;
}

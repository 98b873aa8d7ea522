/*
 * Holds a slideshow item's background settings and turns them into an image. backgroundOf returns
 * nothing when the background is off, draws the picture resource when enBackType is non-zero, and
 * otherwise builds a colour image in p_colorImageOf. backEdit and reset set the defaults through
 * keepTheSame(nullptr), and copy calls keepTheSame(this), so the field list in keepTheSame serves
 * all three. isEqual compares every setting except the dirty mark. encodeWithCoder and
 * initWithCoder use the same keys, and decoding refuses a stored resource that is no picture, as
 * setOBack does.
 */
#include "SourceHL/Model/Timeline/HLBackEditSlideshow.h"

#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "SourceHL/Common/HLColorHelper.h"
#include "SourceHL/Common/HLImageHelper.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLUndrawnPhotoReport.h"

std::shared_ptr<HLBackEditSlideshow> HLBackEditSlideshow::backEdit()
{
    auto edit = std::make_shared<HLBackEditSlideshow>();
    // make_shared already applies the header's initialisers; reset writes the same defaults again
    // through keepTheSame.
    edit->reset();
    return edit;
}

void HLBackEditSlideshow::reset()
{
    keepTheSame(nullptr);
}

void HLBackEditSlideshow::keepTheSame(const HLBackEditSlideshow *other)
{
    if (other) {
        m_bBackground = other->m_bBackground;
        m_enBackType = other->m_enBackType;
        m_enColorType = other->m_enColorType;
        m_enGradientType = other->m_enGradientType;
        m_clBackSingle = other->m_clBackSingle;
        m_clBackGradientStart = other->m_clBackGradientStart;
        m_clBackGradientEnd = other->m_clBackGradientEnd;
        m_oBack = other->m_oBack;
    } else {
        // These defaults must match the member initialisers in the header, which copy() and
        // initWithCoder start from before overwriting every field.
        m_bBackground = false;
        m_enBackType = 0;
        m_enColorType = 0;
        m_enGradientType = 0;
        m_clBackSingle = Qt::black;
        m_clBackGradientStart = Qt::green;
        m_clBackGradientEnd = Qt::blue;
        m_oBack = nullptr;
    }
}

std::shared_ptr<HLBackEditSlideshow> HLBackEditSlideshow::copy() const
{
    auto edit = std::make_shared<HLBackEditSlideshow>();
    edit->keepTheSame(this);
    return edit;
}

bool HLBackEditSlideshow::isEqual(const HLBackEditSlideshow &other) const
{
    if (this == &other)
        return true;
    // The dirty mark is not compared, so an edit and its fresh copy are equal.
    if (m_bBackground != other.m_bBackground || m_enBackType != other.m_enBackType
        || m_enColorType != other.m_enColorType || m_enGradientType != other.m_enGradientType
        || !hlIsEqual(other.m_clBackSingle, m_clBackSingle)
        || !hlIsEqual(other.m_clBackGradientStart, m_clBackGradientStart)
        || !hlIsEqual(other.m_clBackGradientEnd, m_clBackGradientEnd))
        return false;
    // Two edits without a picture are equal.
    if (!m_oBack || !other.m_oBack)
        return !m_oBack && !other.m_oBack;
    // With both pictures present, the resources are compared by their own isEqual rather than by
    // pointer.
    return other.m_oBack->isEqual(*m_oBack);
}

QImage HLBackEditSlideshow::backgroundOf(QSizeF size, HLUndrawnPhotos *undrawn) const
{
    if (!m_bBackground)
        return {};
    // Any non-zero back type means a picture, so an unknown stored type still takes the picture
    // path. A picture background without a resource gives a null image and does not fall back to
    // the colour.
    if (m_enBackType != 0)
        return p_safedImageOf(size, undrawn);
    return p_colorImageOf(size);
}

QImage HLBackEditSlideshow::p_colorImageOf(QSizeF size) const
{
    // With colour type 0 both ends are the single colour, so the same gradient call draws a flat
    // fill; otherwise the two gradient colours are used. The angle is only ever 0 or 90, whatever
    // non-zero gradient type is stored.
    const QColor start = m_enColorType == 0 ? m_clBackSingle : m_clBackGradientStart;
    const QColor end = m_enColorType != 0 ? m_clBackGradientEnd : m_clBackSingle;
    const float angle = m_enGradientType != 0 ? 90.0f : 0.0f;
    return HLImageHelper::hlGradientImageOf(size, start, end, angle);
}

QImage HLBackEditSlideshow::p_safedImageOf(QSizeF size, HLUndrawnPhotos *undrawn) const
{
    if (!m_oBack)
        return {};
    // The centre cut to the size's shape, decoded straight at that size (the photo may be far
    // larger) and shared with the other renderers drawing it.
    const QSizeF whole = m_oBack->imageResolution();
    // An empty resolution gives a null image before any cut is worked out from it.
    if (whole.isEmpty())
        return {};
    const QRect region = HLImageHelper::pixelRectOf(whole, HLImageHelper::limitCroppedRatioRect(whole, size));
    // expandedTo keeps the decode size at least one pixel each way. For example, 0.4 x 300 rounds
    // to 0 x 300 and is asked for as 1 x 300.
    return hlDrawnPhoto(*m_oBack, m_oBack->sourcePath(), region, size.toSize().expandedTo(QSize(1, 1)), undrawn);
}

QImage HLBackEditSlideshow::previewImage() const
{
    if (!m_oBack)
        return {};
    // Preview loading is switched on only around this one read and off straight after, so the
    // resource's load count ends where it was, even though the method is const.
    m_oBack->setBLoadPreview(true);
    const QImage preview = m_oBack->imagePreview();
    m_oBack->setBLoadPreview(false);
    return preview;
}

void HLBackEditSlideshow::encodeWithCoder(HLKeyedArchiver &coder) const
{
    // The keys match initWithCoder's one for one. The dirty mark is not archived.
    coder.encodeBool(QStringLiteral("kNSCodingBackground"), m_bBackground);
    coder.encodeInt64(QStringLiteral("kNSCodingBackType"), m_enBackType);
    coder.encodeInt64(QStringLiteral("kNSCodingColorType"), m_enColorType);
    coder.encodeInt64(QStringLiteral("kNSCodingGradientType"), m_enGradientType);
    coder.encodeColor(QStringLiteral("kNSCodingBackSingle"), m_clBackSingle);
    coder.encodeColor(QStringLiteral("kNSCodingBackGradientStart"), m_clBackGradientStart);
    coder.encodeColor(QStringLiteral("kNSCodingBackGradientEnd"), m_clBackGradientEnd);
    coder.encodeObject(QStringLiteral("kNSCodingBack"), m_oBack);
}

void HLBackEditSlideshow::setClBackSingle(const QColor &color)
{
    if (color.isValid())
        m_clBackSingle = color;
}

void HLBackEditSlideshow::setClBackGradientStart(const QColor &color)
{
    if (color.isValid())
        m_clBackGradientStart = color;
}

void HLBackEditSlideshow::setClBackGradientEnd(const QColor &color)
{
    if (color.isValid())
        m_clBackGradientEnd = color;
}

void HLBackEditSlideshow::setOBack(const std::shared_ptr<HLResourceItem> &back)
{
    // A null resource is accepted and clears the picture.
    if (!back || back->isImage())
        m_oBack = back;
}

std::shared_ptr<HLBackEditSlideshow> HLBackEditSlideshow::initWithCoder(HLKeyedUnarchiver &coder)
{
    auto edit = std::make_shared<HLBackEditSlideshow>();
    edit->m_bBackground = coder.decodeBool(QStringLiteral("kNSCodingBackground"));
    edit->m_enBackType = coder.decodeInt64(QStringLiteral("kNSCodingBackType"));
    edit->m_enColorType = coder.decodeInt64(QStringLiteral("kNSCodingColorType"));
    edit->m_enGradientType = coder.decodeInt64(QStringLiteral("kNSCodingGradientType"));
    edit->m_clBackSingle = coder.decodeColor(QStringLiteral("kNSCodingBackSingle"));
    edit->m_clBackGradientStart = coder.decodeColor(QStringLiteral("kNSCodingBackGradientStart"));
    edit->m_clBackGradientEnd = coder.decodeColor(QStringLiteral("kNSCodingBackGradientEnd"));
    // The picture is optional in the archive; a missing one leaves m_oBack null.
    edit->m_oBack = coder.decodeOptionalObject<HLResourceItem>(QStringLiteral("kNSCodingBack"));
    // A resource that is no picture makes the whole decode fail rather than being dropped. The
    // three type fields are taken as stored, any value, and any non-zero value means picture,
    // gradient or upwards.
    if (edit->m_oBack && !edit->m_oBack->isImage())
        throw HLArchiveError(QStringLiteral("HLBackEditSlideshow: kNSCodingBack is no picture"));
    return edit;
}

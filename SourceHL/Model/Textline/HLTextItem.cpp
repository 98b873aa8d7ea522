/*
 * Holds one title of the text strip: its id, an optional template description, its text settings,
 * a range on the strip (line) and a range in play time. The line range changes through the
 * clamping setters, and the play range is written whole by updatePlayMin. Both are kept with start
 * at least 0 and end at least start, and decoding restores that shape from archives. The dynamic
 * ratios and centers derive render values from the settings and the play range.
 */
#include "SourceHL/Model/Textline/HLTextItem.h"

#include "Platform/Foundation/HLArchiveError.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Foundation/HLQuoted.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextInfo.h"

#include <cmath>
#include <cstdio>

namespace {

const QString kNSCodingTTID = QStringLiteral("kNSCodingTTID");
const QString kNSCodingTextInfo = QStringLiteral("kNSCodingTextInfo");
const QString kNSCodingTextEdit = QStringLiteral("kNSCodingTextEdit");
const QString kNSCodingLineMin = QStringLiteral("kNSCodingLineMin");
const QString kNSCodingLineMax = QStringLiteral("kNSCodingLineMax");
const QString kNSCodingPlayMin = QStringLiteral("kNSCodingPlayMin");
const QString kNSCodingPlayMax = QStringLiteral("kNSCodingPlayMax");

// Comparisons written so that no number (NaN) falls to the lower bound.
float clampUnit(float value)
{
    // NaN > 0 is false, so NaN gives 0; 1.4 gives 1, -0.2 gives 0 and 0.3 stays.
    const float low = value > 0 ? value : 0.0f;
    return low < 1 ? low : 1.0f;
}

// A range as the setters would have kept it: start at least 0, end at least start.
void decodeRange(HLKeyedUnarchiver &coder, const QString &minKey, const QString &maxKey, float &min, float &max)
{
    const float start = coder.decodeFiniteFloat(minKey);
    const float end = coder.decodeFiniteFloat(maxKey);
    // A stored start of -2 and end of 3 becomes [0, 3]; a start of 4 and end of 1 becomes [4, 4].
    min = start > 0 ? start : 0.0f;
    max = end > min ? end : min;
}

} // namespace

std::shared_ptr<HLTextItem> HLTextItem::textItemOf(const QString &ttid, const QVariantMap &dictionary)
{
    // An empty id is refused, because the line looks titles up by id.
    if (ttid.isEmpty())
        return nullptr;
    auto item = std::make_shared<HLTextItem>();
    item->m_strTTID = ttid;
    // Starts with fresh settings; updateText then picks the static or dynamic type from whether
    // the dictionary names a text template.
    item->m_oTextEdit = HLTextEdit::textEdit();
    item->updateText(dictionary);
    return item;
}

std::shared_ptr<HLTextItem> HLTextItem::copy() const
{
    auto item = std::make_shared<HLTextItem>();
    item->m_strTTID = m_strTTID;
    // The template description pointer is shared with the copy, while the edit is taken through
    // its own copy().
    item->m_oTextInfo = m_oTextInfo;
    item->m_oTextEdit = m_oTextEdit->copy();
    item->m_dLineMin = m_dLineMin;
    item->m_dLineMax = m_dLineMax;
    item->m_dPlayMin = m_dPlayMin;
    item->m_dPlayMax = m_dPlayMax;
    return item;
}

bool HLTextItem::isEqual(const HLTextItem &other) const
{
    if (this == &other)
        return true;
    if (m_strTTID != other.m_strTTID)
        return false;
    if (bool(m_oTextInfo) != bool(other.m_oTextInfo))
        return false;
    // Templates compare by name only, and two absent templates count as equal.
    if (m_oTextInfo && m_oTextInfo->strName() != other.m_oTextInfo->strName())
        return false;
    return m_oTextEdit->isEqual(*other.m_oTextEdit)
        && m_dLineMin == other.m_dLineMin
        && m_dLineMax == other.m_dLineMax
        && m_dPlayMin == other.m_dPlayMin
        && m_dPlayMax == other.m_dPlayMax;
}

QString HLTextItem::description() const
{
    // The C library's rounding (half to even on the exact binary value), as the log format expects.
    char text[160];
    // Four values printed with %.2f fit well within the 160-byte buffer.
    std::snprintf(text, sizeof text, "LineMin:%.2f   LineMax:%.2f   PlayMin:%.2f   PlayMax:%.2f",
                  double(m_dLineMin), double(m_dLineMax), double(m_dPlayMin), double(m_dPlayMax));
    return QString::fromLatin1(text);
}

void HLTextItem::updateText(const QVariantMap &dictionary)
{
    m_oTextInfo = HLTextInfo::textInfoOf(dictionary);
    // A dictionary without a usable template makes the title static and drops any earlier
    // template.
    m_oTextEdit->setEnType(m_oTextInfo ? HLTextEdit::HLTextEditTypeDynamic : HLTextEdit::HLTextEditTypeStatic);
}

float HLTextItem::dynamicMoveInRatio() const
{
    const float d = playDuration();
    const float in = m_oTextEdit->dDynamicMoveIn();
    // The share of play time the move-in takes, capped at 1. Play 4 with move-in 1 gives 0.25;
    // play 0.5 gives 1.
    return (d >= in ? in : d) / d;
}

float HLTextItem::dynamicMoveOutRatio() const
{
    const float d = playDuration();
    const float in = m_oTextEdit->dDynamicMoveIn();
    const float out = m_oTextEdit->dDynamicMoveOut();
    // Where the move-out begins, as a share of play time. Play 4, in 1, out 1 gives 0.75. When in
    // and out do not both fit, as with play 1.5, it starts right after the move-in, at 1/1.5 ≈
    // 0.67.
    return (d >= in + out ? d - out : in) / d;
}

float HLTextItem::dynamicCenterX() const
{
    return clampUnit(m_oTextEdit->dCenterX());
}

float HLTextItem::dynamicCenterY() const
{
    return clampUnit(m_oTextEdit->dCenterY());
}

void HLTextItem::updateLineMin(float value)
{
    if (std::isnan(value))
        return;
    // Clamped to [0, current end]: with line [2, 5], 7 becomes 5 and -1 becomes 0.
    value = value > 0 ? value : 0.0f;
    value = value < m_dLineMax ? value : m_dLineMax;
    if (value != m_dLineMin)
        m_dLineMin = value;
}

void HLTextItem::updateLineMax(float value)
{
    if (!std::isfinite(value))
        return; // the archive holds finite ranges
    // Never below the start: with line [2, 5], 1 becomes 2.
    value = value > m_dLineMin ? value : m_dLineMin;
    if (value != m_dLineMax)
        m_dLineMax = value;
}

void HLTextItem::updateLineMin(float start, float lineMax)
{
    // All or nothing. A negative start, an end before the start, or a non-finite end leaves both
    // values as they were; NaN fails every comparison, so a NaN start is refused too.
    if (start >= 0 && lineMax >= start && std::isfinite(lineMax)) {
        m_dLineMin = start;
        m_dLineMax = lineMax;
    }
}

float HLTextItem::lineDuration() const
{
    return m_dLineMax - m_dLineMin;
}

void HLTextItem::updatePlayMin(float start, float playMax)
{
    if (start >= 0 && playMax >= start && std::isfinite(playMax)) {
        m_dPlayMin = start;
        m_dPlayMax = playMax;
    }
}

float HLTextItem::playDuration() const
{
    return m_dPlayMax - m_dPlayMin;
}

float HLTextItem::p_resizeRatioOfDisplaySize(QSizeF displaySize, QSizeF testSize)
{
    // a and b are the width-to-height ratios of the display and of the reference canvas.
    const float a = float(displaySize.width() / displaySize.height());
    const float b = float(testSize.width() / testSize.height());
    // Fit the frame's shape inside the reference canvas.
    const double fittedWidth = a > b ? testSize.width() : testSize.height() * a;
    // Display 1920×1080 on a 1280×1280 canvas gives fitted width 1280 and ratio 1.5. Display
    // 1080×1920 on 1280×720 gives 720 × 0.5625 = 405 and ratio about 2.67.
    return float(displaySize.width() / fittedWidth);
}

void HLTextItem::encodeWithCoder(HLKeyedArchiver &coder) const
{
    coder.encodeString(kNSCodingTTID, m_strTTID);
    // The template description may be null; initWithCoder reads it back as optional.
    coder.encodeObject(kNSCodingTextInfo, m_oTextInfo);
    coder.encodeObject(kNSCodingTextEdit, m_oTextEdit);
    coder.encodeFloat(kNSCodingLineMin, m_dLineMin);
    coder.encodeFloat(kNSCodingLineMax, m_dLineMax);
    coder.encodeFloat(kNSCodingPlayMin, m_dPlayMin);
    coder.encodeFloat(kNSCodingPlayMax, m_dPlayMax);
}

std::shared_ptr<HLTextItem> HLTextItem::initWithCoder(HLKeyedUnarchiver &coder)
{
    auto item = std::make_shared<HLTextItem>();
    item->m_strTTID = coder.decodeString(kNSCodingTTID);
    // The line finds titles by id, so an archive without one is refused outright.
    if (item->m_strTTID.isEmpty())
        throw HLArchiveError(QStringLiteral("HLTextItem: %1 is empty").arg(kNSCodingTTID));
    item->m_oTextInfo = coder.decodeOptionalObject<HLTextInfo>(kNSCodingTextInfo);
    item->m_oTextEdit = coder.decodeObject<HLTextEdit>(kNSCodingTextEdit);
    // The renderer needs the template's name to draw template text.
    if (item->m_oTextEdit->enType() == HLTextEdit::HLTextEditTypeDynamic && !item->m_oTextInfo)
        throw HLArchiveError(QStringLiteral("HLTextItem: template title \"%1\" without %2")
                                 .arg(hlQuoted(item->m_strTTID), kNSCodingTextInfo));
    // Both ranges are normalised as decodeRange shows, so even a damaged archive yields ordered
    // ranges.
    decodeRange(coder, kNSCodingLineMin, kNSCodingLineMax, item->m_dLineMin, item->m_dLineMax);
    decodeRange(coder, kNSCodingPlayMin, kNSCodingPlayMax, item->m_dPlayMin, item->m_dPlayMax);
    return item;
}

/*
 * Models one slideshow item of the timeline: an ordered list of render items (photos and clips),
 * the slideshow and transition descriptions, the frame and background edits, and three
 * user-settable lengths. The list is edited by resource hash ID. When an edit leaves or ends a
 * one-item list, the item at 0 is marked dirty so its drawing is redone. Timing stretches each
 * item's template ("solid") phases into played ("liquid") seconds, and slideshowMetaTimeAt maps
 * played time back to template time. A lone item (isSpecial) skips the per-item phases throughout.
 */
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"

#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "SourceHL/Common/HLListEdit.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLBackEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The descriptions are parsed here only to check them. The two p_update calls parse them again and
// store the results, so if either is invalid no item is built.
std::shared_ptr<HLSlideshowItem> HLSlideshowItem::slideshowItemOf(const QString &ssid, const QVariantMap &slideshow,
                                                                  const QVariantMap &transition)
{
    if (ssid.isEmpty() || !HLSlideshowInfo::slideshowInfoOf(slideshow)
        || !HLTransitionInfo::transitionInfoOf(transition))
        return nullptr;
    auto item = std::make_shared<HLSlideshowItem>();
    item->m_strSSID = ssid;
    // The edits must exist before p_updateSlideshow, which reads and sets their frame flags.
    item->m_oRenderEdit = HLRenderEditSlideshow::renderEdit();
    item->m_oBackEdit = HLBackEditSlideshow::backEdit();
    item->p_updateSlideshow(slideshow, true);
    // reset takes the transition's best duration as the starting length. updateTransition later
    // passes false, which keeps the user's length.
    item->p_updateTransition(transition, true);
    return item;
}

bool HLSlideshowItem::isEqual(const HLSlideshowItem &other) const
{
    if (this == &other)
        return true;
    // Templates compare by name only, not by their numbers.
    return m_strSSID == other.m_strSSID && m_oSlideshowInfo->strName() == other.m_oSlideshowInfo->strName()
           && m_oTransitionInfo->strName() == other.m_oTransitionInfo->strName()
           && m_oRenderEdit->isEqual(*other.m_oRenderEdit) && m_oBackEdit->isEqual(*other.m_oBackEdit)
           && m_dSlideshowDisplay == other.m_dSlideshowDisplay && m_dSlideshowAnimate == other.m_dSlideshowAnimate
           && m_dTransition == other.m_dTransition && m_bHasTransition == other.m_bHasTransition;
}

std::shared_ptr<HLSlideshowItem> HLSlideshowItem::copy() const
{
    auto item = std::make_shared<HLSlideshowItem>();
    item->m_strSSID = m_strSSID;
    // The list copy holds the same HLRenderItem pointers and the descriptions are shared, while
    // both edits are copied. Changing the copy's frame leaves the original alone, but changing a
    // render item's edits shows in both.
    item->m_mtAryItems = m_mtAryItems;
    item->m_oSlideshowInfo = m_oSlideshowInfo;
    item->m_oTransitionInfo = m_oTransitionInfo;
    item->m_oRenderEdit = m_oRenderEdit->copy();
    item->m_oBackEdit = m_oBackEdit->copy();
    item->m_dSlideshowDisplay = m_dSlideshowDisplay;
    item->m_dSlideshowAnimate = m_dSlideshowAnimate;
    item->m_dTransition = m_dTransition;
    item->m_bHasTransition = m_bHasTransition;
    return item;
}

void HLSlideshowItem::updateSlideshow(const QVariantMap &info)
{
    // A new slideshow template resets the display and animate lengths and the frame flags.
    // updateTransition instead keeps the user's transition length.
    p_updateSlideshow(info, true);
}

void HLSlideshowItem::updateTransition(const QVariantMap &info)
{
    p_updateTransition(info, false);
}

void HLSlideshowItem::p_updateSlideshow(const QVariantMap &info, bool reset)
{
    auto descriptor = HLSlideshowInfo::slideshowInfoOf(info);
    // An invalid dictionary leaves every field unchanged.
    if (!descriptor)
        return;
    m_oSlideshowInfo = descriptor;
    if (!reset)
        return;
    // Display resets to 4 seconds and animation to the template's standard phase T, so
    // p_animateScale starts at 1. For example, T = 1.5 gives 1.5 / 1.5.
    m_dSlideshowDisplay = 4.0f;
    m_dSlideshowAnimate = descriptor->dDuration_T();
    const bool border = descriptor->bPreferBorder();
    const bool back = descriptor->bPreferBack();
    // Only a change is an edit: an unchanged frame must not hide an edit still waiting to be drawn.
    if (m_oRenderEdit->bImageBorder() != border || m_oRenderEdit->bImageBackground() != back)
        m_oRenderEdit->makeDirty();
    m_oRenderEdit->setBImageBorder(border);
    m_oRenderEdit->setBImageBackground(back);
}

void HLSlideshowItem::p_updateTransition(const QVariantMap &info, bool reset)
{
    auto descriptor = HLTransitionInfo::transitionInfoOf(info);
    if (!descriptor)
        return;
    m_oTransitionInfo = descriptor;
    if (reset)
        m_dTransition = descriptor->dBestDuration();
}

// Editing the list --------------------------------------------------------------------------

std::optional<std::size_t> HLSlideshowItem::p_realIndexOf(const QString &hashID) const
{
    // Linear search by hash ID; if an ID appears twice, the first match wins.
    HL_ASSERT(!hashID.isEmpty(), "wrong para");
    for (qsizetype i = 0; i < m_mtAryItems.size(); ++i) {
        if (m_mtAryItems[i]->oResource()->strHashID() == hashID)
            return std::size_t(i);
    }
    return std::nullopt;
}

std::size_t HLSlideshowItem::p_targetIndexOf(const QString &before) const
{
    // An empty before means append at the end; any other ID must be in the list.
    if (before.isEmpty())
        return logicItemsCount();
    const auto index = p_realIndexOf(before);
    HL_ASSERT(index.has_value(), "wrong hashID");
    return *index;
}

void HLSlideshowItem::add(const RenderItems &items)
{
    insert(items, QString());
}

void HLSlideshowItem::insert(const RenderItems &items, const QString &before)
{
    // The target index is found before the list changes.
    const std::size_t index = p_targetIndexOf(before);
    // A lone item stops being alone once others join, so it is dirtied before the insert shifts
    // it.
    if (!items.isEmpty() && isSpecial())
        makeRenderItemsDirty({0});
    insertItems(m_mtAryItems, items, index);
    // A list that is still one item long after the insert can only have been empty, so the new
    // lone item is dirtied.
    if (isSpecial())
        makeRenderItemsDirty({0});
}

void HLSlideshowItem::move(const QStringList &hashIDs, const QString &before)
{
    // Indexes are collected in list order, not in the order of hashIDs, and unknown IDs are
    // ignored. Moving never changes the count, so no item becomes or stops being the lone one and
    // nothing is dirtied.
    const std::size_t target = p_targetIndexOf(before);
    std::vector<std::size_t> indexes;
    for (qsizetype i = 0; i < m_mtAryItems.size(); ++i) {
        if (hashIDs.contains(m_mtAryItems[i]->oResource()->strHashID()))
            indexes.push_back(std::size_t(i));
    }
    moveItems(m_mtAryItems, indexes, target);
}

void HLSlideshowItem::remove(const QStringList &hashIDs)
{
    // Every listed ID is removed and unknown ones are ignored. If one item is left, it is dirtied
    // because it now plays alone.
    m_mtAryItems.removeIf([&](const std::shared_ptr<HLRenderItem> &item) {
        return hashIDs.contains(item->oResource()->strHashID());
    });
    if (isSpecial())
        makeRenderItemsDirty({0});
}

// Enumerations ------------------------------------------------------------------------------

QList<QVariantMap> HLSlideshowItem::slideshowInfos() const
{
    // One map per item, in list order: hash ID, thumbnail and whether it is a clip.
    QList<QVariantMap> infos;
    for (const auto &item : std::as_const(m_mtAryItems)) {
        const auto resource = item->oResource();
        infos.append(QVariantMap{
            {kInfoKeySIHasID, resource->strHashID()},
            {kInfoKeySIThumb, QVariant::fromValue(resource->thumbnail())},
            {kInfoKeySIIsVid, resource->isVideo()},
        });
    }
    return infos;
}

QList<std::shared_ptr<HLResourceItem>> HLSlideshowItem::resourceItems() const
{
    QList<std::shared_ptr<HLResourceItem>> resources;
    for (const auto &item : std::as_const(m_mtAryItems))
        resources.append(item->oResource());
    return resources;
}

QStringList HLSlideshowItem::resourceHashIDs() const
{
    QStringList hashIDs;
    for (const auto &item : std::as_const(m_mtAryItems))
        hashIDs.append(item->oResource()->strHashID());
    return hashIDs;
}

QStringList HLSlideshowItem::resourceResourceIDs() const
{
    QStringList resourceIDs;
    for (const auto &item : std::as_const(m_mtAryItems))
        resourceIDs.append(item->oResource()->strResourceID());
    return resourceIDs;
}

HLSlideshowItem::RenderItems HLSlideshowItem::renderItemsOf(const QStringList &hashIDs) const
{
    // Keeps list order, not the order of hashIDs.
    RenderItems items;
    for (const auto &item : std::as_const(m_mtAryItems)) {
        if (hashIDs.contains(item->oResource()->strHashID()))
            items.append(item);
    }
    return items;
}

QList<std::shared_ptr<HLResourceItem>> HLSlideshowItem::resourceItemsOf(const QStringList &hashIDs) const
{
    QList<std::shared_ptr<HLResourceItem>> resources;
    for (const auto &item : renderItemsOf(hashIDs))
        resources.append(item->oResource());
    return resources;
}

HLSlideshowItem::RenderItems HLSlideshowItem::antiRenderItemsOf(const QStringList &hashIDs) const
{
    // The complement of renderItemsOf: the items whose IDs are not listed, in list order.
    RenderItems items;
    for (const auto &item : std::as_const(m_mtAryItems)) {
        if (!hashIDs.contains(item->oResource()->strHashID()))
            items.append(item);
    }
    return items;
}

QList<std::shared_ptr<HLResourceItem>> HLSlideshowItem::antiResourceItemsOf(const QStringList &hashIDs) const
{
    QList<std::shared_ptr<HLResourceItem>> resources;
    for (const auto &item : antiRenderItemsOf(hashIDs))
        resources.append(item->oResource());
    return resources;
}

bool HLSlideshowItem::isSpecial() const
{
    // A lone item plays for its own length rather than the template's phases; see
    // slideshowDuration, slideshowMetaTimeAt and resourceRenderRangeAt.
    return logicItemsCount() == 1;
}

std::size_t HLSlideshowItem::logicItemsCount() const
{
    return std::size_t(m_mtAryItems.size());
}

HLSlideshowItem::IndexSet HLSlideshowItem::logicResourceVideoIndexSet() const
{
    IndexSet indexes;
    for (std::size_t i = 0; i < logicItemsCount(); ++i) {
        if (m_mtAryItems[qsizetype(i)]->oResource()->isVideo())
            indexes.insert(i);
    }
    return indexes;
}

std::shared_ptr<HLRenderItem> HLSlideshowItem::logicRenderItemAt(std::size_t index) const
{
    HL_ASSERT(index < logicItemsCount(), "wrong index");
    return m_mtAryItems[qsizetype(index)];
}

std::shared_ptr<HLResourceItem> HLSlideshowItem::logicResourceItemAt(std::size_t index) const
{
    return logicRenderItemAt(index)->oResource();
}

// Timing ------------------------------------------------------------------------------------

float HLSlideshowItem::p_solid_T_at(std::size_t index) const
{
    // Position picks the phase. The first item takes T_S. The last takes T_B_2 when there are
    // exactly two items, otherwise T_B. The second takes T_A, and all others take T. With three
    // items this gives T_S, T_A, T_B; with two it gives T_S, T_B_2.
    const std::size_t count = logicItemsCount();
    if (index == 0)
        return m_oSlideshowInfo->dDuration_T_S();
    if (index == count - 1)
        return count == 2 ? m_oSlideshowInfo->dDuration_T_B_2() : m_oSlideshowInfo->dDuration_T_B();
    if (index == 1)
        return m_oSlideshowInfo->dDuration_T_A();
    return m_oSlideshowInfo->dDuration_T();
}

float HLSlideshowItem::p_solid_S_at(std::size_t) const
{
    // Every item shares the template's single still length S.
    return m_oSlideshowInfo->dDuration_S();
}

float HLSlideshowItem::p_animateScale() const
{
    // A template without a standard animation has nothing to stretch against.
    const float standard = m_oSlideshowInfo->dDuration_T();
    // For example, animate 3 with standard T 1.5 gives 2, doubling every item's animation phase.
    return standard > 0 ? m_dSlideshowAnimate / standard : 1.0f;
}

float HLSlideshowItem::p_liquid_T_at(std::size_t index) const
{
    return p_solid_T_at(index) * p_animateScale();
}

float HLSlideshowItem::p_liquid_S_at(std::size_t index) const
{
    // The still phase lasts the display length plus the trimmed clip length, which is 0 for a
    // photo. Display 4 and a 6-second clip give 10.
    return m_dSlideshowDisplay + m_mtAryItems[qsizetype(index)]->renderDisplayDuration();
}

float HLSlideshowItem::p_liquid_D_at(std::size_t index) const
{
    HL_ASSERT(index < logicItemsCount(), "wrong index");
    return p_liquid_T_at(index) + p_liquid_S_at(index);
}

float HLSlideshowItem::p_solid_D_at(std::size_t index) const
{
    HL_ASSERT(index < logicItemsCount(), "wrong index");
    return p_solid_T_at(index) + p_solid_S_at(index);
}

float HLSlideshowItem::p_slideshowLiquidDuration() const
{
    float sum = 0;
    for (std::size_t i = 0; i < logicItemsCount(); ++i)
        sum += p_liquid_D_at(i);
    return sum;
}

std::optional<std::size_t> HLSlideshowItem::p_indexForLiquidTime(float time) const
{
    // NaN and negative times give nullopt. Ends are inclusive, so a time on a boundary returns the
    // earlier item. With lengths 5 and 6, time 5 gives 0, 5.1 gives 1 and 11.5 gives nullopt.
    if (!(time >= 0))
        return std::nullopt;
    float start = 0;
    for (std::size_t i = 0; i < logicItemsCount(); ++i) {
        const float end = start + p_liquid_D_at(i);
        if (start <= time && time <= end)
            return i;
        start = end;
    }
    return std::nullopt;
}

float HLSlideshowItem::slideshowDuration() const
{
    // A lone clip plays for its trimmed length and a lone photo for the display length, with no
    // animation phases.
    if (isSpecial()) {
        const auto &item = m_mtAryItems.first();
        return item->oResource()->isVideo() ? item->renderDisplayDuration() : m_dSlideshowDisplay;
    }
    return p_slideshowLiquidDuration();
}

float HLSlideshowItem::transitionDuration() const
{
    return m_bHasTransition ? m_dTransition : 0.0f;
}

float HLSlideshowItem::duration() const
{
    return slideshowDuration() + transitionDuration();
}

bool HLSlideshowItem::isInTransitionAt(float time) const
{
    // Any time past the slideshow part counts, even without a transition.
    return time > slideshowDuration();
}

bool HLSlideshowItem::isNeedToPreloadAt(float time) const
{
    if (!m_bHasTransition)
        return false;
    // Preloading starts within 0.6 of a display length of the slideshow's end. With display 4 and
    // slideshow 20, it starts once time passes 17.6.
    return double(time) + double(m_dSlideshowDisplay) * 0.6 > double(slideshowDuration());
}

float HLSlideshowItem::slideshowMetaTimeAt(float time) const
{
    // A lone item passes time through unmapped.
    if (isSpecial())
        return time;
    // NaN and negative times clamp to 0, and late ones clamp to the total, so the index search
    // finds an item in a non-empty list.
    if (!(time > 0))
        time = 0;
    time = std::min(time, p_slideshowLiquidDuration());
    const auto index = p_indexForLiquidTime(time);
    HL_ASSERT(index.has_value(), "wrong para");
    const std::size_t i = *index;

    float liquidBefore = 0;
    float solidBefore = 0;
    // Sums both scales over the earlier items to find where item i starts in each.
    for (std::size_t j = 0; j < i; ++j) {
        liquidBefore += p_liquid_D_at(j);
        solidBefore += p_solid_D_at(j);
    }
    float local = time - liquidBefore;
    const float liquidT = p_liquid_T_at(i);
    const float liquidS = p_liquid_S_at(i);
    const float solidT = p_solid_T_at(i);
    const float solidS = p_solid_S_at(i);

    // The animation phase maps linearly onto solid T. For example, liquid T 3, solid T 1.5 and
    // local 1.2 give solidBefore + 0.6. A zero liquidT never reaches the division, because local
    // is not below 0.
    if (local < liquidT)
        return solidBefore + (local / liquidT) * solidT;

    local -= liquidT;
    const float base = solidBefore + solidT;
    // The still phase is longer than the display length only when a clip adds its length.
    if (liquidS > m_dSlideshowDisplay) {
        // A clip plays in the still phase: the template holds at its middle meanwhile.
        if (!(m_dSlideshowDisplay > 0))
            return base + (local < liquidS ? 0.5f : 1.0f) * solidS;
        // With display 4 and a 6-second clip (liquidS 10, half 2, holdEnd 8), local 1 gives held
        // 1, local 5 gives 2 and local 9 gives 3. Held is then scaled by solidS / 4.
        const float half = float(double(m_dSlideshowDisplay) * 0.5);
        const float holdEnd = liquidS - half;
        float held;
        if (local <= half)
            held = local;
        else if (local <= holdEnd)
            held = half;
        else
            held = half + local - holdEnd;
        return base + (held / m_dSlideshowDisplay) * solidS;
    }
    // A zero still phase jumps to the phase's end instead of dividing by zero.
    if (!(liquidS > 0))
        return base + solidS;
    return base + (local / liquidS) * solidS;
}

float HLSlideshowItem::transitionMetaTimeAt(float time) const
{
    // Progress runs from 0 to 1 across the transition and is clamped on both sides. Slideshow 20,
    // transition 2 and time 21 give 0.5. A zero length steps from 0 to 1 right after the slideshow
    // part.
    const float slideshow = slideshowDuration();
    if (!(m_dTransition > 0))
        return time > slideshow ? 1.0f : 0.0f;
    return (std::min(std::max(time, slideshow), slideshow + m_dTransition) - slideshow) / m_dTransition;
}

ResourceRenderRange HLSlideshowItem::resourceRenderRangeAt(std::size_t index) const
{
    HL_ASSERT(index < logicItemsCount(), "wrong index");
    // A lone item renders over the whole slideshow part.
    if (isSpecial())
        return makeResourceRenderRange(0, slideshowDuration());
    // A clip starts halfway through the display time after its animation phase, which matches the
    // hold in slideshowMetaTimeAt. After earlier lengths totalling 10, with liquid T 3 and display
    // 4, it starts at 15 and runs for its trimmed length.
    float start = float(double(p_liquid_T_at(index)) + double(m_dSlideshowDisplay) * 0.5);
    for (std::size_t j = 0; j < index; ++j)
        start += p_liquid_D_at(j);
    return makeResourceRenderRange(start, start + m_mtAryItems[qsizetype(index)]->renderDisplayDuration());
}

void HLSlideshowItem::slideshowQuaryAt(float time, const std::function<void(float, float)> &block) const
{
    // part caps each share at 1 and turns the NaN from 0/0 into 1, so a zero-length item counts as
    // passed.
    const auto part = [](float quotient) { return std::isnan(quotient) ? 1.0f : std::min(1.0f, quotient); };
    float position = 0;
    float progress = 0;
    if (isSpecial()) {
        const float slideshow = slideshowDuration();
        position = part(time / slideshow);
        time -= slideshow;
    } else {
        // Position counts the items passed plus a fraction of the current one. With lengths 5 and
        // 6, time 8 gives 1 + 3/6 = 1.5. Time 12 gives 2, leaving 1 second of the transition.
        for (std::size_t i = 0; i < logicItemsCount() && time > 0; ++i) {
            const float length = p_liquid_D_at(i);
            position += part(time / length);
            time -= length;
        }
    }
    // Whatever time is left past the slideshow part becomes transition progress: 1 second of a
    // 2-second transition gives 0.5.
    if (time > 0 && m_bHasTransition)
        progress = part(time / m_dTransition);
    // An empty block gets no report.
    if (block)
        block(position, progress);
}

float HLSlideshowItem::slideshowOffsetOf(float position, float progress) const
{
    // Inverse of slideshowQuaryAt: position 1.5 with lengths 5 and 6 gives 5 + 0.5 · 6 = 8, and
    // progress adds its share of the transition length.
    HL_ASSERT(std::isfinite(position) && std::isfinite(progress), "wrong para");
    float offset = 0;
    if (isSpecial()) {
        offset = slideshowDuration() * position;
    } else {
        // Compared as a float: a huge position must reach "wrong index", not overflow a count.
        const float cells = std::ceil(position);
        for (std::size_t i = 0; float(i) < cells; ++i)
            offset += p_liquid_D_at(i) * (std::min(position, float(i + 1)) - float(i));
    }
    if (m_bHasTransition)
        offset += m_dTransition * progress;
    return offset;
}

// Dirty marks and loading --------------------------------------------------------------------

quint64 HLSlideshowItem::renderGenerationOf(const IndexSet &indexes) const
{
    // Returns the newest generation among the frame edit and the listed items, so a comparison
    // against the last drawn generation sees a change to any of them. Indexes past the end are
    // skipped.
    quint64 generation = m_oRenderEdit->iDirtyGeneration();
    for (const std::size_t index : indexes) {
        if (index < logicItemsCount())
            generation = std::max(generation, m_mtAryItems[qsizetype(index)]->iDirtyGeneration());
    }
    return generation;
}

void HLSlideshowItem::makeRenderItemsDirty(const IndexSet &indexes)
{
    // Out-of-range indexes are ignored, so makeRenderItemsDirty({0}) does nothing on an empty
    // list.
    for (const std::size_t index : indexes) {
        if (index < logicItemsCount())
            m_mtAryItems[qsizetype(index)]->makeDirty();
    }
}

QStringList HLSlideshowItem::loadedResourceHashIDs() const
{
    // IDs of resources flagged for preview or source loading, in list order.
    QStringList hashIDs;
    for (const auto &item : std::as_const(m_mtAryItems)) {
        const auto resource = item->oResource();
        if (resource->bLoadPreview() || resource->bLoadSource())
            hashIDs.append(resource->strHashID());
    }
    return hashIDs;
}

// Archive -----------------------------------------------------------------------------------

// The archive's domains, kept by the setters too, so a saved item always opens again.

void HLSlideshowItem::setDSlideshowDisplay(float display)
{
    // A length that is not positive, or is infinite or NaN, is ignored and the previous value
    // stays; initWithCoder refuses the same values.
    if (display > 0 && std::isfinite(display))
        m_dSlideshowDisplay = display;
}

void HLSlideshowItem::setDSlideshowAnimate(float animate)
{
    // Negative lengths become 0; non-finite ones are ignored.
    if (std::isfinite(animate))
        m_dSlideshowAnimate = std::max(animate, 0.0f);
}

void HLSlideshowItem::setDTransition(float transition)
{
    // Same domain as the animate length: negative becomes 0, non-finite is ignored.
    if (std::isfinite(transition))
        m_dTransition = std::max(transition, 0.0f);
}

void HLSlideshowItem::encodeWithCoder(HLKeyedArchiver &coder) const
{
    // Every key here must equal the one initWithCoder reads.
    coder.encodeString(QStringLiteral("kNSCodingSSID"), m_strSSID);
    coder.encodeObjectArray(QStringLiteral("kNSCodingItems"), m_mtAryItems);
    coder.encodeObject(QStringLiteral("kNSCodingSlideshowInfo"), m_oSlideshowInfo);
    coder.encodeObject(QStringLiteral("kNSCodingTransitionInfo"), m_oTransitionInfo);
    coder.encodeObject(QStringLiteral("kNSCodingRenderEdit"), m_oRenderEdit);
    coder.encodeObject(QStringLiteral("kNSCodingBackEdit"), m_oBackEdit);
    coder.encodeFloat(QStringLiteral("kNSCodingSlideshowDisplay"), m_dSlideshowDisplay);
    coder.encodeFloat(QStringLiteral("kNSCodingSlideshowAnimate"), m_dSlideshowAnimate);
    coder.encodeFloat(QStringLiteral("kNSCodingTransition"), m_dTransition);
    coder.encodeBool(QStringLiteral("kNSCodingHasTransition"), m_bHasTransition);
}

std::shared_ptr<HLSlideshowItem> HLSlideshowItem::initWithCoder(HLKeyedUnarchiver &coder)
{
    auto item = std::make_shared<HLSlideshowItem>();
    item->m_strSSID = coder.decodeString(QStringLiteral("kNSCodingSSID"));
    // An empty SSID is refused, as slideshowItemOf refuses it.
    if (item->m_strSSID.isEmpty())
        throw HLArchiveError(QStringLiteral("HLSlideshowItem: kNSCodingSSID is empty"));
    // Render items are appended in archive order.
    for (auto &renderItem : coder.decodeObjectArray<HLRenderItem>(QStringLiteral("kNSCodingItems")))
        item->m_mtAryItems.append(std::move(renderItem));
    item->m_oSlideshowInfo = coder.decodeObject<HLSlideshowInfo>(QStringLiteral("kNSCodingSlideshowInfo"));
    item->m_oTransitionInfo = coder.decodeObject<HLTransitionInfo>(QStringLiteral("kNSCodingTransitionInfo"));
    item->m_oRenderEdit = coder.decodeObject<HLRenderEditSlideshow>(QStringLiteral("kNSCodingRenderEdit"));
    item->m_oBackEdit = coder.decodeObject<HLBackEditSlideshow>(QStringLiteral("kNSCodingBackEdit"));
    // The lengths are read first and checked afterwards. The display length must be positive,
    // while negative animate and transition lengths become 0, as they do in the setters.
    item->m_dSlideshowDisplay = coder.decodeFiniteFloat(QStringLiteral("kNSCodingSlideshowDisplay"));
    item->m_dSlideshowAnimate = coder.decodeFiniteFloat(QStringLiteral("kNSCodingSlideshowAnimate"));
    item->m_dTransition = coder.decodeFiniteFloat(QStringLiteral("kNSCodingTransition"));
    item->m_bHasTransition = coder.decodeBool(QStringLiteral("kNSCodingHasTransition"));
    if (!(item->m_dSlideshowDisplay > 0))
        throw HLArchiveError(QStringLiteral("HLSlideshowItem: kNSCodingSlideshowDisplay is no positive length"));
    item->m_dSlideshowAnimate = std::max(item->m_dSlideshowAnimate, 0.0f);
    item->m_dTransition = std::max(item->m_dTransition, 0.0f);
    return item;
}

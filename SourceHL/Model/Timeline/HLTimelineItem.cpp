/*
 * Keeps the timeline as an ordered list of slideshow items (segments), each holding render items,
 * and edits that list. New render items are grouped by m_iMode into fresh segments whose templates
 * come from the blocks given to setupSlideshow. Most edits then run p_adjustTimeline, which drops
 * segments left with no logic items and gives a transition to every segment but the last, and then
 * update, which recomputes the cached duration and clamps the current time. Time lookups walk the
 * segments, summing their durations. The archive holds mode, cached duration and segments;
 * decoding refuses a negative mode and repeated segment ids.
 */
#include "SourceHL/Model/Timeline/HLTimelineItem.h"

#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLCodingRegistry.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Foundation/HLQuoted.h"
#include "SourceHL/Common/HLListEdit.h"
#include "SourceHL/Common/HLMachTime.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Timeline/HLBackEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLRenderEditCrop.h"
#include "SourceHL/Model/Timeline/HLRenderEditEffect.h"
#include "SourceHL/Model/Timeline/HLRenderEditRotate.h"
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A picture in another slideshow item is drawn in that item's frame: an edit for the renderers.
void markMoved(const QList<std::shared_ptr<HLRenderItem>> &items)
{
    for (const auto &item : items)
        item->makeDirty();
}

} // namespace

// Mode is the group size used by p_slideshowItemsOf: 0 puts all new render items into one segment,
// n > 0 splits them into runs of at most n.
std::shared_ptr<HLTimelineItem> HLTimelineItem::timelineOf(quint64 mode)
{
    auto timeline = std::make_shared<HLTimelineItem>();
    timeline->m_iMode = mode;
    return timeline;
}

void HLTimelineItem::registerCoding()
{
    // Maps each archived class name to its type in HLCodingRegistry, the resource types through
    // HLResourceItem::registerCoding and the timeline types below.
    HLResourceItem::registerCoding();
    HLCodingRegistry::registerClass<HLRenderEditTrim>(QStringLiteral("HLRenderEditTrim"));
    HLCodingRegistry::registerClass<HLRenderEditCrop>(QStringLiteral("HLRenderEditCrop"));
    HLCodingRegistry::registerClass<HLRenderEditRotate>(QStringLiteral("HLRenderEditRotate"));
    HLCodingRegistry::registerClass<HLRenderEditEffect>(QStringLiteral("HLRenderEditEffect"));
    HLCodingRegistry::registerClass<HLRenderEditSlideshow>(QStringLiteral("HLRenderEditSlideshow"));
    HLCodingRegistry::registerClass<HLBackEditSlideshow>(QStringLiteral("HLBackEditSlideshow"));
    HLCodingRegistry::registerClass<HLSlideshowInfo>(QStringLiteral("HLSlideshowInfo"));
    HLCodingRegistry::registerClass<HLTransitionInfo>(QStringLiteral("HLTransitionInfo"));
    HLCodingRegistry::registerClass<HLRenderItem>(QStringLiteral("HLRenderItem"));
    HLCodingRegistry::registerClass<HLSlideshowItem>(QStringLiteral("HLSlideshowItem"));
    HLCodingRegistry::registerClass<HLTimelineItem>(QStringLiteral("HLTimelineItem"));
}

void HLTimelineItem::setupSlideshow(const TemplateBlock &slideshow, const TemplateBlock &transition)
{
    // The blocks are called again for every new segment; an unset block hands an empty dictionary
    // to slideshowItemOf.
    m_blkSlideshow = slideshow;
    m_blkTransition = transition;
}

// Building new items ------------------------------------------------------------------------

QList<std::shared_ptr<HLRenderItem>> HLTimelineItem::p_renderItemsOf(const ResourceItems &resources) const
{
    QList<std::shared_ptr<HLRenderItem>> items;
    for (const auto &resource : resources) {
        // A resource for which renderItemOf gives null is dropped, so the list can be shorter than
        // resources.
        if (auto item = HLRenderItem::renderItemOf(resource))
            items.append(std::move(item));
    }
    return items;
}

QVariantMap HLTimelineItem::p_randomSlideshowInfo() const
{
    return m_blkSlideshow ? m_blkSlideshow() : QVariantMap();
}

QVariantMap HLTimelineItem::p_randomTransitionInfo() const
{
    return m_blkTransition ? m_blkTransition() : QVariantMap();
}

std::shared_ptr<HLSlideshowItem> HLTimelineItem::p_newSlideshowItem() const
{
    const QString ssid = HLMachTime::machTimeID();
    const QVariantMap slideshow = p_randomSlideshowInfo();
    const QVariantMap transition = p_randomTransitionInfo();
    return HLSlideshowItem::slideshowItemOf(ssid, slideshow, transition);
}

std::optional<HLTimelineItem::SlideshowItems>
HLTimelineItem::p_slideshowItemsOf(const QList<std::shared_ptr<HLRenderItem>> &items) const
{
    // All or nothing: a missing template leaves the render items where they were.
    SlideshowItems slideshowItems;
    // With mode 0 an empty list still yields one segment with no items; p_adjustTimeline later
    // removes it.
    if (m_iMode == 0) {
        auto slideshowItem = p_newSlideshowItem();
        if (!slideshowItem)
            return std::nullopt;
        slideshowItem->add(items);
        slideshowItems.append(std::move(slideshowItem));
        return slideshowItems;
    }
    const quint64 count = quint64(items.size());
    for (quint64 start = 0; start < count;) {
        // Example: mode 3 and 7 items give runs of 3, 3 and 1, so three segments, each with its
        // own templates.
        const quint64 length = std::min(m_iMode, count - start);
        auto slideshowItem = p_newSlideshowItem();
        // Segments built so far are discarded; nothing has reached m_mtAryItems yet, so the
        // timeline is unchanged.
        if (!slideshowItem)
            return std::nullopt;
        slideshowItem->add(items.mid(qsizetype(start), qsizetype(length)));
        slideshowItems.append(std::move(slideshowItem));
        start += length;
    }
    return slideshowItems;
}

// Lookups -----------------------------------------------------------------------------------

std::optional<qsizetype> HLTimelineItem::p_indexOf(const QString &ssid) const
{
    // An empty id never matches, so callers can pass an empty target to mean "none".
    if (ssid.isEmpty())
        return std::nullopt;
    // First match wins; initWithCoder refuses archives with repeated ids.
    for (qsizetype i = 0; i < m_mtAryItems.size(); ++i) {
        if (m_mtAryItems[i]->strSSID() == ssid)
            return i;
    }
    return std::nullopt;
}

std::shared_ptr<HLSlideshowItem> HLTimelineItem::p_slideshowOf(const QString &ssid) const
{
    const auto index = p_indexOf(ssid);
    return index ? m_mtAryItems[*index] : nullptr;
}

std::shared_ptr<HLSlideshowItem> HLTimelineItem::slideshowItemOf(const QString &ssid) const
{
    return p_slideshowOf(ssid);
}

void HLTimelineItem::p_adjustTimeline()
{
    // Removal comes first so the transition flag is cleared on the last remaining segment, not on
    // one about to be dropped.
    m_mtAryItems.removeIf([](const std::shared_ptr<HLSlideshowItem> &item) { return item->logicItemsCount() == 0; });
    for (const auto &item : std::as_const(m_mtAryItems))
        item->setBHasTransition(true);
    if (!m_mtAryItems.isEmpty())
        m_mtAryItems.last()->setBHasTransition(false);
}

float HLTimelineItem::currentDuration() const
{
    // Sum of the segments' durations; the result of update is cached in m_dDuration.
    float duration = 0;
    for (const auto &item : std::as_const(m_mtAryItems))
        duration += item->duration();
    return duration;
}

// Edits -------------------------------------------------------------------------------------

bool HLTimelineItem::addOutTo(const ResourceItems &resources, const QString &target)
{
    // Nothing to add counts as success; the timeline, its cached duration and the current time are
    // untouched.
    if (resources.isEmpty())
        return true;
    auto items = p_slideshowItemsOf(p_renderItemsOf(resources));
    if (!items)
        return false;
    qsizetype index = m_mtAryItems.size();
    // An empty target appends the new segments after the last one.
    if (!target.isEmpty())
        index = p_indexOf(target).value_or(m_mtAryItems.size() + 1);
    insertItems(m_mtAryItems, *items, std::size_t(index));
    p_adjustTimeline();
    update(m_dNowTime);
    return true;
}

void HLTimelineItem::addInTo(const ResourceItems &resources, const QString &ssid, const QString &before)
{
    if (resources.isEmpty())
        return;
    // An unknown ssid is ignored; update still runs. Inserting cannot empty a segment, so no
    // p_adjustTimeline is run.
    if (auto item = p_slideshowOf(ssid))
        item->insert(p_renderItemsOf(resources), before);
    update(m_dNowTime);
}

bool HLTimelineItem::moveInTo(const QStringList &hashIDs, const QString &source, const QString &target,
                              const QString &before)
{
    auto from = p_slideshowOf(source);
    if (!from)
        return false;
    // Within one segment only the order of its render items changes.
    if (source == target) {
        from->move(hashIDs, before);
        return true;
    }
    auto to = p_slideshowOf(target);
    if (!to)
        return false;
    // Hash keys the source segment does not hold give no item.
    const auto items = from->renderItemsOf(hashIDs);
    // Insert first: a wrong before-key is refused while the items are still in the source.
    to->insert(items, before);
    // Removing may leave the source with no items; p_adjustTimeline then drops it.
    from->remove(hashIDs);
    markMoved(items);
    p_adjustTimeline();
    update(m_dNowTime);
    return true;
}

bool HLTimelineItem::moveOutTo(const QStringList &hashIDs, const QString &source, const QString &target)
{
    auto from = p_slideshowOf(source);
    const auto items = from ? from->renderItemsOf(hashIDs) : QList<std::shared_ptr<HLRenderItem>>();
    // An unknown source gives an empty list: mode 0 then builds one empty segment that
    // p_adjustTimeline removes, any other mode builds none, and either way the call returns true.
    auto slideshowItems = p_slideshowItemsOf(items);
    if (!slideshowItems)
        return false;
    if (from)
        from->remove(hashIDs);
    markMoved(items);
    // An unknown or empty target places the new segments at the end.
    const qsizetype index = p_indexOf(target).value_or(m_mtAryItems.size());
    insertItems(m_mtAryItems, *slideshowItems, std::size_t(index));
    p_adjustTimeline();
    update(m_dNowTime);
    return true;
}

void HLTimelineItem::move(const QStringList &ssids, const QString &target)
{
    std::vector<std::size_t> indexes;
    for (const QString &ssid : ssids) {
        if (const auto index = p_indexOf(ssid))
            indexes.push_back(std::size_t(*index));
    }
    // Sorting and removing repeats makes an id listed twice move once; unknown ids were already
    // skipped.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // The target position is taken before moving, as an index into the unchanged list.
    const qsizetype to = p_indexOf(target).value_or(m_mtAryItems.size());
    moveItems(m_mtAryItems, indexes, std::size_t(to));
    p_adjustTimeline();
    update(m_dNowTime);
}

void HLTimelineItem::removeFrom(const QStringList &hashIDs, const QString &ssid)
{
    if (auto item = p_slideshowOf(ssid))
        item->remove(hashIDs);
    p_adjustTimeline();
    update(m_dNowTime);
}

void HLTimelineItem::remove(const QStringList &ssids)
{
    // Every segment whose id is listed goes, in one pass.
    m_mtAryItems.removeIf(
        [&](const std::shared_ptr<HLSlideshowItem> &item) { return ssids.contains(item->strSSID()); });
    p_adjustTimeline();
    update(m_dNowTime);
}

bool HLTimelineItem::reset()
{
    // Gathers every render item in timeline order so they can be regrouped by the current mode.
    QList<std::shared_ptr<HLRenderItem>> items;
    for (const auto &item : std::as_const(m_mtAryItems))
        items.append(item->renderItems());
    if (items.isEmpty())
        return true;
    // Regrouping builds new segments with new ids and templates from the blocks; the old segments'
    // edits and lengths are not carried over.
    auto slideshowItems = p_slideshowItemsOf(items);
    if (!slideshowItems)
        return false;
    // On failure above the old segments stay; there is no update here, so m_dDuration and
    // m_dNowTime keep their old values.
    m_mtAryItems = *slideshowItems;
    p_adjustTimeline();
    return true;
}

void HLTimelineItem::applySlideshowDisplayToAll(float display)
{
    HL_ASSERT(display > 0, "bad para");
    // Per the setter, a length that is not finite or not above 0 leaves that segment's display
    // length as it was.
    for (const auto &item : std::as_const(m_mtAryItems))
        item->setDSlideshowDisplay(display);
}

void HLTimelineItem::applySlideshowAnimateToAll(float animate)
{
    HL_ASSERT(animate > 0, "bad para");
    // The animation setter takes a negative length as 0.
    for (const auto &item : std::as_const(m_mtAryItems))
        item->setDSlideshowAnimate(animate);
}

void HLTimelineItem::applyTransitionDurationToAll(float transition)
{
    HL_ASSERT(transition > 0, "bad para");
    // The transition setter takes a negative length as 0.
    for (const auto &item : std::as_const(m_mtAryItems))
        item->setDTransition(transition);
}

void HLTimelineItem::applyTransitionInfoToAll(const QVariantMap &info)
{
    HL_ASSERT(!info.isEmpty(), "bad para");
    // updateTransition changes the template only; each segment keeps its own transition length.
    for (const auto &item : std::as_const(m_mtAryItems))
        item->updateTransition(info);
}

// Time --------------------------------------------------------------------------------------

void HLTimelineItem::update(float time)
{
    // The current time is clamped into [0, duration]: with duration 10, time 12 gives 10, time -1
    // gives 0, and a NaN time fails time > 0 and gives 0.
    const float duration = currentDuration();
    m_dDuration = duration;
    m_dNowTime = time > 0 ? std::min(time, duration) : 0.0f;
}

std::shared_ptr<HLSlideshowItem> HLTimelineItem::slideshowItemAt(float time) const
{
    if (m_mtAryItems.isEmpty())
        return nullptr;
    float start = 0;
    // Each segment owns [start, end): with durations 4 and 6, time 4 falls in the second segment.
    for (const auto &item : std::as_const(m_mtAryItems)) {
        const float end = start + item->duration();
        if (start <= time && time < end)
            return item;
        start = end;
    }
    // A time in no range, such as 10 in the example above, a negative time or NaN, gives the last
    // segment.
    return m_mtAryItems.last();
}

std::shared_ptr<HLSlideshowItem> HLTimelineItem::nextSlideshowItemAt(float time) const
{
    const auto item = slideshowItemAt(time);
    if (!item || item == m_mtAryItems.last())
        return nullptr;
    // The segment found is not the last, so index + 1 is in range.
    return m_mtAryItems[m_mtAryItems.indexOf(item) + 1];
}

float HLTimelineItem::slideshowOffsetOf(const std::shared_ptr<HLSlideshowItem> &item) const
{
    if (!item)
        return 0;
    float offset = 0;
    for (const auto &each : std::as_const(m_mtAryItems)) {
        // isEqual ignores render items, so the offset of the first segment matching on id,
        // templates, edits and lengths is given.
        if (each->isEqual(*item))
            return offset;
        offset += each->duration();
    }
    // A segment not in the timeline gives 0, the same as the first segment.
    return 0;
}

qint64 HLTimelineItem::slideshowItemsCount() const
{
    return m_mtAryItems.size();
}

// Views and resources -----------------------------------------------------------------------

QList<QVariantMap> HLTimelineItem::timelineInfos() const
{
    QList<QVariantMap> infos;
    for (const auto &item : std::as_const(m_mtAryItems)) {
        infos.append(QVariantMap{
            {kInfoKeyTIHashID, item->strSSID()},
            {kInfoKeyTICounts, qulonglong(item->logicItemsCount())},
            {kInfoKeyTISlDura, item->slideshowDuration()},
            {kInfoKeyTISlName, item->oSlideshowInfo()->strName()},
            {kInfoKeyTISlThum, QVariant::fromValue(item->oSlideshowInfo()->imgThumb())},
            {kInfoKeyTITrDura, item->transitionDuration()},
            {kInfoKeyTITrName, item->oTransitionInfo()->strName()},
            {kInfoKeyTITrThum, QVariant::fromValue(item->oTransitionInfo()->imgThumb())},
        });
    }
    return infos;
}

QList<std::shared_ptr<HLRenderItem>> HLTimelineItem::renderItemsOf(const QStringList &hashIDs) const
{
    QList<std::shared_ptr<HLRenderItem>> items;
    for (const auto &item : std::as_const(m_mtAryItems))
        items.append(item->renderItemsOf(hashIDs));
    return items;
}

HLTimelineItem::ResourceItems HLTimelineItem::resourceItems() const
{
    ResourceItems resources;
    for (const auto &item : std::as_const(m_mtAryItems))
        resources.append(item->resourceItems());
    return resources;
}

QStringList HLTimelineItem::resourceHashIDs() const
{
    QStringList hashIDs;
    for (const auto &item : std::as_const(m_mtAryItems))
        hashIDs.append(item->resourceHashIDs());
    return hashIDs;
}

QStringList HLTimelineItem::resourceResourceIDs() const
{
    QStringList resourceIDs;
    for (const auto &item : std::as_const(m_mtAryItems))
        resourceIDs.append(item->resourceResourceIDs());
    return resourceIDs;
}

HLTimelineItem::ResourceItems HLTimelineItem::resourceItemsOf(const QStringList &hashIDs) const
{
    ResourceItems resources;
    for (const auto &item : std::as_const(m_mtAryItems))
        resources.append(item->resourceItemsOf(hashIDs));
    return resources;
}

HLTimelineItem::ResourceItems HLTimelineItem::backResourceItems() const
{
    ResourceItems resources;
    for (const auto &item : std::as_const(m_mtAryItems)) {
        // Segments without a background resource add nothing, so this list can be shorter than the
        // segment list.
        if (auto back = item->oBackEdit()->oBack())
            resources.append(std::move(back));
    }
    return resources;
}

QStringList HLTimelineItem::backResourceHashIDs() const
{
    QStringList hashIDs;
    // Same order as backResourceItems.
    for (const auto &resource : backResourceItems())
        hashIDs.append(resource->strHashID());
    return hashIDs;
}

QStringList HLTimelineItem::backResourceResourceIDs() const
{
    QStringList resourceIDs;
    for (const auto &resource : backResourceItems())
        resourceIDs.append(resource->strResourceID());
    return resourceIDs;
}

void HLTimelineItem::syncLoad(const QStringList &hashIDs)
{
    // Called for every frame: most render items of a large project hold nothing, and are
    // passed over before their key is looked for among those still needed.
    for (const auto &item : std::as_const(m_mtAryItems)) {
        for (const auto &renderItem : item->renderItems()) {
            // Only items that hold something and whose resource key is not among those still
            // needed are released.
            if (renderItem->holdsLoaded() && !hashIDs.contains(renderItem->oResource()->strHashID()))
                renderItem->releaseLoaded();
        }
    }
}

QStringList HLTimelineItem::loadedResourceHashIDs() const
{
    QStringList hashIDs;
    for (const auto &item : std::as_const(m_mtAryItems))
        hashIDs.append(item->loadedResourceHashIDs());
    return hashIDs;
}

// Saving ------------------------------------------------------------------------------------

void HLTimelineItem::duplicateResourcesTo(const std::shared_ptr<HLResourcePool> &first,
                                          const std::shared_ptr<HLResourcePool> &second) const
{
    // Ids of render items come before background ids; an id used twice is duplicated twice.
    const QStringList resourceIDs = resourceResourceIDs() + backResourceResourceIDs();
    for (const QString &resourceID : resourceIDs) {
        // The second pool is tried only when duplicating into the first fails.
        if (!HLResourcePool::duplicateResource(resourceID, first))
            HLResourcePool::duplicateResource(resourceID, second);
    }
}

bool HLTimelineItem::makeResourcesPersistent()
{
    bool changed = false;
    const ResourceItems resources = resourceItems() + backResourceItems();
    for (const auto &resource : resources)
        changed |= resource->updateResourceID(HLResourcePool::makeKeyPersistent(resource->strResourceID()));
    return changed;
}

// Archive -----------------------------------------------------------------------------------

void HLTimelineItem::encodeWithCoder(HLKeyedArchiver &coder) const
{
    coder.encodeInt64(QStringLiteral("kNSCodingMode"), qint64(m_iMode));
    // The cached duration from the last update is written, not a freshly summed one.
    coder.encodeFloat(QStringLiteral("kNSCodingDuration"), m_dDuration);
    coder.encodeObjectArray(QStringLiteral("kNSCodingItems"), m_mtAryItems);
}

std::shared_ptr<HLTimelineItem> HLTimelineItem::initWithCoder(HLKeyedUnarchiver &coder)
{
    auto timeline = std::make_shared<HLTimelineItem>();
    const qint64 mode = coder.decodeInt64(QStringLiteral("kNSCodingMode"));
    // The mode is kept unsigned, so a negative value would turn into a huge group size; it is
    // refused instead.
    if (mode < 0)
        throw HLArchiveError(QStringLiteral("HLTimelineItem: kNSCodingMode is negative"));
    timeline->m_iMode = quint64(mode);
    timeline->m_dDuration = coder.decodeFloat(QStringLiteral("kNSCodingDuration"));
    QSet<QString> ssids;
    for (auto &item : coder.decodeObjectArray<HLSlideshowItem>(QStringLiteral("kNSCodingItems"))) {
        // Lookups by id find only the first segment, so a repeated id would hide the later
        // segment.
        if (ssids.contains(item->strSSID()))
            throw HLArchiveError(
                QStringLiteral("HLTimelineItem: slideshow item %1 appears twice").arg(hlQuoted(item->strSSID())));
        ssids.insert(item->strSSID());
        timeline->m_mtAryItems.append(std::move(item));
    }
    // Flags read from the archive are replaced: empty segments are dropped and only the last
    // segment lacks a transition.
    timeline->p_adjustTimeline();
    // An archived duration that is finite and not negative is kept as it is; otherwise the sum of
    // the decoded segments is used.
    if (const float duration = timeline->m_dDuration; !std::isfinite(duration) || duration < 0)
        timeline->m_dDuration = timeline->currentDuration();
    return timeline;
}

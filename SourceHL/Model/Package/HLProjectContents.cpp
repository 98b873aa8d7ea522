/*
 * Encodes and decodes a project's four root objects under fixed keys, and gathers the resources
 * they use. p_encode is the one encoding sequence, run on a real archiver for snapshot() and
 * archivedData() and on a measuring one for measuredArchive(), so the measure follows the same
 * calls as the bytes. fromArchivedData reads the four objects back by the same keys.
 */
#include "SourceHL/Model/Package/HLProjectContents.h"

#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"

#include <QSet>

// p_encode and fromArchivedData both use these keys; a changed string no longer matches archives
// already written.
const QString HLProjectContents::kRenderSizerKey = QStringLiteral("kNSCodingRenderSizer");
const QString HLProjectContents::kTimelineKey = QStringLiteral("kNSCodingTimelineItem");
const QString HLProjectContents::kTextLineKey = QStringLiteral("kNSCodingTextLineItem");
const QString HLProjectContents::kAudioLineKey = QStringLiteral("kNSCodingAudioLineItem");

void HLProjectContents::registerCoding()
{
    HLRenderSizer::registerCoding();
    HLTimelineItem::registerCoding();
    HLTextlineItem::registerCoding();
    HLAudiolineItem::registerCoding();
}

void HLProjectContents::p_encode(HLKeyedArchiver &archiver) const
{
    archiver.encodeObject(kRenderSizerKey, sizer);
    archiver.encodeObject(kTimelineKey, timeline);
    archiver.encodeObject(kTextLineKey, textline);
    archiver.encodeObject(kAudioLineKey, audioline);
}

std::shared_ptr<HLKeyedArchiver> HLProjectContents::snapshot() const
{
    auto archiver = std::make_shared<HLKeyedArchiver>();
    p_encode(*archiver);
    return archiver;
}

HLArchiveMeasure HLProjectContents::measuredArchive() const
{
    // The measuring archiver gets the same p_encode calls as a real one, so what it measures is
    // what archivedData() would write.
    HLKeyedArchiver archiver = HLKeyedArchiver::measuring();
    p_encode(archiver);
    return archiver.measure();
}

QByteArray HLProjectContents::archivedData() const
{
    // Each call takes a fresh snapshot, so the bytes reflect the project as it is at that moment.
    return snapshot()->encodedData();
}

HLProjectContents HLProjectContents::fromArchivedData(const QByteArray &data, const HLKeyedUnarchiver::Options &options)
{
    HLKeyedUnarchiver coder = HLKeyedUnarchiver::fromData(data, options);
    HLProjectContents contents;
    contents.sizer = coder.decodeObject<HLRenderSizer>(kRenderSizerKey);
    contents.timeline = coder.decodeObject<HLTimelineItem>(kTimelineKey);
    contents.textline = coder.decodeObject<HLTextlineItem>(kTextLineKey);
    contents.audioline = coder.decodeObject<HLAudiolineItem>(kAudioLineKey);
    return contents;
}

std::vector<std::shared_ptr<HLResourceItem>> HLProjectContents::resourceItems() const
{
    std::vector<std::shared_ptr<HLResourceItem>> items;
    QSet<QString> seen;
    // Null items are skipped, and a resource is kept only the first time its identifier is seen: a
    // photo that is both a slide and a background comes out once, as its timeline entry.
    const auto take = [&](const std::shared_ptr<HLResourceItem> &item) {
        if (item && !seen.contains(item->strResourceID())) {
            seen.insert(item->strResourceID());
            items.push_back(item);
        }
    };
    for (const auto &item : timeline->resourceItems())
        take(item);
    for (const auto &item : timeline->backResourceItems())
        take(item);
    for (const auto &item : audioline->resourceItems())
        take(item);
    return items;
}

bool HLProjectContents::makeResourcesPersistent()
{
    // Both calls run before the results are combined; an inline || would skip the audio line once
    // the timeline reports a change.
    const bool timelineChanged = timeline->makeResourcesPersistent();
    const bool audiolineChanged = audioline->makeResourcesPersistent();
    return timelineChanged || audiolineChanged;
}

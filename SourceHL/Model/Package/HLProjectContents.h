#pragma once

#include "Platform/Foundation/HLKeyedUnarchiver.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class HLAudiolineItem;
class HLKeyedArchiver;
class HLRenderSizer;
class HLResourceItem;
class HLTextlineItem;
class HLTimelineItem;

// The four objects a project is made of: its render size, the timeline, the text line and the
// audio line; what a package's "ProjectData" holds at its root.
struct HLProjectContents
{
    std::shared_ptr<HLRenderSizer> sizer;
    std::shared_ptr<HLTimelineItem> timeline;
    std::shared_ptr<HLTextlineItem> textline;
    std::shared_ptr<HLAudiolineItem> audioline;

    // The root keys of "ProjectData".
    static const QString kRenderSizerKey;   // "kNSCodingRenderSizer"
    static const QString kTimelineKey;      // "kNSCodingTimelineItem"
    static const QString kTextLineKey;      // "kNSCodingTextLineItem"
    static const QString kAudioLineKey;     // "kNSCodingAudioLineItem"

    // Registers every class the archive may hold.
    static void registerCoding();

    // The four objects as a keyed archive not yet written: a copy of the project that later
    // edits don't reach, its pictures shared rather than encoded, so it is cheap enough to take
    // on the main thread. Its bytes (encodedData(), new pictures encoded then) may be made on
    // another thread, once.
    std::shared_ptr<HLKeyedArchiver> snapshot() const;
    // What archivedData() would be, measured without making it (HLKeyedArchiver::measuring):
    // a text the project holds in many places is written at each, equal texts once, each
    // picture once.
    HLArchiveMeasure measuredArchive() const;
    // The snapshot's bytes. The one deep copy of a project: the save's, and what an export's
    // copies are read from (each read an object of its own, sharing nothing with the project).
    QByteArray archivedData() const;
    // Reads an archive of the four objects; every key must be there with its class
    // (HLArchiveError otherwise).
    static HLProjectContents fromArchivedData(const QByteArray &data,
                                              const HLKeyedUnarchiver::Options &options = HLKeyedUnarchiver::Options());

    // Every resource the project uses (slides, backgrounds, music), each once.
    std::vector<std::shared_ptr<HLResourceItem>> resourceItems() const;
    // Turns every resource identifier into one of the saved project's pools; whether any
    // changed (none has in a project saved before, with no media added since).
    bool makeResourcesPersistent();

private:
    void p_encode(HLKeyedArchiver &archiver) const;
};

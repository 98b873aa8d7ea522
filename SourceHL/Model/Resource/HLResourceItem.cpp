/*
 * Holds the machinery shared by every kind of HLResourceItem: per-kind function tables, the
 * counted load switches, identifier checks and archiving. configureForAudio/Video/Image fill the
 * tables through the setUp calls. Every path lookup, import and load then goes through the *For
 * getters, which substitute a do-nothing function for an unset row. itemOf runs the kind's
 * preprocess on a placed file and builds the item from its info, while setBLoad* runs the kind's
 * initiation on the path its map gives for the item's folder. initWithCoder checks a decoded
 * record before building an item and tolerates only a lost thumbnail, which remakeThumbnail or
 * takeThumbnail later restore.
 */
#include "SourceHL/Model/Resource/HLResourceItem.h"

#include "SourceHL/Common/HLImageHelper.h"

#include "Platform/Foundation/HLArchiveError.h"
#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLCodingRegistry.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Foundation/HLQuoted.h"

#include <array>
#include <utility>

namespace {

// One row for each resource type, 0 to 2; p_validateType and initWithCoder both bound types by it.
constexpr std::size_t kindCount = 3;

// The kinds' rows, filled once by configureForAudio/Video/Image before any import.
struct KindTables
{
    std::mutex lock;
    std::array<HLResourceItem::PathMap, kindCount> pathMapPreview;
    std::array<HLResourceItem::PathMap, kindCount> pathMapSource;
    std::array<HLResourceItem::Preprocess, kindCount> preprocess;
    std::array<HLResourceItem::Initiation, kindCount> initiation;
};

KindTables &tables()
{
    // A function-local static, built on first use, so the setUp calls may run before any other
    // static in the program is ready.
    static KindTables tables;
    return tables;
}

} // namespace

HLResourceItem::HLResourceItem(HLResourceType type, const QString &resourceID, const QString &hashID,
                               const QVariantMap &info)
    : m_enType(type)
    , m_strResourceID(resourceID)
    , m_strHashID(hashID)
    , m_dicInfo(info)
{
    HL_ASSERT(!resourceID.isEmpty() && !hashID.isEmpty(), "wrong paras");
    // Whatever the entry holds is stored back as an HLStoredImage, the one type thumbnail() reads.
    const auto thumbnail = m_dicInfo.find(QStringLiteral("Thumbnail"));
    if (thumbnail != m_dicInfo.end())
        *thumbnail = QVariant::fromValue(thumbnail->value<HLStoredImage>());
}

HLStoredImage HLResourceItem::thumbnail() const
{
    return m_dicInfo.value(QStringLiteral("Thumbnail")).value<HLStoredImage>();
}

bool HLResourceItem::isEqual(const HLResourceItem &other) const
{
    // Identity is kind plus hash key; the identifier and info are ignored, so two records of the
    // same media under different pools compare equal.
    return this == &other || (m_enType == other.m_enType && m_strHashID == other.m_strHashID);
}

void HLResourceItem::setBLoadPreview(bool load)
{
    // A release needs no path; only an ask can open a file.
    p_setLoad(m_preview, load, load ? p_resourcePathPreview() : QString());
}

void HLResourceItem::setBLoadSource(bool load)
{
    p_setLoad(m_source, load, load ? p_resourcePathSource() : QString());
}

// Two locks: m_switching serializes asks and releases for the whole open or close, while m_lock is
// held only for the count and object, so the getters wait at most for a swap. A second ask
// arriving during an open waits on m_switching, then finds count 1 and only increments it.
void HLResourceItem::p_setLoad(Switch &loadSwitch, bool load, const QString &path)
{
    // Opening a file or closing it can take long: switches wait for each other, but readers of
    // the objects (the main thread's player among them) never wait for it.
    std::lock_guard switching(m_switching);
    // Destroyed when the function returns, after the inner guard is released but while m_switching
    // is still held, so the close runs outside the readers' lock.
    HLResourceObject closed; // goes after the readers' lock is given back
    {
        std::lock_guard guard(m_lock);
        if (!load) {
            // Count 2 becomes 1 and keeps the object; 1 becomes 0 and moves it out; 0 stays 0,
            // which ignores a release without an ask.
            if (loadSwitch.count > 0 && --loadSwitch.count == 0)
                closed = std::exchange(loadSwitch.object, std::monostate());
            return;
        }
        if (loadSwitch.count > 0) {
            ++loadSwitch.count;
            return;
        }
    }
    // Opened without m_lock, so getters meanwhile still see count 0 and monostate.
    HLResourceObject opened = initiationFor(m_enType)(path);
    std::lock_guard guard(m_lock);
    loadSwitch.object = std::move(opened);
    // The count becomes 1 even when the initiation returned an empty object, so the matching
    // release still balances.
    loadSwitch.count = 1;
}

bool HLResourceItem::bLoadPreview() const
{
    std::lock_guard guard(m_lock);
    return m_preview.count > 0;
}

bool HLResourceItem::bLoadSource() const
{
    std::lock_guard guard(m_lock);
    return m_source.count > 0;
}

HLResourceObject HLResourceItem::oResourcePreview() const
{
    std::lock_guard guard(m_lock);
    return m_preview.object;
}

HLResourceObject HLResourceItem::oResourceSource() const
{
    std::lock_guard guard(m_lock);
    return m_source.object;
}

HLResourceObject HLResourceItem::openPreview() const
{
    // A fresh object from the kind's initiation, unrelated to the switches and their counts; the
    // caller alone holds it.
    return initiationFor(m_enType)(p_resourcePathPreview());
}

// A pool's source letter, then the kind's letter, then the hash key: what the archive holds.
bool HLResourceItem::p_isIdentifierOf(const QString &identifier, qint64 type, const QString &hashID)
{
    const bool knownSource = identifier.startsWith(SourceTypeKeyTemp) || identifier.startsWith(SourceTypeKeyProj)
        || identifier.startsWith(SourceTypeKeyMedi);
    // The identifier must be at least two characters, start with one of the three pool keys, carry
    // the kind's key at index 1, and have the exact hash key from index 2 onward.
    return identifier.size() >= 2 && knownSource && identifier.mid(1, 1) == HLResourcePool::p_resourceKey(type)
        && identifier.mid(2) == hashID;
}

bool HLResourceItem::updateResourceID(const QString &identifier)
{
    // The kind and hash key are never reassigned after construction, so this check runs before the
    // lock is taken.
    if (!p_isIdentifierOf(identifier, m_enType, m_strHashID))
        return false;
    std::lock_guard guard(m_lock);
    // Taking the identifier it already has is accepted but reported as no change.
    const bool changed = m_strResourceID != identifier;
    m_strResourceID = identifier;
    return changed;
}

QString HLResourceItem::strResourceID() const
{
    std::lock_guard guard(m_lock);
    return m_strResourceID;
}

QString HLResourceItem::previewPath() const
{
    return p_resourcePathPreview();
}

QString HLResourceItem::sourcePath() const
{
    return p_resourcePathSource();
}

QString HLResourceItem::p_resourceDir() const
{
    return HLResourcePool::resourceDirOf(strResourceID());
}

QString HLResourceItem::p_resourcePathPreview() const
{
    const QString dir = p_resourceDir();
    // An identifier the pool resolves to no folder gives an empty path, so the kind's map never
    // runs on an empty folder.
    return dir.isEmpty() ? QString() : pathMapPreviewFor(m_enType)(dir);
}

QString HLResourceItem::p_resourcePathSource() const
{
    const QString dir = p_resourceDir();
    return dir.isEmpty() ? QString() : pathMapSourceFor(m_enType)(dir);
}

void HLResourceItem::encodeWithCoder(HLKeyedArchiver &coder) const
{
    coder.encodeInt64(QStringLiteral("kNSCodingType"), m_enType);
    // Read through the getter, which takes m_lock, because updateResourceID may change the
    // identifier from another thread.
    coder.encodeString(QStringLiteral("kNSCodingResourceID"), strResourceID());
    coder.encodeString(QStringLiteral("kNSCodingHashID"), m_strHashID);
    coder.encodeDictionary(QStringLiteral("kNSCodingInfo"), m_dicInfo);
}

std::shared_ptr<HLResourceItem> HLResourceItem::initWithCoder(HLKeyedUnarchiver &coder)
{
    const qint64 type = coder.decodeInt64(QStringLiteral("kNSCodingType"));
    const QString resourceID = coder.decodeString(QStringLiteral("kNSCodingResourceID"));
    const QString hashID = coder.decodeString(QStringLiteral("kNSCodingHashID"));
    QStringList damaged;
    // No thumbnail is made larger than its 100-pixel box stretched (HLImageHelper::hlThumbnailOf).
    const QSize largestThumbnail = QSize(100, 100) * HLImageHelper::kThumbnailStretch;
    // Pictures larger than the bound, or unreadable, are listed in damaged instead of failing the
    // decode.
    QVariantMap info = coder.decodeDictionary(QStringLiteral("kNSCodingInfo"), &damaged, largestThumbnail);
    // Only the thumbnail can be made again from the media; any other damaged picture is an error.
    const bool thumbnailLost = damaged == QStringList{QStringLiteral("Thumbnail")};
    if (!damaged.isEmpty() && !thumbnailLost)
        coder.decodeDictionary(QStringLiteral("kNSCodingInfo")); // throws, naming the picture
    // Checked before any table is used with it: a stored type of 3 or -1 is refused here, rather
    // than reaching p_validateType's assert.
    if (type < 0 || type >= qint64(kindCount))
        throw HLArchiveError(QStringLiteral("kNSCodingType: no resource kind %1").arg(type));
    // The hash key names a folder: only the digits identifiers are made of may reach the disk.
    if (hashID.isEmpty() || !HLResourcePool::isValidHashKey(hashID))
        throw HLArchiveError(QStringLiteral("kNSCodingHashID: \"%1\" is no resource key").arg(hlQuoted(hashID)));
    if (!p_isIdentifierOf(resourceID, type, hashID))
        throw HLArchiveError(QStringLiteral("kNSCodingResourceID: \"%1\" is no identifier of this resource")
                                 .arg(hlQuoted(resourceID)));
    if (thumbnailLost)
        info.remove(QStringLiteral("Thumbnail"));
    else if (info.contains(QStringLiteral("Thumbnail"))
             && info.value(QStringLiteral("Thumbnail")).typeId() != qMetaTypeId<HLStoredImage>())
        throw HLArchiveError(QStringLiteral("kNSCodingInfo.Thumbnail: expected a picture"));
    auto item = std::make_shared<HLResourceItem>(type, resourceID, hashID, info);
    // Set after construction, because the constructor sees no Thumbnail key and has no way to know
    // one was lost.
    item->m_thumbnailLost = thumbnailLost;
    return item;
}

bool HLResourceItem::remakeThumbnail(const QString &folder)
{
    QImage thumbnail;
    // Music has no thumbnail, so only photos and clips make one here.
    switch (m_enType) {
    case HLResourceTypeImage: thumbnail = p_imageThumbnailIn(folder); break;
    case HLResourceTypeVideo: thumbnail = p_videoThumbnailIn(folder); break;
    default: break; // music shows no thumbnail
    }
    // Music succeeds with no thumbnail; a photo or clip succeeds only with a picture, which
    // becomes the stored thumbnail.
    if (thumbnail.isNull() && m_enType != HLResourceTypeAudio)
        return false;
    if (!thumbnail.isNull())
        m_dicInfo.insert(QStringLiteral("Thumbnail"), QVariant::fromValue(HLStoredImage(thumbnail)));
    m_thumbnailLost = false;
    return true;
}

void HLResourceItem::takeThumbnail(const HLResourceItem &remade)
{
    // Music's record has no thumbnail, so the item's own entry is left as it is; the lost flag is
    // cleared either way.
    const auto thumbnail = remade.m_dicInfo.constFind(QStringLiteral("Thumbnail"));
    if (thumbnail != remade.m_dicInfo.cend())
        m_dicInfo.insert(QStringLiteral("Thumbnail"), *thumbnail);
    m_thumbnailLost = false;
}

void HLResourceItem::registerCoding()
{
    HLCodingRegistry::registerClass<HLResourceItem>(QStringLiteral("HLResourceItem"));
}

void HLResourceItem::setUpPathMapPreview(const PathMap &preview, const PathMap &source, HLResourceType type)
{
    p_validateType(type);
    // A later setUp call for the same type replaces the row.
    std::lock_guard guard(tables().lock);
    tables().pathMapPreview[std::size_t(type)] = preview;
    tables().pathMapSource[std::size_t(type)] = source;
}

void HLResourceItem::setUpPreprocess(const Preprocess &preprocess, HLResourceType type)
{
    p_validateType(type);
    std::lock_guard guard(tables().lock);
    tables().preprocess[std::size_t(type)] = preprocess;
}

void HLResourceItem::setUpInitiation(const Initiation &initiation, HLResourceType type)
{
    p_validateType(type);
    std::lock_guard guard(tables().lock);
    tables().initiation[std::size_t(type)] = initiation;
}

// A kind never configured maps to no path, refuses every file and loads nothing.
HLResourceItem::PathMap HLResourceItem::pathMapPreviewFor(HLResourceType type)
{
    p_validateType(type);
    std::lock_guard guard(tables().lock);
    const auto &map = tables().pathMapPreview[std::size_t(type)];
    // A copy of the function is returned under the lock, so the caller runs it without holding the
    // tables' lock.
    return map ? map : PathMap([](const QString &) { return QString(); });
}

HLResourceItem::PathMap HLResourceItem::pathMapSourceFor(HLResourceType type)
{
    p_validateType(type);
    std::lock_guard guard(tables().lock);
    const auto &map = tables().pathMapSource[std::size_t(type)];
    return map ? map : PathMap([](const QString &) { return QString(); });
}

HLResourceItem::Preprocess HLResourceItem::preprocessFor(HLResourceType type)
{
    p_validateType(type);
    std::lock_guard guard(tables().lock);
    const auto &preprocess = tables().preprocess[std::size_t(type)];
    // The substitute refuses with a reason, which itemOf passes on, returning null.
    return preprocess ? preprocess : Preprocess([](const QString &, QString *reason) {
        if (reason)
            *reason = QStringLiteral("This kind of media is not set up");
        return QVariantMap();
    });
}

HLResourceItem::Initiation HLResourceItem::initiationFor(HLResourceType type)
{
    p_validateType(type);
    std::lock_guard guard(tables().lock);
    const auto &initiation = tables().initiation[std::size_t(type)];
    return initiation ? initiation : Initiation([](const QString &) { return HLResourceObject(); });
}

std::shared_ptr<HLResourceItem> HLResourceItem::itemOf(HLResourceType type, const QString &resourceID,
                                                       const QString &hashID, const QString &path, QString *reason)
{
    QString said;
    // said is collected even when the caller gives no reason, because it also becomes the import
    // warning.
    const QVariantMap info = preprocessFor(type)(path, &said);
    if (reason)
        *reason = info.isEmpty() ? said : QString();
    if (info.isEmpty())
        return nullptr;
    auto item = std::make_shared<HLResourceItem>(type, resourceID, hashID, info);
    item->setImportWarning(said);
    return item;
}

void HLResourceItem::p_validateType(HLResourceType type)
{
    HL_ASSERT(type >= 0 && type < qint64(kindCount), "wrong type");
}

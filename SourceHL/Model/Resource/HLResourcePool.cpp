/*
 * Keeps one media pool per pair of source and kind in a process-wide table keyed by two letters,
 * and maps resource identifiers to folders on disk. An identifier is its pool key followed by its
 * hash key, so the pool and the sub-folder of any resource can be read straight off the string.
 * resourcePoolOfSource creates pools and update gives them folders; resourcePoolOf, resourceDirOf
 * and duplicateResource only find what those two made. addResourceFrom creates a new identifier
 * and folder in a pool, and duplicateResource links such a folder into another pool of the same
 * kind.
 */
#include "SourceHL/Model/Resource/HLResourcePool.h"

#include "Platform/Foundation/HLAssert.h"
#include "SourceHL/Common/HLMachTime.h"
#include "SourceHL/Model/Resource/HLFileClone.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

// Single-letter codes. A source letter followed by a kind letter makes a pool key, such as "PV"
// for a saved-project video pool, and these two letters lead every identifier.
const QString SourceTypeKeyTemp = QStringLiteral("T");
const QString SourceTypeKeyProj = QStringLiteral("P");
const QString SourceTypeKeyMedi = QStringLiteral("M");
const QString ResourceTypeKeyAud = QStringLiteral("A");
const QString ResourceTypeKeyVid = QStringLiteral("V");
const QString ResourceTypeKeyImg = QStringLiteral("I");

namespace {

// A function-local static is built on first use, so the lock exists before any pool lookup from
// any thread. It guards only the table, not a pool's folder.
std::mutex &poolsLock()
{
    static std::mutex lock;
    return lock;
}

// Pool key -> pool; pools live for the whole run.
QHash<QString, std::shared_ptr<HLResourcePool>> &staticPools()
{
    // Entries are never removed, so a pool, once made, stays the one returned for its key.
    static QHash<QString, std::shared_ptr<HLResourcePool>> pools;
    return pools;
}

// Lets callers pass null when they do not want a message.
void setReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

} // namespace

void HLResourcePool::update(const QString &dir, HLResourceSource source, HLResourceType resource)
{
    const auto pool = resourcePoolOfSource(source, resource);
    // Clearing detaches the pool from disk: resourceDirOf and addResourceFrom then find no folder.
    if (dir.isEmpty()) {
        pool->setStrDir(QString());
        return;
    }
    // A failing mkpath is not reported; the isDir test below then leaves the pool's folder
    // unchanged, just as when dir names a plain file.
    if (!QFileInfo::exists(dir))
        QDir().mkpath(dir);
    if (QFileInfo(dir).isDir())
        pool->setStrDir(dir);
}

std::shared_ptr<HLResourcePool> HLResourcePool::resourcePoolOfSource(HLResourceSource source, HLResourceType resource)
{
    const QString key = p_poolKeyOfSource(source, resource);
    std::lock_guard guard(poolsLock());
    // operator[] inserts an empty pointer for a new key, so the pool is made and stored in place
    // while the lock is held. Two threads asking for "TA" therefore get the same pool.
    auto &pool = staticPools()[key];
    if (!pool) {
        pool = std::make_shared<HLResourcePool>();
        pool->m_enSource = source;
        pool->m_enResource = resource;
    }
    return pool;
}

std::shared_ptr<HLResourcePool> HLResourcePool::resourcePoolOf(const QString &identifier)
{
    const QString key = p_poolKeyOf(identifier);
    std::lock_guard guard(poolsLock());
    // Unlike resourcePoolOfSource, value() returns a null pointer for an unknown key and does not
    // add it.
    return staticPools().value(key);
}

bool HLResourcePool::duplicateResource(const QString &identifier, const std::shared_ptr<HLResourcePool> &target,
                                       QString *reason)
{
    const auto source = resourcePoolOf(identifier);
    // Copies only go between different sources of one kind: "TA123" can go to the "PA" or "MA"
    // pool, but not to "TA" itself or to "PV".
    if (!source || !target || source->enSource() == target->enSource()
        || source->enResource() != target->enResource()) {
        setReason(reason, QStringLiteral("No pool to copy “%1” between").arg(identifier));
        return false;
    }
    const QString from = resourceDirOf(identifier);
    const QString targetDir = target->strDir();
    if (from.isEmpty() || targetDir.isEmpty()) {
        setReason(reason, QStringLiteral("No folder for “%1”").arg(identifier));
        return false;
    }
    const QString to = QDir(targetDir).filePath(p_hashKeyOf(identifier));
    // An existing target folder is never overwritten, so asking twice makes the second call fail
    // with a reason.
    if (!QFileInfo(from).isDir() || QFileInfo::exists(to)) {
        setReason(reason, QStringLiteral("Nothing to copy for “%1”").arg(identifier));
        return false;
    }
    // Resource folders are written once at import and never changed, so the staging and
    // project copies may share their data; only the user's own files are never linked.
    return HLFileClone::linkFolder(from, to, reason);
}

QString HLResourcePool::makeKeyPersistent(const QString &identifier)
{
    // Swaps only the source letter: "TV12345" becomes "PV12345", the same hash key in the
    // saved-project pool. A copy that duplicateResource placed in that pool is reached through the
    // new identifier.
    p_validateID(identifier);
    return SourceTypeKeyProj + identifier.mid(1);
}

QString HLResourcePool::resourceDirOf(const QString &identifier)
{
    const QString hashKey = p_hashKeyOf(identifier);
    if (!isValidHashKey(hashKey))
        return QString();
    const auto pool = resourcePoolOf(identifier);
    const QString dir = pool ? pool->strDir() : QString();
    if (dir.isEmpty())
        return QString();
    // An empty hash key passes isValidHashKey, so a bare two-letter pool key such as "TA" returns
    // the pool folder itself.
    return hashKey.isEmpty() ? dir : QDir(dir).filePath(hashKey);
}

std::shared_ptr<HLResourceItem> HLResourcePool::addResourceFrom(const QString &path, const SetupBlock &setup,
                                                                QString *reason)
{
    if (!setup) {
        setReason(reason, QStringLiteral("Nothing to make of “%1”").arg(path));
        return nullptr;
    }
    // The identifier always carries the working-copy source letter and this pool's kind letter.
    // Its trailing digits name the new folder inside this pool's folder.
    const QString identifier = p_newResourceIDOf(m_enResource);
    const QString hashKey = p_hashKeyOf(identifier);
    const QString poolDir = strDir();
    if (poolDir.isEmpty()) {
        setReason(reason, QStringLiteral("The media store has no folder"));
        return nullptr;
    }
    const QString folder = QDir(poolDir).filePath(hashKey);
    HL_ASSERT(!QFileInfo::exists(folder), "what the hell");
    if (!QDir().mkpath(folder)) {
        setReason(reason, QStringLiteral("Cannot create “%1”").arg(folder));
        return nullptr;
    }
    const QString placed = QDir(folder).filePath(QFileInfo(path).fileName());
    // When the copy fails, the new folder is removed and cloneFile's own reason is passed up
    // unchanged.
    if (!HLFileClone::cloneFile(path, placed, reason)) {
        QDir(folder).removeRecursively();
        return nullptr;
    }
    // The setup sees only the private copy; what it says is about the user's file.
    const auto userNamed = [&](QString text) { return text.replace(placed, path); };
    QString said;
    const std::shared_ptr<HLResourceItem> item = setup(m_enResource, identifier, hashKey, placed, &said);
    // Set on success too, so reason holds setup's note (possibly empty) either way. Every
    // occurrence of the private path is replaced by the user's path, so "<folder>/clip.mov is
    // damaged" names the file the user picked.
    setReason(reason, userNamed(said));
    if (item) {
        item->setImportWarning(userNamed(item->importWarning()));
        // Once setup has built the item, only the placed copy is deleted; its folder, named by the
        // hash key, stays. A refusal removes the whole folder.
        QFile::remove(placed);
    } else {
        QDir(folder).removeRecursively();
    }
    return item;
}

QString HLResourcePool::strDir() const
{
    // The folder is set on one thread and read by imports on others. A copy is returned, so the
    // caller holds no lock afterwards.
    std::lock_guard guard(m_lock);
    return m_strDir;
}

void HLResourcePool::setStrDir(const QString &dir)
{
    std::lock_guard guard(m_lock);
    m_strDir = dir;
}

bool HLResourcePool::isValidHashKey(const QString &hashKey)
{
    // Accepts ASCII digits only, and an empty string yields true.
    for (const QChar c : hashKey) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString HLResourcePool::p_newResourceIDOf(HLResourceType resource)
{
    // For audio this gives "TA" followed by the digits of HLMachTime::machTimeID().
    return p_poolKeyOfSource(HLResourceSourceTemp, resource) + HLMachTime::machTimeID();
}

QString HLResourcePool::p_poolKeyOfSource(HLResourceSource source, HLResourceType resource)
{
    return p_sourceKey(source) + p_resourceKey(resource);
}

QString HLResourcePool::p_sourceKey(HLResourceSource source)
{
    // Any value outside the three enumerators reaches HL_FAIL.
    switch (source) {
    case HLResourceSourceTemp: return SourceTypeKeyTemp;
    case HLResourceSourceProj: return SourceTypeKeyProj;
    case HLResourceSourceMedi: return SourceTypeKeyMedi;
    }
    HL_FAIL("wrong para");
}

QString HLResourcePool::p_resourceKey(HLResourceType resource)
{
    switch (resource) {
    case HLResourceTypeAudio: return ResourceTypeKeyAud;
    case HLResourceTypeVideo: return ResourceTypeKeyVid;
    case HLResourceTypeImage: return ResourceTypeKeyImg;
    }
    HL_FAIL("wrong para");
}

QString HLResourcePool::p_poolKeyOf(const QString &identifier)
{
    p_validateID(identifier);
    // Identifiers have at least two characters, so "TA7781" splits into pool key "TA" here and
    // hash key "7781" in p_hashKeyOf.
    return identifier.left(2);
}

QString HLResourcePool::p_hashKeyOf(const QString &identifier)
{
    p_validateID(identifier);
    return identifier.mid(2);
}

void HLResourcePool::p_validateID(const QString &identifier)
{
    // Only the length is checked, not which letters or digits appear.
    HL_ASSERT(identifier.size() >= 2, "wrong para");
}

/*
 * Checks, for each key of a set and each place in the archive, that an edited package either opens
 * and then survives a save and reopen unchanged, or is refused at the open with the expected
 * reason logged. For each pair, HostileArchive rewrites every value stored under the place's
 * holder key, and the result replaces the package's data. The expected refusal is worked out from
 * the key alone before opening. Keys that open are then written to a new package, read again, and
 * the two archives are compared as trees.
 */
#include "PackageOpenTest.h"

#include "Platform/Foundation/HLArchiveFormat.h"
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "tests/support/HostileArchive.h"
#include "tests/support/LogCapture.h"

#include <optional>

namespace {

// Keys of every kind in each of the archive's dictionaries: what opens saves and opens again
// the same; what can't be saved again is refused at the open, its reason in the log.
TEST_F(PackageOpen, EveryKeyThatOpensSavesAndReopensEqual)
{
    const struct
    {
        const char *name;
        QString key;
    } keys[] = {
        {"empty", QString()},
        {"a lone $", QStringLiteral("$")},
        {"$-prefixed", QStringLiteral("$extra")},
        {"non-ASCII", QStringLiteral("Grüße 中文 \U0001F3AC")},
        {"100,000 characters", QString(100'000, QLatin1Char('k'))},
        {"600,000 non-ASCII characters (1.2 MB as stored)", QString(600'000, QChar(0xE9))},
    };
    const struct
    {
        const char *name;
        // Where the key goes: the value under this key of the archive, every one.
        const char *holder;
        bool nested; // in a dictionary of its own inside the holder
        // Whether the holder is read whole (a media's information) or by its known keys.
        bool readWhole;
    } places[] = {
        {"a media's information", "kNSCodingInfo", false, true},
        {"a dictionary inside a media's information", "kNSCodingInfo", true, true},
        {"a record", "kNSCodingTimelineItem", false, false},
        {"the root container", "$top", false, false},
    };
    for (const auto &place : places) {
        for (const auto &key : keys) {
            SCOPED_TRACE(std::string(place.name) + ", key " + key.name);
            replaceData(HostileArchive::withEditedValues(archive, [&](const QString &under, plist_t value) {
                if (under != QLatin1String(place.holder))
                    return;
                plist_t entry = plist_new_dict();
                plist_dict_set_item(entry, key.key.toUtf8().constData(), plist_new_string("value"));
                // When nested, ownership of entry passes to the holder under "Nested". Otherwise
                // the key is set directly and the unused entry is freed.
                if (place.nested) {
                    plist_dict_set_item(value, "Nested", entry);
                } else {
                    plist_dict_set_item(value, key.key.toUtf8().constData(), plist_new_string("value"));
                    plist_free(entry);
                }
            }));
            const bool tooLong = HLArchiveFormat::storedBytes(key.key) > HLArchiveFormat::kMaximumStringBytes;
            const bool reserved = HLArchiveFormat::isReservedKey(key.key);
            // A key longer than the stored-string cap is refused in any place. A reserved key is
            // refused only where the holder is read whole, so in a record or the root container it
            // is expected to open.
            const char *refusal = tooLong                         ? "string of more than"
                                  : reserved && place.readWhole ? "reserved or empty key"
                                                                  : nullptr;
            std::optional<HLProjectContents> opened;
            const LogCapture log;
            try {
                opened = HLProjectPackage::read(package);
            } catch (const HLPackageError &error) {
                EXPECT_TRUE(error.message().contains("Holiday")) << error.message().left(300).toStdString();
                // This also fails an open that was refused when no refusal was expected, because
                // refusal is null then.
                EXPECT_TRUE(refusal && log.text().contains(QLatin1String(refusal))) << log.text().left(300).toStdString();
                // A refused package has nothing to save, so the round trip is skipped.
                continue;
            }
            if (refusal) {
                ADD_FAILURE() << "opened, though it can't be saved again";
                continue;
            }
            // Only a whole-read holder keeps unknown keys in the media's information, so only
            // there can the key be looked up after the open.
            if (place.readWhole) {
                const QVariantMap info = opened->resourceItems().front()->dicInfo();
                EXPECT_TRUE(place.nested ? info.value("Nested").toMap().contains(key.key) : info.contains(key.key));
            }
            bindProjectPools(package);
            const QString again = out.file("Again.qlbyprj");
            ASSERT_NO_THROW(HLProjectPackage::write(opened->archivedData(), again));
            HLProjectContents reopened;
            ASSERT_NO_THROW(reopened = HLProjectPackage::read(again));
            // Comparing as trees requires the reopened archive to match value for value, not just
            // in bytes.
            EXPECT_EQ(asTree(reopened.archivedData()), asTree(opened->archivedData()));
            // The next pair writes to the same path, so the saved package is removed first.
            QDir(again).removeRecursively();
        }
    }
}

} // namespace

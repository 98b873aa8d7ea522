/*
 * Checks that a saved project archive holds exactly the keys, and under each the kind of value,
 * listed in kRecords, kInfo and kRoot. FormatCheck parses the binary property list, checks its
 * four top-level entries, then walks down from "$top": checkKeys compares a container's keys and
 * hands each known value to checkValue, which follows arrays, info dictionaries and optional
 * records and calls checkRecord for each record, which records its class and checks its keys in
 * turn. Two members carry state through the walk: m_pictures, set before the walk, lets kindOf
 * judge picture UIDs, and m_resourceKind, set on entering a resource record, picks the keys of its
 * info dictionary. One test expects a fresh save to show no difference and every class of the
 * tables; the other edits a save as XML and expects each edit to be reported.
 */
#include "PackageOpenTest.h"

#include "Platform/Foundation/HLPlistNode.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

namespace {

// A record's keys and the kind of value each holds: "integer", "real", "bool", "string",
// "data" (a picture: a UID naming its PNG bytes in "$pictures", or empty data for none), a
// class name (a record of it), that name and "?" (the record or nil), "[name]" (an array of
// such records), or "info" (a resource's info dictionary, with the keys of kInfo for its kind).
using Keys = QMap<QString, QString>;

// The format the readers have always read, as their decoding asks for it: every class a
// project archive holds, with its keys. Sizes, colours and nil are records of their own.
const QMap<QString, Keys> kRecords = {
    {"HLSize", {{"width", "real"}, {"height", "real"}}},
    {"HLColor", {{"red", "real"}, {"green", "real"}, {"blue", "real"}, {"alpha", "real"}}},
    {"$null", {}},
    {"HLRenderSizer", {{"kNSCodingRenderSize", "HLSize"}, {"kNSCodingPreviewLimit", "real"}}},
    {"HLTimelineItem",
     {{"kNSCodingMode", "integer"}, {"kNSCodingDuration", "real"}, {"kNSCodingItems", "[HLSlideshowItem]"}}},
    {"HLSlideshowItem",
     {{"kNSCodingSSID", "string"},
      {"kNSCodingItems", "[HLRenderItem]"},
      {"kNSCodingSlideshowInfo", "HLSlideshowInfo"},
      {"kNSCodingTransitionInfo", "HLTransitionInfo"},
      {"kNSCodingRenderEdit", "HLRenderEditSlideshow"},
      {"kNSCodingBackEdit", "HLBackEditSlideshow"},
      {"kNSCodingSlideshowDisplay", "real"},
      {"kNSCodingSlideshowAnimate", "real"},
      {"kNSCodingTransition", "real"},
      {"kNSCodingHasTransition", "bool"}}},
    {"HLSlideshowInfo",
     {{"kNSCodingName", "string"},
      {"kNSCodingThumb", "data"},
      {"kNSCodingBestCount", "integer"},
      {"kNSCodingBestDuration", "real"},
      {"kNSCodingPreferBack", "bool"},
      {"kNSCodingPreferBorder", "bool"},
      {"kNSCodingDuration_T_S", "real"},
      {"kNSCodingDuration_S", "real"},
      {"kNSCodingDuration_T", "real"},
      {"kNSCodingDuration_T_A", "real"},
      {"kNSCodingDuration_T_A_2", "real"},
      {"kNSCodingDuration_T_B", "real"},
      {"kNSCodingDuration_T_B_2", "real"}}},
    {"HLTransitionInfo", {{"kNSCodingName", "string"}, {"kNSCodingThumb", "data"}, {"kNSCodingBestDuration", "real"}}},
    {"HLRenderEditSlideshow",
     {{"kNSCodingImageBorder", "bool"},
      {"kNSCodingBorderColor", "HLColor"},
      {"kNSCodingBorderRatio", "real"},
      {"kNSCodingImageBackground", "bool"},
      {"kNSCodingBackgroundColor", "HLColor"},
      {"kNSCodingBackgroundRatio", "real"}}},
    {"HLBackEditSlideshow",
     {{"kNSCodingBackground", "bool"},
      {"kNSCodingBackType", "integer"},
      {"kNSCodingColorType", "integer"},
      {"kNSCodingGradientType", "integer"},
      {"kNSCodingBackSingle", "HLColor"},
      {"kNSCodingBackGradientStart", "HLColor"},
      {"kNSCodingBackGradientEnd", "HLColor"},
      {"kNSCodingBack", "HLResourceItem?"}}},
    {"HLRenderItem",
     {{"kNSCodingResource", "HLResourceItem"},
      {"kNSCodingCrop", "HLRenderEditCrop"},
      {"kNSCodingRotate", "HLRenderEditRotate"},
      {"kNSCodingEffect", "HLRenderEditEffect"},
      {"kNSCodingTrim", "HLRenderEditTrim?"}}},
    {"HLRenderEditCrop",
     {{"kNSCodingRatioX", "real"}, {"kNSCodingRatioY", "real"}, {"kNSCodingRatioW", "real"}, {"kNSCodingRatioH", "real"}}},
    {"HLRenderEditRotate", {{"kNSCodingRotation", "integer"}, {"kNSCodingFlipH", "bool"}, {"kNSCodingFlipV", "bool"}}},
    {"HLRenderEditEffect",
     {{"kNSCodingSaturation", "real"},
      {"kNSCodingBrightness", "real"},
      {"kNSCodingContrast", "real"},
      {"kNSCodingHue", "real"},
      {"kNSCodingSharpeness", "real"}}},
    {"HLRenderEditTrim",
     {{"kNSCodingTrimMin", "real"},
      {"kNSCodingTrimMax", "real"},
      {"kNSCodingDuration", "real"},
      {"kNSCodingVolume", "real"},
      {"kNSCodingSolo", "bool"}}},
    {"HLResourceItem",
     {{"kNSCodingType", "integer"}, {"kNSCodingResourceID", "string"}, {"kNSCodingHashID", "string"}, {"kNSCodingInfo", "info"}}},
    {"HLTextlineItem", {{"kNSCodingItems", "[HLTextItem]"}}},
    {"HLTextItem",
     {{"kNSCodingTTID", "string"},
      {"kNSCodingTextInfo", "HLTextInfo?"},
      {"kNSCodingTextEdit", "HLTextEdit"},
      {"kNSCodingLineMin", "real"},
      {"kNSCodingLineMax", "real"},
      {"kNSCodingPlayMin", "real"},
      {"kNSCodingPlayMax", "real"}}},
    {"HLTextInfo", {{"kNSCodingName", "string"}, {"kNSCodingThumb", "data"}}},
    {"HLTextEdit",
     {{"kNSCodingType", "integer"},
      {"kNSCodingText", "string"},
      {"kNSCodingFont", "string"},
      {"kNSCodingFontSize", "real"},
      {"kNSCodingFontColor", "HLColor"},
      {"kNSCodingCenterX", "real"},
      {"kNSCodingCenterY", "real"},
      {"kNSCodingStaticBack", "bool"},
      {"kNSCodingStaticBackColor", "HLColor"},
      {"kNSCodingStaticBackRadius", "real"},
      {"kNSCodingStaticBackAlpha", "real"},
      {"kNSCodingStaticShadow", "bool"},
      {"kNSCodingStaticShadowColor", "HLColor"},
      {"kNSCodingStaticShadowRadius", "real"},
      {"kNSCodingStaticShadowOffsetX", "real"},
      {"kNSCodingStaticShadowOffsetY", "real"},
      {"kNSCodingDynamicMoveIn", "real"},
      {"kNSCodingDynamicMoveOut", "real"}}},
    {"HLAudiolineItem", {{"kNSCodingItems", "[HLAudioItem]"}, {"kNSCodingType", "integer"}}},
    {"HLAudioItem",
     {{"kNSCodingAUID", "string"},
      {"kNSCodingResource", "HLResourceItem"},
      {"kNSCodingEdit", "HLAudioEdit"},
      {"kNSCodingPlayMin", "real"},
      {"kNSCodingPlayMax", "real"}}},
    {"HLAudioEdit",
     {{"kNSCodingName", "string"},
      {"kNSCodingDuration", "real"},
      {"kNSCodingTrimMin", "real"},
      {"kNSCodingTrimMax", "real"},
      {"kNSCodingFadeIn", "real"},
      {"kNSCodingFadeOut", "real"},
      {"kNSCodingVolume", "real"}}},
};

// A resource's info dictionary, by the resource's kind, as the media's readers look it up.
const QMap<qint64, Keys> kInfo = {
    {HLResourceTypeAudio, {{"Name", "string"}, {"Format", "string"}, {"Duration", "real"}}},
    {HLResourceTypeVideo,
     {{"Name", "string"}, {"Format", "string"}, {"Duration", "real"}, {"Thumbnail", "data"}, {"Resolution", "HLSize"}}},
    {HLResourceTypeImage, {{"Name", "string"}, {"Format", "string"}, {"Thumbnail", "data"}, {"Resolution", "HLSize"}}},
};

// The four records at the root of a project.
const Keys kRoot = {{"kNSCodingRenderSizer", "HLRenderSizer"},
                    {"kNSCodingTimelineItem", "HLTimelineItem"},
                    {"kNSCodingTextLineItem", "HLTextlineItem"},
                    {"kNSCodingAudioLineItem", "HLAudiolineItem"}};

// Walks an archive and tells where it differs from the tables, and which classes it holds.
class FormatCheck
{
public:
    explicit FormatCheck(const QByteArray &archive)
    {
        plist_t root = nullptr;
        // On a parse failure root stays null, which the check below reports as no dictionary.
        plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
        // Made before the type check so that the wrapper covers the early return as well.
        const HLPlistNode owner(root);
        if (!root || plist_get_node_type(root) != PLIST_DICT) {
            differences << "the archive is no dictionary";
            return;
        }
        const QStringList top = keysOf(root);
        // keysOf sorts, so this list is written in sorted order; any missing or extra top-level
        // key reports the whole list.
        if (top != QStringList({"$archiver", "$pictures", "$top", "$version"}))
            differences << "top level: " + top.join(", ");
        plist_t archiver = plist_dict_get_item(root, "$archiver");
        if (!archiver || kindOf(archiver) != "string" || hlPlistString(archiver) != "HLKeyedArchiver")
            differences << "$archiver is not the string HLKeyedArchiver";
        plist_t version = plist_dict_get_item(root, "$version");
        if (!version || kindOf(version) != "integer" || hlPlistInteger(version) != 2)
            differences << "$version is not the integer 2";
        plist_t pictures = plist_dict_get_item(root, "$pictures");
        if (!pictures || plist_get_node_type(pictures) != PLIST_ARRAY) {
            differences << "$pictures is not a list";
        } else {
            // Must be set before the walk of "$top": kindOf counts a UID as a picture only below
            // this count.
            m_pictures = plist_array_get_size(pictures);
            for (uint32_t i = 0; i < m_pictures; ++i)
                if (plist_get_node_type(plist_array_get_item(pictures, i)) != PLIST_DATA)
                    differences << QString("$pictures[%1] is not data").arg(i);
        }
        // Without "$top" nothing is walked; its absence is already reported by the top-level key
        // check.
        if (plist_t records = plist_dict_get_item(root, "$top"))
            checkKeys("$top", records, kRoot);
    }

    // One human-readable line per mismatch; empty when the archive matches the tables.
    QStringList differences;
    // Class names of every record reached, including "$null" for a nil optional record.
    QSet<QString> classes;

private:
    // Sorted so that the list compares equal to a QMap's keys, which come out in ascending order
    // too.
    static QStringList keysOf(plist_t dict)
    {
        QStringList keys;
        hlPlistForEach(dict, [&](const QString &key, plist_t) { keys << key; });
        keys.sort();
        return keys;
    }
    // Maps a node onto the tables' vocabulary. For example, a UID of 4000 with three pictures
    // gives "a reference past $pictures"; empty data gives "data" (no picture) but non-empty data
    // gives "data in place"; a dictionary gives its "$class" string, or "dictionary" when it has
    // none, which is what an info dictionary must be.
    QString kindOf(plist_t node) const
    {
        switch (plist_get_node_type(node)) {
        case PLIST_UID: {
            uint64_t entry = 0;
            plist_get_uid_val(node, &entry);
            return entry < m_pictures ? "data" : "a reference past $pictures";
        }
        case PLIST_UINT: return "integer";
        case PLIST_REAL: return "real";
        case PLIST_BOOLEAN: return "bool";
        case PLIST_STRING: return "string";
        case PLIST_DATA: return hlPlistData(node).isEmpty() ? "data" : "data in place";
        case PLIST_ARRAY: return "array";
        case PLIST_DICT: {
            plist_t name = plist_dict_get_item(node, "$class");
            return name && plist_get_node_type(name) == PLIST_STRING ? hlPlistString(name) : QString("dictionary");
        }
        default: return "something else";
        }
    }

    // The entries of a container (a record without its class, the root, an info dictionary)
    // against their keys in the table.
    void checkKeys(const QString &where, plist_t dict, const Keys &expected)
    {
        QStringList keys = keysOf(dict);
        // "$class" was already used by kindOf to name the record, so it is not one of the table's
        // keys.
        keys.removeAll("$class");
        // Catches keys added, missing or renamed; a rename such as kNSCodingHue to kNSCodingTint
        // shows the new name in the list.
        if (keys != QStringList(expected.keys()))
            differences << where + " holds " + keys.join(", ") + " for " + QStringList(expected.keys()).join(", ");
        hlPlistForEach(dict, [&](const QString &key, plist_t value) {
            // Values of keys the table knows are still checked after a key mismatch; values of
            // unknown keys are skipped.
            if (expected.contains(key))
                checkValue(where + "." + key, value, expected.value(key));
        });
    }

    // The expected kind takes one of three forms: "[name]" for an array of records, "info" for a
    // resource's info dictionary, or a kind optionally ending in "?", which also accepts nil.
    void checkValue(const QString &where, plist_t value, const QString &expected)
    {
        const QString kind = kindOf(value);
        if (expected.startsWith('[')) {
            if (kind != "array") {
                differences << where + " is " + kind + ", not " + expected;
                return;
            }
            // "[HLRenderItem]" checks each element against "HLRenderItem", with the index in the
            // path; an empty array passes.
            for (uint32_t i = 0; i < plist_array_get_size(value); ++i)
                checkValue(where + QString("[%1]").arg(i), plist_array_get_item(value, i), expected.mid(1).chopped(1));
            return;
        }
        if (expected == "info") {
            if (kind != "dictionary") {
                differences << where + " is " + kind + ", not an info dictionary";
                return;
            }
            // m_resourceKind comes from the enclosing resource record; a kind kInfo lacks (or -1)
            // gives no keys, so every key present is reported.
            checkKeys(where, value, kInfo.value(m_resourceKind));
            return;
        }
        const bool optional = expected.endsWith('?');
        const QString wanted = optional ? expected.chopped(1) : expected;
        // "HLTextInfo?" accepts an "HLTextInfo" record or a "$null" one; the "$null" record is
        // then walked like any other, which is how it joins classes.
        if (kind != wanted && !(optional && kind == "$null")) {
            differences << where + " is " + kind + ", not " + expected;
            return;
        }
        // Only records are walked further; integers, reals, strings and pictures end here.
        if (kRecords.contains(kind))
            checkRecord(where, value, kind);
    }

    void checkRecord(const QString &where, plist_t record, const QString &name)
    {
        classes.insert(name);
        if (name == "HLResourceItem") {
            // Read before the record's keys are walked, because kNSCodingInfo is checked inside
            // checkKeys below; a missing or non-integer type leaves -1.
            plist_t type = plist_dict_get_item(record, "kNSCodingType");
            m_resourceKind = type && kindOf(type) == "integer" ? hlPlistInteger(type) : -1;
        }
        // Each step adds "(class)" to the path, so a difference reads like
        // "$top.kNSCodingRenderSizer(HLRenderSizer).kNSCodingPreviewLimit is integer, not real".
        checkKeys(where + "(" + name + ")", record, kRecords.value(name));
    }

    qint64 m_resourceKind = -1; // of the resource record being walked
    uint32_t m_pictures = 0;    // entries of "$pictures"
};

class PackageFormat : public PackageTest
{
protected:
    // The sample project with a template title too, so that every record of the format is
    // in it, saved; its project data.
    QByteArray savedArchive()
    {
        // A small picture so that the added title stores a template thumbnail in "$pictures".
        QImage thumb(8, 6, QImage::Format_ARGB32_Premultiplied);
        thumb.fill(Qt::darkCyan);
        // A title of a template records its HLTextInfo instead of nil, so that record appears in
        // the archive.
        auto animated = HLTextItem::textItemOf(
            "1002", {{"QuartzType", "QuartzTypeText"}, {"QuartzName", "FlyIn"}, {"ThumbnailName", thumb}});
        animated->updateLineMin(300, 360);
        project.textline->add(animated);
        const QString package = out.file("Holiday.qlbyprj");
        // EXPECT rather than ASSERT: if writing or opening fails, readAll gives empty bytes, which
        // the check reports as no dictionary.
        EXPECT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
        QFile data(QDir(package).filePath("ProjectData"));
        EXPECT_TRUE(data.open(QIODevice::ReadOnly));
        return data.readAll();
    }
};

// A project saved now holds the keys, and under each the kind of value, that the readers have
// always read: every record of the format is in it, and nothing else.
TEST_F(PackageFormat, SavedProjectsKeepTheFormatTheReadersRead)
{
    const FormatCheck check(savedArchive());
    EXPECT_TRUE(check.differences.isEmpty()) << check.differences.join("\n").toStdString();
    // Every class in kRecords, "$null" included, so the sample must hold at least one nil optional
    // record.
    const QSet<QString> all(kRecords.keyBegin(), kRecords.keyEnd());
    EXPECT_EQ(check.classes, all) << "records of the format the sample leaves out: "
                                  << QStringList((all - check.classes).values()).join(", ").toStdString();
}

// A thumbnail's place in the archive as XML: a UID naming its entry of "$pictures".
const char *const kPicturePlace = "(<key>Thumbnail</key>\\s*)<dict>\\s*<key>CF\\$UID</key>\\s*<integer>\\d+</integer>\\s*</dict>";

// The check sees a change of a key or of a kind of value anywhere in the archive.
TEST_F(PackageFormat, TheCheckSeesEveryKindOfChange)
{
    // Edited as XML text so that a regular expression can change one value or key, then turned
    // back into binary for the check.
    const QByteArray xml = toXml(savedArchive());
    const struct
    {
        const char *name;
        QRegularExpression pattern;
        QString replacement;
        QString said;
    } changes[] = {
        {"a real stored as an integer", QRegularExpression("(<key>kNSCodingPreviewLimit</key>\\s*)<real>[^<]*</real>"),
         "\\1<integer>1200</integer>", "kNSCodingPreviewLimit is integer, not real"},
        {"a key renamed", QRegularExpression("<key>kNSCodingHue</key>"), "<key>kNSCodingTint</key>", "kNSCodingTint"},
        {"a picture stored as text", QRegularExpression(kPicturePlace), "\\1<string>picture</string>",
         "Thumbnail is string, not data"},
        {"a picture stored in its place",
         QRegularExpression(kPicturePlace), "\\1<data>iVBORw0KGgo=</data>", "Thumbnail is data in place, not data"},
        {"a size stored as a string", QRegularExpression("(<key>kNSCodingRenderSize</key>\\s*)<dict>.*?</dict>",
                                                         QRegularExpression::DotMatchesEverythingOption),
         "\\1<string>640x360</string>", "kNSCodingRenderSize is string, not HLSize"},
        {"a key added to an info dictionary", QRegularExpression("<key>Format</key>"),
         "<key>Camera</key><string>X</string><key>Format</key>", "Camera"},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        QString edited = QString::fromUtf8(xml);
        // Only the first match is changed, so each case alters a single place in the archive.
        const QRegularExpressionMatch found = change.pattern.match(edited);
        ASSERT_TRUE(found.hasMatch());
        // The pattern is applied again to the matched text alone so that "\\1" in the replacement
        // is expanded, keeping the captured key in place.
        edited.replace(found.capturedStart(), found.capturedLength(),
                       found.captured(0).replace(change.pattern, change.replacement));
        const FormatCheck check(toBinary(edited.toUtf8()));
        ASSERT_FALSE(check.differences.isEmpty());
        // The expected text need only be part of one reported line, such as the key name "Camera"
        // in an info dictionary's key list.
        EXPECT_TRUE(check.differences.join("\n").contains(change.said)) << check.differences.join("\n").toStdString();
    }
}

} // namespace

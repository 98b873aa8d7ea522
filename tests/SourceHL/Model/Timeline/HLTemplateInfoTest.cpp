/*
 * Tests that template descriptors are built from a property-list dictionary and survive archiving.
 * templateDictionary writes the given entries into a property-list file in a temporary folder,
 * reads it back through HLPropertyList, and swaps the thumbnail name for a magenta image. Each
 * factory, slideshowInfoOf and transitionInfoOf, returns a descriptor only for a dictionary of its
 * own type and null for any other. The archive test encodes both kinds with HLKeyedArchiver after
 * HLTimelineItem::registerCoding has run, decodes them, and compares each field.
 */
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Foundation/HLPropertyList.h"
#include "SourceHL/Common/HLQuartzKeys.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"
#include "TimelineFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The catalogue reads a template's property list and puts the thumbnail in place of its name.
QVariantMap templateDictionary(const TestFolder &folder, const QByteArray &entries)
{
    // The caller's entries are wrapped in a full property-list document, so they must be key and
    // value pairs that are valid inside a dict element.
    const QString path = folder.file(QStringLiteral("Template.plist"));
    QFile file(path);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; a failed open is recorded and the function goes on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>"
               + entries + "</dict></plist>\n");
    // Closing flushes the written bytes before the reader opens the same path.
    file.close();
    QVariantMap dictionary = HLPropertyList::readDictionary(path);
    // Whatever string the file gave under the thumbnail key is replaced by an image; the tests
    // check its pixel (0, 0) for magenta.
    dictionary[kQuartzKeyThumbName] = TimelineFixtures::thumb(Qt::magenta);
    return dictionary;
}

TEST(TemplateInfo, SlideshowDescriptorFromAPropertyList)
{
    TestFolder folder;
    const QVariantMap dictionary = templateDictionary(folder, R"(
        <key>QuartzType</key><string>QuartzTypeSlideshow</string>
        <key>QuartzName</key><string>Pan</string>
        <key>ThumbnailName</key><string>Pan.png</string>
        <key>BestCount</key><integer>3</integer>
        <key>BestDuration</key><real>12.5</real>
        <key>DecorationBorder</key><true/>
        <key>Duration_T_S</key><real>1.5</real>
        <key>Duration_S</key><string>2.25</string>
        <key>Duration_T</key><real>3</real>
        <key>Duration_T_A</key><real>2</real>
        <key>Duration_T_B</key><real>4</real>
        <key>Duration_T_B_2</key><real>5</real>)");
    const auto info = HLSlideshowInfo::slideshowInfoOf(dictionary);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->strName(), "Pan");
    EXPECT_EQ(info->imgThumb().image().pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_EQ(info->iBestCount(), 3);
    EXPECT_EQ(info->dBestDuration(), 12.5f);
    EXPECT_TRUE(info->bPreferBorder());
    EXPECT_FALSE(info->bPreferBack()); // absent
    EXPECT_EQ(info->dDuration_T_S(), 1.5f);
    // In the file above, Duration_S is a string element holding 2.25, so the reader must turn text
    // into a float.
    EXPECT_EQ(info->dDuration_S(), 2.25f); // a number written as text
    EXPECT_EQ(info->dDuration_T(), 3.0f);
    EXPECT_EQ(info->dDuration_T_A(), 2.0f);
    EXPECT_EQ(info->dDuration_T_A_2(), 0.0f); // absent
    EXPECT_EQ(info->dDuration_T_B(), 4.0f);
    EXPECT_EQ(info->dDuration_T_B_2(), 5.0f);
    // A slideshow dictionary is refused by the transition factory, so neither factory accepts the
    // other's type.
    EXPECT_FALSE(HLTransitionInfo::transitionInfoOf(dictionary));
}

TEST(TemplateInfo, TransitionDescriptorAndKinds)
{
    TestFolder folder;
    const QVariantMap dictionary = templateDictionary(folder, R"(
        <key>QuartzType</key><string>QuartzTypeTransition</string>
        <key>QuartzName</key><string>Dissolve</string>
        <key>BestDuration</key><real>1.5</real>)");
    const auto info = HLTransitionInfo::transitionInfoOf(dictionary);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->strName(), "Dissolve");
    EXPECT_EQ(info->dBestDuration(), 1.5f);
    EXPECT_FALSE(HLSlideshowInfo::slideshowInfoOf(dictionary));
    // An empty map has no type key, so no descriptor is made.
    EXPECT_FALSE(HLSlideshowInfo::slideshowInfoOf({}));
    // Text is a known type, but not a transition, so the factory still refuses it.
    EXPECT_FALSE(HLTransitionInfo::transitionInfoOf({{kQuartzTypeKey, kQuartzTypeValueText}}));
}

TEST(TemplateInfo, ArchiveKeepsEveryField)
{
    HLTimelineItem::registerCoding();
    const auto slideshow = HLSlideshowInfo::slideshowInfoOf(TimelineFixtures::slideshowTemplate("Pan", {}, true, true));
    const auto transition = HLTransitionInfo::transitionInfoOf(TimelineFixtures::transitionTemplate("Wipe", 0.5f));
    HLKeyedArchiver archiver;
    archiver.encodeObject(QStringLiteral("slideshow"), slideshow);
    archiver.encodeObject(QStringLiteral("transition"), transition);
    HLKeyedUnarchiver coder = HLKeyedUnarchiver::fromData(archiver.encodedData());
    const auto s = coder.decodeObject<HLSlideshowInfo>(QStringLiteral("slideshow"));
    const auto t = coder.decodeObject<HLTransitionInfo>(QStringLiteral("transition"));
    EXPECT_EQ(s->strName(), "Pan");
    // Both images are converted to one format so that pixels are compared, not storage formats.
    EXPECT_EQ(s->imgThumb().image().convertToFormat(QImage::Format_ARGB32),
              slideshow->imgThumb().image().convertToFormat(QImage::Format_ARGB32));
    // The count 4 and best duration 12.5 are the fixed values slideshowTemplate writes; the
    // durations below are those of the Phases value built from {}.
    EXPECT_EQ(s->iBestCount(), 4);
    EXPECT_EQ(s->dBestDuration(), 12.5f);
    EXPECT_TRUE(s->bPreferBack() && s->bPreferBorder());
    EXPECT_EQ(s->dDuration_T_S(), 1.0f);
    EXPECT_EQ(s->dDuration_S(), 5.0f);
    EXPECT_EQ(s->dDuration_T(), 3.0f);
    EXPECT_EQ(s->dDuration_T_A(), 2.0f);
    EXPECT_EQ(s->dDuration_T_B(), 4.0f);
    EXPECT_EQ(s->dDuration_T_B_2(), 6.0f);
    EXPECT_EQ(t->strName(), "Wipe");
    EXPECT_EQ(t->dBestDuration(), 0.5f);
    // Cyan is the colour transitionTemplate gives every transition thumbnail.
    EXPECT_EQ(t->imgThumb().image().pixelColor(1, 1), QColor(Qt::cyan));
}

} // namespace

/*
 * Generates the media and slideshow templates the tests import, all inside temporary folders.
 * setUpTemplates configures the three resource kinds and writes the probe templates into a
 * temporary folder kept for the whole program. Each template is a JSON composition, a plist of
 * phase lengths and a grey thumbnail. It registers that folder with the shipped transitions and
 * titles as quartz pools 0, 2 and 3, which slideshowInfo and timeline read back. setUpPools
 * registers the temp pools and makes the "in" folder that every import function writes a file into
 * before adding it to the pool of its kind.
 */
#include "tests/support/TestProject.h"

#include "tests/support/MediaFixtures.h"
#include "Platform/Foundation/HLStoredImage.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <atomic>

namespace TestProject {

namespace {

// Every composition repeats a stretched picture over "Images". MiddleHalf fills %1 with a
// background picture layer drawn first, and fills %2 with the rect [0.25, 0.25, 0.5, 0.5] that
// puts the repeated picture in the middle half. WholeFrame leaves both empty, so each picture
// covers the frame.
QByteArray probeJson(ProbeLayout layout)
{
    const bool middle = layout == ProbeLayout::MiddleHalf;
    return QStringLiteral(R"({
  "format": 1,
  "background": "#000000",
  "layers": [%1
    {"type": "repeat", "over": "Images", "layers": [
      {"type": "picture", "image": "item", "fit": "stretch"%2}
    ]}
  ]
})")
        .arg(middle ? QStringLiteral("\n    {\"type\": \"picture\", \"image\": \"BackgroundImage\", \"fit\": \"stretch\"},")
                    : QString(),
             middle ? QStringLiteral(", \"rect\": [0.25, 0.25, 0.5, 0.5]") : QString())
        .toUtf8();
}

// Each value must already be a plist value element, such as "<real>1.0</real>". QMap iterates in
// key order, so the dict's keys come out sorted.
QString plist(const QMap<QString, QString> &values)
{
    QString body;
    for (auto it = values.begin(); it != values.end(); ++it)
        body += QStringLiteral("<key>%1</key>%2\n").arg(it.key(), it.value());
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n%1</dict>\n</plist>\n")
        .arg(body);
}

// A file that cannot be opened is skipped without any report.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Shared by every importer, so photo, clip and tone files get distinct names within one run. It is
// atomic, so concurrent calls still draw different numbers.
std::atomic<int> fileCounter{0};

// A probe composition under folder's name with the given phase lengths (as plist reals),
// preferring a border around each picture when framed.
void writeProbe(const QString &folder, ProbeLayout layout, const QString &first, const QString &still,
                const QString &entry, int bestCount, const QString &best, bool framed = false)
{
    // The folder's last component names the files, so "Slideshow/Probe" gets Probe.json and
    // Probe.plist.
    const QString name = QDir(folder).dirName();
    QDir().mkpath(folder);
    write(folder + "/" + name + ".json", probeJson(layout));
    // The text goes in verbatim and is not parsed: "1.4" becomes <real>1.4</real>.
    const auto real = [](const QString &value) { return QStringLiteral("<real>%1</real>").arg(value); };
    // All six entry-phase keys get the same length. For "Probe" that is first 1, still 1, each
    // entry 1, a best count of 2 and a best duration of 4.0.
    write(folder + "/" + name + ".plist",
          plist({{"QuartzName", QStringLiteral("<string>%1.json</string>").arg(name)},
                 {"ThumbnailName", "<string>Thumbnail.png</string>"},
                 {"QuartzType", "<string>QuartzTypeSlideshow</string>"},
                 {"BestCount", QStringLiteral("<integer>%1</integer>").arg(bestCount)},
                 {"BestDuration", real(best)},
                 {"DecorationBack", "<false/>"},
                 {"DecorationBorder", framed ? "<true/>" : "<false/>"},
                 {"Duration_T_S", real(first)},
                 {"Duration_S", real(still)},
                 {"Duration_T", real(entry)},
                 {"Duration_T_A", real(entry)},
                 {"Duration_T_A_2", real(entry)},
                 {"Duration_T_B", real(entry)},
                 {"Duration_T_B_2", real(entry)}})
              .toUtf8());
    QImage thumb(160, 120, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::gray);
    thumb.save(folder + "/Thumbnail.png", "PNG");
}

// Adds path to the temp pool of kind, building the record through HLResourceItem::itemOf. The
// result is whatever addResourceFrom returns.
std::shared_ptr<HLResourceItem> import(HLResourceType kind, const QString &path)
{
    const auto pool = HLResourcePool::resourcePoolOfSource(HLResourceSourceTemp, kind);
    return pool->addResourceFrom(path, [](HLResourceType type, const QString &identifier, const QString &hash,
                                          const QString &placed, QString *why) {
        return HLResourceItem::itemOf(type, identifier, hash, placed, why);
    });
}

} // namespace

// The static flag turns every later call into a no-op, even one with another layout. The first
// call's layout therefore holds for the whole test program.
void setUpTemplates(ProbeLayout layout)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    HLResourceItem::configureForAudio();
    HLResourceItem::configureForVideo();
    HLResourceItem::configureForImage();

    // Static, so the written templates outlive this call and stay readable by the pool for the
    // rest of the run.
    static QTemporaryDir templates;
    writeProbe(templates.filePath("Slideshow/Probe"), layout, "1.0", "1.0", "1.0", 2, "4.0");
    // Phases whose single-precision sum lands a hair past the template's own total.
    writeProbe(templates.filePath("Slideshow/ProbeFine"), layout, "0.5", "3.0", "1.4", 4, "16.7");
    writeProbe(templates.filePath("Slideshow/ProbeFramed"), layout, "1.0", "1.0", "1.0", 2, "4.0", true);

    // SLIDESHOW_SOURCE_DIR is a string literal joined to the path at compile time.
    const QString shipped = QStringLiteral(SLIDESHOW_SOURCE_DIR "/Resources/Templates");
    HLQuartzPool::setupOf(templates.filePath("Slideshow"), 0);
    HLQuartzPool::setupOf(shipped + "/Transition", 2);
    HLQuartzPool::setupOf(shipped + "/Text", 3);
}

void setUpPools(const TestFolder &folder)
{
    HLResourcePool::update(folder.file("Audios"), HLResourceSourceTemp, HLResourceTypeAudio);
    HLResourcePool::update(folder.file("Videos"), HLResourceSourceTemp, HLResourceTypeVideo);
    HLResourcePool::update(folder.file("Images"), HLResourceSourceTemp, HLResourceTypeImage);
    QDir().mkpath(folder.file("in"));
}

std::shared_ptr<HLResourceItem> importPhoto(const TestFolder &folder, const QImage &image, const char *format)
{
    // The extension is the lowercased format, so "JPEG" gives something like "in/photo3.jpeg".
    const QString path =
        folder.file(QStringLiteral("in/photo%1.%2").arg(fileCounter++).arg(QString::fromLatin1(format).toLower()));
    // Quality 95 affects only lossy formats. The save result is not checked: import gets the path
    // either way.
    image.save(path, format, 95);
    return import(HLResourceTypeImage, path);
}

std::shared_ptr<HLResourceItem> importPhoto(const TestFolder &folder, const QColor &color, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return importPhoto(folder, image);
}

std::shared_ptr<HLResourceItem> importClip(const TestFolder &folder, double seconds, std::optional<double> toneHz)
{
    // Without toneHz the recipe keeps its default audio settings. With it, the clip carries AAC
    // audio at 192 kbit/s.
    const QString path = folder.file(QStringLiteral("in/clip%1.mp4").arg(fileCounter++));
    MediaFixtures::ClipRecipe recipe;
    recipe.seconds = seconds;
    if (toneHz) {
        recipe.audioCodec = {"-c:a", "aac", "-b:a", "192k"};
        recipe.toneHz = *toneHz;
    }
    // A clip that cannot be generated yields nullptr rather than an import.
    if (!MediaFixtures::makeIndexedClip(path, recipe))
        return nullptr;
    return import(HLResourceTypeVideo, path);
}

std::shared_ptr<HLResourceItem> importNumberedClip(const TestFolder &folder, QSize size, int fps, double seconds)
{
    const QString path = folder.file(QStringLiteral("in/clip%1.mp4").arg(fileCounter++));
    MediaFixtures::ClipRecipe recipe;
    recipe.size = size;
    recipe.fps = fps;
    recipe.seconds = seconds;
    if (!MediaFixtures::makeNumberedClip(path, recipe))
        return nullptr;
    return import(HLResourceTypeVideo, path);
}

std::shared_ptr<HLResourceItem> importTone(const TestFolder &folder, double seconds, double toneHz)
{
    const QString path = folder.file(QStringLiteral("in/tone%1.wav").arg(fileCounter++));
    // Written as a 44.1 kHz, two-channel, 16-bit PCM WAV.
    if (!MediaFixtures::makeTone(path, seconds, 44100, 2, {"-c:a", "pcm_s16le"}, toneHz))
        return nullptr;
    return import(HLResourceTypeAudio, path);
}

std::shared_ptr<HLResourceItem> withThumbnail(const HLResourceItem &photo, const QByteArray &png)
{
    // Works on a copy, so photo keeps its own info. The new record shares its type, ID and hash.
    QVariantMap info = photo.dicInfo();
    info.insert(QStringLiteral("Thumbnail"), QVariant::fromValue(HLStoredImage::fromData(png)));
    return std::make_shared<HLResourceItem>(photo.enType(), photo.strResourceID(), photo.strHashID(), info);
}

QVariantMap slideshowInfo(const QString &name)
{
    // Yields an empty map when pool 0 has no template of that name.
    return HLQuartzPool::quartzPoolOf(0)->infoDicOf(name).value_or(QVariantMap());
}

std::shared_ptr<HLTimelineItem> timeline(quint64 mode, const QString &slideshow)
{
    auto timeline = HLTimelineItem::timelineOf(mode);
    // Both providers run later, at the timeline's call. slideshow is captured by value, so the
    // name stays valid after this returns. The transition is always "Dissolve" from pool 2.
    timeline->setupSlideshow([slideshow] { return slideshowInfo(slideshow); },
                             [] {
                                 return HLQuartzPool::quartzPoolOf(2)->infoDicOf("Dissolve").value_or(QVariantMap());
                             });
    return timeline;
}

} // namespace TestProject

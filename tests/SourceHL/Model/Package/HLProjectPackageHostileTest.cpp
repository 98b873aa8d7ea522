#include "PackageOpenLimits.h"
#include "PackageOpenTest.h"

#include "Platform/Foundation/HLChildProcess.h"
#include "Platform/Foundation/HLPlistCheck.h"
#include "Platform/Foundation/HLPlistNode.h"
#include "Platform/Imaging/PhotoReader.h"
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLPackageFiles.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextInfo.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileArchive.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MediaFixtures.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <zlib.h>

#include <chrono>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The path of a resource's media file relative to its package, and of its folder.
QString mediaFile(const HLResourceItem &item)
{
    const QString folder = HLProjectPackage::kindFolder(item.enType()) + "/" + item.strHashID();
    return QDir(folder).filePath(QFileInfo(HLResourceItem::pathMapSourceFor(item.enType())(folder)).fileName());
}

void replaceWithLink(const QString &path, const QString &to)
{
    QFileInfo(path).isDir() ? void(QDir(path).removeRecursively()) : void(QFile::remove(path));
    ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(path).constData()), 0) << path.toStdString();
}

void replaceWithFifo(const QString &path)
{
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0) << path.toStdString();
}

// A whole PNG of width × height transparent pixels in about a megabyte, made without holding
// its pixels: each row is compressed once and flushed so that its bytes repeat.
QByteArray pictureBomb(quint32 width, quint32 height)
{
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    const auto chunk = [&](const QByteArray &name, const QByteArray &body) {
        const QByteArray named = name + body;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(named.constData()), uInt(named.size()));
        return bigEndian(quint32(body.size())) + named + bigEndian(quint32(crc));
    };
    QByteArray row(qsizetype(width) * 4 + 1, '\0'); // filter byte, then RGBA
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const auto deflated = [&](int flush) {
        QByteArray out(qsizetype(deflateBound(&stream, uLong(row.size()))) + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef *>(row.data());
        stream.avail_in = flush == Z_FINISH ? 0 : uInt(row.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        out.truncate(out.size() - qsizetype(stream.avail_out));
        return out;
    };
    // After a full flush the compressor starts afresh: every later row gives the same bytes.
    QByteArray idat = deflated(Z_FULL_FLUSH);
    const QByteArray repeated = deflated(Z_FULL_FLUSH);
    for (quint32 y = 1; y < height; ++y)
        idat += repeated;
    QByteArray end = deflated(Z_FINISH);
    deflateEnd(&stream);
    const uLong rowSum = adler32(adler32(0, Z_NULL, 0), reinterpret_cast<const Bytef *>(row.constData()),
                                 uInt(row.size()));
    uLong sum = rowSum;
    for (quint32 y = 1; y < height; ++y)
        sum = adler32_combine(sum, rowSum, z_off_t(row.size()));
    end.replace(end.size() - 4, 4, bigEndian(quint32(sum))); // the checksum of every row, not two
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat + end)
           + chunk("IEND", {});
}

// The bytes with one bit flipped.
QByteArray flipped(QByteArray bytes, qsizetype at, int bit)
{
    bytes[at] = char(bytes[at] ^ (1 << bit));
    return bytes;
}

// The reason a child program (package_open_child) gives for refusing package, or what else
// happened. It is ended when it has not answered by the deadline, ten times what it takes on
// a machine loaded many times over: an entry that blocks the read (a pipe opened for reading
// waits for a writer) fails the case instead of hanging the suite.
QString childReadError(const QString &package)
{
    constexpr auto kDeadline = std::chrono::seconds(60);
    HLChildProcess::Request request;
    request.program = QStringLiteral(PACKAGE_OPEN_CHILD);
    request.arguments = {package};
    QByteArray output;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    bool late = false;
    const HLChildProcess::Result result = HLChildProcess::run(
        request, [&](const QByteArray &chunk) { output += chunk; },
        [&] { return late = std::chrono::steady_clock::now() > deadline; });
    if (late)
        return QStringLiteral("no answer within %1 s").arg(kDeadline.count());
    const QString answer = QString::fromUtf8(output.trimmed().split('\n').last());
    // "refused CPU REASON"
    if (result.exited && result.exitCode == 3 && answer.startsWith("refused "))
        return answer.section(QLatin1Char(' '), 2);
    return QStringLiteral("exit %1: %2").arg(result.exitCode).arg(answer);
}

class HostilePackage : public PackageOpen
{
protected:
    // A resource's media file and folder inside the package.
    QString photoFile() const { return QDir(package).filePath(mediaFile(*photo())); }
    QString photoFolder() const { return QFileInfo(photoFile()).path(); }
    std::shared_ptr<HLResourceItem> photo() const
    {
        for (const auto &item : SampleProject::persistentCopy(project).resourceItems())
            if (item->isImage())
                return item;
        return nullptr;
    }
    // An outside copy of something inside the package.
    QString outsideCopyOf(const QString &relative) const
    {
        const QString copy = outside.file(QFileInfo(relative).fileName());
        QFileInfo(QDir(package).filePath(relative)).isDir()
            ? void(QDir().mkpath(copy))
            : void(QFile::copy(QDir(package).filePath(relative), copy));
        return copy;
    }
    // Reads the package; the error's message, or empty when it opened.
    QString readError(QStringList *notes = nullptr) const
    {
        try {
            HLProjectPackage::read(package, notes);
            return QString();
        } catch (const HLPackageError &error) {
            return error.message();
        }
    }

    TestFolder outside;
};

// Entries that would block the open for good, read memory without end, or carry another file
// of the user into the next save: each is refused by name, at once. An open that could block
// or read without end (a pipe, a device) runs in a child ended at a deadline, so that it fails
// instead of hanging; the others run here, under a small cap on the project data.
TEST_F(HostilePackage, LinksPipesAndDevicesAreRefusedByName)
{
    HLProjectPackage::Limits limits;
    limits.dataBytes = 1 << 20;
    ASSERT_LT(archive.size(), limits.dataBytes);
    const QString photoName = mediaFile(*photo());
    const QString source = QFileInfo(photoName).fileName();
    // The user knows the media by its name, never by its files inside the package.
    const QString media = "the media “" + photo()->dicInfo().value("Name").toString() + "”";
    struct Case
    {
        const char *name;
        std::function<void()> damage;
        QString said;
        bool mayBlock = false;
    };
    const Case cases[] = {
        {"project data is a pipe", [&] { replaceWithFifo(data()); }, "ProjectData", true},
        {"project data links to a pipe outside",
         [&] {
             replaceWithFifo(outside.file("pipe"));
             replaceWithLink(data(), outside.file("pipe"));
         },
         "ProjectData", true},
        {"project data links to /dev/zero", [&] { replaceWithLink(data(), "/dev/zero"); }, "ProjectData", true},
        {"project data links to /dev/urandom", [&] { replaceWithLink(data(), "/dev/urandom"); }, "ProjectData",
         true},
        {"project data links to a good copy outside", [&] { replaceWithLink(data(), outsideCopyOf("ProjectData")); },
         "ProjectData"},
        {"project data is a folder",
         [&] {
             QFile::remove(data());
             QDir().mkpath(data());
         },
         "ProjectData"},
        {"project data past the cap",
         [&] {
             QFile file(data());
             ASSERT_TRUE(file.resize(limits.dataBytes + 1));
         },
         "its data is larger than the 1.0 MB a project may hold"},
        {"photo links to /etc/passwd", [&] { replaceWithLink(photoFile(), "/etc/passwd"); }, media + " holds a link"},
        {"photo links to a copy outside", [&] { replaceWithLink(photoFile(), outsideCopyOf(photoName)); },
         media + " holds a link"},
        {"photo links inside the package", [&] { replaceWithLink(photoFile(), data()); }, media + " holds a link"},
        {"photo is a pipe", [&] { replaceWithFifo(photoFile()); }, media + " holds something that is not a file",
         true},
        {"a pipe beside the photo", [&] { replaceWithFifo(photoFolder() + "/Preview"); },
         media + " holds something that is not a file", true},
        {"a link beside the photo", [&] { replaceWithLink(photoFolder() + "/Extra", "/proc/self/environ"); },
         media + " holds a link"},
        {"photo folder links outside",
         [&] {
             const QString copy = outside.file("folder");
             QDir().mkpath(copy);
             QFile::copy(photoFile(), copy + "/" + source);
             replaceWithLink(photoFolder(), copy);
         },
         media + " holds a link"},
        {"Images links outside",
         [&] {
             const QString copy = outside.file("Images");
             QDir().mkpath(copy + "/" + photo()->strHashID());
             QFile::copy(photoFile(), copy + "/" + photo()->strHashID() + "/" + source);
             replaceWithLink(QDir(package).filePath("Images"), copy);
         },
         media + " holds a link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(package).removeRecursively();
        ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
        c.damage();
        QString error;
        if (c.mayBlock) {
            error = childReadError(package);
        } else {
            try {
                HLProjectPackage::read(package, nullptr, nullptr, limits);
            } catch (const HLPackageError &refused) {
                error = refused.message();
            }
        }
        EXPECT_TRUE(error.contains("Holiday") && error.contains(c.said)) << error.toStdString();
        EXPECT_FALSE(error.contains(photo()->strHashID())) << error.toStdString();
    }

    // A device node in place of the photo, where this system lets the test make one.
    QDir(package).removeRecursively();
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    QFile::remove(photoFile());
    if (::mknod(QFile::encodeName(photoFile()).constData(), S_IFCHR | 0644, makedev(1, 5)) == 0) {
        const QString error = childReadError(package);
        EXPECT_TRUE(error.contains(media + " holds something that is not a file")) << error.toStdString();
    }
}

// At least a hundred damaged archives: cut at many lengths, one bit flipped at many places,
// wrong types, missing keys and huge values. Each is refused with the package's name or opens
// (a flip in a name's text can't be told from an edit); nothing on disk changes.
TEST_F(HostilePackage, DamagedArchivesAreRefusedOrOpen)
{
    std::vector<std::pair<QString, QByteArray>> cases;
    for (int i = 0; i < 40; ++i) {
        const qsizetype length = archive.size() * i / 40;
        cases.emplace_back(QStringLiteral("cut at %1").arg(length), archive.left(length));
    }
    for (int i = 0; i < 60; ++i) {
        const qsizetype at = (archive.size() - 1) * i / 59;
        cases.emplace_back(QStringLiteral("bit %1 of byte %2").arg(i % 8).arg(at), flipped(archive, at, i % 8));
    }
    const auto xmlCase = [&](const char *name, const char *pattern, const QString &to) {
        QString xml = QString::fromUtf8(toXml(archive));
        const QString original = xml;
        xml.replace(QRegularExpression(QString::fromLatin1(pattern)), to);
        ASSERT_NE(xml, original) << name;
        cases.emplace_back(QString::fromLatin1(name), toBinary(xml.toUtf8()));
    };
    xmlCase("kind as a string", "<key>kNSCodingType</key>\\s*<integer>(\\d+)</integer>",
            "<key>kNSCodingType</key><string>\\1</string>");
    xmlCase("huge kind", "<key>kNSCodingType</key>\\s*<integer>\\d+</integer>",
            "<key>kNSCodingType</key><integer>9223372036854775807</integer>");
    xmlCase("huge reals", "<real>[^<]*</real>", "<real>1e308</real>");
    xmlCase("negative reals", "<real>[^<]*</real>", "<real>-1e30</real>");
    xmlCase("huge integers", "<integer>\\d+</integer>", "<integer>9223372036854775807</integer>");
    xmlCase("no resource identifier", "<key>kNSCodingResourceID</key>", "<key>kNSCodingResourceIDx</key>");
    xmlCase("no hash key", "<key>kNSCodingHashID</key>", "<key>kNSCodingHashIDx</key>");
    xmlCase("no class", "<key>\\$class</key>", "<key>$klass</key>");
    xmlCase("thumbnail as a string", "<key>Thumbnail</key>\\s*<dict>\\s*<key>CF\\$UID</key>\\s*<integer>\\d+</integer>\\s*</dict>",
            "<key>Thumbnail</key><string>x</string>");
    xmlCase("thumbnail naming no picture", "(<key>Thumbnail</key>\\s*<dict>\\s*<key>CF\\$UID</key>\\s*)<integer>\\d+</integer>",
            "\\1<integer>4000</integer>");
    ASSERT_GE(cases.size(), 100u);

    const auto before = treeOf(out.path());
    int seen = 0;
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name.toStdString());
        replaceData(bytes);
        QStringList notes;
        const QString error = readError(&notes);
        if (!error.isEmpty()) {
            ++seen;
            EXPECT_TRUE(error.contains("Holiday")) << error.toStdString();
        } else if (!notes.isEmpty()) {
            ++seen; // a damaged picture made again
        }
        replaceData(archive);
        EXPECT_EQ(treeOf(out.path()), before);
    }
    // Most damage is seen, refused or made good with a note; only flips in text or in numbers
    // that stay in range can open without one.
    EXPECT_GT(seen, int(cases.size()) * 3 / 4);
}

// The embedded thumbnail pictures with one bit flipped: the project opens with every
// thumbnail made again from its media, and a note names each.
TEST_F(HostilePackage, ADamagedThumbnailIsMadeAgainWithANote)
{
    const HLProjectContents intact = HLProjectPackage::read(package);
    // Each resource's "Thumbnail" picture with a bit flipped inside its data, where format
    // version 1 stored it.
    QString xml = QString::fromUtf8(toXml(HostileArchive::inVersionOne(archive)));
    const QRegularExpression thumbnail("(<key>Thumbnail</key>\\s*<data>)([^<]*)(</data>)");
    int pictures = 0;
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch match = thumbnail.match(xml, from);
        if (!match.hasMatch())
            break;
        QByteArray png = QByteArray::fromBase64(match.captured(2).toLatin1());
        png = flipped(png, png.size() * 2 / 3, 3);
        xml.replace(match.capturedStart(2), match.capturedLength(2), QString::fromLatin1(png.toBase64()));
        from = match.capturedStart(2) + 1;
        ++pictures;
    }
    const QByteArray damaged = toBinary(xml.toUtf8());
    ASSERT_GT(pictures, 0);
    replaceData(damaged);

    QStringList notes;
    HLProjectContents opened;
    ASSERT_NO_THROW(opened = HLProjectPackage::read(package, &notes));
    const auto items = opened.resourceItems();
    const auto originals = intact.resourceItems();
    // One note for each resource with a thumbnail, however many records it has.
    EXPECT_EQ(notes.size(), std::count_if(originals.begin(), originals.end(), [](const auto &item) {
                  return !item->isAudio();
              })) << notes.join("\n").toStdString();
    ASSERT_EQ(items.size(), originals.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]->strHashID().toStdString());
        const QImage remade = items[i]->isImage() ? items[i]->imageThumbnail() : items[i]->videoThumbnail();
        const QImage original = originals[i]->isImage() ? originals[i]->imageThumbnail() : originals[i]->videoThumbnail();
        EXPECT_FALSE(items[i]->thumbnailLost());
        EXPECT_EQ(remade.convertToFormat(QImage::Format_ARGB32), original.convertToFormat(QImage::Format_ARGB32));
        if (!original.isNull()) {
            EXPECT_TRUE(notes.join("\n").contains(items[i]->dicInfo().value("Name").toString()));
        }
    }
    EXPECT_TRUE(SampleProject::sameProject(opened, intact));
    // Made once for each media, however many records it has: every record holds the one
    // picture (a photo is a slide and a background too).
    HLTimelineItem::ResourceItems records = opened.timeline->resourceItems();
    records.append(opened.timeline->backResourceItems());
    QMap<QString, QList<qint64>> pictureOf; // the pictures' cache keys, by media
    for (const auto &record : records)
        pictureOf[record->strHashID()] << record->thumbnail().image().cacheKey();
    EXPECT_TRUE(std::any_of(pictureOf.cbegin(), pictureOf.cend(), [](const auto &keys) { return keys.size() > 1; }));
    for (auto it = pictureOf.cbegin(); it != pictureOf.cend(); ++it)
        EXPECT_EQ(QSet<qint64>(it->cbegin(), it->cend()).size(), 1) << it.key().toStdString();

    // Without its media a thumbnail can't be made again: refused, naming the media.
    QFile::remove(photoFolder() + "/Preview");
    QFile source(photoFile());
    ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
    source.close();
    EXPECT_TRUE(readError().contains("thumbnail")) << readError().toStdString();
}

// Each kind of template's picture with one bit flipped (slideshows', transitions' and titles'):
// the project opens with each drawn again from the program's template of its name, and a note
// names each template once. A template this program lacks can't give its picture: the picture
// is left out, with a note naming the template, and the project opens as it does when the
// picture was never stored.
TEST_F(HostilePackage, ADamagedTemplatePictureIsDrawnAgainWithANote)
{
    // Titles of a text template, so that every kind of template picture is in the package.
    const auto textPool = HLQuartzPool::quartzPoolOf(HLRenderTypeText);
    ASSERT_FALSE(textPool->quartzNames().isEmpty());
    for (const auto &title : project.textline->aryItems())
        title->updateText(*textPool->infoDicOf(textPool->quartzNames().first()));
    QDir(package).removeRecursively();
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    QFile file(data());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    archive = file.readAll();
    const HLProjectContents intact = HLProjectPackage::read(package);

    struct Picture
    {
        QString name;
        QByteArray bytes;
        bool lost;
    };
    const auto pictures = [](const std::shared_ptr<auto> &info) {
        return Picture{info->strName(), info->imgThumb().data(), info->thumbLost()};
    };
    const struct
    {
        const char *key; // of the template's record
        std::function<std::vector<Picture>(const HLProjectContents &)> of;
    } cases[] = {
        {"kNSCodingSlideshowInfo",
         [&](const HLProjectContents &contents) {
             std::vector<Picture> all;
             for (const auto &item : contents.timeline->mtAryItems())
                 all.push_back(pictures(item->oSlideshowInfo()));
             return all;
         }},
        {"kNSCodingTransitionInfo",
         [&](const HLProjectContents &contents) {
             std::vector<Picture> all;
             for (const auto &item : contents.timeline->mtAryItems())
                 all.push_back(pictures(item->oTransitionInfo()));
             return all;
         }},
        {"kNSCodingTextInfo",
         [&](const HLProjectContents &contents) {
             std::vector<Picture> all;
             for (const auto &title : contents.textline->aryItems())
                 all.push_back(pictures(title->oTextInfo()));
             return all;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Each of the kind's template pictures damaged, or missing (stored empty).
        const auto damagedTemplates = [&](const char *renamed, bool missing = false) {
            int damaged = 0;
            const QByteArray bytes = HostileArchive::withEditedValues(archive, [&](const QString &key, plist_t value) {
                if (key != QLatin1String(c.key))
                    return;
                plist_t thumb = plist_dict_get_item(value, "kNSCodingThumb");
                const QByteArray stored = HostileArchive::pictureAt(thumb);
                const QByteArray png = missing ? QByteArray() : flipped(stored, stored.size() * 2 / 3, 3);
                plist_set_data_val(thumb, png.constData(), quint64(png.size()));
                if (renamed)
                    plist_dict_set_item(value, "kNSCodingName", plist_new_string(renamed));
                ++damaged;
            });
            EXPECT_GT(damaged, 0);
            return bytes;
        };
        replaceData(damagedTemplates(nullptr));

        QStringList notes;
        HLProjectContents opened;
        ASSERT_NO_THROW(opened = HLProjectPackage::read(package, &notes)) << readError().toStdString();
        const std::vector<Picture> original = c.of(intact);
        const std::vector<Picture> remade = c.of(opened);
        ASSERT_EQ(remade.size(), original.size());
        QSet<QString> names;
        for (std::size_t i = 0; i < remade.size(); ++i) {
            EXPECT_FALSE(remade[i].lost);
            EXPECT_FALSE(remade[i].bytes.isEmpty());
            EXPECT_EQ(remade[i].bytes, original[i].bytes);
            names << remade[i].name;
        }
        EXPECT_EQ(notes.size(), names.size()) << notes.join("\n").toStdString();
        for (const QString &name : std::as_const(names))
            EXPECT_TRUE(notes.join("\n").contains("“" + name + "” was damaged")) << name.toStdString();
        EXPECT_TRUE(SampleProject::sameProject(opened, intact));

        replaceData(damagedTemplates("NoSuchTemplate"));
        notes.clear();
        ASSERT_NO_THROW(opened = HLProjectPackage::read(package, &notes)) << readError().toStdString();
        EXPECT_EQ(notes, QStringList{"The picture of the template “NoSuchTemplate” was damaged and cannot be drawn "
                                     "again: this program has no template of that name. It is left out."});
        replaceData(damagedTemplates("NoSuchTemplate", true));
        QStringList missingNotes;
        HLProjectContents missing;
        ASSERT_NO_THROW(missing = HLProjectPackage::read(package, &missingNotes)) << readError().toStdString();
        EXPECT_TRUE(missingNotes.isEmpty()) << missingNotes.join("\n").toStdString();
        const std::vector<Picture> left = c.of(opened);
        const std::vector<Picture> never = c.of(missing);
        ASSERT_EQ(left.size(), never.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            EXPECT_EQ(left[i].name, "NoSuchTemplate");
            EXPECT_TRUE(left[i].bytes.isEmpty());
            EXPECT_FALSE(left[i].lost);
            EXPECT_EQ(left[i].bytes, never[i].bytes);
            EXPECT_EQ(left[i].lost, never[i].lost);
        }
        EXPECT_TRUE(SampleProject::sameProject(opened, missing));
    }
}

// Archives shaped to cost much from a little, each at the largest size the open's checks let
// through, read by a child program held in address space (and, so that a read without end
// fails instead of hanging, to two minutes of processor time): each is refused with a reason
// or opens. What a read may cost follows the caps, so the same faults show under caps a
// sixteenth of the program's, in a sixteenth of the memory (300 MB under the program's caps;
// the sample project itself opens in 1 MB).
TEST_F(HostilePackage, CostlyArchivesAreRefusedOrOpenInBoundedMemory)
{
    constexpr int kScale = 16;
    HLProjectPackage::Limits limits;
    limits.dataBytes /= kScale;
    limits.archive.fileBytes /= kScale;
    limits.archive.values /= kScale;
    limits.archive.payload /= kScale;
    limits.archive.payloadAllowance /= kScale;
    HLKeyedUnarchiver::Options options;
    options.limits = limits.archive;
    const auto admitted = [&options](const QByteArray &bytes) {
        return HLKeyedUnarchiver::problemOf(bytes, options).isEmpty();
    };
    const QString megabytes = QString::number(300 / kScale);
    for (const HostileArchive::Input &input : HostileArchive::table(archive, admitted, limits.archive)) {
        SCOPED_TRACE(input.name.toStdString());
        replaceData(input.bytes);
        const ChildProcess child = ChildProcess::run(
            PACKAGE_OPEN_CHILD, QStringList{package, megabytes, "120"} + PackageOpenLimits::arguments(limits), true);
        const QByteArray answer = child.output.trimmed().split('\n').last();
        EXPECT_TRUE(child.exitCode == 0 || (child.exitCode == 3 && answer.contains("Holiday")))
            << child.exitCode << " " << answer.left(300).toStdString();
    }
}

// One record named many times would be decoded, and its thumbnail made again, at each name:
// the writer never names one twice, so such a file is refused before anything is decoded,
// the reason in the log.
TEST_F(HostilePackage, ARecordNamedTwiceIsRefusedBeforeItIsDecoded)
{
    std::vector<HostileArchive::Input> cases = {
        {"one render item named twice", HostileArchive::withOneRecordNamed(archive, "HLSlideshowItem", 2)},
        {"one slideshow item named twice", HostileArchive::withOneRecordNamed(archive, "HLTimelineItem", 2)},
    };
    for (HostileArchive::Input &input : HostileArchive::recordsNamedMany(archive))
        cases.push_back(std::move(input));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString problem = HLKeyedUnarchiver::problemOf(c.bytes, HLKeyedUnarchiver::Options());
        ASSERT_TRUE(problem.contains("referred to twice")) << problem.toStdString();
        replaceData(c.bytes);
        const LogCapture log;
        const QString error = readError();
        EXPECT_TRUE(error.contains("Holiday") && error.contains("damaged")) << error.toStdString();
        EXPECT_TRUE(log.text().contains("referred to twice")) << log.text().left(300).toStdString();
    }
}

// A picture stored once and named a hundred times grows past what its file may grow to: the
// user hears that the project is too large, not that it is damaged, and the log says how.
TEST_F(HostilePackage, DataShapedToGrowAHundredTimesIsRefusedAsTooLarge)
{
    // Noise, which hardly compresses: 100 KB, larger than the rest of the file.
    const QByteArray png = MediaFixtures::noisePng({160, 160}, 3);
    replaceData(HostileArchive::withSharedPicture(archive, png, 100));
    // Without the allowance every file has, a file may grow to 32 times its bytes at most.
    HLProjectPackage::Limits limits;
    limits.archive.payloadAllowance = 0;
    const LogCapture log;
    try {
        HLProjectPackage::read(package, nullptr, nullptr, limits);
        ADD_FAILURE() << "opened";
    } catch (const HLPackageError &error) {
        EXPECT_TRUE(error.message().startsWith("The project “Holiday” cannot be opened: its data is too large"))
            << error.what();
        EXPECT_FALSE(error.message().contains("damaged")) << error.what();
    }
    EXPECT_TRUE(log.text().contains("too large once expanded")) << log.text().left(300).toStdString();
    // The same file within the program's limits opens: it is its size that is refused.
    EXPECT_TRUE(readError().isEmpty()) << readError().toStdString();
}

// A string marked ASCII that holds a byte past it is no string a writer makes (it stores such
// text as UTF-16, twice as long): refused at the open, short or long, so that no project
// opens that its save would measure otherwise and refuse.
TEST_F(HostilePackage, AStringMarkedAsciiWithABytePastItIsRefusedAtTheOpen)
{
    // Set where its row puts it; the text is then stored marked ASCII.
    const auto placed = [&](const QString &text, const char *holder, const char *key, bool asKey) {
        const QByteArray bytes = HostileArchive::withEditedValues(archive, [&](const QString &under, plist_t value) {
            if (under != QLatin1String(holder))
                return;
            if (asKey)
                plist_dict_set_item(value, text.toUtf8().constData(), plist_new_string("value"));
            else
                plist_dict_set_item(value, key, plist_new_string(text.toUtf8().constData()));
        });
        return HostileArchive::withAsciiMarked(bytes, text);
    };
    const struct
    {
        const char *name;
        const char *holder;
        const char *key;
        bool asKey;
    } places[] = {
        {"an info key", "kNSCodingInfo", nullptr, true},
        {"an info value", "kNSCodingInfo", "Format", false},
        {"a media name", "kNSCodingInfo", "Name", false},
        {"a title", "kNSCodingTextEdit", "kNSCodingText", false},
    };
    const QString texts[] = {
        QString(600'000, QChar(0xE9)), // 1.2 MB as the writer stores it: more than a string may hold
        QStringLiteral("Caf\u00E9"),
    };
    for (const auto &place : places) {
        for (const QString &text : texts) {
            SCOPED_TRACE(std::string(place.name) + ", " + std::to_string(text.size()) + " characters");
            const QByteArray bytes = placed(text, place.holder, place.key, place.asKey);
            ASSERT_NE(bytes, archive);
            replaceData(bytes);
            const LogCapture log;
            const QString error = readError();
            EXPECT_TRUE(error.contains("Holiday") && error.contains("damaged")) << error.left(300).toStdString();
            EXPECT_TRUE(log.text().contains("ASCII string holds a byte above 0x7F")) << log.text().left(300).toStdString();
        }
    }
}

// The values a file may expand to follow its size: levels of 2 references that multiply to
// half a million values are refused in a property list of a few KB, and read in one as large
// as they are many (a value for each byte). A project archive refers to no list twice: it
// refuses them all, at any size.
TEST(HostileArchiveSize, TheValuesAFileMayExpandToFollowItsSize)
{
    const struct
    {
        int levels;
        int padding; // characters of a string beside them
        bool admitted;
    } cases[] = {
        {12, 0, false},
        {18, 0, false},
        {19, 0, false},
        {18, 600'000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels beside " + std::to_string(c.padding) + " characters");
        HLKeyedArchiver archiver;
        archiver.encodeString("kNSCodingPadding", QString(c.padding, QLatin1Char('p')));
        const QByteArray bytes = HostileArchive::withSharedLevels(archiver.encodedData(), c.levels);
        if (c.padding == 0) {
            EXPECT_LT(bytes.size(), 4096);
        }
        HLPlistCheck::Limits limits;
        limits.maximumNodes = quint64(bytes.size());
        const QString problem = HLPlistCheck::checkBinary(bytes, limits);
        EXPECT_EQ(problem.isEmpty(), c.admitted) << problem.toStdString();
        if (!c.admitted) {
            EXPECT_EQ(problem, QStringLiteral("property list too large once expanded"));
        }
        const QString refused = HLKeyedUnarchiver::problemOf(bytes, HLKeyedUnarchiver::Options());
        EXPECT_TRUE(refused.contains("referred to twice")) << refused.toStdString();
    }
}

// The densest project the program writes, thousands of clips of one song (a third of a value
// a byte of its file, a quarter past 65,535 objects), saves and opens again whole: the caps
// on what a file may expand to leave it well inside.
TEST_F(PackageOpen, TheDensestProjectTheProgramWritesSavesAndOpensAgain)
{
    const auto song = project.audioline->aryItems()[0]->oResource();
    project.audioline->add(std::vector<std::shared_ptr<HLResourceItem>>(15'000, song));
    project.audioline->arrange();
    const QString dense = out.file("Dense.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), dense));
    HLProjectContents opened;
    try {
        opened = HLProjectPackage::read(dense);
    } catch (const HLPackageError &error) {
        FAIL() << error.what();
    }
    EXPECT_EQ(opened.audioline->aryItems().size(), project.audioline->aryItems().size());
    EXPECT_TRUE(SampleProject::sameProject(opened, SampleProject::persistentCopy(project)));
}

// Names and identifiers of half a million characters with line breaks among them, in each
// place a refusal names: the refusal quotes their first 80 characters, printable, and "…".
TEST_F(HostilePackage, RefusalsQuoteLittleOfTheFile)
{
    const QString evil = "Evil\r\n" + QString(500'000, QLatin1Char('C'));
    const QString quoted = QStringLiteral("Evil\uFFFD\uFFFD") + QString(74, QLatin1Char('C')) + QChar(0x2026);
    // Every string held under key set to the evil text.
    const auto everyString = [&](const char *name) {
        return HostileArchive::withEditedValues(archive, [&, name](const QString &key, plist_t value) {
            if (key == QLatin1String(name) && plist_get_node_type(value) == PLIST_STRING)
                plist_set_string_val(value, evil.toUtf8().constData());
        });
    };
    // Titles of the template kind, which must name their template, and a second clip.
    const auto templateTitles = [](const QString &key, plist_t value) {
        if (key == u"kNSCodingTextEdit")
            plist_dict_set_item(value, "kNSCodingType", plist_new_uint(HLTextEdit::HLTextEditTypeDynamic));
    };
    const auto secondClip = [](const QString &key, plist_t value) {
        if (key != u"kNSCodingAudioLineItem")
            return;
        plist_t items = plist_dict_get_item(value, "kNSCodingItems");
        plist_array_append_item(items, plist_copy(plist_array_get_item(items, 0)));
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"class name", HostileArchive::withClassName(archive, evil)},
        {"resource key", everyString("kNSCodingHashID")},
        {"resource identifier", everyString("kNSCodingResourceID")},
        {"two slideshow items of one identifier", everyString("kNSCodingSSID")},
        {"two titles of one identifier", everyString("kNSCodingTTID")},
        {"a template title without its template",
         HostileArchive::withEditedValues(everyString("kNSCodingTTID"), templateTitles)},
        {"two clips of one identifier", HostileArchive::withEditedValues(everyString("kNSCodingAUID"), secondClip)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.bytes != archive);
        replaceData(c.bytes);
        const LogCapture log;
        const QString error = readError();
        // The user hears which project and what to do; where in the archive and what it
        // held go to the log, shortened.
        EXPECT_TRUE(error.contains("Holiday") && error.contains("Open a copy")) << error.left(300).toStdString();
        EXPECT_FALSE(error.contains("Evil") || error.contains("kNSCoding")) << error.left(300).toStdString();
        const QString logged = log.text();
        EXPECT_LT(logged.size(), 400) << logged.left(300).toStdString();
        EXPECT_FALSE(logged.contains('\r') || logged.contains('\n')) << logged.left(300).toStdString();
        EXPECT_TRUE(logged.contains(quoted)) << logged.left(300).toStdString();
    }
}

// Thumbnails larger than any the program makes (500 × 500 pixels) are damaged: made again
// from the media, with the note of a damaged thumbnail.
TEST_F(HostilePackage, AnOversizeThumbnailIsMadeAgain)
{
    QImage large(500, 500, QImage::Format_ARGB32);
    large.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "PNG").write(large));
    QString xml = QString::fromUtf8(toXml(HostileArchive::inVersionOne(archive)));
    const QRegularExpression thumbnail("(<key>Thumbnail</key>\\s*<data>)([^<]*)(</data>)");
    const qsizetype replaced = xml.count(thumbnail);
    ASSERT_GT(replaced, 0);
    xml.replace(thumbnail, "\\1" + QString::fromLatin1(png.toBase64()) + "\\3");
    replaceData(toBinary(xml.toUtf8()));

    QStringList notes;
    HLProjectContents opened;
    ASSERT_NO_THROW(opened = HLProjectPackage::read(package, &notes));
    EXPECT_FALSE(notes.isEmpty());
    EXPECT_TRUE(notes.join("\n").contains("thumbnail")) << notes.join("\n").toStdString();
    for (const auto &item : opened.resourceItems()) {
        const QImage picture = item->isImage() ? item->imageThumbnail() : item->videoThumbnail();
        EXPECT_LE(picture.width(), 400);
        EXPECT_LE(picture.height(), 400);
    }
}

// A photo's preview larger than the import writes one (1200 × 900 at most) is damaged, known
// from its header: made again from the photo as the import made it (none for a small photo,
// which shows from its source), with the note of a damaged picture.
TEST_F(HostilePackage, AnOversizePreviewIsMadeAgain)
{
    const auto large = TestProject::importPhoto(media, QColor(200, 120, 30), 1600, 1000);
    ASSERT_TRUE(large);
    project.timeline->addOutTo({large}, QString());
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    const QByteArray bomb = pictureBomb(16000, 16000);
    ASSERT_LT(bomb.size(), 2 << 20);

    QMap<QString, QSize> written; // each photo's preview as the import wrote it, or none
    for (const auto &item : SampleProject::persistentCopy(project).resourceItems()) {
        if (!item->isImage())
            continue;
        const QString preview = QDir(package).filePath("Images/" + item->strHashID() + "/Preview");
        written.insert(item->imageName(), QImageReader(preview).size());
        QFile::remove(preview); // may be a link to the working pool's
        QFile file(preview);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bomb);
    }
    ASSERT_EQ(written.size(), 4);
    ASSERT_EQ(written.value(large->imageName()), QSize(1200, 750));
    ASSERT_EQ(QImageReader(QDir(package).filePath("Images/" + large->strHashID() + "/Preview")).size(),
              QSize(16000, 16000));

    QStringList notes;
    HLProjectContents opened;
    ASSERT_NO_THROW(opened = HLProjectPackage::read(package, &notes));
    bindProjectPools(package);
    for (const auto &item : opened.resourceItems()) {
        if (!item->isImage())
            continue;
        SCOPED_TRACE(item->imageName().toStdString());
        EXPECT_TRUE(notes.contains(QStringLiteral("The preview of “%1” was damaged and has been made again from its "
                                                  "media.")
                                       .arg(item->imageName())))
            << notes.join("\n").toStdString();
        const QString preview = QDir(package).filePath("Images/" + item->strHashID() + "/Preview");
        const QSize expected = written.value(item->imageName());
        EXPECT_EQ(QFileInfo::exists(preview), expected.isValid());
        const QImage shown = PhotoReader::load(item->previewPath());
        EXPECT_EQ(shown.size(), expected.isValid() ? expected : item->imageResolution().toSize());
    }
}

// A damaged preview whose photo cannot be read either is refused naming the media by its name,
// never by its file inside the package.
TEST_F(HostilePackage, APreviewThatCannotBeMadeAgainIsRefusedByItsMediasName)
{
    const auto large = TestProject::importPhoto(media, QColor(200, 120, 30), 1600, 1000);
    ASSERT_TRUE(large);
    project.timeline->addOutTo({large}, QString());
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    const QString folder = QDir(package).filePath("Images/" + large->strHashID());
    for (const char *name : {"Preview", "Source"}) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(name));
        QFile::remove(file); // may be a link to the working pool's
        QFile bomb(file);
        ASSERT_TRUE(bomb.open(QIODevice::WriteOnly));
        bomb.write(pictureBomb(16000, 16000));
    }
    try {
        HLProjectPackage::read(package);
        ADD_FAILURE() << "opened";
    } catch (const HLPackageError &error) {
        const QString said = error.message();
        EXPECT_TRUE(said.contains(QStringLiteral("the preview of “%1” cannot be made again from its media: 16000 × "
                                                 "16000 pixels")
                                      .arg(large->imageName())))
            << error.what();
        EXPECT_FALSE(said.contains(folder) || said.contains("Source")) << error.what();
    }
}

// A cancelled read stops before it looks at anything, and leaves a save cut short beside the
// package alone (it may be the user's newest work).
TEST_F(HostilePackage, ACancelledReadStopsAndRemovesNothing)
{
    const QString cut = HLPackageFiles::makeFolderBeside(package, "saving");
    const std::atomic<bool> cancelled{true};
    try {
        HLProjectPackage::read(package, nullptr, &cancelled);
        ADD_FAILURE() << "opened";
    } catch (const HLPackageError &error) {
        EXPECT_TRUE(error.message().contains("cancelled")) << error.what();
    }
    EXPECT_TRUE(QFileInfo(cut).isDir());
}

} // namespace

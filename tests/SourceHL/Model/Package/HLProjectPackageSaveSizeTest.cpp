#include "PackageOpenTest.h"

#include "Platform/Foundation/HLArchiveMeasure.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLPlistNode.h"
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/SampleProject.h"
#include "tests/support/TestProject.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <zlib.h>

namespace {

using HLProjectPackage::Step;
using Node = std::unique_ptr<void, void (*)(plist_t)>;

Node parsed(const QByteArray &archive)
{
    plist_t root = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
    return Node(root, plist_free);
}

// Calls each with every value held under key, depth first.
void forEachUnder(plist_t node, const QString &key, const std::function<void(plist_t)> &each)
{
    if (plist_get_node_type(node) == PLIST_DICT) {
        hlPlistForEach(node, [&](const QString &name, plist_t item) {
            if (name == key)
                each(item);
            forEachUnder(item, key, each);
        });
    } else if (plist_get_node_type(node) == PLIST_ARRAY) {
        hlPlistForEachItem(node, [&](plist_t item) { forEachUnder(item, key, each); });
    }
}

// What a project may hold here: limits a quarter of the program's and of its texts' largest, at
// the program's costs per byte, so that the shapes that show a fault are a quarter as large.
HLProjectPackage::Limits smallLimits()
{
    HLProjectPackage::Limits limits;
    limits.dataBytes = qint64(16) << 20;
    limits.archive.fileBytes = quint64(128) << 20;
    limits.archive.values = 250'000;
    limits.archive.payload = quint64(64) << 20;
    limits.archive.payloadAllowance = quint64(4) << 20;
    return limits;
}

constexpr qsizetype kMegaText = 250'000; // characters: a quarter of the largest a string may hold

// Different texts under a key of the top that nothing reads, so that the file is at least
// bytes long.
void pad(plist_t root, qsizetype bytes)
{
    plist_t list = plist_new_array();
    for (qsizetype done = 0, i = 0; done < bytes; done += kMegaText, ++i)
        plist_array_append_item(list, plist_new_string(QByteArray(kMegaText, char('a' + i)).constData()));
    plist_dict_set_item(root, "Padding", list);
}

// The start of a placeholder, unlike any other text of the archive.
QByteArray placeholderStart(int tag)
{
    return "@PLACE" + QByteArray::number(tag) + "@";
}

// ASCII text of length for a value put in place later.
QByteArray placeholder(int tag, qsizetype length)
{
    const QByteArray start = placeholderStart(tag);
    return start + QByteArray(length - start.size(), '~');
}

// Each text placeholder tag stored in file, put in its place: content, as a text or as data.
// The writer stores equal texts once: a placeholder in many places is one value named many times.
void putInPlace(QByteArray &file, int tag, const QByteArray &content, bool asData)
{
    const QByteArray start = placeholderStart(tag);
    int found = 0;
    for (qsizetype at = file.indexOf(start); at >= 0; at = file.indexOf(start, at + content.size())) {
        ASSERT_EQ(file.mid(at, content.size()), placeholder(tag, content.size()));
        // A long text's marker, then its length: an integer of 1, 2, 4 or 8 bytes.
        qsizetype marker = -1;
        for (int power = 0; power < 4 && marker < 0; ++power) {
            const qsizetype candidate = at - 2 - (qsizetype(1) << power);
            if (candidate >= 0 && uchar(file[candidate]) == 0x5F && uchar(file[candidate + 1]) == (0x10 | power))
                marker = candidate;
        }
        ASSERT_GE(marker, 0);
        if (asData)
            file[marker] = char(0x4F);
        file.replace(at, content.size(), content);
        ++found;
    }
    ASSERT_GT(found, 0);
}

// The PNG grown to bytes by a comment before its end.
QByteArray grownPng(const QByteArray &png, qsizetype bytes)
{
    const QByteArray body = "tEXtComment" + QByteArray(1, '\0') + QByteArray(bytes - png.size() - 12 - 8, 'c');
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()));
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(body.size() - 4), chunk.data());
    chunk += body;
    QByteArray sum(4, '\0');
    qToBigEndian(quint32(crc), sum.data());
    chunk += sum;
    QByteArray grown = png;
    grown.insert(png.size() - 12, chunk); // before the end chunk
    return grown;
}

class SaveSize : public PackageOpen
{
protected:
    // The project saved as the package again; its archive.
    QByteArray saved() const
    {
        QDir(package).removeRecursively();
        EXPECT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
        QFile file(data());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The project with n more render items of its first photo, every thumbnail of its own, of
    // 160 KB: 13 MB of project data for 80.
    QByteArray ownThumbnails(int n)
    {
        const auto photo = project.timeline->resourceItems().front();
        project.timeline->addOutTo(HLTimelineItem::ResourceItems(n, photo), QString());
        Node root = parsed(saved());
        quint32 seed = 0;
        forEachUnder(root.get(), "Thumbnail", [&](plist_t thumbnail) {
            const QByteArray png = MediaFixtures::noisePng({200, 200}, ++seed);
            plist_set_data_val(thumbnail, png.constData(), quint64(png.size()));
        });
        return binaryPlistOf(root.release());
    }

    // Opens the package, saves it again as another, as the window saves a project not edited
    // since it opened, and opens that: empty when all of it went, else what refused which.
    QString openAndSave() const
    {
        HLProjectContents opened;
        try {
            opened = HLProjectPackage::read(package, nullptr, nullptr, limits);
        } catch (const HLPackageError &error) {
            return "open: " + error.message();
        }
        bindProjectPools(package);
        const QString resaved = out.file("Resaved.qlbyprj");
        QDir(resaved).removeRecursively();
        try {
            const QByteArray data =
                HLProjectPackage::archiveForSave(resaved, false, [&] { return opened.archivedData(); });
            HLProjectPackage::write(data, HLProjectPackage::mediaOf(opened.resourceItems()), resaved, {}, nullptr,
                                    limits);
            HLProjectPackage::read(resaved, nullptr, nullptr, limits);
        } catch (const HLPackageError &error) {
            return "save: " + error.message();
        }
        return QString();
    }

    const HLProjectPackage::Limits limits = smallLimits();
};

// A shape of package, made by the fixture: what it opens and saves with, or what is too large.
class SaveSizeRow;

struct SizeCase
{
    const char *name;
    std::function<QByteArray(SaveSizeRow &)> make;
    QString refusal; // what is too large; empty: it opens and saves
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveSizeRow : public SaveSize, public ::testing::WithParamInterface<SizeCase>
{
public:
    // n texts of kMegaText in the information of the first media, as one value or as many.
    QByteArray texts(int n, bool apart, qsizetype padding)
    {
        const QByteArray text(kMegaText, 'T');
        Node root = parsed(saved());
        plist_t info = nullptr;
        forEachUnder(root.get(), "kNSCodingInfo", [&](plist_t dictionary) { info = info ? info : dictionary; });
        plist_t list = plist_new_array();
        for (int i = 0; i < n; ++i)
            plist_array_append_item(list, plist_new_string((apart ? placeholder(i, kMegaText) : text).constData()));
        plist_dict_set_item(info, "Notes", list);
        pad(root.get(), padding);
        QByteArray file = binaryPlistOf(root.release());
        for (int i = 0; apart && i < n; ++i)
            putInPlace(file, i, text, false);
        return file;
    }
    // The thumbnails of the first n media records one picture, in a project of 400 more photos.
    QByteArray thumbnails(const QByteArray &png, int n)
    {
        const auto photo = project.timeline->resourceItems().front();
        project.timeline->addOutTo(HLTimelineItem::ResourceItems(400, photo), QString());
        Node root = parsed(saved());
        int named = 0;
        forEachUnder(root.get(), "Thumbnail", [&](plist_t thumbnail) {
            if (named++ < n)
                plist_set_string_val(thumbnail, placeholder(0, png.size()).constData()); // a text until written
        });
        EXPECT_GE(named, n);
        pad(root.get(), 8 * kMegaText);
        QByteArray file = binaryPlistOf(root.release());
        putInPlace(file, 0, png, true);
        return file;
    }
    // n titles of one text of kMegaText.
    QByteArray titles(int n)
    {
        const QByteArray text(kMegaText, 'T');
        for (int i = 2; i < n; ++i) {
            const auto title = HLTextItem::textItemOf(QString::number(1000 + i));
            title->updateLineMin(float(i) * 120, float(i) * 120 + 115);
            project.textline->add(title);
        }
        Node root = parsed(saved());
        forEachUnder(root.get(), "kNSCodingText", [&](plist_t value) { plist_set_string_val(value, text.constData()); });
        pad(root.get(), 8 * kMegaText);
        return binaryPlistOf(root.release());
    }
    // Photos of their own.
    QByteArray photos(int n)
    {
        HLTimelineItem::ResourceItems added;
        for (int i = 0; i < n; ++i)
            added.push_back(TestProject::importPhoto(media, QColor::fromRgb(QRandomGenerator(i).generate())));
        project.timeline->addOutTo(added, QString());
        return saved();
    }
    using SaveSize::ownThumbnails;
};

const QByteArray &thumbnail()
{
    static const QByteArray png = MediaFixtures::noisePng({200, 200}, 1);
    return png;
}

// A package opens only if it can be written as the program writes it and read back: a text
// named in many places is written at each, equal texts once, a picture named in many places
// once, and what the project does not read not at all. Each package here opens and saves, or is
// refused at the open with what is too large.
TEST_P(SaveSizeRow, WhatOpensCanBeSavedAsTheProgramWritesIt)
{
    const SizeCase &c = GetParam();
    SCOPED_TRACE(c.name);
    replaceData(c.make(*this));
    const QString outcome = openAndSave();
    if (c.refusal.isEmpty()) {
        EXPECT_TRUE(outcome.isEmpty()) << outcome.left(400).toStdString();
        return;
    }
    EXPECT_TRUE(outcome.startsWith("open: The project “Holiday” cannot be opened: it could not be saved again"))
        << outcome.left(400).toStdString();
    EXPECT_TRUE(outcome.contains(c.refusal)) << outcome.left(400).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SaveSizeRow,
    ::testing::Values(
        SizeCase{"TextNamed60TimesBesideAnUnreadKey", [](SaveSizeRow &t) { return t.texts(60, false, 125'000); },
                 "a text of 245 KB is in it 60 times"},
        SizeCase{"EqualTextsStoredApart", [](SaveSizeRow &t) { return t.texts(60, true, 0); },
                 "a text of 245 KB is in it 60 times"},
        // A picture the file stores once and names from many records opens, and is saved once.
        SizeCase{"ThumbnailNamedBy380Records", [](SaveSizeRow &t) { return t.thumbnails(thumbnail(), 380); },
                 QString()},
        SizeCase{"LargerThumbnailNamedBy240Records",
                 [](SaveSizeRow &t) { return t.thumbnails(grownPng(thumbnail(), 1 << 18), 240); }, QString()},
        SizeCase{"LargestThumbnailNamedBy17Records",
                 [](SaveSizeRow &t) { return t.thumbnails(grownPng(thumbnail(), 1 << 20), 17); }, QString()},
        SizeCase{"TitlesOfOneText", [](SaveSizeRow &t) { return t.titles(249); }, "a text of 245 KB is in it 249 times"},
        SizeCase{"ThumbnailsOfTheirOwn", [](SaveSizeRow &t) { return t.ownThumbnails(80); }, QString()},
        SizeCase{"PhotosOfTheirOwn", [](SaveSizeRow &t) { return t.photos(500); }, QString()}),
    [](const ::testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

// A project edited past what a project may hold (photos of large thumbnails of their own added
// again and again) is refused by its save before anything is made, in words about the save that
// say what the user can do: it used to be written whole and refused by the read-back, as a
// project of the new name that "cannot be opened".
TEST_F(SaveSize, ASaveLargerThanAProjectMayHoldIsRefusedBeforeItIsWritten)
{
    const auto photo = project.timeline->resourceItems().front();
    HLTimelineItem::ResourceItems added;
    for (quint32 i = 0; i < 110; ++i)
        added.push_back(TestProject::withThumbnail(*photo, MediaFixtures::noisePng({200, 200}, 100 + i)));
    ASSERT_TRUE(project.timeline->addOutTo(added, QString()));
    QList<Step> steps;
    HLProjectPackage::WriteHooks hooks;
    hooks.beforeStep = [&](Step step) { steps << step; };
    const QString resaved = out.file("Resaved.qlbyprj");
    try {
        HLProjectPackage::write(project.archivedData(), resaved, hooks, nullptr, limits);
        ADD_FAILURE() << "saved";
    } catch (const HLPackageError &error) {
        const QString message = error.message();
        EXPECT_TRUE(message.contains(QStringLiteral("“%1”").arg(resaved))) << error.what();
        EXPECT_TRUE(message.contains("it is too large to save. It would take ")) << error.what();
        EXPECT_TRUE(message.contains("MB, more than the 16.0 MB a project may hold. Remove some photos")) << error.what();
        EXPECT_FALSE(message.contains("cannot be opened")) << error.what();
    }
    // Nothing was made, no media linked.
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(resaved));
    EXPECT_TRUE(leftovers(out.path()).isEmpty()) << leftovers(out.path()).join(",").toStdString();
}

// A project whose one large picture is named in many places saves, and opens again under the
// same limits: the picture is stored once in the table of pictures, and read once.
TEST_F(SaveSize, WhatSavesOpensAgain)
{
    const auto photo = project.timeline->resourceItems().front();
    photo->takeThumbnail(*TestProject::withThumbnail(*photo, thumbnail()));
    ASSERT_TRUE(project.timeline->addOutTo(HLTimelineItem::ResourceItems(70, photo), QString()));
    const QString resaved = out.file("Resaved.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), resaved, {}, nullptr, limits));
    bindProjectPools(resaved);
    EXPECT_NO_THROW(HLProjectPackage::read(resaved, nullptr, nullptr, limits)) << "saved, and refused at its next open";
}

// Ten photos of camera-sized thumbnails, each placed 200 times: each thumbnail is stored once,
// so the project (a few MB) saves as the window saves it, opens and saves again, under the
// program's own limits. It used to be refused as though each slide held a picture of its own.
TEST_F(SaveSize, AFewPhotosPlacedManyTimesSaveOpenAndSaveAgain)
{
    HLTimelineItem::ResourceItems added;
    for (quint32 i = 0; i < 10; ++i) {
        const auto photo = TestProject::importPhoto(media, QImage::fromData(MediaFixtures::noisePng({640, 480}, 40 + i)));
        ASSERT_TRUE(photo);
        for (int placed = 0; placed < 200; ++placed)
            added.push_back(photo);
    }
    ASSERT_TRUE(project.timeline->addOutTo(added, QString()));
    const auto saveAs = [](const HLProjectContents &contents, const QString &path) {
        const QByteArray data =
            HLProjectPackage::archiveForSave(path, true, [&] { return contents.snapshot()->encodedData(); });
        HLProjectPackage::write(data, HLProjectPackage::mediaOf(contents.resourceItems()), path);
        return data;
    };
    const QString saved = out.file("Placed.qlbyprj");
    const QString again = out.file("Again.qlbyprj");
    try {
        const QByteArray data = saveAs(project, saved);
        EXPECT_LT(data.size(), 8 << 20);
        bindProjectPools(saved);
        const HLProjectContents opened = HLProjectPackage::read(saved);
        EXPECT_EQ(opened.timeline->resourceItems().size(), project.timeline->resourceItems().size());
        saveAs(opened, again);
        bindProjectPools(again);
        EXPECT_TRUE(SampleProject::sameProject(HLProjectPackage::read(again), opened));
    } catch (const HLPackageError &error) {
        FAIL() << error.what();
    }
}

// Project data of exactly what a cap lets through saves and opens; past it, by a byte or a
// value, the save refuses it before anything is made and the open refuses it.
TEST_F(SaveSize, DataAtEachCapSavesAndOpensAndPastItIsRefused)
{
    const QByteArray data = project.archivedData();
    const HLArchiveMeasure measure = HLArchiveMeasure::measureOf(data);
    const struct
    {
        const char *name;
        std::function<void(HLProjectPackage::Limits &, quint64 past)> cap;
    } caps[] = {
        {"bytes of data", [&](HLProjectPackage::Limits &l, quint64 past) { l.dataBytes = data.size() - qint64(past); }},
        {"values", [&](HLProjectPackage::Limits &l, quint64 past) { l.archive.values = measure.values - past; }},
        {"texts and pictures", [&](HLProjectPackage::Limits &l, quint64 past) { l.archive.payload = measure.expanded - past; }},
    };
    for (const auto &c : caps) {
        for (const quint64 past : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (past ? ", one past" : ", at the cap"));
            HLProjectPackage::Limits limits;
            c.cap(limits, past);
            const QString path = out.file(QStringLiteral("Capped%1.qlbyprj").arg(past));
            QDir(path).removeRecursively();
            bool saved = false;
            try {
                HLProjectPackage::write(data, path, {}, nullptr, limits);
                saved = true;
                HLProjectPackage::read(path, nullptr, nullptr, limits);
                EXPECT_EQ(past, 0u) << "saved and opened past the cap";
            } catch (const HLPackageError &error) {
                EXPECT_EQ(past, 1u) << (saved ? "opened: " : "saved: ") << error.what();
                EXPECT_FALSE(saved) << error.what();
                EXPECT_TRUE(error.message().contains("too large to save")) << error.what();
            }
        }
    }
    // What the open reads: project data one byte past the cap is refused unread.
    HLProjectPackage::Limits limits;
    limits.dataBytes = data.size() - 1;
    try {
        HLProjectPackage::read(out.file("Capped0.qlbyprj"), nullptr, nullptr, limits);
        ADD_FAILURE() << "opened";
    } catch (const HLPackageError &error) {
        EXPECT_TRUE(error.message().contains("its data is larger than")) << error.what();
    }
}

// The program's own caps, as the open and the save take them when given none: 256 MB of project
// data and two million values once read. A file a byte past the first is refused unread (a
// sparse file, nothing of it made); a measure at the second is let through, one value more not.
TEST_F(SaveSize, TheProgramsOwnCapsAre256MBAndTwoMillionValues)
{
    const QString path = out.file("Sparse.qlbyprj");
    ASSERT_TRUE(QDir().mkpath(path));
    QFile sparse(QDir(path).filePath("ProjectData"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize((qint64(256) << 20) + 1));
    sparse.close();
    try {
        HLProjectPackage::read(path);
        ADD_FAILURE() << "opened";
    } catch (const HLPackageError &error) {
        EXPECT_TRUE(error.message().contains("its data is larger than the 256.0 MB a project may hold")) << error.what();
    }
    const HLProjectPackage::Limits program;
    EXPECT_EQ(program.dataBytes, qint64(256) << 20);
    EXPECT_EQ(program.archive.values, 2'000'000u);
    for (const quint64 values : {quint64(2'000'000), quint64(2'000'001)}) {
        HLArchiveMeasure measure;
        measure.values = values;
        measure.leastBytes = measure.mostBytes = quint64(100) << 20;
        const QString problem = HLKeyedUnarchiver::problemOf(measure, program.archive);
        EXPECT_EQ(problem.isEmpty(), values == 2'000'000) << values << ": " << problem.toStdString();
    }
}

// A project whose texts the archiver itself refuses, past what its file may grow to once read
// (a media named with a text of a million characters, placed 60 times), is refused as too large
// to save, with what the user can do: not as something that cannot be stored.
TEST_F(SaveSize, TheArchiversOwnRefusalIsHeardAsTooLarge)
{
    const auto photo = project.timeline->resourceItems().front();
    QVariantMap info = photo->dicInfo();
    info.insert("Name", QString(1'000'000, QLatin1Char('N')));
    const auto named = std::make_shared<HLResourceItem>(photo->enType(), photo->strResourceID(), photo->strHashID(), info);
    ASSERT_TRUE(project.timeline->addOutTo(HLTimelineItem::ResourceItems(60, named), QString()));
    const QString path = out.file("Named.qlbyprj");
    try {
        HLProjectPackage::archiveForSave(path, true, [&] { return project.snapshot()->encodedData(); });
        ADD_FAILURE() << "encoded";
    } catch (const HLPackageError &error) {
        const QString message = error.message();
        EXPECT_TRUE(message.contains("it is too large to save")) << error.what();
        EXPECT_TRUE(message.contains("Remove some photos, clips or titles from it")) << error.what();
        EXPECT_FALSE(message.contains("cannot be stored")) << error.what();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A name as long as a file's name may be (255 bytes) saves and opens; a byte more is refused
// before anything is made.
TEST_F(PackageTest, TheLongestNameSavesAndOneByteMoreIsRefused)
{
    const struct
    {
        QString name;
        bool saves;
    } cases[] = {
        {"a" + QString(123, QChar(0xE9)) + ".qlbyprj", true},   // 255 bytes
        {"ab" + QString(123, QChar(0xE9)) + ".qlbyprj", false}, // 256 bytes
    };
    for (const auto &c : cases) {
        const qsizetype length = QFile::encodeName(c.name).size();
        SCOPED_TRACE(length);
        const QString path = out.file(c.name);
        try {
            HLProjectPackage::write(project.archivedData(), path);
            EXPECT_TRUE(c.saves) << "saved";
            EXPECT_NO_THROW(HLProjectPackage::read(path));
        } catch (const HLPackageError &error) {
            EXPECT_FALSE(c.saves) << error.what();
            EXPECT_TRUE(error.message().contains(QStringLiteral("at most 255 bytes there, and this one has %1").arg(length)))
                << error.what();
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
}

} // namespace

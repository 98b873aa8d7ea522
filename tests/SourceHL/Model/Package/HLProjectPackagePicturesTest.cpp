#include "PackageOpenTest.h"

#include "Platform/Foundation/HLPlistNode.h"
#include "Platform/Foundation/HLPropertyList.h"
#include "Platform/Foundation/HLStoredImage.h"
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLPackageFiles.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "tests/support/HostileArchive.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <zlib.h>

#include <functional>

namespace {

// The keys under which the archive's readers find pictures.
const QStringList kPictureKeys = {QStringLiteral("Thumbnail"), QStringLiteral("kNSCodingThumb")};

// Calls visit on every value stored under a picture key, in the archive's order.
void forEachPicture(plist_t node, const std::function<void(plist_t)> &visit, const QString &key = {})
{
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        hlPlistForEach(node, [&](const QString &entry, plist_t item) { forEachPicture(item, visit, entry); });
        break;
    case PLIST_ARRAY:
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            forEachPicture(plist_array_get_item(node, i), visit);
        break;
    default:
        if (kPictureKeys.contains(key))
            visit(node);
    }
}

// The archive with every picture's bytes given to change.
QByteArray withPictures(const QByteArray &archive, const std::function<QByteArray(const QByteArray &)> &change)
{
    plist_t root = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
    const HLPlistNode owner(root);
    forEachPicture(root, [&](plist_t node) {
        const QByteArray bytes = change(HostileArchive::pictureAt(node));
        plist_set_data_val(node, bytes.constData(), quint64(bytes.size()));
    });
    char *bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    const QByteArray result(bin, qsizetype(length));
    free(bin);
    return result;
}

// Every picture of the archive at each place, as stored; a value there that is neither data
// nor a reference to the table of pictures fails the test.
QList<QByteArray> picturesOf(const QByteArray &archive)
{
    QList<QByteArray> pictures;
    withPictures(archive, [&](const QByteArray &bytes) {
        pictures << bytes;
        return bytes;
    });
    plist_t root = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
    const HLPlistNode owner(root);
    forEachPicture(root, [](plist_t node) {
        EXPECT_TRUE(plist_get_node_type(node) == PLIST_DATA || plist_get_node_type(node) == PLIST_UID);
    });
    return pictures;
}

// How the readers before pictures were kept as stored decoded them: all at once.
QImage decodedAtOnce(QByteArray png)
{
    QBuffer buffer(&png);
    QImageReader reader(&buffer, "PNG");
    return reader.read();
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage comparable(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A project that was never saved encodes each picture once, on the thread that writes the
// archive; the snapshot taken on the main thread encodes none, and saving it again, or
// saving what was opened, encodes none either.
TEST_F(PackageTest, PicturesAreEncodedOnceAndNeverAgain)
{
    const quint64 before = HLStoredImage::encodeCount();
    const auto snapshot = project.snapshot();
    EXPECT_EQ(HLStoredImage::encodeCount(), before);
    const QByteArray data = snapshot->encodedData();
    const quint64 encoded = HLStoredImage::encodeCount() - before;
    EXPECT_GT(encoded, 0u);
    EXPECT_LE(encoded, quint64(picturesOf(data).size()));

    const QString package = out.file("Holiday.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(data, package));
    ASSERT_NO_THROW(HLProjectPackage::write(project.archivedData(), package));
    EXPECT_EQ(HLStoredImage::encodeCount() - before, encoded);

    HLProjectContents opened;
    ASSERT_NO_THROW(opened = HLProjectPackage::read(package));
    bindProjectPools(package);
    ASSERT_NO_THROW(HLProjectPackage::write(opened.archivedData(), out.file("Again.qlbyprj")));
    EXPECT_EQ(HLStoredImage::encodeCount() - before, encoded);
}

// A project written before pictures were kept as stored (here with bytes of another PNG
// writer, each picture at each place, as format version 1 stored them) opens without decoding
// one; each decodes when asked, to what the old reader decoded; saved again, the archive holds
// the same, every picture the bytes it had.
TEST_F(PackageOpen, OlderPackagesOpenLazilyAndResaveTheirPicturesAsTheyAre)
{
    const QByteArray older = HostileArchive::inVersionOne(withPictures(archive, [](const QByteArray &png) {
        QImage image = decodedAtOnce(png);
        image.setText(QStringLiteral("Software"), QStringLiteral("an older writer"));
        return pngOf(image);
    }));
    ASSERT_NE(picturesOf(older), picturesOf(archive));
    replaceData(older);

    const quint64 decoded = HLStoredImage::decodeCount();
    HLProjectContents opened;
    ASSERT_NO_THROW(opened = HLProjectPackage::read(package));
    EXPECT_EQ(HLStoredImage::decodeCount(), decoded);

    const auto items = opened.resourceItems();
    const auto originals = project.resourceItems();
    ASSERT_EQ(items.size(), originals.size());
    const QList<QByteArray> stored = picturesOf(older);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]->strHashID().toStdString());
        const HLStoredImage thumbnail = items[i]->thumbnail();
        if (originals[i]->isAudio()) {
            EXPECT_TRUE(thumbnail.isNull());
            continue;
        }
        EXPECT_TRUE(stored.contains(thumbnail.data()));
        const QImage lazily = thumbnail.image();
        EXPECT_EQ(lazily, decodedAtOnce(thumbnail.data()));
        EXPECT_EQ(comparable(lazily), comparable(originals[i]->thumbnail().image()));
    }
    EXPECT_GT(HLStoredImage::decodeCount(), decoded);

    bindProjectPools(package);
    const quint64 encoded = HLStoredImage::encodeCount();
    const QString again = out.file("Again.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(opened.archivedData(), again));
    EXPECT_EQ(HLStoredImage::encodeCount(), encoded);
    QFile resaved(QDir(again).filePath("ProjectData"));
    ASSERT_TRUE(resaved.open(QIODevice::ReadOnly));
    const QByteArray written = resaved.readAll();
    EXPECT_EQ(picturesOf(written), picturesOf(older));
    EXPECT_EQ(HLPropertyList::dictionaryFromData(HostileArchive::inVersionOne(written)), HLPropertyList::dictionaryFromData(older));
}

// Every picture saved now is PNG data named under its key, decoded at once as the readers
// before did, a photo's or clip's thumbnail the very bytes they wrote for it.
TEST_F(PackageOpen, PackagesSavedNowReadInTheOlderReaders)
{
    const QList<QByteArray> pictures = picturesOf(archive);
    ASSERT_FALSE(pictures.isEmpty());
    for (const QByteArray &png : pictures)
        EXPECT_FALSE(decodedAtOnce(png).isNull());
    int thumbnails = 0;
    for (const auto &item : project.resourceItems()) {
        if (item->thumbnail().isNull())
            continue;
        ++thumbnails;
        EXPECT_TRUE(pictures.contains(pngOf(item->thumbnail().image()))) << item->strHashID().toStdString();
    }
    EXPECT_GT(thumbnails, 0);
}

// The flip of one bit of a picture written to the disk, with its chunk's checksum put right
// or not: the save's read-back refuses it by the archive's hash, and the package stays.
TEST_F(PackageOpen, TheReadBackRefusesAPictureDamagedOnTheDisk)
{
    const auto flipInPixels = [](QByteArray &data, bool fixChecksum) {
        const qsizetype png = data.indexOf("\x89PNG");
        const qsizetype idat = data.indexOf("IDAT", png);
        ASSERT_GT(png, 0);
        ASSERT_GT(idat, png);
        const quint32 length = qFromBigEndian<quint32>(data.constData() + idat - 4);
        data[idat + 4 + length / 2] = char(data[idat + 4 + length / 2] ^ 0x10);
        if (fixChecksum) {
            const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData() + idat), length + 4));
            qToBigEndian<quint32>(crc, data.data() + idat + 4 + length);
        }
    };
    const auto before = treeOf(package);
    for (const bool fixChecksum : {false, true}) {
        SCOPED_TRACE(fixChecksum ? "checksum put right" : "checksum left");
        HLProjectPackage::WriteHooks hooks;
        hooks.flushTree = [&](const QString &folder) {
            QFile file(QDir(folder).filePath("ProjectData"));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray data = file.readAll();
            flipInPixels(data, fixChecksum);
            file.seek(0);
            file.write(data);
            file.close();
            HLPackageFiles::flushTree(folder);
        };
        try {
            HLProjectPackage::write(project.archivedData(), package, hooks);
            ADD_FAILURE() << "the damaged save was taken";
        } catch (const HLPackageError &error) {
            EXPECT_TRUE(error.message().contains("did not read back")) << error.message().toStdString();
        }
        EXPECT_EQ(treeOf(package), before);
    }
}

} // namespace

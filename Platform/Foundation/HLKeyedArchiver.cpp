/*
 * Builds a libplist dictionary tree from the encode calls of HLCoding objects and writes it as a
 * binary property list. Private keeps a stack of containers; every encode writes into back(), and
 * a dotted path is kept only for error text. Pictures are placed as UID nodes and listed.
 * encodedData() measures the whole tree against the reader's limits, gives each picture its table
 * entry, appends the bytes and serialises. A measuring archiver instead feeds each value to an
 * HLArchiveTally and drops it, so it keeps nothing. Each refused value throws HLArchiveError.
 */
#include "Platform/Foundation/HLKeyedArchiver.h"

#include "Platform/Foundation/HLArchiveError.h"
#include "Platform/Foundation/HLArchiveFormat.h"
#include "Platform/Foundation/HLArchiveTooLarge.h"
#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLCodingRegistry.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Foundation/HLPlistNesting.h"
#include "Platform/Foundation/HLPlistNode.h"

#include <QFile>
#include <QSize>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>

using namespace HLArchiveFormat;

struct HLKeyedArchiver::Private
{
    // A picture's place, pointed at its entry in the table when the archive is written.
    struct Picture
    {
        // The UID node whose value measure sets to the picture's table entry.
        plist_t node;
        HLStoredImage picture;
        // The dotted place of the picture, kept for the error in case it fails to encode later.
        QString where;
    };

    HLPlistNode root{plist_new_dict()};
    plist_t pictureTable = nullptr;  // each picture once, in the order first placed
    std::vector<plist_t> containers; // back() is the container being written
    qsizetype dictionaryValues = 0;  // written so far of the dictionary being written
    QStringList path;
    std::vector<Picture> pictures;
    // Set for an archiver that measures: each value is measured when it is complete, then dropped.
    std::unique_ptr<HLArchiveTally> tally;
    bool encoded = false;

    // The dotted place of key under the containers entered, for error text only: path ["scene"]
    // with key "title" gives "scene.title".
    QString where(const QString &key) const
    {
        QStringList full = path;
        full << key;
        return full.join(QLatin1Char('.'));
    }

    [[noreturn]] void fail(const QString &key, const QString &what) const { failAt(where(key), what); }

    [[noreturn]] static void failAt(const QString &place, const QString &what)
    {
        throw HLArchiveError(QStringLiteral("cannot archive %1: %2").arg(place, what), what);
    }

    // Nesting below the root container, counting the container about to be entered.
    void checkDepth(const QString &key, int extra = 1) const
    {
        // containers.size() minus one is the depth below the top dictionary, which sits at index
        // 0. From the top (size 1), one object gives 0 + 1 = 1; the array of encodeObjects plus
        // its objects gives 2.
        if (int(containers.size()) - 1 + extra > HLKeyedArchiver::maximumDepth)
            fail(key, QStringLiteral("nested too deeply"));
    }

    // What the reader takes as a key, and nothing else (the reader refuses the rest).
    void checkKey(const QString &at, const QString &key) const
    {
        if (isReservedKey(key))
            fail(at, QStringLiteral("reserved or empty key"));
        checkText(at, key);
    }

    void checkText(const QString &at, const QString &text) const
    {
        // plist_new_string takes a C string, so any text after a U+0000 would be lost.
        if (text.contains(QChar(0)))
            fail(at, QStringLiteral("string holds U+0000"));
        if (storedBytes(text) > kMaximumStringBytes)
            fail(at, QStringLiteral("string longer than %1 bytes").arg(kMaximumStringBytes));
    }

    void set(const QString &key, HLPlistNode node)
    {
        checkKey(key, key);
        const QByteArray name = key.toUtf8();
        // A measuring archiver counts the key and value against the current container and never
        // inserts them, so node is freed when it leaves scope.
        if (tally) {
            tally->key(name);
            tally->add(node.get());
            tally->dropped(containers.back());
            return;
        }
        // Replacing an entry frees the old value, so pictures listed inside it must be forgotten
        // first. Otherwise measure would set UIDs on freed nodes.
        if (plist_t replaced = plist_dict_get_item(containers.back(), name.constData()))
            forgetPicturesIn(replaced);
        plist_dict_set_item(containers.back(), name.constData(), node.release());
    }

    // The value of a key encoded twice is freed: its pictures are no longer to be filled.
    void forgetPicturesIn(plist_t replaced)
    {
        std::erase_if(pictures, [replaced](const Picture &picture) {
            // A picture belongs to replaced when replaced is its node or one of that node's
            // ancestors, found by climbing parents up to the root.
            for (plist_t node = picture.node; node; node = plist_get_parent(node)) {
                if (node == replaced)
                    return true;
            }
            return false;
        });
    }

    HLPlistNode stringNode(const QString &key, const QString &value) const
    {
        checkText(key, value);
        if (tally) {
            // Measured now: a dictionary's texts are not held, each copied, until it is complete.
            tally->string(value.toUtf8());
            // The UID takes the string's place in the tree that set counts; the text itself has
            // already been counted.
            return HLPlistNode(plist_new_uid(0));
        }
        return HLPlistNode(plist_new_string(value.toUtf8().constData()));
    }

    // The signed value is kept as its unsigned bit pattern: -1 is written as 2^64 − 1.
    static HLPlistNode integerNode(qint64 value) { return HLPlistNode(plist_new_uint(quint64(value))); }

    HLPlistNode sizeNode(QSizeF value) const
    {
        HLPlistNode node(plist_new_dict());
        plist_dict_set_item(node.get(), kClass, plist_new_string(kSizeClass));
        plist_dict_set_item(node.get(), kWidth, plist_new_real(value.width()));
        plist_dict_set_item(node.get(), kHeight, plist_new_real(value.height()));
        return node;
    }

    HLPlistNode colorNode(const QString &key, const QColor &value) const
    {
        if (!value.isValid())
            fail(key, QStringLiteral("invalid colour"));
        // Converted to RGB so that a colour held in another spec is still written as red, green,
        // blue and alpha fractions.
        const QColor rgb = value.toRgb();
        HLPlistNode node(plist_new_dict());
        plist_dict_set_item(node.get(), kClass, plist_new_string(kColorClass));
        plist_dict_set_item(node.get(), kRed, plist_new_real(rgb.redF()));
        plist_dict_set_item(node.get(), kGreen, plist_new_real(rgb.greenF()));
        plist_dict_set_item(node.get(), kBlue, plist_new_real(rgb.blueF()));
        plist_dict_set_item(node.get(), kAlpha, plist_new_real(rgb.alphaF()));
        return node;
    }

    // The null picture is empty data in its place; any other a reference to its entry in the
    // table of pictures, made when the archive is written: a picture in many places is stored
    // once, and read once.
    HLPlistNode imageNode(const QString &key, const HLStoredImage &value)
    {
        if (value.isNull())
            return HLPlistNode(plist_new_data("", 0));
        // The UID stays 0 until measure sets it to the table entry.
        HLPlistNode node(plist_new_uid(0));
        // A measuring archiver encodes the picture and counts its bytes now, so an unencodable
        // picture also fails when measuring.
        if (tally)
            tally->picture(pictureBytes(where(key), value));
        else
            pictures.push_back({node.get(), value, where(key)});
        return node;
    }

    // The bytes a picture is stored as (none for the null picture), encoded if it has none yet.
    static QByteArray pictureBytes(const QString &place, const HLStoredImage &picture)
    {
        const QByteArray png = picture.data();
        // Empty bytes from a non-null picture mean that encoding it to PNG failed.
        if (png.isEmpty() && !picture.isNull())
            failAt(place, QStringLiteral("picture cannot be written as PNG"));
        return png;
    }

    // The measure of the archive as encodedData() is to write it, and the table of pictures it
    // is to hold: each picture once in the order first placed, encoded if it has no bytes yet,
    // its places pointed at its entry (a measuring archiver keeps no pictures).
    HLArchiveMeasure measure(std::vector<QByteArray> &table) const
    {
        // Copying the tally leaves the archiver's own counts untouched, so measure() can run again
        // with the same result.
        HLArchiveTally whole = tally ? *tally : HLArchiveTally();
        for (const Picture &picture : pictures) {
            const QByteArray png = pictureBytes(picture.where, picture.picture);
            const quint64 entry = whole.picture(png);
            // An entry equal to the table's size is a picture not yet in the table, so it is
            // appended. When the tally returns an earlier entry, only the UID is pointed at it.
            if (entry == table.size())
                table.push_back(png);
            // The UID is set even when only measuring, so the tree that is counted holds each
            // picture's real entry.
            plist_set_uid_val(picture.node, entry);
        }
        whole.pictureTable(pictureTable);
        whole.add(root.get());
        return whole.measure();
    }

    HLPlistNode valueNode(const QString &key, const QVariant &value, int depth)
    {
        // What the reader would refuse.
        if (++dictionaryValues > kMaximumDictionaryValues)
            fail(key, QStringLiteral("more than %1 values in one dictionary").arg(kMaximumDictionaryValues));
        if (value.typeId() == qMetaTypeId<HLStoredImage>())
            return imageNode(key, value.value<HLStoredImage>());
        switch (value.typeId()) {
        case QMetaType::Bool:
            return HLPlistNode(plist_new_bool(value.toBool()));
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return integerNode(value.toLongLong());
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Values above qint64's maximum are refused rather than wrapped into negative numbers
            // by integerNode.
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                fail(key, QStringLiteral("integer out of range"));
            return integerNode(qint64(value.toULongLong()));
        case QMetaType::Float:
            return HLPlistNode(plist_new_real(double(value.toFloat())));
        case QMetaType::Double:
            return HLPlistNode(plist_new_real(value.toDouble()));
        case QMetaType::QString:
            return stringNode(key, value.toString());
        case QMetaType::QSize:
        case QMetaType::QSizeF:
            return sizeNode(value.toSizeF());
        case QMetaType::QColor:
            return colorNode(key, value.value<QColor>());
        case QMetaType::QImage:
            return imageNode(key, value.value<QImage>());
        case QMetaType::QVariantList: {
            // A list counts as one more level, checked before any of its items is built.
            if (depth + 1 > HLKeyedArchiver::maximumDepth)
                fail(key, QStringLiteral("nested too deeply"));
            HLPlistNode node(plist_new_array());
            const QVariantList list = value.toList();
            for (qsizetype i = 0; i < list.size(); ++i)
                plist_array_append_item(
                    node.get(),
                    valueNode(QStringLiteral("%1[%2]").arg(key).arg(i), list[i], depth + 1).release());
            return node;
        }
        case QMetaType::QVariantMap:
            return mapNode(key, value.toMap(), depth + 1);
        default:
            fail(key, QStringLiteral("unsupported value type %1")
                          .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "(invalid)")));
        }
    }

    HLPlistNode mapNode(const QString &key, const QVariantMap &map, int depth)
    {
        if (depth > HLKeyedArchiver::maximumDepth)
            fail(key, QStringLiteral("nested too deeply"));
        HLPlistNode node(plist_new_dict());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // The entry's place, such as "colors.accent", names it in any error raised by its own
            // value.
            const QString entry = key + QLatin1Char('.') + it.key();
            checkKey(entry, it.key());
            plist_dict_set_item(node.get(), it.key().toUtf8().constData(),
                                valueNode(entry, it.value(), depth).release());
        }
        return node;
    }

    HLPlistNode objectNode(HLKeyedArchiver &archiver, const QString &key, const HLCoding &object)
    {
        const QString className = object.className();
        if (!HLCodingRegistry::isRegistered(className))
            fail(key, QStringLiteral("class \"%1\" is not registered").arg(className));
        HLPlistNode node(plist_new_dict());
        plist_dict_set_item(node.get(), kClass, plist_new_string(className.toUtf8().constData()));
        {
            // set writes into containers.back(), so entered must make node the current container,
            // with key on the path, while the object encodes itself into it.
            const HLPlistNesting entered(containers, node.get(), path, key);
            object.encodeWithCoder(archiver);
        }
        return node;
    }
};

HLKeyedArchiver::HLKeyedArchiver()
    : d(std::make_unique<Private>())
{
    // The root holds the archiver name and format version, the top dictionary that receives encode
    // calls, and the picture table that encodedData fills.
    plist_dict_set_item(d->root.get(), kArchiver, plist_new_string(kArchiverName));
    plist_dict_set_item(d->root.get(), kVersion, plist_new_uint(quint64(formatVersion)));
    plist_t top = plist_new_dict();
    plist_dict_set_item(d->root.get(), kTop, top);
    d->pictureTable = plist_new_array();
    plist_dict_set_item(d->root.get(), kPictures, d->pictureTable);
    // top is the bottom of the container stack, and checkDepth counts from it.
    d->containers.push_back(top);
}

HLKeyedArchiver::~HLKeyedArchiver() = default;
HLKeyedArchiver::HLKeyedArchiver(HLKeyedArchiver &&) noexcept = default;
HLKeyedArchiver &HLKeyedArchiver::operator=(HLKeyedArchiver &&) noexcept = default;

void HLKeyedArchiver::encodeInt64(const QString &key, qint64 value)
{
    d->set(key, Private::integerNode(value));
}

void HLKeyedArchiver::encodeDouble(const QString &key, double value)
{
    d->set(key, HLPlistNode(plist_new_real(value)));
}

void HLKeyedArchiver::encodeFloat(const QString &key, float value)
{
    d->set(key, HLPlistNode(plist_new_real(double(value))));
}

void HLKeyedArchiver::encodeBool(const QString &key, bool value)
{
    d->set(key, HLPlistNode(plist_new_bool(value)));
}

void HLKeyedArchiver::encodeString(const QString &key, const QString &value)
{
    d->set(key, d->stringNode(key, value));
}

void HLKeyedArchiver::encodeSize(const QString &key, QSizeF value)
{
    d->set(key, d->sizeNode(value));
}

void HLKeyedArchiver::encodeColor(const QString &key, const QColor &value)
{
    d->set(key, d->colorNode(key, value));
}

void HLKeyedArchiver::encodeImage(const QString &key, const HLStoredImage &value)
{
    d->set(key, d->imageNode(key, value));
}

void HLKeyedArchiver::encodeObject(const QString &key, const std::shared_ptr<const HLCoding> &object)
{
    if (!object) {
        // A null object is written as a dictionary carrying the null class, so it needs no depth
        // check.
        HLPlistNode nil(plist_new_dict());
        plist_dict_set_item(nil.get(), kClass, plist_new_string(kNullClass));
        d->set(key, std::move(nil));
        return;
    }
    d->checkDepth(key);
    d->set(key, d->objectNode(*this, key, *object));
}

void HLKeyedArchiver::encodeObjects(const QString &key,
                                    const std::vector<std::shared_ptr<const HLCoding>> &objects)
{
    d->checkDepth(key, 2);
    HLPlistNode array(plist_new_array());
    for (size_t i = 0; i < objects.size(); ++i) {
        const QString element = QStringLiteral("%1[%2]").arg(key).arg(i);
        // Unlike a single object, a list of records refuses a null item, naming it by index, as in
        // "shots[2]".
        if (!objects[i])
            d->fail(element, QStringLiteral("nil in a list of records"));
        HLPlistNode node;
        {
            // The array becomes the current container without a path entry, so each object nests
            // two levels below the caller, matching the 2 checked above. The index travels in
            // element instead.
            const HLPlistNesting entered(d->containers, array.get());
            node = d->objectNode(*this, element, *objects[i]);
        }
        plist_array_append_item(array.get(), node.release());
    }
    d->set(key, std::move(array));
}

void HLKeyedArchiver::encodeDictionary(const QString &key, const QVariantMap &value)
{
    // The value counter restarts for each dictionary. Its depth starts at the current container
    // count, so a map at the top counts as depth 1.
    d->dictionaryValues = 0;
    d->set(key, d->mapNode(key, value, int(d->containers.size())));
}

HLKeyedArchiver HLKeyedArchiver::measuring()
{
    HLKeyedArchiver archiver;
    // The tally alone marks this archiver as measuring: every set then counts the value and drops
    // it.
    archiver.d->tally = std::make_unique<HLArchiveTally>();
    return archiver;
}

HLArchiveMeasure HLKeyedArchiver::measure() const
{
    // encodedData has already filled the picture table that measure counts.
    HL_ASSERT(!d->encoded, "an archiver is measured before it is encoded");
    std::vector<QByteArray> table;
    return d->measure(table);
}

QByteArray HLKeyedArchiver::encodedData() const
{
    HL_ASSERT(!d->tally, "a measuring archiver keeps nothing to encode");
    HL_ASSERT(!d->encoded, "an archiver is encoded once");
    d->encoded = true;
    // Whatever is written opens again: the reader's limits on what a file expands to hold here
    // too, judged from what the archive holds before any picture is copied into it or it is written.
    std::vector<QByteArray> table;
    const QString problem = HLKeyedUnarchiver::problemOf(d->measure(table), HLKeyedUnarchiver::Limits());
    if (!problem.isEmpty())
        throw HLArchiveTooLarge(QStringLiteral("cannot archive: %1").arg(problem));
    // The bytes are appended in the order measure gave out entries, so each UID's value is its
    // index in this array.
    for (const QByteArray &png : table)
        plist_array_append_item(d->pictureTable, plist_new_data(png.constData(), quint64(png.size())));
    char *bytes = nullptr;
    uint32_t length = 0;
    // On failure bytes stays null, which is what the test below checks; on success the buffer is
    // copied and then freed.
    plist_to_bin(d->root.get(), &bytes, &length);
    if (!bytes)
        throw HLArchiveError(QStringLiteral("cannot archive: the property list could not be written"));
    QByteArray data(bytes, qsizetype(length));
    std::free(bytes);
    return data;
}

QByteArray HLKeyedArchiver::writeToFile(const QString &path) const
{
    return writeDataToFile(encodedData(), path);
}

QByteArray HLKeyedArchiver::writeDataToFile(const QByteArray &data, const QString &path)
{
    // Beside the file, then renamed over it: a failed write leaves the old file whole. Written
    // with the system's calls, whose failures keep their reason ("No space left on device").
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    // mkstemp overwrites the XXXXXX in temporary with the name it created, so temporary is the
    // path later renamed or unlinked.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        // errno is saved at once, before building the message can change it.
        const int error = errno;
        throw HLArchiveError(QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))),
                             {}, error);
    }
    ::fchmod(fd, 0644);
    qsizetype done = 0;
    int error = 0;
    // write may take only part of the data or be interrupted. The loop resumes from done, retries
    // on EINTR and stops at the first other error.
    while (done < data.size() && !error) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR)
            error = errno;
    }
    // fsync before rename puts the contents on disk before the name points at them.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is closed even after an error, but only the first error's reason is reported.
    if (::close(fd) != 0 && !error)
        error = errno;
    // rename replaces path in one step, so readers see either the old file or the whole new one.
    if (!error && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    // On any failure the temporary file is removed and the old file is left as it was.
    if (error) {
        ::unlink(temporary.constData());
        throw HLArchiveError(QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))),
                             {}, error);
    }
    return data;
}

void HLKeyedArchiver::archiveRootObject(const QMap<QString, std::shared_ptr<const HLCoding>> &root,
                                        const QString &path)
{
    HLKeyedArchiver archiver;
    // Each entry of root becomes one object under its key in the top dictionary, in QMap's key
    // order. A null value is written as the null class.
    for (auto it = root.cbegin(); it != root.cend(); ++it)
        archiver.encodeObject(it.key(), it.value());
    archiver.writeToFile(path);
}

/*
 * Reads the keyed archives that HLKeyedArchiver writes. fromData() first checks the whole file
 * with HLPlistCheck against size, node and payload limits, then checks the top level (archiver
 * name, format version, root dictionary, optional table of pictures) and starts reading in the
 * root container. Each decode method looks its key up in the container at containers.back(),
 * checks the property-list type and converts the value. Records are built by the HLCodingRegistry
 * factory for their class while HLPlistNesting enters their dictionary, so their own decode calls
 * read inside it. Pictures are cached by property-list node, and every failure throws
 * HLArchiveError naming the dotted path of the value.
 */
#include "Platform/Foundation/HLKeyedUnarchiver.h"

#include "Platform/Foundation/HLArchiveFormat.h"
#include "Platform/Foundation/HLArchiveNewerFormat.h"
#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLBinaryPlist.h"
#include "Platform/Foundation/HLCodingRegistry.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLPlistCheck.h"
#include "Platform/Foundation/HLPlistNesting.h"
#include "Platform/Foundation/HLQuoted.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

using namespace HLArchiveFormat;

namespace {

using Type = HLBinaryPlist::Type;
using Index = HLBinaryPlist::Index;

// Gives the article-prefixed names used in "expected X, found Y" messages; the empty string after
// the switch covers a value outside the enumeration.
QString typeName(Type type)
{
    switch (type) {
    case Type::Boolean: return QStringLiteral("a boolean");
    case Type::Integer: return QStringLiteral("an integer");
    case Type::Real: return QStringLiteral("a real");
    case Type::String: return QStringLiteral("a string");
    case Type::Array: return QStringLiteral("an array");
    case Type::Dictionary: return QStringLiteral("a dictionary");
    case Type::Date: return QStringLiteral("a date");
    case Type::Data: return QStringLiteral("data");
    case Type::Reference: return QStringLiteral("a reference");
    }
    return QString();
}

} // namespace

// Holds the parsed list and the state of the read that the decode methods and record factories
// share through the public unarchiver.
struct HLKeyedUnarchiver::Private
{
    explicit Private(const QByteArray &checked)
        : plist(checked)
    {
    }

    // Built only from bytes that problemOf() has already accepted.
    HLBinaryPlist plist;
    // Version 1 files store each picture in its place and may lack the table; tabled() fails only
    // when a UID actually needs it.
    std::optional<Index> pictureTable; // "$pictures", when the file has one
    // fromData() pushes "$top" first, so containers.size() also serves as the current nesting
    // depth.
    std::vector<Index> containers; // back() is the record being read
    QStringList path;
    QStringList *damagedPictures = nullptr; // set while a caller takes damaged pictures
    // An empty size means no bound, because image() tests largestPicture.isEmpty() before
    // comparing.
    QSize largestPicture;                   // set while a caller bounds them
    // Comes from Options; null means the read is never cancelled.
    const std::atomic<bool> *cancelled = nullptr;
    // Mutable because variant() is const. It counts every value met, nested lists and dictionaries
    // included, and decodeDictionary() resets it to zero.
    mutable qsizetype dictionaryValues = 0; // read so far of the dictionary read whole
    struct Picture
    {
        bool empty = false;
        bool intact = false;
        QSize size;           // when intact
        HLStoredImage stored; // when intact
    };
    // Keyed by the data node, not the place, so several UIDs naming one table entry share one
    // check and one decoding.
    mutable std::unordered_map<Index, Picture> pictures; // by object, once read

    // Called once per record, array element and dictionary key, so a long read stops soon after
    // the flag is set.
    void poll() const
    {
        if (cancelled && cancelled->load())
            throw HLArchiveError(QStringLiteral("cancelled"));
    }

    // Joins the record path and the key with dots; for example, path ["a", "b"] and key "c" give
    // "a.b.c", and an empty path with an empty key gives "(top)".
    QString where(const QString &key) const
    {
        QStringList full = path;
        if (!key.isEmpty())
            full << key;
        return full.isEmpty() ? QStringLiteral("(top)") : full.join(QLatin1Char('.'));
    }

    [[noreturn]] void fail(const QString &key, const QString &what) const
    {
        throw HLArchiveError(QStringLiteral("damaged archive at %1: %2").arg(where(key), what));
    }

    // Looks only in the current record's container, never in the containers around it.
    std::optional<Index> find(const QString &key) const
    {
        return plist.find(containers.back(), key);
    }

    Index present(const QString &key) const
    {
        const std::optional<Index> node = find(key);
        if (!node)
            fail(key, QStringLiteral("missing"));
        return *node;
    }

    // Failure example: a string found under an integer key gives "expected an integer, found a
    // string".
    Index value(const QString &key, Type type, const QString &expected) const
    {
        const Index node = present(key);
        if (plist.type(node) != type)
            fail(key, QStringLiteral("expected %1, found %2").arg(expected, typeName(plist.type(node))));
        return node;
    }

    // The record's or tagged value's class, or "" for none.
    QString className(Index dictionary) const
    {
        const std::optional<Index> node = plist.find(dictionary, QLatin1String(kClass));
        if (!node || plist.type(*node) != Type::String)
            return QString();
        return plist.string(*node);
    }

    // A missing or non-real entry is reported under the key of the outer value, not the entry's
    // own name.
    double real(const QString &key, Index dictionary, const char *entry) const
    {
        const std::optional<Index> node = plist.find(dictionary, QLatin1String(entry));
        if (!node || plist.type(*node) != Type::Real)
            fail(key, QStringLiteral("expected a real"));
        return plist.real(*node);
    }

    // A dictionary value tagged with the given class ("HLSize", "HLColor").
    void tagged(const QString &key, Index node, const char *tag, const QString &expected) const
    {
        if (plist.type(node) != Type::Dictionary || className(node) != QLatin1String(tag))
            fail(key, QStringLiteral("expected %1").arg(expected));
    }

    // Rejects NaN and infinities but allows negative or zero sizes.
    QSizeF size(const QString &key, Index node) const
    {
        tagged(key, node, kSizeClass, QStringLiteral("a size"));
        const double width = real(key, node, kWidth);
        const double height = real(key, node, kHeight);
        if (!std::isfinite(width) || !std::isfinite(height))
            fail(key, QStringLiteral("size out of range"));
        return QSizeF(width, height);
    }

    // The test is written as !(part in range) so that NaN, for which every comparison is false,
    // fails too. Each checked double is narrowed to float for QColor::fromRgbF.
    QColor color(const QString &key, Index node) const
    {
        tagged(key, node, kColorClass, QStringLiteral("a colour"));
        float parts[4];
        const char *names[4] = {kRed, kGreen, kBlue, kAlpha};
        for (int i = 0; i < 4; ++i) {
            const double part = real(key, node, names[i]);
            if (!(part >= 0.0 && part <= 1.0))
                fail(key, QStringLiteral("colour component out of range"));
            parts[i] = float(part);
        }
        return QColor::fromRgbF(parts[0], parts[1], parts[2], parts[3]);
    }

    // The entry of the table of pictures a UID names.
    Index tabled(const QString &key, Index reference) const
    {
        if (!pictureTable)
            fail(key, QStringLiteral("a picture named in a table of pictures the file lacks"));
        const HLBinaryPlist::References entries = plist.items(*pictureTable);
        const quint64 entry = plist.reference(reference);
        if (entry >= entries.count)
            fail(key, QStringLiteral("picture %1 named, of a table of %2").arg(entry).arg(entries.count));
        return entries[entry];
    }

    // The picture's bytes as stored (in its place, or in the table of pictures where its place
    // names it), checked whole; decoded only when someone looks at it. One the file names many
    // times is copied and checked once, and its copies share one decoding: what the read builds
    // of it is what the file's check counted once for each time the file stores it.
    HLStoredImage image(const QString &key, Index place) const
    {
        // A UID sends the lookup to the table of pictures; otherwise the bytes sit in this place
        // (the version 1 layout).
        const Index node = plist.type(place) == Type::Reference ? tabled(key, place) : place;
        if (plist.type(node) != Type::Data)
            fail(key, QStringLiteral("expected a picture, found %1").arg(typeName(plist.type(node))));
        const auto [found, added] = pictures.try_emplace(node);
        Picture &picture = found->second;
        // On first sight only: the PNG is checked whole and its size read, and the decodable
        // picture is kept for every later use of the node.
        if (added) {
            const QByteArray png = plist.data(node);
            picture.empty = png.isEmpty();
            picture.intact = !picture.empty && HLStoredImage::isIntactPNG(png);
            if (picture.intact) {
                picture.size = HLStoredImage::pngSize(png);
                picture.stored = HLStoredImage::fromData(png);
            }
        }
        // Empty data is how a null picture is stored, so it is never reported as damaged or
        // oversize.
        if (picture.empty)
            return HLStoredImage();
        // Larger than any the program writes there: damaged, and not worth decoding.
        const bool oversize = picture.intact && !largestPicture.isEmpty()
                              && (picture.size.width() > largestPicture.width()
                                  || picture.size.height() > largestPicture.height());
        // Oversize is judged at each use rather than cached, because the bound can differ between
        // calls while the cache entry stays. With a bound of 4096 × 4096, a 5000 × 100 picture
        // counts as oversize.
        if (!picture.intact || oversize) {
            // Without a collecting caller a bad picture fails the read. With one, the place's path
            // is recorded and a null picture stands in for it.
            if (!damagedPictures)
                fail(key, oversize ? QStringLiteral("picture larger than %1 × %2")
                                         .arg(largestPicture.width())
                                         .arg(largestPicture.height())
                                   : QStringLiteral("picture cannot be read (its PNG data is damaged)"));
            *damagedPictures << key;
            return HLStoredImage();
        }
        return picture.stored;
    }

    // Where a value of a dictionary sits, spelled out only when it is wanted: a dictionary of
    // many values is read without making a path for each.
    struct Place
    {
        const Place *up = nullptr;
        QString name;         // the dictionary's key path at the top, else an entry's name
        qsizetype index = -1; // an array's element

        // An element adds "[index]" and an entry adds "." and its name passed through hlQuoted.
        // For example, element 2 of a list inside "info" reads as "info.<quoted name>[2]".
        QString text() const
        {
            if (!up)
                return name;
            return index >= 0 ? QStringLiteral("%1[%2]").arg(up->text()).arg(index)
                              : up->text() + QLatin1Char('.') + hlQuoted(name);
        }
    };

    // A string is decoded once however often the file refers to it (HLBinaryPlist keeps it).
    QVariant variant(const Place &at, Index node, int depth) const
    {
        // The count is checked before the type, so lists and dictionaries count as values as well
        // as their contents.
        if (++dictionaryValues > kMaximumDictionaryValues)
            fail(at.text(), QStringLiteral("more than %1 values in one dictionary").arg(kMaximumDictionaryValues));
        const Type type = plist.type(node);
        switch (type) {
        case Type::Boolean:
            return plist.boolean(node);
        case Type::Integer:
            return qint64(plist.integer(node));
        case Type::Real:
            return plist.real(node);
        case Type::String:
            return plist.string(node);
        // Pictures in place and UIDs naming the table both become an HLStoredImage.
        case Type::Data:
        case Type::Reference:
            return QVariant::fromValue(image(at.text(), node));
        case Type::Array: {
            // A list is one level deeper than its dictionary, matching the depth that map() checks
            // for nested dictionaries.
            if (depth + 1 > HLKeyedArchiver::maximumDepth)
                fail(at.text(), QStringLiteral("nested too deeply"));
            QVariantList list;
            const HLBinaryPlist::References items = plist.items(node);
            list.reserve(qsizetype(items.count));
            for (quint64 i = 0; i < items.count; ++i) {
                poll();
                // list.size() before the append equals i, so the element index in the path is the
                // element's position.
                list << variant(Place{&at, QString(), list.size()}, items[i], depth + 1);
            }
            return list;
        }
        case Type::Dictionary: {
            const QString tag = className(node);
            // Dictionaries tagged as sizes or colours turn back into QSizeF and QColor instead of
            // nested maps.
            if (tag == QLatin1String(kSizeClass))
                return size(at.text(), node);
            if (tag == QLatin1String(kColorClass))
                return color(at.text(), node);
            // Any other "$class" entry, including nil or a non-string one, marks a record, which
            // an info dictionary may not hold.
            if (plist.find(node, QLatin1String(kClass)))
                fail(at.text(), QStringLiteral("unexpected record in a dictionary"));
            return map(at, node, depth + 1);
        }
        default:
            // Dates and any other types fail here, since the writer stores none of them in a
            // dictionary.
            fail(at.text(), QStringLiteral("%1 is not a value a dictionary may hold").arg(typeName(type)));
        }
    }

    // Keys and values are parallel reference lists of the same dictionary, read pair by pair.
    QVariantMap map(const Place &at, Index node, int depth) const
    {
        if (depth > HLKeyedArchiver::maximumDepth)
            fail(at.text(), QStringLiteral("nested too deeply"));
        QVariantMap result;
        const HLBinaryPlist::References keys = plist.keys(node);
        const HLBinaryPlist::References values = plist.values(node);
        for (quint64 i = 0; i < keys.count; ++i) {
            poll();
            const QString entry = plist.string(keys[i]);
            const Place inside{&at, entry};
            // The writer never stores one: the project could not be saved again.
            if (isReservedKey(entry))
                fail(inside.text(), QStringLiteral("reserved or empty key"));
            result.insert(entry, variant(inside, values[i], depth));
        }
        return result;
    }

    // Checks run in this order: dictionary type, class name, nil, depth, registered factory, then
    // construction. Nil is accepted only when optional, and then returns nullptr.
    std::shared_ptr<HLCoding> record(HLKeyedUnarchiver &coder, const QString &key, Index node, bool optional)
    {
        poll();
        if (plist.type(node) != Type::Dictionary)
            fail(key, QStringLiteral("expected a record, found %1").arg(typeName(plist.type(node))));
        const QString name = className(node);
        if (name.isEmpty())
            fail(key, QStringLiteral("expected a record"));
        if (name == QLatin1String(kNullClass)) {
            if (!optional)
                fail(key, QStringLiteral("nil where a record is required"));
            return nullptr;
        }
        // Compared before the record is entered, so containers may hold at most maximumDepth + 1
        // dictionaries, the root included.
        if (int(containers.size()) > HLKeyedArchiver::maximumDepth)
            fail(key, QStringLiteral("nested too deeply"));
        const HLCodingRegistry::Factory factory = HLCodingRegistry::factory(name);
        if (!factory)
            fail(key, QStringLiteral("unknown class \"%1\"").arg(hlQuoted(name)));

        std::shared_ptr<HLCoding> object;
        try {
            // The guard ends with the try block, so by the time the catch reports a refused value
            // the path is back at the parent and the message names this key from outside.
            const HLPlistNesting entered(containers, node, path, key);
            object = factory(coder);
        } catch (const HLAssertionFailure &failure) {
            // A value the record refuses ("wrong para") is a damaged archive, not a program error.
            fail(key, QStringLiteral("value refused by %1 (%2)").arg(name, QString::fromStdString(failure.what())));
        }
        // A factory that returns null is treated as damage too. Exceptions other than
        // HLAssertionFailure pass through unchanged.
        if (!object)
            fail(key, QStringLiteral("%1 could not be decoded").arg(name));
        return object;
    }
};

// Takes bytes already checked; fromData() is the entry point that also checks the top level.
HLKeyedUnarchiver::HLKeyedUnarchiver(const QByteArray &checked)
    : d(std::make_unique<Private>(checked))
{
}

HLKeyedUnarchiver::HLKeyedUnarchiver(HLKeyedUnarchiver &&) noexcept = default;
HLKeyedUnarchiver &HLKeyedUnarchiver::operator=(HLKeyedUnarchiver &&) noexcept = default;
HLKeyedUnarchiver::~HLKeyedUnarchiver() = default;

// The smaller of the absolute cap and a per-byte allowance, so a small file cannot claim a huge
// number of values.
quint64 HLKeyedUnarchiver::Limits::mostValues(quint64 size) const
{
    return std::min(values, valuesPerByte * size);
}

// Like mostValues(), but with a fixed allowance added, so even a tiny file may expand to
// payloadAllowance bytes.
quint64 HLKeyedUnarchiver::Limits::mostPayload(quint64 size) const
{
    return std::min(payload, payloadAllowance + payloadPerByte * size);
}

// Returns an empty string when the data is acceptable. The cheap size and header tests run before
// the full structural check.
QString HLKeyedUnarchiver::problemOf(const QByteArray &data, const Options &options)
{
    const Limits &caps = options.limits;
    if (quint64(data.size()) > caps.fileBytes)
        return QStringLiteral("file too large");
    if (!data.startsWith("bplist00"))
        return QStringLiteral("not a binary property list");
    HLPlistCheck::Limits limits;
    // Four levels beyond the archive's own nesting limit, which the keyed decoding enforces itself
    // at each record, list and dictionary.
    limits.maximumDepth = HLKeyedArchiver::maximumDepth + 4;
    limits.maximumNodes = caps.mostValues(quint64(data.size()));
    limits.maximumPayload = caps.mostPayload(quint64(data.size()));
    limits.maximumString = quint64(kMaximumStringBytes);
    limits.refuseNaN = options.refuseNaN;
    // The writer gives each record and list a place of its own (libplist shares equal values,
    // never a container): one referred to twice would be decoded at each reference. It stores
    // text beyond ASCII as UTF-16: an ASCII string of other bytes would read as text that the
    // writer measures otherwise, in a project that opens and cannot be saved.
    limits.refuseSharedContainers = true;
    limits.refuseBytesPastAscii = true;
    limits.cancelled = options.cancelled;
    return HLPlistCheck::checkBinary(data, limits);
}

// Lets a writer test an archive it has measured against the reader's limits before writing it.
// Per-byte allowances use leastBytes, the smallest file the archive can become, while the
// file-size cap uses mostBytes.
QString HLKeyedUnarchiver::problemOf(const HLArchiveMeasure &measure, const Limits &limits)
{
    const auto megabytes = &HLArchiveMeasure::megabytes;
    // The file is no shorter than leastBytes, whatever the writer stores once.
    if (measure.mostBytes > limits.fileBytes)
        return QStringLiteral("file of up to %1, more than %2").arg(megabytes(measure.mostBytes), megabytes(limits.fileBytes));
    if (measure.values > limits.mostValues(measure.leastBytes))
        return QStringLiteral("%1 values, more than the %2 a file of %3 may hold")
            .arg(measure.values)
            .arg(limits.mostValues(measure.leastBytes))
            .arg(megabytes(measure.leastBytes));
    if (measure.expanded > limits.mostPayload(measure.leastBytes))
        return QStringLiteral("texts and pictures of %1 once read, more than the %2 a file of %3 may hold")
            .arg(megabytes(measure.expanded), megabytes(limits.mostPayload(measure.leastBytes)),
                 megabytes(measure.leastBytes));
    return QString();
}

HLKeyedUnarchiver HLKeyedUnarchiver::fromData(const QByteArray &data, const Options &options)
{
    const QString problem = problemOf(data, options);
    // Cancellation is tested after the check, so a check cut short by cancellation reports
    // "cancelled" rather than the problem it left behind.
    if (options.cancelled && options.cancelled->load())
        throw HLArchiveError(QStringLiteral("cancelled"));
    if (!problem.isEmpty())
        throw HLArchiveError(QStringLiteral("not a project archive: %1").arg(problem));

    HLKeyedUnarchiver coder(data);
    coder.d->cancelled = options.cancelled;
    const HLBinaryPlist &plist = coder.d->plist;
    const Index parsed = plist.top();
    if (plist.type(parsed) != Type::Dictionary)
        throw HLArchiveError(QStringLiteral("not a project archive: top level is not a dictionary"));
    const std::optional<Index> archiver = plist.find(parsed, QLatin1String(kArchiver));
    if (!archiver || plist.type(*archiver) != Type::String || plist.string(*archiver) != QLatin1String(kArchiverName))
        throw HLArchiveError(QStringLiteral("not a project archive: unknown archive format"));
    const std::optional<Index> version = plist.find(parsed, QLatin1String(kVersion));
    if (!version || plist.type(*version) != Type::Integer)
        throw HLArchiveError(QStringLiteral("not a project archive: no format version"));
    const qint64 number = qint64(plist.integer(*version));
    // Newer versions throw the distinct HLArchiveNewerFormat so that callers can tell them apart
    // from damage.
    if (number > HLKeyedArchiver::formatVersion)
        throw HLArchiveNewerFormat(
            QStringLiteral("project archive of a newer format (version %1) than this program reads (%2)")
                .arg(number)
                .arg(HLKeyedArchiver::formatVersion));
    if (number < 1)
        throw HLArchiveError(QStringLiteral("not a project archive: bad format version %1").arg(number));
    const std::optional<Index> top = plist.find(parsed, QLatin1String(kTop));
    if (!top || plist.type(*top) != Type::Dictionary)
        throw HLArchiveError(QStringLiteral("not a project archive: no root dictionary"));
    // Optional; when present it must be an array, since tabled() indexes into it.
    coder.d->pictureTable = plist.find(parsed, QLatin1String(kPictures));
    if (coder.d->pictureTable && plist.type(*coder.d->pictureTable) != Type::Array)
        throw HLArchiveError(QStringLiteral("not a project archive: its table of pictures is no list"));
    // From here on every decode call reads from the root container until a record is entered.
    coder.d->containers.push_back(*top);
    return coder;
}

HLKeyedUnarchiver HLKeyedUnarchiver::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw HLArchiveError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // The size is tested against the default limits before reading, so an oversized file is never
    // loaded into memory; fromData() then applies the default options.
    if (quint64(file.size()) > Limits().fileBytes)
        throw HLArchiveError(QStringLiteral("not a project archive: %1 is too large").arg(path));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw HLArchiveError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return fromData(data);
}

bool HLKeyedUnarchiver::contains(const QString &key) const
{
    return d->find(key).has_value();
}

qint64 HLKeyedUnarchiver::decodeInt64(const QString &key)
{
    return qint64(d->plist.integer(d->value(key, Type::Integer, QStringLiteral("an integer"))));
}

// Reads the full 64-bit value, then rejects anything outside the int range instead of truncating
// it.
int HLKeyedUnarchiver::decodeInt32(const QString &key)
{
    const qint64 number = decodeInt64(key);
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        d->fail(key, QStringLiteral("integer %1 out of range").arg(number));
    return int(number);
}

double HLKeyedUnarchiver::decodeDouble(const QString &key)
{
    return d->plist.real(d->value(key, Type::Real, QStringLiteral("a real")));
}

float HLKeyedUnarchiver::decodeFloat(const QString &key)
{
    const double number = decodeDouble(key);
    // Infinities and NaN pass as they are; only finite values beyond the float range fail, e.g.
    // 1e39. Any other value is rounded to the nearest float.
    if (std::isfinite(number) && std::fabs(number) > double(std::numeric_limits<float>::max()))
        d->fail(key, QStringLiteral("real %1 out of range").arg(number));
    return float(number);
}

float HLKeyedUnarchiver::decodeFiniteFloat(const QString &key)
{
    const float number = decodeFloat(key);
    if (!std::isfinite(number))
        d->fail(key, QStringLiteral("expected a finite number"));
    return number;
}

bool HLKeyedUnarchiver::decodeBool(const QString &key)
{
    return d->plist.boolean(d->value(key, Type::Boolean, QStringLiteral("a boolean")));
}

QString HLKeyedUnarchiver::decodeString(const QString &key)
{
    return d->plist.string(d->value(key, Type::String, QStringLiteral("a string")));
}

QSizeF HLKeyedUnarchiver::decodeSize(const QString &key)
{
    return d->size(key, d->value(key, Type::Dictionary, QStringLiteral("a size")));
}

QColor HLKeyedUnarchiver::decodeColor(const QString &key)
{
    return d->color(key, d->value(key, Type::Dictionary, QStringLiteral("a colour")));
}

HLStoredImage HLKeyedUnarchiver::decodeImage(const QString &key)
{
    // Without a collecting caller, a damaged picture throws.
    return d->image(key, d->present(key));
}

// damaged must point to a bool. The bound on picture size is left as it stands, empty outside
// decodeDictionary(), and the guard clears the collector even when image() throws.
HLStoredImage HLKeyedUnarchiver::decodeImage(const QString &key, bool *damaged)
{
    const Index node = d->present(key);
    QStringList found;
    d->damagedPictures = &found;
    const auto noLongerFound = qScopeGuard([this] { d->damagedPictures = nullptr; });
    const HLStoredImage picture = d->image(key, node); // throws only for what is no picture
    *damaged = !found.isEmpty();
    return picture;
}

QVariantMap HLKeyedUnarchiver::decodeDictionary(const QString &key)
{
    const Index node = d->value(key, Type::Dictionary, QStringLiteral("a dictionary"));
    // A "$class" entry means a record or a tagged size or colour, not an info dictionary.
    if (d->plist.find(node, QLatin1String(kClass)))
        d->fail(key, QStringLiteral("expected a dictionary"));
    d->dictionaryValues = 0;
    // The dictionary starts at the current record depth, so its nesting adds to that of the
    // records around it.
    return d->map(Private::Place{nullptr, key}, node, int(d->containers.size()));
}

// Collected paths begin with "key." and have that prefix removed; for key "info", a damaged
// "info.x" is reported as "x". Both state members are reset whether or not decoding throws.
QVariantMap HLKeyedUnarchiver::decodeDictionary(const QString &key, QStringList *damagedPictures, QSize largest)
{
    QStringList found;
    d->damagedPictures = &found;
    d->largestPicture = largest;
    QVariantMap result;
    try {
        result = decodeDictionary(key);
    } catch (...) {
        d->damagedPictures = nullptr;
        d->largestPicture = QSize();
        throw;
    }
    d->damagedPictures = nullptr;
    d->largestPicture = QSize();
    for (const QString &entry : std::as_const(found))
        *damagedPictures << entry.mid(key.size() + 1);
    return result;
}

std::shared_ptr<HLCoding> HLKeyedUnarchiver::decodeCoding(const QString &key, bool optional)
{
    // A missing key with optional set gives nullptr, just as a stored nil does in record().
    const std::optional<Index> node = d->find(key);
    if (!node) {
        if (optional)
            return nullptr;
        d->fail(key, QStringLiteral("missing"));
    }
    return d->record(*this, key, *node, optional);
}

std::vector<std::shared_ptr<HLCoding>> HLKeyedUnarchiver::decodeCodings(const QString &key)
{
    const Index array = d->value(key, Type::Array, QStringLiteral("a list of records"));
    // The list counts as a level, so its records start one level deeper.
    if (int(d->containers.size()) + 1 > HLKeyedArchiver::maximumDepth)
        d->fail(key, QStringLiteral("nested too deeply"));
    std::vector<std::shared_ptr<HLCoding>> list;
    const HLBinaryPlist::References items = d->plist.items(array);
    list.reserve(items.count);
    // The array itself counts as a level of nesting, like when it was written.
    const HLPlistNesting entered(d->containers, array);
    for (quint64 i = 0; i < items.count; ++i)
        list.push_back(d->record(*this, QStringLiteral("%1[%2]").arg(key).arg(list.size()), items[i], false));
    return list;
}

// Lets callers reject a decoded record of an unexpected class with the same damaged-archive
// message and the current path.
void HLKeyedUnarchiver::failWrongClass(const QString &key, const HLCoding &object) const
{
    d->fail(key, QStringLiteral("unexpected class \"%1\"").arg(object.className()));
}

QMap<QString, std::shared_ptr<HLCoding>> HLKeyedUnarchiver::unarchiveRootObject(const QString &path)
{
    HLKeyedUnarchiver coder = fromFile(path);
    QMap<QString, std::shared_ptr<HLCoding>> root;
    // Every key name is gathered first; each entry is then decoded as optional, so nil entries are
    // left out and any other failure ends the whole read.
    QStringList keys;
    const Index top = coder.d->containers.back();
    const HLBinaryPlist::References names = coder.d->plist.keys(top);
    for (quint64 i = 0; i < names.count; ++i)
        keys << coder.d->plist.string(names[i]);
    for (const QString &key : keys) {
        if (auto object = coder.decodeCoding(key, true))
            root.insert(key, std::move(object));
    }
    return root;
}

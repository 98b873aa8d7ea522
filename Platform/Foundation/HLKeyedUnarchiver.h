#pragma once

#include "Platform/Foundation/HLArchiveError.h"
#include "Platform/Foundation/HLArchiveMeasure.h"
#include "Platform/Foundation/HLCoding.h"
#include "Platform/Foundation/HLStoredImage.h"

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <vector>

// Reads a keyed archive written by HLKeyedArchiver. The unarchiver starts in the root
// container; decodeObject() enters the record's container and calls the factory registered
// for its "$class". Every call checks presence, type and range: a missing key, a value of
// another type, an unknown class, a foreign, damaged or newer file throws HLArchiveError
// naming the key path (a newer file HLArchiveNewerFormat, which the user is told apart from
// damage). Optional keys are tested with contains() first.
//
//     HLKeyedUnarchiver coder = HLKeyedUnarchiver::fromFile(path);
//     auto sizer = coder.decodeObject<HLRenderSizer>("kNSCodingRenderSizer");
class HLKeyedUnarchiver
{
public:
    // What a file may cost once read. The program's values: no project comes near the first;
    // a photo takes about 30 KB (camera photos: bench_save_size) and 75 values in slideshow
    // items of 30 photos (213 as a slideshow item of its own), so that about 8,700 photos fit,
    // and what is read stays within a few hundred MB; a photo placed again adds its slide's
    // values and texts (74 values, 212 as an item of its own), its thumbnail being stored once,
    // so that the values' cap comes at about 27,000 such slides (9,400). Within them a file may
    // grow to a value for each of its bytes (the densest projects the program writes, thousands
    // of clips of one song, hold 0.32 values a byte, 0.24 past 65,535 objects; photos 0.01,
    // titles 0.09: bench_open prints them), and its texts and pictures to 16 MB and 32 times its
    // bytes: the writer shares equal values, never a container, and shared keys and template
    // pictures make a project's texts and pictures 13 times its file at most (slides of photos
    // with tiny thumbnails). A file that grows more was shaped to. Tests give smaller limits, to
    // show the same faults with smaller files.
    struct Limits
    {
        quint64 fileBytes = quint64(512) << 20;
        quint64 values = 2'000'000;
        quint64 valuesPerByte = 1;
        quint64 payload = quint64(256) << 20;
        quint64 payloadAllowance = quint64(16) << 20;
        quint64 payloadPerByte = 32;

        // The values a file of size bytes may expand to, and the bytes of their texts and pictures.
        quint64 mostValues(quint64 size) const;
        quint64 mostPayload(quint64 size) const;
    };

    struct Options
    {
        Limits limits;
        // A real that is not a number anywhere in the file is damage (HLArchiveError naming its path).
        bool refuseNaN = false;
        // Polled while the file is checked and its records decoded: once set, reading stops
        // with HLArchiveError("cancelled").
        const std::atomic<bool> *cancelled = nullptr;
    };

    // The file is checked before it is read: no project expands past its limits, nor holds a
    // string of a megabyte, nor refers to
    // one record or list twice, nor holds an ASCII string of other bytes, so such ones are
    // refused without being expanded.
    static HLKeyedUnarchiver fromData(const QByteArray &data, const Options &options);
    static HLKeyedUnarchiver fromData(const QByteArray &data) { return fromData(data, Options()); }
    static HLKeyedUnarchiver fromFile(const QString &path);
    // What fromData would refuse in the file's structure before reading it (empty: nothing).
    static QString problemOf(const QByteArray &data, const Options &options);
    // What fromData would refuse of the file an archiver measured (HLKeyedArchiver::measuring),
    // whatever its size between the measure's bounds (empty: nothing).
    static QString problemOf(const HLArchiveMeasure &measure, const Limits &limits);

    HLKeyedUnarchiver(HLKeyedUnarchiver &&) noexcept;
    HLKeyedUnarchiver &operator=(HLKeyedUnarchiver &&) noexcept;
    ~HLKeyedUnarchiver();

    // Whether the current container holds the key (with any value, nil included).
    bool contains(const QString &key) const;

    qint64 decodeInt64(const QString &key);
    int decodeInt32(const QString &key);
    double decodeDouble(const QString &key);
    // A real that fits a float (infinities and NaN pass through).
    float decodeFloat(const QString &key);
    // A real that fits a float and is a finite number.
    float decodeFiniteFloat(const QString &key);
    bool decodeBool(const QString &key);
    QString decodeString(const QString &key);
    QSizeF decodeSize(const QString &key);
    QColor decodeColor(const QString &key);
    // A picture's data in its place (as format version 1 stored every one) or the entry of
    // the table of pictures its place names. Null for stored empty data; damaged PNG data is
    // an error. The bytes are checked whole, not decoded: the picture is decoded when first
    // asked for, once for all the places that name it.
    HLStoredImage decodeImage(const QString &key);
    // The same, with a damaged picture taken as a null one and *damaged set, for a reader that
    // can make it again.
    HLStoredImage decodeImage(const QString &key, bool *damaged);
    // Integers come back as qint64, reals as double, sizes as QSizeF, pictures as
    // HLStoredImage (which a QVariant also gives as a QImage).
    QVariantMap decodeDictionary(const QString &key);
    // The same, with a damaged picture taken as a null one and its entry's path inside the
    // dictionary ("Thumbnail", "a.b") added to damagedPictures, for a reader that can make it
    // again. A picture stored larger than largest (when given) is damaged, and not decoded.
    QVariantMap decodeDictionary(const QString &key, QStringList *damagedPictures, QSize largest = QSize());

    // A record of class T (or a subclass); nil or absent is an error.
    template <class T>
    std::shared_ptr<T> decodeObject(const QString &key)
    {
        return cast<T>(key, decodeCoding(key, false));
    }
    // A record of class T, or nullptr when the key is absent or holds nil.
    template <class T>
    std::shared_ptr<T> decodeOptionalObject(const QString &key)
    {
        return cast<T>(key, decodeCoding(key, true));
    }
    template <class T>
    std::vector<std::shared_ptr<T>> decodeObjectArray(const QString &key)
    {
        std::vector<std::shared_ptr<T>> list;
        for (auto &object : decodeCodings(key))
            list.push_back(cast<T>(key, std::move(object)));
        return list;
    }

    // Decodes every record of the root container of a file; a non-record value there is an error.
    static QMap<QString, std::shared_ptr<HLCoding>> unarchiveRootObject(const QString &path);

private:
    explicit HLKeyedUnarchiver(const QByteArray &checked);

    std::shared_ptr<HLCoding> decodeCoding(const QString &key, bool optional);
    std::vector<std::shared_ptr<HLCoding>> decodeCodings(const QString &key);
    [[noreturn]] void failWrongClass(const QString &key, const HLCoding &object) const;

    template <class T>
    std::shared_ptr<T> cast(const QString &key, std::shared_ptr<HLCoding> object) const
    {
        if (!object)
            return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed)
            failWrongClass(key, *object);
        return typed;
    }

    struct Private;
    std::unique_ptr<Private> d;
};

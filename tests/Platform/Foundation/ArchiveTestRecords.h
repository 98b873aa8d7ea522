/*
 * Supplies archivable records and test pictures shared by the archive tests. SampleRecord writes
 * one value of each kind under its own key and reads the same keys back, ScriptedRecord hands both
 * directions to functions the test sets, and ChainRecord nests itself to any depth.
 * registerTestRecords registers each class under the string its className returns. samplePicture
 * and noise build images from fixed formulas, so pictures can be compared after a round trip.
 */
#pragma once

#include "Platform/Foundation/HLCoding.h"
#include "Platform/Foundation/HLCodingRegistry.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

// A record holding one value of every kind the archive stores.
struct SampleRecord : HLCoding
{
    qint64 count = 0;
    int rotation = 0;
    double precise = 0;
    float duration = 0;
    bool flag = false;
    QString name;
    QSizeF size;
    QColor color;
    QImage thumb;
    std::shared_ptr<SampleRecord> child;           // may be nil
    std::vector<std::shared_ptr<SampleRecord>> items;
    QVariantMap info;

    QString className() const override { return QStringLiteral("SampleRecord"); }

    void encodeWithCoder(HLKeyedArchiver &coder) const override
    {
        coder.encodeInt64("kNSCodingCount", count);
        coder.encodeInt64("kNSCodingRotation", rotation);
        coder.encodeDouble("kNSCodingPrecise", precise);
        coder.encodeFloat("kNSCodingDuration", duration);
        coder.encodeBool("kNSCodingFlag", flag);
        coder.encodeString("kNSCodingName", name);
        coder.encodeSize("kNSCodingSize", size);
        coder.encodeColor("kNSCodingColor", color);
        coder.encodeImage("kNSCodingThumb", thumb);
        coder.encodeObject("kNSCodingChild", child);
        coder.encodeObjectArray("kNSCodingItems", items);
        coder.encodeDictionary("kNSCodingInfo", info);
    }

    static std::shared_ptr<SampleRecord> initWithCoder(HLKeyedUnarchiver &coder)
    {
        auto record = std::make_shared<SampleRecord>();
        record->count = coder.decodeInt64("kNSCodingCount");
        record->rotation = coder.decodeInt32("kNSCodingRotation");
        record->precise = coder.decodeDouble("kNSCodingPrecise");
        record->duration = coder.decodeFloat("kNSCodingDuration");
        record->flag = coder.decodeBool("kNSCodingFlag");
        record->name = coder.decodeString("kNSCodingName");
        record->size = coder.decodeSize("kNSCodingSize");
        record->color = coder.decodeColor("kNSCodingColor");
        // decodeImage's result is unwrapped here, and only its QImage is kept.
        record->thumb = coder.decodeImage("kNSCodingThumb").image();
        // Decoded as optional, so a child left null when encoding comes back null.
        record->child = coder.decodeOptionalObject<SampleRecord>("kNSCodingChild");
        record->items = coder.decodeObjectArray<SampleRecord>("kNSCodingItems");
        record->info = coder.decodeDictionary("kNSCodingInfo");
        return record;
    }
};

// A record whose archive and decoding are given by the test, to write and read values of
// any kind under any key.
struct ScriptedRecord : HLCoding
{
    // These functions are shared by every ScriptedRecord, so a test sets writer before encoding
    // and reader before decoding. Calling either while it is empty throws std::bad_function_call.
    static inline std::function<void(HLKeyedArchiver &)> writer;
    static inline std::function<void(HLKeyedUnarchiver &)> reader;

    QString className() const override { return QStringLiteral("ScriptedRecord"); }
    void encodeWithCoder(HLKeyedArchiver &coder) const override { writer(coder); }
    static std::shared_ptr<ScriptedRecord> initWithCoder(HLKeyedUnarchiver &coder)
    {
        reader(coder);
        // The returned record carries nothing, and whatever reader decodes stays with the test's
        // function.
        return std::make_shared<ScriptedRecord>();
    }
};

// Nests another of its kind, as deep as asked.
struct ChainRecord : HLCoding
{
    std::shared_ptr<ChainRecord> next;

    QString className() const override { return QStringLiteral("ChainRecord"); }
    void encodeWithCoder(HLKeyedArchiver &coder) const override { coder.encodeObject("kNSCodingNext", next); }
    static std::shared_ptr<ChainRecord> initWithCoder(HLKeyedUnarchiver &coder)
    {
        auto record = std::make_shared<ChainRecord>();
        record->next = coder.decodeOptionalObject<ChainRecord>("kNSCodingNext");
        return record;
    }

    // Builds the chain by prepending, so length n gives n linked records ending in null; for 3,
    // head leads to a second, then a third, then null. Zero or negative length returns null.
    static std::shared_ptr<ChainRecord> chain(int length)
    {
        std::shared_ptr<ChainRecord> head;
        for (int i = 0; i < length; ++i) {
            auto link = std::make_shared<ChainRecord>();
            link->next = head;
            head = link;
        }
        return head;
    }
};

inline void registerTestRecords()
{
    // Each class is registered under the same string its className returns.
    HLCodingRegistry::registerClass<SampleRecord>(QStringLiteral("SampleRecord"));
    HLCodingRegistry::registerClass<ScriptedRecord>(QStringLiteral("ScriptedRecord"));
    HLCodingRegistry::registerClass<ChainRecord>(QStringLiteral("ChainRecord"));
}

// A small picture with every pixel different, partly transparent.
inline QImage samplePicture(QImage::Format format = QImage::Format_ARGB32)
{
    // Drawn in ARGB32 and converted only at the end, so every format starts from the same pixels.
    // Channels stay in range: red reaches 6 * 36 = 216, green 4 * 60 = 240, and alpha falls from
    // 255 to 255 - 10 * 20 = 55 at the far corner. Red varies with x and green with y, so no two
    // pixels match.
    QImage picture(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 36, y * 60, (x * y * 13) % 256, 255 - (x + y) * 20));
    return picture.convertToFormat(format);
}

// A picture of size pixels that no two seeds make alike, and that no PNG makes much smaller.
inline QImage noise(QSize size, quint32 seed)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // A linear congruential step: quint32 arithmetic wraps modulo 2^32, so the sequence
            // depends only on the seed. The seed is taken by value, so the caller's copy is
            // untouched.
            seed = seed * 1664525u + 1013904223u;
            // Each raw 32-bit value becomes one whole ARGB32 pixel, alpha included, which is why
            // the line is written as quint32 words.
            line[x] = seed;
        }
    }
    return picture;
}

/*
 * Builds in-memory fixtures for the timeline tests: image and video resource items carrying a
 * name, format, small thumbnail and resolution, and slideshow and transition template dictionaries
 * keyed by the Quartz keys. A resource's identifier is its type prefix plus the hash, so two
 * fixtures made from one hash share an identifier. Each kind gets a thumbnail of its own solid
 * colour, which lets tests tell them apart.
 */
#include "TimelineFixtures.h"

#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Common/HLQuartzKeys.h"

namespace TimelineFixtures {

std::shared_ptr<HLResourceItem> photo(const QString &hash, double width, double height)
{
    // The resolution is metadata only: no file is written, so a test that reads pixels must save a
    // Source file under the hash's folder itself.
    return std::make_shared<HLResourceItem>(HLResourceTypeImage, QStringLiteral("TI") + hash, hash,
                                            QVariantMap{{"Name", "photo" + hash},
                                                        {"Format", "png"},
                                                        {"Thumbnail", thumb(Qt::green)},
                                                        {"Resolution", QSizeF(width, height)}});
}

std::shared_ptr<HLResourceItem> clip(const QString &hash, float duration, double width, double height)
{
    // The duration is stored as given, zero included; the tests expect no trim for a clip of zero
    // length.
    return std::make_shared<HLResourceItem>(HLResourceTypeVideo, QStringLiteral("TV") + hash, hash,
                                            QVariantMap{{"Name", "clip" + hash},
                                                        {"Format", "mp4"},
                                                        {"Duration", duration},
                                                        {"Thumbnail", thumb(Qt::blue)},
                                                        {"Resolution", QSizeF(width, height)}});
}

QVariantMap slideshowTemplate(const QString &name, Phases phases, bool preferBorder, bool preferBack)
{
    // The seven duration keys take their values from phases, while the count and best duration
    // stay fixed.
    return {
        {kQuartzTypeKey, kQuartzTypeValueSlideshow},
        {kQuartzKeyName, name},
        {kQuartzKeyThumbName, thumb(Qt::yellow)},
        {kQuartzKeyBestCount, 4},
        {kQuartzKeyBestDuration, 12.5},
        {kQuartzKeyDecorationBack, preferBack},
        {kQuartzKeyDecorationBorder, preferBorder},
        {kQuartzKeyDurationTS, phases.ts},
        {kQuartzKeyDurationS, phases.s},
        {kQuartzKeyDurationT, phases.t},
        {kQuartzKeyDurationTA, phases.ta},
        {kQuartzKeyDurationTA2, phases.ta2},
        {kQuartzKeyDurationTB, phases.tb},
        {kQuartzKeyDurationTB2, phases.tb2},
    };
}

QVariantMap transitionTemplate(const QString &name, float best)
{
    return {
        {kQuartzTypeKey, kQuartzTypeValueTransition},
        {kQuartzKeyName, name},
        {kQuartzKeyThumbName, thumb(Qt::cyan)},
        {kQuartzKeyBestDuration, best},
    };
}

QImage thumb(QColor color)
{
    // A 4 × 3 premultiplied picture keeps the fixtures small; the tests check only its colour.
    QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace TimelineFixtures

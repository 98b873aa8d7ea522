/*
 * Reports photos that could not be drawn as they were imported. hlDrawnPhoto reads through the
 * shared photo cache, and on a failure or a warning it passes the reader's message to
 * hlReportUndrawnPhoto, which files it under the photo's source path.
 */
#include "SourceHL/Model/Timeline/HLUndrawnPhotoReport.h"

#include "Platform/Foundation/HLFileReason.h"
#include "Platform/Imaging/PhotoCache.h"
#include "SourceHL/Common/HLUndrawnPhotos.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"

void hlReportUndrawnPhoto(HLUndrawnPhotos *undrawn, const HLResourceItem &photo, const std::function<QString()> &said)
{
    if (!undrawn)
        return;
    const QString file = photo.sourcePath();
    undrawn->report(file, [&] {
        const QString name = photo.imageName();
        // A photo without an image name is listed by its resource identifier.
        return HLUndrawnPhotos::Photo{name.isEmpty() ? photo.strResourceID() : name,
                                      hlReasonOfFileSentence(said(), file)};
    });
}

QImage hlDrawnPhoto(const HLResourceItem &photo, const QString &file, const QRect &region, const QSize &limit,
                    HLUndrawnPhotos *undrawn)
{
    QString error;
    QString warning;
    const QImage picture = PhotoCache::shared().photo(file, region, limit, &error, &warning);
    // A null picture reports the error text; a picture that was read with a warning is still
    // returned, and the warning is reported.
    if (picture.isNull() || !warning.isEmpty())
        hlReportUndrawnPhoto(undrawn, photo, [&] { return picture.isNull() ? error : warning; });
    return picture;
}

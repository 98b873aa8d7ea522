#include "SourceHL/Model/Timeline/HLUndrawnPhotoReport.h"

#include "Platform/Foundation/HLFileReason.h"
#include "SourceHL/Common/HLUndrawnPhotos.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"

void hlReportUndrawnPhoto(HLUndrawnPhotos *undrawn, const HLResourceItem &photo, const QString &said)
{
    if (!undrawn)
        return;
    const QString file = photo.sourcePath();
    const QString name = photo.imageName();
    undrawn->report(file, {name.isEmpty() ? photo.strResourceID() : name, hlReasonOfFileSentence(said, file)});
}

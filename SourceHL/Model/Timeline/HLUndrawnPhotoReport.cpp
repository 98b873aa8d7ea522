#include "SourceHL/Model/Timeline/HLUndrawnPhotoReport.h"

#include "Platform/Foundation/HLFileReason.h"
#include "SourceHL/Common/HLUndrawnPhotos.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"

void hlReportUndrawnPhoto(HLUndrawnPhotos *undrawn, const HLResourceItem &photo, const std::function<QString()> &said)
{
    if (!undrawn)
        return;
    const QString file = photo.sourcePath();
    undrawn->report(file, [&] {
        const QString name = photo.imageName();
        return HLUndrawnPhotos::Photo{name.isEmpty() ? photo.strResourceID() : name,
                                      hlReasonOfFileSentence(said(), file)};
    });
}

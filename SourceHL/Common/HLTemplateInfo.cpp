#include "SourceHL/Common/HLTemplateInfo.h"

#include "Platform/Foundation/HLPropertyList.h"
#include "SourceHL/Common/HLQuartzKeys.h"

bool HLTemplateInfo::remakeThumb(const QVariantMap &dictionary)
{
    if (HLPropertyList::string(dictionary, kQuartzTypeKey) != quartzType())
        return false;
    const HLStoredImage thumb = dictionary.value(kQuartzKeyThumbName).value<HLStoredImage>();
    if (thumb.isNull())
        return false;
    m_imgThumb = thumb;
    m_thumbLost = false;
    return true;
}

/*
 * Fills in the name and thumbnail that every kind of template keeps, either from a template's
 * dictionary or from an archive. It writes them back under two archive keys that all kinds share.
 */
#include "SourceHL/Common/HLTemplateInfo.h"

#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Foundation/HLPropertyList.h"
#include "SourceHL/Common/HLQuartzKeys.h"

namespace {

const QString kNSCodingName = QStringLiteral("kNSCodingName");
const QString kNSCodingThumb = QStringLiteral("kNSCodingThumb");

HLStoredImage thumbOf(const QVariantMap &dictionary)
{
    return dictionary.value(kQuartzKeyThumbName).value<HLStoredImage>();
}

} // namespace

void HLTemplateInfo::takeTemplateOf(const QVariantMap &dictionary)
{
    m_strName = HLPropertyList::string(dictionary, kQuartzKeyName);
    m_imgThumb = thumbOf(dictionary);
}

void HLTemplateInfo::encodeTemplate(HLKeyedArchiver &coder) const
{
    coder.encodeString(kNSCodingName, m_strName);
    coder.encodeImage(kNSCodingThumb, m_imgThumb);
}

void HLTemplateInfo::decodeTemplate(HLKeyedUnarchiver &coder)
{
    m_strName = coder.decodeString(kNSCodingName);
    // decodeImage is given the address of m_thumbLost as its out-flag, and that flag is what
    // thumbLost() reports afterwards.
    m_imgThumb = coder.decodeImage(kNSCodingThumb, &m_thumbLost);
}

bool HLTemplateInfo::remakeThumb(const QVariantMap &dictionary)
{
    // A dictionary of another kind is refused before its thumbnail is read, even when its name
    // matches.
    if (HLPropertyList::string(dictionary, kQuartzTypeKey) != quartzType())
        return false;
    const HLStoredImage thumb = thumbOf(dictionary);
    // When the dictionary has no thumbnail, the damaged thumbnail and m_thumbLost are both left as
    // they were.
    if (thumb.isNull())
        return false;
    m_imgThumb = thumb;
    m_thumbLost = false;
    return true;
}

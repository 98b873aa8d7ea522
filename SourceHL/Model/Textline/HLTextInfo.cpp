/*
 * Builds the template description of a title, either for static text or from a template
 * dictionary, and restores it from archives. Decoding refuses any description without a name,
 * since the renderer finds templates by name.
 */
#include "SourceHL/Model/Textline/HLTextInfo.h"

#include "Platform/Foundation/HLArchiveError.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Foundation/HLPropertyList.h"
#include "SourceHL/Common/HLQuartzKeys.h"

#include <QDir>

std::shared_ptr<HLTextInfo> HLTextInfo::staticTextInfo(const QString &resourceFolder)
{
    auto info = std::make_shared<HLTextInfo>();
    info->m_strName = QStringLiteral("Static");
    // A missing file gives a null QImage, not an error.
    info->m_imgThumb = HLStoredImage(QImage(QDir(resourceFolder).filePath(QStringLiteral("StaticText.png"))));
    return info;
}

std::shared_ptr<HLTextInfo> HLTextInfo::textInfoOf(const QVariantMap &dictionary)
{
    // Dictionaries of any other quartz type are not text templates.
    if (HLPropertyList::string(dictionary, kQuartzTypeKey) != kQuartzTypeValueText)
        return nullptr;
    auto info = std::make_shared<HLTextInfo>();
    info->takeTemplateOf(dictionary);
    // A template without a name could never be rendered; the title stays static instead.
    return info->m_strName.isEmpty() ? nullptr : info;
}

QString HLTextInfo::quartzType() const
{
    return kQuartzTypeValueText;
}

void HLTextInfo::encodeWithCoder(HLKeyedArchiver &coder) const
{
    encodeTemplate(coder);
}

std::shared_ptr<HLTextInfo> HLTextInfo::initWithCoder(HLKeyedUnarchiver &coder)
{
    auto info = std::make_shared<HLTextInfo>();
    info->decodeTemplate(coder);
    // Throws instead of returning null, so the whole archive load fails.
    if (info->m_strName.isEmpty())
        throw HLArchiveError(QStringLiteral("HLTextInfo: kNSCodingName is empty"));
    return info;
}

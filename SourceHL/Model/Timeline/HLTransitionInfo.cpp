/*
 * Builds a transition's stored info either from a template dictionary or from a keyed archive, and
 * writes it back to an archive. Both paths fill the shared template fields through the base class,
 * then add the best duration as one float under its own archive key.
 */
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"

#include "Platform/Foundation/HLKeyedArchiver.h"
#include "Platform/Foundation/HLKeyedUnarchiver.h"
#include "Platform/Foundation/HLPropertyList.h"
#include "SourceHL/Common/HLQuartzKeys.h"


std::shared_ptr<HLTransitionInfo> HLTransitionInfo::transitionInfoOf(const QVariantMap &dictionary)
{
    if (HLPropertyList::string(dictionary, kQuartzTypeKey) != kQuartzTypeValueTransition)
        return nullptr;
    auto info = std::make_shared<HLTransitionInfo>();
    info->takeTemplateOf(dictionary);
    // A dictionary with no best-duration entry gives 0.
    info->m_dBestDuration = float(HLPropertyList::number(dictionary, kQuartzKeyBestDuration, 0));
    return info;
}

QString HLTransitionInfo::quartzType() const
{
    return kQuartzTypeValueTransition;
}

void HLTransitionInfo::encodeWithCoder(HLKeyedArchiver &coder) const
{
    encodeTemplate(coder);
    coder.encodeFloat(QStringLiteral("kNSCodingBestDuration"), m_dBestDuration);
}

std::shared_ptr<HLTransitionInfo> HLTransitionInfo::initWithCoder(HLKeyedUnarchiver &coder)
{
    auto info = std::make_shared<HLTransitionInfo>();
    info->decodeTemplate(coder);
    const float duration = coder.decodeFiniteFloat(QStringLiteral("kNSCodingBestDuration"));
    // Any decoded length that is not above 0 becomes 0: -1.5 is stored as 0, and 2.0 stays 2.0.
    info->m_dBestDuration = duration > 0 ? duration : 0.0f;
    return info;
}

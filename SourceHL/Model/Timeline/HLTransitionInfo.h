#pragma once

#include "SourceHL/Common/HLTemplateInfo.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class HLKeyedUnarchiver;

// What a slideshow item keeps of its transition template, by value.
class HLTransitionInfo : public HLTemplateInfo
{
public:
    // Null unless the dictionary's "QuartzType" is "QuartzTypeTransition".
    static std::shared_ptr<HLTransitionInfo> transitionInfoOf(const QVariantMap &dictionary);

    void setStrName(const QString &name) { m_strName = name; }
    // The default transition length in seconds.
    float dBestDuration() const { return m_dBestDuration; }

    QString className() const override { return QStringLiteral("HLTransitionInfo"); }
    void encodeWithCoder(HLKeyedArchiver &coder) const override;
    // A length that is no number is refused, a negative one taken as 0.
    static std::shared_ptr<HLTransitionInfo> initWithCoder(HLKeyedUnarchiver &coder);

protected:
    QString quartzType() const override;

private:
    float m_dBestDuration = 0;
};

#pragma once

#include "SourceHL/Common/HLTemplateInfo.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class HLKeyedUnarchiver;

// What a slideshow item keeps of its slideshow template, by value: the name the renderers
// look the template up by, its thumbnail, and the numbers of its property list. Lengths are
// the template's own (solid) seconds.
class HLSlideshowInfo : public HLTemplateInfo
{
public:
    // Null unless the dictionary's "QuartzType" is "QuartzTypeSlideshow". Absent keys give
    // 0 or false; numbers and flags may be written as strings.
    static std::shared_ptr<HLSlideshowInfo> slideshowInfoOf(const QVariantMap &dictionary);

    void setStrName(const QString &name) { m_strName = name; }
    qint64 iBestCount() const { return m_iBestCount; }
    float dBestDuration() const { return m_dBestDuration; }
    bool bPreferBack() const { return m_bPreferBack; }
    bool bPreferBorder() const { return m_bPreferBorder; }
    float dDuration_T_S() const { return m_dDuration_T_S; }
    float dDuration_S() const { return m_dDuration_S; }
    float dDuration_T() const { return m_dDuration_T; }
    float dDuration_T_A() const { return m_dDuration_T_A; }
    float dDuration_T_A_2() const { return m_dDuration_T_A_2; }
    float dDuration_T_B() const { return m_dDuration_T_B; }
    float dDuration_T_B_2() const { return m_dDuration_T_B_2; }

    QString className() const override { return QStringLiteral("HLSlideshowInfo"); }
    void encodeWithCoder(HLKeyedArchiver &coder) const override;
    // Phase lengths that are no number are refused, negative ones taken as 0.
    static std::shared_ptr<HLSlideshowInfo> initWithCoder(HLKeyedUnarchiver &coder);

protected:
    QString quartzType() const override;

private:
    qint64 m_iBestCount = 0;
    float m_dBestDuration = 0;
    bool m_bPreferBack = false;
    bool m_bPreferBorder = false;
    float m_dDuration_T_S = 0;
    float m_dDuration_S = 0;
    float m_dDuration_T = 0;
    float m_dDuration_T_A = 0;
    float m_dDuration_T_A_2 = 0;
    float m_dDuration_T_B = 0;
    float m_dDuration_T_B_2 = 0;
};

#pragma once

#include "Platform/Foundation/HLCoding.h"
#include "Platform/Foundation/HLStoredImage.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class HLKeyedUnarchiver;

// What a slideshow item keeps of its transition template, by value.
class HLTransitionInfo : public HLCoding
{
public:
    // Null unless the dictionary's "QuartzType" is "QuartzTypeTransition".
    static std::shared_ptr<HLTransitionInfo> transitionInfoOf(const QVariantMap &dictionary);

    QString strName() const { return m_strName; }
    void setStrName(const QString &name) { m_strName = name; }
    const HLStoredImage &imgThumb() const { return m_imgThumb; }
    // Read from a package where the thumbnail was damaged: it is null until made again or dropped.
    bool thumbLost() const { return m_thumbLost; }
    // Takes the thumbnail of the template's dictionary (its template's, by strName) in place
    // of a damaged one; false when the dictionary has none.
    bool remakeThumb(const QVariantMap &dictionary);
    // Leaves a damaged thumbnail out, as if none had been stored.
    void dropThumb()
    {
        m_imgThumb = {};
        m_thumbLost = false;
    }
    // The default transition length in seconds.
    float dBestDuration() const { return m_dBestDuration; }

    QString className() const override { return QStringLiteral("HLTransitionInfo"); }
    void encodeWithCoder(HLKeyedArchiver &coder) const override;
    // A length that is no number is refused, a negative one taken as 0.
    static std::shared_ptr<HLTransitionInfo> initWithCoder(HLKeyedUnarchiver &coder);

private:
    QString m_strName;
    HLStoredImage m_imgThumb;
    bool m_thumbLost = false;
    float m_dBestDuration = 0;
};

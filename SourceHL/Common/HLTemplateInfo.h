#pragma once

#include "Platform/Foundation/HLCoding.h"
#include "Platform/Foundation/HLStoredImage.h"

#include <QString>
#include <QVariantMap>

class HLKeyedArchiver;
class HLKeyedUnarchiver;

// What an item keeps of its template by value, whatever the template's kind (slideshow,
// transition, title): the name the renderers look the template up by, and its thumbnail.
class HLTemplateInfo : public HLCoding
{
public:
    QString strName() const { return m_strName; }
    const HLStoredImage &imgThumb() const { return m_imgThumb; }
    // Read from a package where the thumbnail was damaged: it is null until made again or dropped.
    bool thumbLost() const { return m_thumbLost; }
    // Takes the thumbnail of the template's dictionary (its template's, by strName) in place
    // of a damaged one; false when the dictionary is of another kind of template or has none.
    bool remakeThumb(const QVariantMap &dictionary);
    // Leaves a damaged thumbnail out, as if none had been stored.
    void dropThumb()
    {
        m_imgThumb = {};
        m_thumbLost = false;
    }

protected:
    // The "QuartzType" of the dictionaries of this kind of template.
    virtual QString quartzType() const = 0;
    // The name and thumbnail of a template's dictionary.
    void takeTemplateOf(const QVariantMap &dictionary);
    // The name and thumbnail in an archive, under the keys every kind of template shares.
    void encodeTemplate(HLKeyedArchiver &coder) const;
    void decodeTemplate(HLKeyedUnarchiver &coder);

    QString m_strName;
    HLStoredImage m_imgThumb;
    bool m_thumbLost = false;
};

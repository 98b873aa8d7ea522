#include "Platform/Imaging/FontFaces.h"

#include "Platform/Imaging/FontStandIns.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <algorithm>

namespace FontFaces {

namespace {

// "Nimbus Sans" of "Nimbus Sans [UKWN]": Qt names a family two foundries offer by both.
QString withoutFoundry(const QString &family)
{
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(u']') ? family.left(bracket) : family;
}

// What a font draws in: the family and the style of the face the font configuration gives;
// the same face from two foundries is one face.
QString faceKey(const QFont &font)
{
    const QFontInfo drawn(font);
    return withoutFoundry(drawn.family()) + u'\n' + drawn.styleName();
}

QFont faceFont(const QString &family, const QString &style)
{
    QFont font(family);
    font.setWeight(QFont::Weight(QFontDatabase::weight(family, style)));
    font.setItalic(QFontDatabase::italic(family, style));
    // Weight and slant alone cannot tell "Condensed Bold" from "Bold".
    font.setStyleName(style);
    return font;
}

// The installed family the font configuration serves name with ("Georgia" is served by a
// serif); empty when it only offers its general fallback, which unknown names get.
QString configurationStandIn(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QString substitute = QFontInfo(QFont(name)).family();
    const QString fallback = QFontInfo(QFont(QStringLiteral("-no-such-family-"))).family();
    if (substitute != fallback && QFontDatabase::hasFamily(substitute))
        return substitute;
    return {};
}

// "Bold", "BoldItalic", "Oblique", "Roman", "BoldMT" … after the last "-" of a PostScript name.
std::optional<QFont> postScriptFont(const QString &name)
{
    const qsizetype dash = name.lastIndexOf(u'-');
    if (dash <= 0 || dash == name.size() - 1)
        return std::nullopt;
    const QString family = name.left(dash);
    const QString style = name.mid(dash + 1);
    struct Weight
    {
        const char *word;
        QFont::Weight weight;
    };
    // Longer words first: "SemiBold" is not "Bold", "ExtraLight" not "Light".
    static const Weight weights[] = {{"ExtraLight", QFont::ExtraLight}, {"UltraLight", QFont::ExtraLight},
                                     {"SemiBold", QFont::DemiBold},     {"DemiBold", QFont::DemiBold},
                                     {"ExtraBold", QFont::ExtraBold},   {"UltraBold", QFont::ExtraBold},
                                     {"Thin", QFont::Thin},             {"Light", QFont::Light},
                                     {"Medium", QFont::Medium},         {"Bold", QFont::Bold},
                                     {"Black", QFont::Black},           {"Heavy", QFont::Black}};
    QFont font(family);
    for (const Weight &w : weights) {
        if (style.contains(QLatin1String(w.word), Qt::CaseInsensitive)) {
            font.setWeight(w.weight);
            break;
        }
    }
    font.setItalic(style.contains(QLatin1String("Italic"), Qt::CaseInsensitive)
                   || style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive));
    // Only a family the font configuration knows, itself or through a stand-in.
    if (!QFontDatabase::hasFamily(family) && configurationStandIn(family).isEmpty())
        return std::nullopt;
    return font;
}

std::optional<QFont> lookUp(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Ours before the font configuration's, whose substitutes depend on what else is installed.
    if (const auto standIn = FontStandIns::faceFor(trimmed); standIn && QFontDatabase::hasFamily(standIn->family))
        return faceFont(standIn->family, standIn->style);
    if (QFontDatabase::hasFamily(trimmed))
        return QFont(trimmed);
    // The longest family the name begins with whose style is the rest.
    const QStringList words = trimmed.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype n = words.size() - 1; n > 0; --n) {
        const QString family = words.first(n).join(u' ');
        if (!QFontDatabase::hasFamily(family))
            continue;
        const QString rest = words.sliced(n).join(u' ');
        for (const QString &style : QFontDatabase::styles(family))
            if (style.compare(rest, Qt::CaseInsensitive) == 0)
                return faceFont(family, style);
    }
    return postScriptFont(trimmed);
}

// Titles ask on every frame, from the render threads too.
template<typename Font>
class Remembered
{
public:
    template<typename LookUp>
    Font of(const QString &name, LookUp lookUp)
    {
        {
            const QMutexLocker lock(&m_mutex);
            const auto it = m_known.constFind(name);
            if (it != m_known.cend())
                return *it;
        }
        const Font font = lookUp(name);
        const QMutexLocker lock(&m_mutex);
        m_known.insert(name, font);
        return font;
    }

private:
    QMutex m_mutex;
    QHash<QString, Font> m_known;
};

struct Listing
{
    QStringList names;
    QHash<QString, QString> nameByFace;
};

const Listing &listing()
{
    static const Listing list = [] {
        Listing l;
        QSet<QString> seen;
        for (const QString &offered : QFontDatabase::families()) {
            if (QFontDatabase::isPrivateFamily(offered))
                continue;
            // A family two foundries offer comes as "Nimbus Sans [UKWN]" and "Nimbus Sans [urw]":
            // its faces are listed once, under the family's own name.
            const QString family = withoutFoundry(offered);
            if (seen.contains(family))
                continue;
            seen.insert(family);
            const QString byDefault = faceKey(QFont(family));
            QStringList faces; // the font configuration's order, which puts the plain face anywhere
            for (const QString &style : QFontDatabase::styles(family)) {
                const QString face = faceKey(faceFont(family, style));
                if (l.nameByFace.contains(face))
                    continue;
                const QString name = face == byDefault ? family : family + u' ' + style;
                const auto named = fontOf(name);
                if (!named || faceKey(*named) != face)
                    continue; // the name would draw another face
                faces << name;
                l.nameByFace.insert(face, name);
            }
            // The family's own face first, then its others alphabetically.
            std::sort(faces.begin(), faces.end(), [&family](const QString &a, const QString &b) {
                if ((a == family) != (b == family))
                    return a == family;
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
            l.names << faces;
        }
        return l;
    }();
    return list;
}

} // namespace

QStringList names()
{
    return listing().names;
}

QString nameOf(const QFont &font)
{
    return listing().nameByFace.value(faceKey(font));
}

std::optional<QFont> fontOf(const QString &name)
{
    static Remembered<std::optional<QFont>> known;
    return known.of(name, lookUp);
}

QFont drawnIn(const QString &name)
{
    static Remembered<QFont> known;
    return known.of(name, [](const QString &n) {
        if (const auto face = fontOf(n))
            return *face;
        const QString family = configurationStandIn(n.trimmed());
        return family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    });
}

} // namespace FontFaces

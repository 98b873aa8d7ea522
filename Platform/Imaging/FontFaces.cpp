#include "Platform/Imaging/FontFaces.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>

namespace FontFaces {

namespace {

// What a font draws in: the family and the style of the face the font configuration gives.
QString faceKey(const QFont &font)
{
    const QFontInfo drawn(font);
    return drawn.family() + u'\n' + drawn.styleName();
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
    if (!QFontDatabase::hasFamily(family)) {
        const QString standIn = QFontInfo(QFont(family)).family();
        const QString fallback = QFontInfo(QFont(QStringLiteral("-no-such-family-"))).family();
        if (standIn == fallback)
            return std::nullopt;
    }
    return font;
}

std::optional<QFont> lookUp(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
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

struct Listing
{
    QStringList names;
    QHash<QString, QString> nameByFace;
};

const Listing &listing()
{
    static const Listing list = [] {
        Listing l;
        for (const QString &family : QFontDatabase::families()) {
            if (QFontDatabase::isPrivateFamily(family))
                continue;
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
    // Titles ask on every frame, from the render threads too.
    static QMutex mutex;
    static QHash<QString, std::optional<QFont>> known;
    {
        const QMutexLocker lock(&mutex);
        const auto it = known.constFind(name);
        if (it != known.cend())
            return *it;
    }
    const std::optional<QFont> font = lookUp(name);
    const QMutexLocker lock(&mutex);
    known.insert(name, font);
    return font;
}

} // namespace FontFaces

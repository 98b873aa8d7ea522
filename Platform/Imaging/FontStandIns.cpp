#include "Platform/Imaging/FontStandIns.h"

namespace FontStandIns {

namespace {

struct Family
{
    const char *name; // lower case, without spaces
    const char *standIn;
};

// Longer names first: "timesnewroman" is not "times" with the style "newroman".
constexpr Family kFamilies[] = {
    {"timesnewromanps", "Liberation Serif"}, {"timesnewroman", "Liberation Serif"}, {"times", "Liberation Serif"},
    {"couriernewps", "Liberation Mono"},     {"couriernew", "Liberation Mono"},     {"courier", "Liberation Mono"},
    {"helvetica", "Liberation Sans"},        {"arial", "Liberation Sans"},
};

struct Style
{
    const char *name; // lower case, without spaces
    const char *face;
};

constexpr Style kStyles[] = {
    {"", "Regular"},          {"regular", "Regular"},          {"roman", "Regular"},
    {"bold", "Bold"},         {"italic", "Italic"},            {"oblique", "Italic"},
    {"bolditalic", "Bold Italic"}, {"boldoblique", "Bold Italic"},
};

} // namespace

std::optional<Face> faceFor(const QString &name)
{
    const QString key = name.simplified().remove(u' ').toLower();
    for (const Family &family : kFamilies) {
        if (!key.startsWith(QLatin1String(family.name)))
            continue;
        // "-BoldItalicMT", " Bold Italic", "MT", "PSMT" (the family already took "PS").
        QString rest = key.mid(qsizetype(qstrlen(family.name)));
        if (rest.startsWith(u'-'))
            rest.remove(0, 1);
        if (rest.endsWith(QLatin1String("mt")))
            rest.chop(2);
        for (const Style &style : kStyles)
            if (rest == QLatin1String(style.name))
                return Face{QString::fromLatin1(family.standIn), QString::fromLatin1(style.face)};
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace FontStandIns

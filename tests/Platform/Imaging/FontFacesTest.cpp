#include "Platform/Imaging/FontFaces.h"
#include "Platform/Imaging/FontStandIns.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QSet>

// Every face is listed by a name that draws in that face: the family alone for its default
// face, the family and the style for the others, each family's faces together.
TEST(FontFaces, EveryListedFaceDrawsInItsFace)
{
    const QStringList names = FontFaces::names();
    for (const char *name : {"DejaVu Sans", "DejaVu Sans Bold", "DejaVu Sans Oblique", "DejaVu Serif Bold Italic",
                             "Liberation Serif Italic"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(names.contains(QStringLiteral("DejaVu Sans Book"))); // the default face is the family
    EXPECT_EQ(QStringList(names).removeDuplicates(), 0);
    for (const QString &name : names) {
        const auto font = FontFaces::fontOf(name);
        ASSERT_TRUE(font) << qPrintable(name);
        EXPECT_EQ(FontFaces::nameOf(*font), name);
    }
    // A family's faces in a row: its own face first, the others in alphabetical order.
    for (const QStringList &family : {QStringList{"DejaVu Sans Mono", "DejaVu Sans Mono Bold",
                                                  "DejaVu Sans Mono Bold Oblique", "DejaVu Sans Mono Oblique"},
                                      QStringList{"Liberation Serif", "Liberation Serif Bold",
                                                  "Liberation Serif Bold Italic", "Liberation Serif Italic"}})
        EXPECT_EQ(names.mid(names.indexOf(family.first()), family.size()).join(" | ").toStdString(),
                  family.join(" | ").toStdString());
    // A face two foundries offer ("Nimbus Sans [UKWN]", "Nimbus Sans [urw]") is listed once,
    // by its family's own name.
    QSet<QString> faces;
    for (const QString &name : names) {
        EXPECT_FALSE(name.contains(u'[')) << qPrintable(name);
        const QFontInfo drawn(*FontFaces::fontOf(name));
        const QString face = drawn.family().section(QStringLiteral(" ["), 0, 0) + u'/' + drawn.styleName();
        EXPECT_FALSE(faces.contains(face)) << qPrintable(name) << " draws " << qPrintable(face) << " again";
        faces.insert(face);
    }
    // Fontconfig's aliases add no second name for a face.
    EXPECT_FALSE(names.contains(QStringLiteral("Monospace")));
    EXPECT_EQ(FontFaces::nameOf(QFont(QStringLiteral("Monospace"))), QStringLiteral("DejaVu Sans Mono"));
}

// Stored names of every kind: a family, a face, a PostScript name; a name this system has no
// font for gives none, so the caller keeps its stand-in.
TEST(FontFaces, NamesOfEveryKindFindTheirFace)
{
    const struct
    {
        const char *name;
        const char *family;
        const char *style;
    } cases[] = {
        {"DejaVu Serif", "DejaVu Serif", "Book"},
        {"DejaVu Sans Bold", "DejaVu Sans", "Bold"},
        {"dejavu sans bold oblique", "DejaVu Sans", "Bold Oblique"},
        {"DejaVu Sans Condensed Bold", "DejaVu Sans Condensed", "Condensed Bold"},
        // The fonts templates and projects from elsewhere name, in our faces whatever else
        // (ghostscript's Nimbus, say) the font configuration would put in their place.
        {"Helvetica", "Liberation Sans", "Regular"},
        {"Helvetica-Bold", "Liberation Sans", "Bold"},
        {"Helvetica-Oblique", "Liberation Sans", "Italic"},
        {"Helvetica-BoldOblique", "Liberation Sans", "Bold Italic"},
        {"Helvetica Bold Oblique", "Liberation Sans", "Bold Italic"},
        {"Arial", "Liberation Sans", "Regular"},
        {"ArialMT", "Liberation Sans", "Regular"},
        {"Arial Bold", "Liberation Sans", "Bold"},
        {"Arial-ItalicMT", "Liberation Sans", "Italic"},
        {"Arial-BoldItalicMT", "Liberation Sans", "Bold Italic"},
        {"Times", "Liberation Serif", "Regular"},
        {"Times-Roman", "Liberation Serif", "Regular"},
        {"Times-Bold", "Liberation Serif", "Bold"},
        {"Times-BoldItalic", "Liberation Serif", "Bold Italic"},
        {"Times New Roman", "Liberation Serif", "Regular"},
        {"TimesNewRomanPSMT", "Liberation Serif", "Regular"},
        {"TimesNewRomanPS-ItalicMT", "Liberation Serif", "Italic"},
        {"times new roman bold", "Liberation Serif", "Bold"},
        {"Courier", "Liberation Mono", "Regular"},
        {"Courier-Oblique", "Liberation Mono", "Italic"},
        {"Courier-BoldOblique", "Liberation Mono", "Bold Italic"},
        {"Courier New", "Liberation Mono", "Regular"},
        {"CourierNewPS-BoldMT", "Liberation Mono", "Bold"},
        {"Courier New Italic", "Liberation Mono", "Italic"},
    };
    for (const auto &c : cases) {
        const auto font = FontFaces::fontOf(QString::fromLatin1(c.name));
        ASSERT_TRUE(font) << c.name;
        const QFontInfo drawn(*font);
        EXPECT_EQ(drawn.family(), QString::fromLatin1(c.family)) << c.name;
        EXPECT_EQ(drawn.styleName(), QString::fromLatin1(c.style)) << c.name;
    }
    for (const char *name : {"LucidaGrande", "No Such Face", "NoSuchFamily-Bold", "", "DejaVu Sans Wobbly"})
        EXPECT_FALSE(FontFaces::fontOf(QString::fromLatin1(name))) << name;
}

// Our stand-ins take only the families and faces they match in width and weight: a narrow,
// black, light or other family that begins with the same name is left to the font configuration.
TEST(FontStandIns, OnlyTheirOwnFamiliesAndFaces)
{
    for (const char *name : {"Arial Narrow", "Arial Black", "ArialNarrow-Bold", "Helvetica Neue", "Helvetica-Light",
                             "HelveticaNeue-Bold", "Times Ten", "Courier Prime", "Courier-Heavy", ""})
        EXPECT_FALSE(FontStandIns::faceFor(QString::fromLatin1(name))) << name;
    const auto face = FontStandIns::faceFor(QStringLiteral("  courier   new  bold  "));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->family, QStringLiteral("Liberation Mono"));
    EXPECT_EQ(face->style, QStringLiteral("Bold"));
}

#pragma once

#include <QString>

#include <optional>

// The faces we draw for the fonts that templates and stored projects name but Linux lacks:
// Helvetica and Arial in Liberation Sans, Times and Times New Roman in Liberation Serif,
// Courier and Courier New in Liberation Mono, by family name ("Arial Bold Italic") or
// PostScript name ("Helvetica-BoldOblique", "TimesNewRomanPS-ItalicMT"). Ours, so that a
// project draws the same whatever other fonts (and substitutes for them) a machine has.
namespace FontStandIns {

struct Face
{
    QString family; // "Liberation Sans"
    QString style;  // "Regular", "Bold", "Italic", "Bold Italic"
};

// The face that stands in for name; none when the name is not one of those fonts.
std::optional<Face> faceFor(const QString &name);

} // namespace FontStandIns

#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

// Fonts named by face: a family alone ("DejaVu Sans", the face that family draws in by
// default), a family and one of its styles ("DejaVu Sans Bold"), or a PostScript name
// ("Helvetica-Bold").
namespace FontFaces {

// Every face of the installed families once, by a name that draws in it: the family alone
// for the face the family draws in by default, else the family and the style; each family's
// faces together, its own face first and the others in alphabetical order. A face that
// several families share (fontconfig's aliases, fonts with two family names) is listed under
// the first of them whose name draws it; one that two foundries offer, by its family's name
// without Qt's "[Foundry]".
QStringList names();
// The listed name of the face font draws in; empty when none is listed.
QString nameOf(const QFont &font);
// The font of the face that name names; none when it names no installed family, no face of
// one and no PostScript face. Helvetica, Arial, Times, Courier and their kin are drawn in the
// faces of our own table (FontStandIns), whatever the font configuration would substitute.
std::optional<QFont> fontOf(const QString &name);
// What a text whose font is name is drawn in: the face name names; else the installed family
// the font configuration serves that name with; else the system font.
QFont drawnIn(const QString &name);

} // namespace FontFaces

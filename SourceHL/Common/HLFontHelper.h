#pragma once

#include <QFont>
#include <QString>

// The font of that face and size (points), as FontFaces::drawnIn finds it: a family, a
// family's face ("DejaVu Sans Bold") or a PostScript name ("Helvetica-Bold"); the system font
// of that size when no installed family, nor the font configuration's stand-in for it,
// answers to the name.
QFont hl_fontWithName(const QString &name, double size);

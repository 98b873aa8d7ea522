/*
 * Finds a font face by name through FontFaces::drawnIn, then sets its point size when one is
 * given.
 */
#include "SourceHL/Common/HLFontHelper.h"

#include "Platform/Imaging/FontFaces.h"

QFont hl_fontWithName(const QString &name, double size)
{
    QFont font = FontFaces::drawnIn(name);
    // A size of zero or less keeps the size that drawnIn returned.
    if (size > 0)
        font.setPointSizeF(size);
    return font;
}

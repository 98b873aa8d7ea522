#include "widgets/HLRepaints.h"

#include <QByteArray>
#include <QtGlobal>

namespace HLRepaints {

void setUp()
{
    // Qt reads it once, at the first repaint.
    qputenv("QT_NO_SUBTRACTOPAQUESIBLINGS", QByteArrayLiteral("1"));
}

} // namespace HLRepaints

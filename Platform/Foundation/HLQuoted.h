#pragma once

#include <QString>
#include <QStringView>

// Text from a file or a package as a message may quote it: at most 80 printable characters,
// "…" after a cut, and each character that is not printable (a line break, a control byte) as
// "�", so that a damaged or hostile file can neither flood an alert nor break its lines.
// Reads no further than the cut, however long the text.
QString hlQuoted(QStringView text);

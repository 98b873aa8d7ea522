#pragma once

#include <QStringList>

// File and project names that look like markup (no "/": a file's name holds none): each must
// show as it was typed.
inline QStringList hostileNames()
{
    return {QStringLiteral("<a href=mailto:x>Click me"), QStringLiteral("<b>bold"), QStringLiteral("&amp;"),
            QStringLiteral("<img src=x.png>")};
}

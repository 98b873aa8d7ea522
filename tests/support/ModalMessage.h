#pragma once

#include "tests/support/ShownText.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

// The text and informative text of the message box up on the screen, as the reader sees them,
// closed after reading; empty when none is up.
inline QString takeModalMessage()
{
    auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!alert)
        return QString();
    const QString text = shownText(alert);
    alert->close();
    return text;
}

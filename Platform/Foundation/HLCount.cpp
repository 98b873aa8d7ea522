#include "Platform/Foundation/HLCount.h"

#include <QLocale>

QString hlCount(qint64 count)
{
    // The program speaks English, so its numbers are grouped as English groups them, whatever
    // the system's locale (C, the default of a service, groups nothing).
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(count);
}

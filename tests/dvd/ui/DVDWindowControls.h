#pragma once

#include "dvd/ui/ExportDVDWndCtrl.h"
#include "tests/support/NamedControl.h"

#include <QPushButton>
#include <QTest>

// The DVD tab's controls live on its page, not in a window of its own.
template <class T>
T *control(const ExportDVDWndCtrl &tab, const char *name)
{
    return namedControl<T>(tab.dvdExportView(), name);
}

// The tab renders the menu button's picture of an export, reads the menu's background and looks
// for burners off the main thread, and Start waits for them: true once they have come (within a
// deadline, so that a test never hangs on it).
inline bool tabIsReady(const ExportDVDWndCtrl &tab)
{
    return QTest::qWaitFor([&] { return !tab.isPreparing(); }, 10000);
}

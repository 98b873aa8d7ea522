#pragma once

#include "dvd/ui/ExportDVDWndCtrl.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "export/ui/ExportWndCtrl.h"
#include "Frameworks/Trevanel/DVDBurnDevice.h"
#include "tests/support/NamedControl.h"

#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>
#include <vector>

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

using Devices = std::vector<std::shared_ptr<DVDBurnDevice>>;

// The DVD tab, switched to as the user does (its controls are made then).
struct Tab
{
    explicit Tab(Devices listed = {}) : devices(std::make_shared<Devices>(std::move(listed)))
    {
        tab = std::make_unique<ExportDVDWndCtrl>(exportCtrl, [devices = devices] { return *devices; });
        exportCtrl.progressCtrl().setRevealer([this](const QString &path) { revealed << path; });
        exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
    }
    // Shared with the lister: a search may outlast the tab.
    std::shared_ptr<Devices> devices;
    ExportWndCtrl exportCtrl;
    std::unique_ptr<ExportDVDWndCtrl> tab;
    QStringList revealed;
};

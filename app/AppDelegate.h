#pragma once

#include "SourceHL/Control/HLOpenOutcome.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ExportWindows;
class ExportWndCtrl;
class HLMainWndCtrl;
class HLOpenQueue;

// Starts the program: builds the menus and shows the one main window; hands it the projects
// opened from outside.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // Builds the menus and shows the main window.
    void applicationDidFinishLaunching();
    // A project named on the command line or by a second launch: the window comes to the
    // front and opens it (an empty path only raises the window), at once or, while a dialog
    // or a sheet is up or an import, save or open runs, once the window is free (HLWindowBusy);
    // until then the active window stays as it is.
    // answered (may be empty) hears once what came of it, after any question, save, read and
    // note of the window about it.
    void applicationOpenFile(const QString &path, std::function<void(HLOpenOutcome outcome)> answered = {});
    // The main window's controller, made on first use.
    HLMainWndCtrl &wCtrlMain();
    // The export window with its DVD tab, made on first use.
    ExportWndCtrl &wCtrlExport();

private:
    void setupMenus();

    std::unique_ptr<HLMainWndCtrl> m_wCtrlMain;
    std::unique_ptr<HLOpenQueue> m_openQueue; // projects from outside waiting for the window
    std::unique_ptr<ExportWindows> m_exportWindows; // goes before the main window: its window hangs on it
};

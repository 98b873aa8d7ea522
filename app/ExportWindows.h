#pragma once

#include <memory>

class ExportDVDWndCtrl;
class ExportWndCtrl;
class HLMainWndCtrl;
class VETimelineExportMovie;

// The export window with its DVD tab, made on the first export, over the main window; the main
// window's exports run through it under the open project's name.
class ExportWindows
{
public:
    explicit ExportWindows(HLMainWndCtrl &main);
    ~ExportWindows();

    // The export window, made on first use.
    ExportWndCtrl &wCtrlExport();
    // Its DVD tab, made with it.
    ExportDVDWndCtrl &wCtrlExportDVD();
    // Runs the export window for one export of the main window.
    void exportMovie(const std::shared_ptr<VETimelineExportMovie> &movie);

private:
    HLMainWndCtrl &m_main;
    std::unique_ptr<ExportWndCtrl> m_wCtrlExport;
    std::unique_ptr<ExportDVDWndCtrl> m_wCtrlExportDVD; // its DVD tab, unhooked before the window goes
};

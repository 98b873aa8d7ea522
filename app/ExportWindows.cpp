/*
 * Builds the export window over the main window, and its DVD tab over the export window, on the
 * first request to either accessor. Each export of the main window then runs through it, labelled
 * with the open project's package name.
 */
#include "app/ExportWindows.h"

#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "dvd/ui/ExportDVDWndCtrl.h"
#include "export/ui/ExportWndCtrl.h"

ExportWindows::ExportWindows(HLMainWndCtrl &main) : m_main(main) {}

ExportWindows::~ExportWindows() = default;

ExportWndCtrl &ExportWindows::wCtrlExport()
{
    if (!m_wCtrlExport) {
        m_wCtrlExport = std::make_unique<ExportWndCtrl>(m_main.window());
        // The DVD tab takes the export window by reference, so it has to be built second.
        m_wCtrlExportDVD = std::make_unique<ExportDVDWndCtrl>(*m_wCtrlExport);
    }
    return *m_wCtrlExport;
}

ExportDVDWndCtrl &ExportWindows::wCtrlExportDVD()
{
    wCtrlExport();
    return *m_wCtrlExportDVD;
}

void ExportWindows::exportMovie(const std::shared_ptr<VETimelineExportMovie> &movie)
{
    const QString work = m_main.strWorkDirectory();
    wCtrlExport().setStrProjectName(work.isEmpty() ? QString() : HLProjectPackage::displayName(work));
    wCtrlExport().exportMovie(movie);
}

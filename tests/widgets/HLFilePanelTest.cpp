#include "widgets/HLFilePanel.h"
#include "widgets/HLAddPanel.h"
#include "tests/support/PanelMischief.h"
#include "tests/support/UserHome.h"

#include <gtest/gtest.h>

#include <functional>

// No open panel deletes, renames or moves what it shows, by key, by menu or in place; a panel
// that saves does none of it either, but makes a new folder.
TEST(HLFilePanel, NoPanelDeletesRenamesOrMovesWhatItShows)
{
    UserHome home;
    const struct
    {
        const char *name;
        bool saves;
        std::function<void()> run;
    } panels[] = {
        {"Add Media", false, [] { hl_runAddPanel(nullptr, HLAddPanelKind::Media); }},
        {"Add Music", false, [] { hl_runAddPanel(nullptr, HLAddPanelKind::Audio); }},
        {"a picture's", false, [] { HLFilePanel::openFile(nullptr, QStringLiteral("Choose a Picture")); }},
        {"a movie's save", true,
         [] {
             HLFilePanel panel(nullptr, HLFilePanel::Save, QStringLiteral("Export to Video"));
             panel.setAcceptMode(QFileDialog::AcceptSave);
             panel.exec();
         }},
        {"a DVD folder's", true,
         [] {
             HLFilePanel panel(nullptr, HLFilePanel::Save, QStringLiteral("Export DVD"));
             panel.setFileMode(QFileDialog::Directory);
             panel.exec();
         }},
    };
    for (const auto &panel : panels) {
        SCOPED_TRACE(panel.name);
        expectPanelKeepsFiles(home.other("Kept"), "beach.jpg", panel.saves, panel.run);
    }
}

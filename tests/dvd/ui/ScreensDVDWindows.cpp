// Pictures of the DVD windows: the export window's DVD tab, alone and with the alert of a
// background that cannot be read, the menu editor with the play button picked, the title picked
// and its list of faces open, the menu music dialog, and the progress window while it burns.
#include "dvd/DVDMenuEditObject.h"
#include "dvd/DVDMenuItemEditObject.h"
#include "dvd/ui/BackgroundMusicWindowController.h"
#include "dvd/ui/DVDMenuEditView.h"
#include "dvd/ui/ExportDVDMenuEditCtrl.h"
#include "dvd/ui/ExportDVDWndCtrl.h"
#include "tests/dvd/ui/DVDWindowControls.h"
#include "export/ui/ConvertProgressFlow.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "export/ui/ExportWndCtrl.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Platform/Foundation/HLJob.h"
#include "tests/dvd/DVDFakeDrive.h"
#include "tests/export/ui/ExportWindowTestMovie.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ScreenShots.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

using ScreenShots::save;

// A burn two thirds done, held until the picture is taken.
class HeldBurn : public ConvertProgressFlow
{
public:
    // Set by the 300 ms timer in main once the progress picture is saved; atomic because run polls
    // it in its loop.
    std::atomic<bool> release{false};
    // Polls every 5 ms until released or cancelled, so the window stays in its burning state until
    // the picture is taken; it returns true either way.
    bool run(HLJobState &state) override
    {
        while (!release && !state.isCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    }
    // A fixed fraction, so every run draws the same bar however long run waits.
    double progress(const HLJobState &) const override { return 0.64; }
    bool isBurning() const override { return true; }
    // Does nothing with the window when the flow ends, so nothing covers the picture afterwards.
    void finish(ConvertProgressWindowController &, const HLJobState &) override {}
};

} // namespace

// Returns 0 only if every picture was saved and every check passed; each step folds into ok
// without stopping, so one failure still leaves the later pictures taken.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The folder every picture below is saved to.
    const QDir out = ScreenShots::start(app, argc, argv);
    bool ok = true;

    // Holds the cut-short background picture; it is removed when main returns.
    QTemporaryDir pictures;
    ExportWndCtrl exportCtrl;
    // The tab is given one fake drive, so its drive controls have a device to list.
    ExportDVDWndCtrl tab(exportCtrl, [] { return std::vector<std::shared_ptr<DVDBurnDevice>>{
                                              std::make_shared<FakeDrive>(QStringLiteral("HL-DT-ST DVDRAM GH24NSD1"))}; });
    // Queued with no delay, so it runs only once exportMovie below has the window up and its loop
    // running; the whole tab session happens inside it.
    QTimer::singleShot(0, [&] {
        exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
        // tabIsReady comes first in the expression, so it still runs when ok is already false.
        ok = tabIsReady(tab) && ok;
        control<QCheckBox>(tab, "dvdAddMenuTextBtn")->click();
        // A typed disc name, which the menu preview shows.
        QLineEdit *name = control<QLineEdit>(tab, "dvdNameLabel");
        // Selecting first makes the typed name replace the field's text instead of adding to it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Summer in Lisbon"));
        ok = save(exportCtrl.window(), out, QStringLiteral("dvd-tab.png")) && ok;

        // A background picture cut short: the alert says why, over the tab that keeps its picture.
        const QString cut = pictures.filePath(QStringLiteral("Harbour at dusk.png"));
        MediaFixtures::writeImage(cut, MediaFixtures::texturedPhoto(1280, 720), "PNG");
        // Keeps the first half of the file's bytes, so the PNG ends early and cannot be read.
        MediaFixtures::writeBytes(cut, MediaFixtures::readBytes(cut).left(QFileInfo(cut).size() / 2));
        // The open panel answers with the cut file and shows no dialog.
        tab.setOpenPanel([cut](QWidget *, const QString &) { return cut; });
        // When the alert comes up, it is saved over the export window and then accepted so the tab
        // goes on; grab.met() later tells whether it came at all.
        const ScreenShots::AlertWatch grab([&](QMessageBox *alert) {
            ok = save(ScreenShots::withSheet(exportCtrl.window(), alert), out,
                      QStringLiteral("dvd-tab-unreadable-background.png"))
                 && ok;
            alert->accept();
        });
        QComboBox *background = control<QComboBox>(tab, "dvdMenuImageBtn");
        // Setting the index and emitting activated by hand together stand in for a user's pick;
        // with five entries this is index 3.
        background->setCurrentIndex(background->count() - 2);
        emit background->activated(background->count() - 2);
        ok = tabIsReady(tab) && grab.met() && ok;

        ExportDVDMenuEditCtrl &editor = tab.exportDVDMenuEditCtrl();
        // Queued before the editor opens below, so it runs inside the editor's own loop once the
        // editor window is up.
        QTimer::singleShot(0, [&] {
            DVDMenuEditView *canvas = editor.menuEditView();
            // Maps the play item's display rect into canvas coordinates so the click lands on its
            // centre.
            const QRectF button = canvas->widgetRectOf(tab.dvdMenuEdit()->dvdItem->getRealDisplayRect());
            QTest::mouseClick(canvas, Qt::LeftButton, {}, button.center().toPoint());
            ok = save(editor.window(), out, QStringLiteral("dvd-menu-editor.png")) && ok;
            QTest::mouseClick(canvas, Qt::LeftButton, {},
                              canvas->widgetRectOf(tab.dvdMenuEdit()->dvdText->getRealDisplayRect()).center().toPoint());
            ok = save(editor.window(), out, QStringLiteral("dvd-menu-editor-title.png")) && ok;
            // The list of faces open on the face the title is drawn in.
            QComboBox *fonts = namedControl<QComboBox>(editor.window(), "itemTextFontNameBtn");
            fonts->showPopup();
            // Lets the popup draw before its picture is taken.
            ScreenShots::settle();
            ok = save(ScreenShots::withSheet(editor.window(), fonts->view()->window()), out,
                      QStringLiteral("dvd-menu-editor-fonts.png"))
                 && ok;
            fonts->hidePopup();
            // Closing the editor lets dvdMenuFrameTitleEditAction return, so the edited tab is
            // saved next.
            editor.window()->close();
        });
        tab.dvdMenuFrameTitleEditAction();
        ok = save(exportCtrl.window(), out, QStringLiteral("dvd-tab-edited.png")) && ok;
        // Ends the export window's loop, so exportMovie returns.
        exportCtrl.window()->done(0);
    });
    // A 95.5 second, 1280 by 720 movie whose every frame is the same photo.
    auto movie = windowTestMovie(95.5, QSizeF(1280, 720));
    const QImage photo = MediaFixtures::texturedPhoto(1280, 720);
    movie->setGetImage([photo](HLMediaTime) { return photo; });
    exportCtrl.exportMovie(movie);

    QTemporaryDir folder;
    const QString tone = folder.filePath(QStringLiteral("Menu music.wav"));
    // If the tone can't be written, the music picture is skipped and the run counts as failed.
    if (MediaFixtures::writeTone(tone, 42.0)) {
        auto music = ZKSegmentMovie::movieWithPath(tone);
        // Plays 4 to 30 seconds with a 2 second fade-in; the player is later put at 12.5 seconds,
        // inside that span.
        music->setStart(zk_ff_time_from_double(4));
        music->setStop(zk_ff_time_from_double(30));
        music->setFadeIn(zk_ff_time_from_double(2));
        BackgroundMusicWindowController dialog;
        QTimer::singleShot(0, [&] {
            dialog.seekPlayerToTime(double(zk_ff_time_from_double(12.5)));
            ok = save(dialog.window(), out, QStringLiteral("dvd-music-dialog.png")) && ok;
            // Cancel closes the dialog, so showWindowWithMovie returns.
            control<QPushButton>(dialog, "cancelButton")->click();
        });
        dialog.showWindowWithMovie(music);
    } else {
        ok = false;
    }

    auto burn = std::make_shared<HeldBurn>();
    ConvertProgressWindowController &progress = exportCtrl.progressCtrl();
    // The 300 ms gives runFlow time to show its window; then the bar is refreshed and pictured,
    // and releasing the burn lets run return so runFlow ends.
    QTimer::singleShot(300, [&] {
        progress.updateBurnProgress();
        ok = save(progress.window(), out, QStringLiteral("progress-window-burning.png")) && ok;
        burn->release = true;
    });
    progress.runFlow(burn);
    return ok ? 0 : 1;
}

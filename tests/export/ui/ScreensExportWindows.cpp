// Pictures of the export window (video tab as it opens, with DV chosen), of the progress
// window during a conversion, of its question about a photo it cannot draw, of the notice of a
// written movie, and of the sound trim bar.
#include "export/ui/AudioEditProgressView.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "export/ui/ExportWndCtrl.h"
#include "export/ui/MenuBottomAreaView.h"
#include "export/ui/UndrawnPhotoQuestion.h"
#include "Platform/Foundation/HLJob.h"
#include "ExportWindowTestMovie.h"
#include "tests/support/NamedControl.h"
#include "tests/support/ScreenShots.h"
#include "widgets/HLDarkStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>


namespace {

using ScreenShots::save;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir out = ScreenShots::start(app, argc, argv);
    bool ok = true;

    ExportWndCtrl exportCtrl;
    QTimer::singleShot(0, [&] {
        ok = save(exportCtrl.window(), out, QStringLiteral("export-window-video.png")) && ok;
        choose(control<QComboBox>(exportCtrl, "formatBtn"), QStringLiteral("DV"));
        ok = save(exportCtrl.window(), out, QStringLiteral("export-window-dv.png")) && ok;
        exportCtrl.window()->done(0);
    });
    exportCtrl.exportMovie(windowTestMovie(95.5, QSizeF(1280, 720)));

    ConvertProgressWindowController progress;
    progress.setCustomProgressText(QStringLiteral("Exporting to Video …"));
    progress.updateConvertVideoStatus();
    progress.updateProgressWithValue(0.42);
    progress.window()->show();
    ok = save(progress.window(), out, QStringLiteral("progress-window-converting.png")) && ok;

    // Asked from a render thread, which waits; the window answers Stop once it is drawn.
    const ScreenShots::AlertWatch question([&](QMessageBox *alert) {
        ok = save(alert, out, QStringLiteral("progress-window-undrawn-photo.png")) && ok;
        alert->reject();
    });
    HLJobState state;
    std::atomic<bool> answered = false;
    std::thread renderer([&] {
        UndrawnPhotoQuestion(progress.window())
            .goOn({QStringLiteral("Harbour at Dusk"),
                   QStringLiteral("The file is cut short or damaged: its picture ends at row 1,512 of 3,000.")},
                  state);
        answered = true;
    });
    while (!answered)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    renderer.join();
    progress.window()->hide();

    // The notice of a written movie, with the button of a desktop that has a file manager.
    const QString movie = out.filePath(QStringLiteral("Summer Holiday.mp4"));
    QFile(movie).open(QIODevice::WriteOnly);
    progress.setRevealer([](const QString &) {});
    const ScreenShots::AlertWatch notice([&](QMessageBox *alert) {
        ok = save(alert, out, QStringLiteral("export-written-notice.png")) && ok;
        alert->accept();
    });
    progress.selectOutputDVDFile(movie, QStringLiteral("The movie is written."));
    QFile::remove(movie);

    QWidget host;
    host.setPalette(HLDarkStyle::darkPalette());
    host.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&host);
    auto *bar = new AudioEditProgressView(&host);
    bar->setFixedHeight(36);
    bar->setDuration(zk_ff_time_from_double(60));
    bar->setTrimStart(zk_ff_time_from_double(10));
    bar->setTrimStop(zk_ff_time_from_double(45));
    bar->setProgress(zk_ff_time_from_double(22));
    layout->addWidget(bar);
    auto *bottom = new MenuBottomAreaView(&host);
    bottom->setFixedHeight(40);
    layout->addWidget(bottom);
    host.resize(420, 110);
    host.show();
    ok = save(&host, out, QStringLiteral("trim-bar.png")) && ok;
    return ok ? 0 : 1;
}

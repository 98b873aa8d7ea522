// Pictures of the main window with its text line and audio line filled: a chosen title, then
// a chosen music clip with files dragged over the audio line; then the media browser, and the
// message naming the files an import left out.
#include "Frameworks/Ambrelle/Ambrelle.h"
#include "Frameworks/Ambrelle/AmbrelleMediaModel.h"
#include "Frameworks/Ambrelle/AmbrelleThumbnailer.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Control/HLAudioImport.h"
#include "SourceHL/Control/HLAudiolineVCtrl.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLTextlineVCtrl.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/View/HLAudioItemView.h"
#include "SourceHL/View/HLAudiolineBackView.h"
#include "SourceHL/View/HLTextItemView.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ScreenShots.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdio>

namespace {

using ScreenShots::save;
using ScreenShots::settle;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // ScreenShots::start is handed the application and the command line, and the folder it returns
    // receives every picture saved below.
    const QDir out = ScreenShots::start(app, argc, argv);
    HLMainWndCtrl ctrl;
    ctrl.showWindow();
    settle(1000);

    // Photos and a clip: on the strip, and later in the media browser.
    QTemporaryDir pictures;
    // The five sample photos and the clip share one folder. Three photos and the clip go on the
    // strip now, and the media browser lists the whole folder later.
    ScreenShots::samplePhotos(QDir(pictures.path()), {"Beach.jpg", "Forest.jpg", "Sunset.jpg", "Snow.png", "Night.png"});
    MediaFixtures::ClipRecipe recipe;
    recipe.size = QSize(320, 240);
    // The clip's result is not checked, so the strip and the browser show whatever the folder ends
    // up holding.
    MediaFixtures::makeIndexedClip(QDir(pictures.path()).filePath(QStringLiteral("Harbour.mp4")), recipe);
    QStringList stripFiles;
    for (const char *name : {"Beach.jpg", "Forest.jpg", "Sunset.jpg", "Harbour.mp4"})
        stripFiles << QDir(pictures.path()).filePath(QString::fromLatin1(name));
    ctrl.mediaImport().p_addVideosAndImagesOutTo(stripFiles, QString());
    // The wait is bounded at 20 s. If the import is still running by then, only a message is
    // printed, and every picture is still taken.
    if (!QTest::qWaitFor([&] { return !ctrl.mediaImport().isImporting(); }, 20000))
        std::fprintf(stderr, "the import did not end; the pictures show what came in\n");
    settle(1000);

    const struct
    {
        const char *text;
        float min, max;
    } titles[] = {{"Summer by the Sea", 0, 190}, {"Day One", 230, 345}, {"The Lighthouse", 400, 600}};
    for (const auto &t : titles) {
        // The item's id is its text with the spaces removed, so "Summer by the Sea" becomes
        // "SummerbytheSea".
        auto title = HLTextItem::textItemOf(QString::fromLatin1(t.text).remove(QLatin1Char(' ')));
        title->oTextEdit()->setStrText(QString::fromLatin1(t.text));
        title->updateLineMin(t.min, t.max);
        // Each add and the syncPlayTime that follows it run inside one gate.perform marked
        // HLChange::None, one call per title.
        ctrl.gate().perform(HLChange::None, [&] {
            ctrl.oTextline()->add(title);
            ctrl.oTextline()->syncPlayTime();
        });
    }
    // The text line's views are refreshed once, after all three titles are in, so that the click
    // on aryTextItemViews()[1] further down finds a view for "Day One".
    ctrl.vCtrlTextline()->updateUI();

    QTemporaryDir media;
    QStringList songs;
    for (const char *name : {"Morning Walk.wav", "Harbour Lights.wav", "Evening Tide.wav"}) {
        const QString path = QDir(media.path()).filePath(QString::fromLatin1(name));
        // A song is kept only when its tone file was made, so songs may hold fewer than three
        // paths. songs.value(0) below then yields an empty string rather than failing.
        if (MediaFixtures::makeTone(path, 3, 44100, 2, {"-c:a", "pcm_s16le"}))
            songs << path;
    }
    // The spy exists before p_addAudios is called, so a finished signal emitted during the call is
    // still counted. wait then returns at once or after at most 20 s.
    QSignalSpy imported(&ctrl.audioImport(), &HLAudioImport::finished);
    // The callback puts the imported items on the audio line it is handed.
    ctrl.audioImport().p_addAudios(songs, [](HLAudiolineItem &line, const HLAudioImport::ResourceItems &items) {
        line.add(items);
    });
    imported.wait(20000);
    settle(1000);

    // The press lands 60 points in and 20 down on the second title view. The operate queue is
    // drained before the grab so that the choice is shown in the picture.
    QTest::mouseClick(ctrl.vCtrlTextline()->aryTextItemViews()[1], Qt::LeftButton, {}, QPoint(60, 20));
    ctrl.oLastOperateQueue()->wait();
    settle(1000);
    // ok collects every save as save(...) && ok. Because save comes first, each later picture is
    // still written after an earlier one fails.
    bool ok = save(ctrl.window()->grab().toImage(), out, QStringLiteral("lines-title-chosen.png"));

    QTest::mouseClick(ctrl.vCtrlAudioline()->aryAudioItemViews()[0], Qt::LeftButton, {}, QPoint(100, 25));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(songs.value(0))});
    // The drag carries the first song's URL and enters at x = 400 on the audio line's view. No
    // drop follows, so only the drop marker appears in the picture.
    QDragEnterEvent enter(QPoint(400, 25), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(ctrl.vCtrlAudioline()->view(), &enter);
    settle(1000);
    ok = save(ctrl.window()->grab().toImage(), out, QStringLiteral("lines-music-chosen-drop-marker.png")) && ok;
    // The leave event clears the marker before the media browser is opened.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(ctrl.vCtrlAudioline()->view(), &leave);

    // The media browser over the folder, thumbnails made.
    Ambrelle *browser = ctrl.vCtrlMedia();
    // The listed spy is made before setSources, so a listing that ends quickly is not missed. The
    // wait is bounded at 10 s.
    QSignalSpy listed(&browser->model(), &AmbrelleMediaModel::listed);
    // The Pictures source and the Videos source both point at the folder of photos and the clip.
    browser->setSources({{QStringLiteral("Pictures"), pictures.path()}, {QStringLiteral("Videos"), pictures.path()}});
    listed.wait(10000);
    QSignalSpy made(&browser->thumbnailer(), &AmbrelleThumbnailer::thumbnailReady);
    QTest::mouseClick(ctrl.window()->btnMedia, Qt::LeftButton);
    // A thumbnail is asked for each listed row, and the loop below waits until as many
    // thumbnailReady signals have come as there are rows, or until one 10 s wait passes with no
    // new signal.
    for (int row = 0; row < browser->model().rowCount(); ++row)
        browser->thumbnailer().thumbnailOf(browser->model().paths()[row]);
    while (made.count() < browser->model().rowCount() && made.wait(10000)) {
    }
    settle(1000);
    // Row 1 is selected so that the picture shows a chosen tile.
    browser->vList()->selectionModel()->select(browser->model().index(1), QItemSelectionModel::Select);
    settle(1000);
    ok = save(ctrl.window()->grab().toImage(), out, QStringLiteral("media-browser.png")) && ok;

    // Files an import left out, named with their reasons.
    const QString notes = QDir(media.path()).filePath(QStringLiteral("Notes.txt"));
    // Notes.txt is created empty, and "Lost Song.mp3" is never written. This import therefore gets
    // a file that holds no audio and a path with no file, and the message that follows names both.
    QFile(notes).open(QIODevice::WriteOnly);
    QSignalSpy reported(&ctrl.audioImport(), &HLAudioImport::finished);
    ctrl.audioImport().p_addAudios({notes, QDir(media.path()).filePath(QStringLiteral("Lost Song.mp3"))},
                                   [](HLAudiolineItem &line, const HLAudioImport::ResourceItems &items) {
                                       line.add(items);
                                   });
    reported.wait(20000);
    settle(1000);
    // activeModalWidget may be null. It is passed to withSheet as it is, and the message is closed
    // only when there is one.
    QWidget *alert = QApplication::activeModalWidget();
    ok = save(ScreenShots::withSheet(ctrl.window(), alert), out, QStringLiteral("import-skipped-files.png")) && ok;
    if (alert)
        alert->close();
    // The exit code is 0 only when every save returned true.
    return ok ? 0 : 1;
}

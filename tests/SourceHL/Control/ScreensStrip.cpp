// Pictures of the main window with photos, a clip and transitions on the strip: nothing
// chosen, a row chosen, cells chosen, and a transition chosen while the preview shows a frame.
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Control/HLContentlineVCtrl.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLTimelineVCtrl.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLRenderItemView.h"
#include "SourceHL/View/HLTimelineSlideshowBackView.h"
#include "SourceHL/View/HLTimelineTransitionBackView.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ScreenShots.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using ScreenShots::save;

// photo writes photo k as a JPEG named photo<k>.jpg. A failed write is only reported, and the path
// is returned either way.
QString photo(const QTemporaryDir &dir, int k)
{
    const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(k));
    if (!MediaFixtures::writeImage(path, MediaFixtures::numberedPhoto(k), "JPEG"))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return path;
}

// press clicks the middle of the view, optionally with modifiers held.
void press(QWidget *view, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(view, Qt::LeftButton, modifiers, QPoint(view->width() / 2, view->height() / 2));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir out = ScreenShots::start(app, argc, argv);
    // The silent-audio variable is set before the controller is built, so that everything the
    // controller creates sees it.
    qputenv("ZK_SILENT_AUDIO", "1");
    HLMainWndCtrl ctrl;
    HLMainWindow *window = ctrl.window();
    // The window is sized before it is shown, so the first picture already has the 1280 by 800
    // layout.
    window->resize(1280, 800);
    ctrl.showWindow();

    QTemporaryDir dir;
    QStringList first{photo(dir, 0), photo(dir, 1), photo(dir, 2)};
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    MediaFixtures::ClipRecipe recipe;
    recipe.size = QSize(320, 240);
    recipe.seconds = 3;
    // Unlike a photo that fails, a clip that cannot be made ends the run with exit code 1.
    if (!MediaFixtures::makeIndexedClip(clip, recipe)) {
        std::fprintf(stderr, "cannot make the clip (ffmpeg)\n");
        return 1;
    }
    first.append(clip);
    // importNow sets the timeline's mode inside the gate before importing, so that each batch
    // comes in under its own mode. It then waits up to 30 s for the import to end.
    auto importNow = [&](const QStringList &paths, quint64 mode) {
        ctrl.gate().perform(HLChange::None, [&] { ctrl.oTimeline()->setIMode(mode); });
        ctrl.mediaImport().p_addVideosAndImagesOutTo(paths, QString());
        if (!QTest::qWaitFor([&] { return !ctrl.mediaImport().isImporting(); }, 30000))
            std::fprintf(stderr, "the import did not end; the pictures show what came in\n");
    };
    // The strip is built from three batches: three photos and the clip, then photos 3 and 4, then
    // photos 5 to 7.
    importNow(first, 4);
    importNow({photo(dir, 3), photo(dir, 4)}, 2);
    importNow({photo(dir, 5), photo(dir, 6), photo(dir, 7)}, 3);
    // The seek is followed by a drain of the operate queue, so the preview shows the frame at 1.5
    // s when the window is grabbed.
    ctrl.p_seekAt(1.5f);
    ctrl.oLastOperateQueue()->wait();

    bool ok = save(window, out, QStringLiteral("main-window-strip.png"));
    // The preview with its progress line, three quarters of the way in.
    ctrl.p_seekAt(ctrl.dDuration() * 0.75f);
    ctrl.oLastOperateQueue()->wait();
    ok = save(window->vDisplayBackView, out, QStringLiteral("main-window-progress-line.png")) && ok;
    HLTimelineVCtrl &strip = ctrl.vCtrlContentline()->vCtrlTimeline();
    // The second row's back view is pressed with nothing else held.
    press(strip.arySlidBackViews()[1]);
    ctrl.oLastOperateQueue()->wait();
    ok = save(window, out, QStringLiteral("main-window-strip-row-chosen.png")) && ok;
    // A plain press on the row's second cell is followed by a Shift press on its fourth cell, and
    // one drain of the queue covers both before the picture is taken.
    auto *cell = static_cast<HLRenderItemView *>(strip.arySlidBackViews()[0]->cellViews()[1]);
    press(cell);
    press(strip.arySlidBackViews()[0]->cellViews()[3], Qt::ShiftModifier);
    ctrl.oLastOperateQueue()->wait();
    ok = save(window, out, QStringLiteral("main-window-strip-cells-chosen.png")) && ok;
    // Pressing the first transition's view is the last step, so this picture shows a transition
    // chosen with the preview still at the three-quarter position.
    press(strip.aryTranBackViews()[0]);
    ctrl.oLastOperateQueue()->wait();
    ok = save(window, out, QStringLiteral("main-window-strip-transition-chosen.png")) && ok;
    return ok ? 0 : 1;
}

// Drags a slider of each of the five edit panes in 30 steps, over a slideshow item of 12 MP
// photos, while the preview renders, and times every step on the main thread. The slider is
// one whose steps change the preview where the pane has one (the slideshow's photo border:
// each step draws the item's photos anew), else the pane's first. A step that waited for the
// running render would show as a long one. Each drag runs twice: held down (one gesture, the
// steps never wait) and as 30 separate edits (each waits for the render it overtakes), the
// second being the road every step took before drags were gestures. The renders column counts
// the preview frames shown during the held drag.
// Last line: "edit stall ms <longest wait for a render in a step of a held drag>".
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Control/HLAudioImport.h"
#include "SourceHL/Control/HLContentChoice.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLPlayLoop.h"
#include "SourceHL/Editors/HLAudioEditVCtrl.h"
#include "SourceHL/Editors/HLImageEditVCtrl.h"
#include "SourceHL/Editors/HLSlideshowEditVCtrl.h"
#include "SourceHL/Editors/HLTextEditVCtrl.h"
#include "SourceHL/Editors/HLTransitionEditVCtrl.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/MediaFixtures.h"
#include "widgets/HLDarkStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kSteps = 30;
constexpr int kStepGapMs = 4; // a fast mouse: 250 events a second

// A 12 MP photo with detail everywhere, so that no codec or cache makes it cheap.
QImage photo(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor::fromHsv(seed * 70 % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 70 + 150) % 360, 160, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 4000; ++i) {
        painter.setPen(QColor::fromHsv((i * 37 + seed) % 360, 255, 255));
        painter.drawLine((i * 131) % 4000, (i * 71) % 3000, (i * 53) % 4000, (i * 97) % 3000);
    }
    return image;
}

void waitFor(const std::function<bool()> &done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void settle(HLMainWndCtrl &ctrl)
{
    for (int i = 0; i < 3; ++i) {
        ctrl.oLastOperateQueue()->wait();
        QCoreApplication::processEvents();
    }
}

// Lets the preview render for a while, as the event loop does between mouse moves.
void between()
{
    QElapsedTimer gap;
    gap.start();
    while (gap.elapsed() < kStepGapMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, kStepGapMs);
}

struct Drag
{
    double longestStepMs = 0; // the whole step: the pane's own work, the write, the render asked
    double releaseMs = 0;
    double longestWaitMs = 0; // of that, standing still for a render
    int renders = 0;          // preview frames shown from the first step to the settled end
};

int framesShown = 0;

// One drag over the slider's range: held down (a gesture) or as separate steps.
Drag drag(HLMainWndCtrl &ctrl, QSlider *slider, bool held)
{
    Drag result;
    const int span = std::max(1, slider->maximum() - slider->minimum());
    const int from = slider->minimum() + span / 4;
    ctrl.gate().clearWaits();
    const int shownBefore = framesShown;
    if (held)
        slider->setSliderDown(true);
    QElapsedTimer clock;
    for (int i = 1; i <= kSteps; ++i) {
        between();
        clock.start();
        slider->setValue(from + i * span / (2 * kSteps));
        result.longestStepMs = std::max(result.longestStepMs, clock.nsecsElapsed() / 1e6);
    }
    clock.start();
    if (held)
        slider->setSliderDown(false);
    result.releaseMs = clock.nsecsElapsed() / 1e6;
    result.longestWaitMs = ctrl.gate().waits().iLongestNs / 1e6;
    settle(ctrl);
    result.renders = framesShown - shownBefore;
    return result;
}

QSlider *firstSlider(QWidget *pane)
{
    for (QSlider *slider : pane->findChildren<QSlider *>())
        if (slider->isVisibleTo(pane) && slider->isEnabled())
            return slider;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZK_SILENT_AUDIO", "1");
    QApplication app(argc, argv);
    HLDarkStyle::applyTo(app);
    HLMainWndCtrl ctrl;
    ctrl.showWindow();
    ctrl.playLoop().setupFrameShown([] { ++framesShown; });

    QTemporaryDir dir;
    QStringList photos;
    for (int i = 0; i < 3; ++i) {
        photos << dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        if (!MediaFixtures::writeImage(photos.last(), photo(i), "JPEG"))
            return 1;
    }
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    if (!MediaFixtures::makeTone(tone, 4.0, 44100, 2, {"-c:a", "pcm_s16le"})) {
        std::fprintf(stderr, "cannot make the tone (ffmpeg)\n");
        return 1;
    }
    ctrl.mediaImport().p_addVideosAndImagesOutTo(photos, QString());
    waitFor([&] { return !ctrl.mediaImport().isImporting(); });
    bool audioIn = false;
    QObject::connect(&ctrl.audioImport(), &HLAudioImport::finished, [&] { audioIn = true; });
    ctrl.audioImport().p_addAudios({tone}, [](HLAudiolineItem &line, const auto &items) { line.add(items); });
    waitFor([&] { return audioIn; });
    settle(ctrl);
    ctrl.window()->btnAddText->click();
    settle(ctrl);
    const auto items = ctrl.oTimeline()->aryItems();
    if (items.isEmpty() || ctrl.oTextline()->aryItems().isEmpty() || ctrl.oAudioline()->aryItems().empty()) {
        std::fprintf(stderr, "the project could not be made\n");
        return 1;
    }
    const auto &item = items.front();

    struct Pane
    {
        const char *name;
        HLContentChoice choice;
        std::function<QWidget *()> view;
        std::function<QSlider *()> slider = {}; // the first enabled one when none
    };
    HLContentChoice slideshow;
    slideshow.strSSSID = item->strSSID();
    HLContentChoice image = slideshow;
    image.strRDID = item->resourceHashIDs().front();
    HLContentChoice transition;
    transition.strTSSID = item->strSSID();
    HLContentChoice title;
    title.strTTID = ctrl.oTextline()->aryItems().front()->strTTID();
    HLContentChoice music;
    music.strAUID = ctrl.oAudioline()->aryItems().front()->strAUID();
    const Pane panes[] = {
        {"slideshow", slideshow, [&] { return ctrl.vCtrlSlideshowEdit()->view(); },
         [&] { return ctrl.vCtrlSlideshowEdit()->sldPhotoBorder(); }},
        {"photo", image, [&] { return ctrl.vCtrlImageEdit()->view(); }},
        {"transition", transition, [&] { return ctrl.vCtrlTransitionEdit()->view(); }},
        {"title", title, [&] { return ctrl.vCtrlTextEdit()->view(); }},
        {"music", music, [&] { return ctrl.vCtrlAudioEdit()->view(); }},
    };
    std::printf("%d steps a drag, 12 MP photos, %d threads\n", kSteps, QThread::idealThreadCount());
    std::printf("%-11s %14s %14s %12s %8s %16s %16s\n", "pane", "held step ms", "held wait ms", "release ms",
                "renders", "separate step ms", "separate wait ms");
    double stall = 0;
    double separateStall = 0;
    double step = 0;
    for (const Pane &pane : panes) {
        ctrl.stopPlayingAndEditing();
        HLContentChoice choice = pane.choice;
        choice.bCanEdit = true;
        ctrl.updateChoice(choice);
        ctrl.p_startEditing();
        settle(ctrl);
        QSlider *slider = pane.slider ? pane.slider() : firstSlider(pane.view());
        if (!slider) {
            std::printf("%-11s no slider\n", pane.name);
            continue;
        }
        drag(ctrl, slider, false); // the pane's and the preview's pictures are made once, first
        const Drag held = drag(ctrl, slider, true);
        const Drag separate = drag(ctrl, slider, false);
        stall = std::max(stall, held.longestWaitMs);
        separateStall = std::max(separateStall, separate.longestWaitMs);
        step = std::max(step, held.longestStepMs);
        std::printf("%-11s %14.2f %14.2f %12.2f %8d %16.2f %16.2f\n", pane.name, held.longestStepMs,
                    held.longestWaitMs, held.releaseMs, held.renders, separate.longestStepMs, separate.longestWaitMs);
    }
    std::printf("longest held step ms %.2f\n", step);
    std::printf("separate-edit stall ms %.2f\n", separateStall);
    std::printf("edit stall ms %.2f\n", stall);
    return 0;
}

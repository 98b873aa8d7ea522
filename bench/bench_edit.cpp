// Drags a slider of each of the five edit panes in 30 steps over a project of 100 photos of
// 12 MP in 20 slideshow items, each step arriving while a preview render runs: the render the
// last steps asked for is held at its start until the next three have come (a render of 12 ms
// under a mouse's 250 moves a second), and nothing waits for a render between steps. A
// heartbeat on the main thread (a 5-ms timer) watches each drag whole, from its first step
// until it has gone in: the steps, those held and applied when a render ends, the release, and
// the lines its announcement rebuilds. The slider is one whose steps change the preview where
// the pane has one (the slideshow's photo border: each step draws the item's photos anew),
// else the pane's first. Each drag runs twice: held down (one gesture, whose steps never wait)
// and as 30 separate edits (each waits for the render it overtakes), the second being the
// road every step took before drags were gestures. Columns: the longest heartbeat gap of each,
// the held drag's steps that the gate held for a running render, and the preview frames it
// showed.
// Last line: "edit stall ms <the longest heartbeat gap of a held drag, over the five panes>".
// A render held past the latch's hang guard ends the run with an error before its pane's line.
#include "Heartbeat.h"
#include "Platform/Foundation/HLDispatch.h"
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
#include "tests/support/RenderLatch.h"
#include "widgets/HLDarkStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

constexpr int kSteps = 30;
constexpr int kStepsPerRender = 3;
constexpr int kPhotos = 100;
constexpr int kItems = 20;
constexpr int kDistinctPhotos = 10;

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

// Runs the event loop, the heartbeat going on, until done (asked every millisecond).
void waitFor(const std::function<bool()> &done)
{
    QElapsedTimer guard;
    guard.start();
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || guard.elapsed() > 120000)
            loop.quit();
    });
    if (done())
        return;
    poll.start();
    loop.exec();
}

// Waits for the render outside any measure: it blocks the main thread.
void settle(HLMainWndCtrl &ctrl)
{
    for (int i = 0; i < 3; ++i) {
        ctrl.oLastOperateQueue()->wait();
        QCoreApplication::processEvents();
    }
}

struct Drag
{
    double stallMs = 0; // the longest heartbeat gap from the first step until the drag is in
    int heldSteps = 0;  // steps the gate held for the running render
    int renders = 0;    // preview frames shown meanwhile
};

int framesShown = 0;

// Holds each preview render at its start until the steps it calls for have come, so that every
// step of a drag arrives while a render runs; the main thread never waits for it.
RenderLatch latch;
// The steps a held render calls for; on the main thread.
std::function<void()> dragSteps;

// One drag over the slider's range: held down (a gesture) or as separate steps. Steps come
// while the render the last ones asked for runs, kStepsPerRender at a time when held, one at a
// time when separate (each waits for that render, and the next would for its own); steps
// that asked for none are followed when nothing renders. Watched until its steps are in, its
// announcement is made and the render it asked for has ended.
Drag drag(HLMainWndCtrl &ctrl, Heartbeat &heart, QSlider *slider, bool held)
{
    Drag result;
    const int span = std::max(1, slider->maximum() - slider->minimum());
    const int from = slider->minimum() + span / 4;
    const int shownBefore = framesShown;
    HLEditGate &gate = ctrl.gate();
    int sent = 0;
    const auto steps = [&] {
        // A separate edit waits for the render, which must go on first.
        if (!held)
            latch.open();
        for (int i = 0; i < (held ? kStepsPerRender : 1) && sent < kSteps; ++i) {
            ++sent;
            slider->setValue(from + sent * span / (2 * kSteps));
            result.heldSteps += gate.isHoldingSteps() ? 1 : 0;
        }
        latch.close();
        latch.letGo(); // the render that called for them goes on
    };
    const auto rendering = [&] { return gate.isHoldingSteps() || !ctrl.oLastOperateQueue()->isIdle(); };
    dragSteps = steps;
    latch.close();
    heart.reset();
    if (held)
        slider->setSliderDown(true);
    waitFor([&] {
        if (!rendering())
            steps();
        return sent == kSteps;
    });
    dragSteps = nullptr;
    latch.open();
    if (held)
        slider->setSliderDown(false);
    waitFor([&] { return !rendering() && !gate.isInGesture(); });
    QCoreApplication::processEvents(); // the last frame reaches the window
    result.stallMs = heart.longestMs();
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

// kPhotos photo files, hard links to kDistinctPhotos written ones (each item's photos differ).
QStringList writePhotos(const QTemporaryDir &dir)
{
    QStringList distinct;
    for (int i = 0; i < kDistinctPhotos; ++i) {
        distinct << dir.filePath(QStringLiteral("distinct%1.jpg").arg(i));
        if (!MediaFixtures::writeImage(distinct.last(), photo(i), "JPEG"))
            return {};
    }
    QStringList photos;
    for (int i = 0; i < kPhotos; ++i) {
        photos << dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        const std::filesystem::path source = distinct[i % kDistinctPhotos].toStdString();
        const std::filesystem::path target = photos.last().toStdString();
        std::error_code linked;
        std::filesystem::create_hard_link(source, target, linked);
        if (linked && !std::filesystem::copy_file(source, target, linked))
            return {};
    }
    return photos;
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
    ctrl.window()->resize(1280, 800);
    ctrl.playLoop().setupFrameShown([] { ++framesShown; });
    ctrl.playLoop().setupRenderStarted([] { latch.renderStarts(); });
    latch.setOnHeld([] {
        HLDispatch::onMain([] {
            if (const auto steps = dragSteps)
                steps();
        });
    });

    QTemporaryDir dir;
    const QStringList photos = writePhotos(dir);
    if (photos.isEmpty()) {
        std::fprintf(stderr, "cannot write the photos\n");
        return 1;
    }
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    if (!MediaFixtures::makeTone(tone, 4.0, 44100, 2, {"-c:a", "pcm_s16le"})) {
        std::fprintf(stderr, "cannot make the tone (ffmpeg)\n");
        return 1;
    }
    // kItems slideshow items of kPhotos / kItems photos each.
    ctrl.mediaImport().p_addVideosAndImages(photos, [](HLTimelineItem &timeline, const auto &items) {
        const qsizetype each = items.size() / kItems;
        for (qsizetype at = 0; at < items.size(); at += each)
            timeline.addOutTo(items.mid(at, each), QString());
    });
    waitFor([&] { return !ctrl.mediaImport().isImporting(); });
    bool audioIn = false;
    QObject::connect(&ctrl.audioImport(), &HLAudioImport::finished, [&] { audioIn = true; });
    ctrl.audioImport().p_addAudios({tone}, [](HLAudiolineItem &line, const auto &items) { line.add(items); });
    waitFor([&] { return audioIn; });
    settle(ctrl);
    ctrl.window()->btnAddText->click();
    settle(ctrl);
    const auto items = ctrl.oTimeline()->aryItems();
    if (items.size() != kItems || ctrl.oTimeline()->resourceItems().size() != kPhotos
        || ctrl.oTextline()->aryItems().isEmpty() || ctrl.oAudioline()->aryItems().empty()) {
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
    std::printf("%d steps a drag, %d photos of 12 MP in %d items, %d threads\n", kSteps, kPhotos, kItems,
                QThread::idealThreadCount());
    std::printf("%-11s %14s %11s %8s %17s\n", "pane", "held stall ms", "held steps", "renders", "separate stall ms");
    Heartbeat heart;
    double stall = 0;
    double separateStall = 0;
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
        drag(ctrl, heart, slider, false); // the pane's and the preview's pictures are made once, first
        const Drag held = drag(ctrl, heart, slider, true);
        const Drag separate = drag(ctrl, heart, slider, false);
        // A render the hang guard let go held its drag up to a minute: no figure of it stands.
        if (latch.overran()) {
            std::fprintf(stderr, "%s: a render was held past the hang guard\n", pane.name);
            return 1;
        }
        stall = std::max(stall, held.stallMs);
        separateStall = std::max(separateStall, separate.stallMs);
        std::printf("%-11s %14.2f %11d %8d %17.2f\n", pane.name, held.stallMs, held.heldSteps, held.renders,
                    separate.stallMs);
    }
    std::printf("separate-edit stall ms %.2f\n", separateStall);
    std::printf("edit stall ms %.2f\n", stall);
    return 0;
}

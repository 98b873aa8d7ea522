// Plays a generated project (40 photos, 4 clips with sound, titles of every kind, every shipped
// slideshow and transition template) frame by frame at 30 frames a second, first in preview mode
// (1280 × 960 limited to 1200 × 900) and then in export mode (the full 1280 × 960), and prints
// frames per second, the median and the worst milliseconds per frame of the timeline and title
// renderers together, against one full-frame QPainter drawImage at the preview size measured in
// the same run. Last line: "ratio render <median preview frame / one full-frame draw>".
#include "Platform/Foundation/HLMediaTime.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLTextlineRender.h"
#include "SourceHL/Model/Render/HLTimelineRender.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "ExportBench.h"
#include "tests/support/MediaFixtures.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Each mode stops at the shorter of this and the project's duration.
constexpr double kSeconds = 40; // of project time played in each mode
// At 30 frames a second, 40 seconds is about 1200 frames per mode.
constexpr double kStep = 1.0 / 30;

double ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes a copy so the caller's order is kept; for an even count it picks the upper middle, so 4
// values give the third smallest, and no values give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Cycles through the names of a pool, so every template is used.
std::function<QVariantMap()> cycling(HLRenderType type)
{
    // The counter is shared by every copy of the returned function, so each call takes the next
    // template whichever copy makes it.
    auto next = std::make_shared<int>(0);
    return [type, next] {
        const auto pool = HLQuartzPool::quartzPoolOf(type);
        const QStringList names = pool->quartzNames();
        // Names are read afresh on each call and wrap around: with 5 names, calls 0 to 6 take
        // names 0, 1, 2, 3, 4, 0, 1; an empty pool gives an empty map.
        return names.isEmpty() ? QVariantMap() : pool->infoDicOf(names[(*next)++ % names.size()]).value_or(QVariantMap());
    };
}

struct Figures
{
    // fps comes from the wall time of the whole loop, including the emptiness check, while median
    // and worst cover only the two renders of each frame.
    double fps, median, worst;
    int empty; // frames that came out null or all black: the figures would flatter the renderer
};

bool isEmpty(const QImage &frame)
{
    if (frame.isNull())
        return true;
    // The default fast scaling samples single pixels, so this checks 192 sampled points, not the
    // average brightness.
    const QImage small = frame.scaled(16, 12);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            if (qGray(small.pixel(x, y)) > 8)
                return false;
        }
    }
    return true;
}

Figures play(HLTimelineItem &timeline, HLTimelineRender &render,
             HLTextlineRender &titles, HLRenderMode mode)
{
    std::vector<double> times;
    int empty = 0;
    const auto start = std::chrono::steady_clock::now();
    // The duration is read again on every step.
    for (double t = 0; t < std::min<double>(kSeconds, timeline.dDuration()); t += kStep) {
        const auto begin = std::chrono::steady_clock::now();
        QImage frame;
        const HLMediaTime at = HLMediaTime::fromSeconds(t);
        if (mode == HLRenderModePreview) {
            frame = render.renderPreview(at, nullptr);
            // The title image is discarded, but its time is counted with the timeline frame's.
            titles.renderPreview(at);
        } else {
            frame = render.renderExport(at);
            titles.renderExport(at);
        }
        times.push_back(ms(std::chrono::steady_clock::now() - begin));
        // A true result adds 1.
        empty += isEmpty(frame);
    }
    const double total = ms(std::chrono::steady_clock::now() - start);
    // For example, 1200 frames in 40000 ms give 30 fps.
    return {times.size() * 1000.0 / total, median(times), *std::max_element(times.begin(), times.end()), empty};
}

// Median of 30 smooth-scaled draws of one photo filling a canvas of size; the canvas is made
// before the timer starts, so only painter setup and the draw are counted.
double fullFrameDraw(QSize size)
{
    // Converted once, outside the loop, to the canvas's own pixel format.
    const QImage picture = MediaFixtures::numberedPhoto(0).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int k = 0; k < 30; ++k) {
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        const auto begin = std::chrono::steady_clock::now();
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), picture);
        painter.end();
        times.push_back(ms(std::chrono::steady_clock::now() - begin));
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    HLResourceItem::configureForVideo();
    HLResourceItem::configureForImage();
    HLResourcePool::update(dir.filePath("Videos"), HLResourceSourceTemp, HLResourceTypeVideo);
    HLResourcePool::update(dir.filePath("Images"), HLResourceSourceTemp, HLResourceTypeImage);
    const QString templates = QStringLiteral(SLIDESHOW_SOURCE_DIR "/Resources/Templates");
    // Slots 0, 2 and 3 hold the slideshow, transition and text templates that cycling and the
    // titles read.
    HLQuartzPool::setupOf(templates + "/Slideshow", 0);
    HLQuartzPool::setupOf(templates + "/Transition", 2);
    HLQuartzPool::setupOf(templates + "/Text", 3);

    const HLTimelineItem::ResourceItems media = ExportBench::photosAndClips(dir.path());
    // An empty list means the photos and clips could not be made.
    if (media.isEmpty()) {
        std::fprintf(stderr, "cannot make the clips (ffmpeg)\n");
        return 1;
    }
    auto timeline = HLTimelineItem::timelineOf(4);
    // Each layout and transition the timeline asks for is the next template in turn, so all
    // shipped ones get rendered.
    timeline->setupSlideshow(cycling(0), cycling(2));
    timeline->addOutTo(media, QString());
    timeline->applySlideshowDisplayToAll(2.0f);
    timeline->update(0);

    auto textline = HLTextlineItem::textline();
    const QStringList kinds = {QString(), QStringLiteral("Fade"), QStringLiteral("FlyIn")};
    for (int k = 0; k < 12; ++k) {
        // Titles alternate between plain, Fade and FlyIn; the empty kind gets an empty style map.
        const QString kind = kinds[k % kinds.size()];
        auto title = HLTextItem::textItemOf(QStringLiteral("T%1").arg(k),
                                            kind.isEmpty() ? QVariantMap()
                                                           : HLQuartzPool::quartzPoolOf(3)->infoDicOf(kind).value_or(QVariantMap()));
        // Title k spans k × 4 + 0.5 to k × 4 + 3.5, so title 2 spans 8.5 to 11.5 and titles never
        // overlap.
        title->updateLineMin(float(k) * 4 + 0.5f, float(k) * 4 + 3.5f);
        title->oTextEdit()->setStrText(QStringLiteral("Title %1").arg(k));
        textline->add(title);
    }
    // Positions map to themselves.
    textline->setupTimeMap([](float position) { return position; });
    textline->syncPlayTime();

    const auto sizer = HLRenderSizer::renderSizerOf(QSizeF(1280, 960), 1200);
    auto render = HLTimelineRender::timelineRenderOf(timeline, false, sizer, HLQuartzPool::quartzPoolOf(0),
                                                     HLQuartzPool::quartzPoolOf(2));
    auto titles = HLTextlineRender::textlineRenderOf(textline, false, sizer, HLQuartzPool::quartzPoolOf(3));
    // The reference draw uses the preview frame size and is measured before any playback.
    const double draw = fullFrameDraw(render->frameSizeOf(HLRenderModePreview));

    std::printf("project: %lld slideshow items, %.1f s; %.0f s played in each mode\n",
                static_cast<long long>(timeline->slideshowItemsCount()), double(timeline->dDuration()), kSeconds);
    std::printf("one full-frame draw at 1200 x 900: %.2f ms\n", draw);
    const Figures preview = play(*timeline, *render, *titles, HLRenderModePreview);
    std::printf("preview 1200 x 900: %.1f fps, median %.2f ms, worst %.2f ms, %d empty frames\n", preview.fps,
                preview.median, preview.worst, preview.empty);
    // Clears what preview mode left, so export does not start from its work.
    render->deepClear();
    titles->clear();
    const Figures exported = play(*timeline, *render, *titles, HLRenderModeExport);
    std::printf("export 1280 x 960: %.1f fps, median %.2f ms, worst %.2f ms, %d empty frames\n", exported.fps,
                exported.median, exported.worst, exported.empty);
    // Only the preview median enters the ratio: 6 ms against 2 ms prints 3.00.
    std::printf("ratio render %.2f\n", preview.median / draw);
    return 0;
}

// Renders every template of Resources/Templates at 1200 × 900 over its whole duration (30 frames a
// second of template time, at least 60 frames) and prints the median and worst milliseconds per
// frame of each, against one full-frame QPainter drawImage of a 1200 × 900 picture measured in the
// same run. Each template is swept three times and each frame keeps its fastest time; the full-frame
// draw is sampled between the sweeps, so a busy machine slows both alike.
// Last line: "ratio templates <slowest template's median / one full-frame draw>".
// Arguments, when given, name the only templates to render ("Slideshow/Polaroid"). Frames are
// drawn on a thread of Qt's pool, as the preview draws them, so Qt draws each fill's rows itself.
#include "Platform/Composer/Composition.h"
#include "Platform/Composer/CompositionRenderer.h"
#include "Platform/Composer/SlideTiming.h"
#include "Platform/Foundation/HLPropertyList.h"
#include "Platform/Foundation/HLPropertyListError.h"
#include "Platform/Foundation/HLThreads.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <vector>

namespace {

// Both the template frames and the reference full-frame draw use this size, so their times compare
// like for like.
const QSize kSize(1200, 900);

double ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// v is taken by value so that sorting does not reorder the caller's data. An even count returns
// the upper of the two middle values: 4 samples give index 2. Empty input gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Frame-sized pictures, as the render pool prepares them.
std::vector<QImage> pictures(const QString &resources)
{
    std::vector<QImage> result;
    // Reads Preview0.png, Preview1.png and so on until the first index that fails to load, so a
    // gap in the numbering ends the list.
    for (int k = 0;; ++k) {
        const QImage img(QDir(resources).filePath(QStringLiteral("Preview%1.png").arg(k)));
        if (img.isNull())
            break;
        // Stretches each picture to exactly the frame size without keeping its aspect ratio, and
        // converts it to premultiplied ARGB.
        result.push_back(img.scaled(kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // With no preview files, one flat-colored frame is made, so inputs is never empty; the modulo
    // indexing and inputs[0] further down rely on that.
    if (result.empty()) {
        QImage img(kSize, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(120, 160, 200));
        result.push_back(img);
    }
    return result;
}

// Appends 20 samples per call. The clock starts after the fill, so each sample covers only the
// painter's creation, the draw and end().
void sampleFullFrameDraw(const QImage &picture, std::vector<double> &times)
{
    for (int k = 0; k < 20; ++k) {
        QImage canvas(kSize, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        const auto start = std::chrono::steady_clock::now();
        QPainter p(&canvas);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(kSize)), picture);
        p.end();
        times.push_back(ms(std::chrono::steady_clock::now() - start));
    }
}

// Returns 1 when no template produced a result, which includes the case where the filter matched
// nothing.
int run(const QStringList &only)
{
    const QString resources = QStringLiteral(SLIDESHOW_SOURCE_DIR "/Resources");
    const std::vector<QImage> inputs = pictures(resources);
    std::vector<double> drawTimes;
    struct Result
    {
        QString name;
        double median, worst;
    };
    std::vector<Result> results;
    for (const QString &kind : {"Slideshow", "Transition", "Text"}) {
        const QDir kindDir(resources + "/Templates/" + kind);
        // Template folders are visited in name order. A non-empty filter is matched against the
        // combined Kind/Name.
        for (const QString &name : kindDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (!only.isEmpty() && !only.contains(kind + "/" + name))
                continue;
            const QDir dir(kindDir.filePath(name));
            // Each plist in a template folder is measured as its own entry. An unreadable plist is
            // skipped silently, while a composition that fails to load is printed and skipped.
            for (const QString &plist : dir.entryList({"*.plist"}, QDir::Files, QDir::Name)) {
                QVariantMap info;
                try {
                    info = HLPropertyList::readDictionary(dir.filePath(plist));
                } catch (const HLPropertyListError &) {
                    continue;
                }
                const SlideTiming timing = SlideTiming::fromInfo(info);
                QString error;
                const auto composition = Composition::load(
                    dir.filePath(HLPropertyList::string(info, "QuartzName")), timing, &error);
                if (!composition) {
                    std::printf("%s/%s: Failed In %s\n", qPrintable(kind), qPrintable(name), qPrintable(error));
                    continue;
                }
                CompositionRenderer r(composition, kSize);
                // Transitions and texts are rendered over one second of template time; slideshows
                // use the timing's total for their image count.
                double duration = 1;
                if (kind == u"Slideshow") {
                    // BestCount defaults to 1, and the inputs are cycled, so three pictures with a
                    // count of 5 give pictures 0, 1, 2, 0, 1.
                    const int count = int(HLPropertyList::integer(info, "BestCount", 1));
                    QVariantList images;
                    for (int k = 0; k < count; ++k)
                        images.append(QVariantMap{{"Image", inputs[size_t(k) % inputs.size()]}});
                    r.setValue("Images", images);
                    duration = timing.total(count);
                } else if (kind == u"Transition") {
                    r.setValue("ImageA", inputs[0]);
                    // 1 % size picks the second picture, or the first again when there is only
                    // one.
                    r.setValue("ImageB", inputs[1 % inputs.size()]);
                } else {
                    r.setValue("Content", "A Summer by the Lake");
                    r.setValue("FontName", "DejaVu Sans");
                    r.setValue("FontSize", 60.0);
                    r.setValue("FontColor", QColor(Qt::white));
                }
                // A 1 s template gets 60 intervals and a 4.5 s one gets 135. The loop renders
                // frames + 1 times, at both ends of the duration.
                const int frames = std::max(60, int(duration * 30));
                // Each slot starts at 1e300, so the min over the three sweeps keeps each frame's
                // fastest time.
                std::vector<double> times(size_t(frames + 1), 1e300);
                for (int sweep = 0; sweep < 3; ++sweep) {
                    // Each sweep adds 20 reference samples, so every template contributes 60 to
                    // the shared pool.
                    sampleFullFrameDraw(inputs.front(), drawTimes);
                    for (int f = 0; f <= frames; ++f) {
                        const auto start = std::chrono::steady_clock::now();
                        const QImage frame = r.render(duration * f / frames);
                        times[size_t(f)] = std::min(times[size_t(f)], ms(std::chrono::steady_clock::now() - start));
                    }
                }
                results.push_back({kind + "/" + name, median(times), *std::max_element(times.begin(), times.end())});
            }
        }
    }
    // The reference is the median of all templates' samples together.
    const double draw = median(drawTimes);
    std::printf("full-frame draw: %.3f ms\n", draw);
    const Result *slowest = nullptr;
    for (const Result &r : results) {
        std::printf("%-28s median %7.3f ms  worst %7.3f ms  (%.2f draws)\n", qPrintable(r.name), r.median, r.worst,
                    r.median / draw);
        // The pointer stays valid because results is no longer changed once this loop starts.
        if (!slowest || r.median > slowest->median)
            slowest = &r;
    }
    if (!slowest)
        return 1;
    std::printf("slowest: %s\n", qPrintable(slowest->name));
    std::printf("ratio templates %.3f\n", slowest->median / draw);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A platform that is already set is kept; otherwise offscreen lets the bench run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int status = 1;
    std::promise<void> ended;
    // run goes through HLThreads::startPoolLoop, whose second callback fulfils the promise the
    // main thread waits on. status stays 1 if run never assigns it.
    HLThreads::startPoolLoop([&]() noexcept { status = run(app.arguments().mid(1)); }, [&] { ended.set_value(); });
    ended.get_future().wait();
    return status;
}

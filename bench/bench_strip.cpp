// The content line's strip of a project of one-photo slideshow items, 200 and 2000 of them: the
// main thread's milliseconds to build it and paint it (an open), and to rebuild it with nothing
// changed (what every edit of the strip does). The strip holds four views an item (row, cell,
// transition tile and its cell), all siblings of one view at the rows' level.
// Last line: "ratio strip <build ms per item at 2000 / at 200>"; 1 is a strip whose cost
// grows with the project and no faster.
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Control/HLTimelineVCtrl.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLTimelineBackView.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestProject.h"
#include "widgets/HLRepaints.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>

#include <cstdio>

namespace {

struct Times
{
    double build = 0;   // ms: made, shown and painted
    double rebuild = 0; // ms: rebuilt from an unchanged timeline, and painted
};

double msOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

Times strip(const std::shared_ptr<HLTimelineItem> &timeline)
{
    auto queue = std::make_shared<HLLastOperateQueue>();
    HLEditGate gate(queue);
    QScrollArea area;
    area.resize(1200, 200);
    HLTimelineVCtrl strip(gate);
    area.setWidget(strip.view());
    area.show();
    QCoreApplication::processEvents();
    Times times;
    times.build = msOf([&] {
        strip.updateModel(timeline);
        strip.updateUI();
    });
    times.rebuild = 1e300;
    for (int k = 0; k < 3; ++k)
        times.rebuild = std::min(times.rebuild, msOf([&] { strip.updateUI(); }));
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    HLRepaints::setUp();
    TestFolder folder;
    TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf);
    TestProject::setUpPools(folder);
    QList<QImage> distinct;
    for (int k = 0; k < 20; ++k)
        distinct.append(MediaFixtures::numberedPhoto(k).scaled(320, 240));
    HLTimelineItem::ResourceItems photos;
    double perItem[2] = {0, 0};
    int at = 0;
    for (const int items : {200, 2000}) {
        std::fprintf(stderr, "importing up to %d photos …\n", items);
        while (photos.size() < items)
            photos.append(TestProject::importPhoto(folder, distinct[photos.size() % distinct.size()], "JPEG"));
        auto timeline = TestProject::timeline(1);
        timeline->addOutTo(photos, QString());
        const Times times = strip(timeline);
        std::printf("%5d items: build and paint %7.1f ms, rebuild unchanged %6.1f ms\n", items, times.build,
                    times.rebuild);
        perItem[at++] = times.build / items;
    }
    std::printf("ratio strip %.3f\n", perItem[1] / perItem[0]);
    return 0;
}

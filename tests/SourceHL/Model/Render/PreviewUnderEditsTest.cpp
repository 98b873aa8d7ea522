/*
 * Runs a seeded random stress test in which preview rendering and model edits interleave. A
 * timeline of six imported single-colour photos and a textline of three titles are built fresh for
 * each test. Each of 150 steps advances the model's clock three times and queues a preview job for
 * each tick. It then applies one random edit through the gate and queues one more job at a random
 * time. After waiting on the queue, it compares the image that job stored under the mutex `shown`
 * against what newly made renderers draw at that time. The order is offer, edit, offer, wait,
 * compare.
 */
#include "RenderProject.h"

#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLTextlineRender.h"
#include "SourceHL/Model/Render/HLTimelineRender.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLBackEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLRenderEditEffect.h"
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <random>

using namespace RenderProject;

namespace {

// The user edits through the gate while the play step offers preview frames to the latest-job
// queue, each given its time, and moves the model's clock as it goes. The frame after every edit
// equals what new renderers draw from the edited model.
class PreviewUnderEditsTest : public ::testing::Test
{
protected:
    // gtest calls this once for the whole suite, before any test's SetUp.
    static void SetUpTestSuite() { setUpTemplates(); }
    void SetUp() override
    {
        setUpPools(folder);
        // Hues 0, 15, …, 345 give 24 distinct 16×12 photos, the stock that take() draws from.
        for (int i = 0; i < 24; ++i)
            unused.append(importPhoto(folder, QColor::fromHsv(i * 15, 255, 255), 16, 12));
        timeline = RenderProject::timeline(2);
        // take(6) moves the first six photos into the timeline, leaving 18 for the "add" edits.
        ASSERT_TRUE(timeline->addOutTo(take(6), QString()));
        textline = HLTextlineItem::textline();
        for (int i = 0; i < 3; ++i) {
            auto title = HLTextItem::textItemOf(QStringLiteral("T%1").arg(i), QVariantMap());
            // Title i spans 10+80i to 60+80i: 10–60, 90–140 and 170–220. This leaves gaps where no
            // title is shown, which is why the overlay can be null.
            title->updateLineMin(float(i) * 80 + 10, float(i) * 80 + 60);
            title->oTextEdit()->setStrText("HH");
            title->oTextEdit()->setClFont(Qt::white);
            textline->add(title);
        }
        // Each position maps to a tenth of itself, so 80 maps to 8.
        textline->setupTimeMap([](float position) { return position / 10; });
        textline->syncPlayTime();
        sizer = HLRenderSizer::renderSizerOf(QSizeF(64, 48), 1200);
    }

    HLTimelineItem::ResourceItems take(int count)
    {
        HLTimelineItem::ResourceItems taken;
        // Stops early once the stock runs out, so a late "add" may pass an empty list.
        while (count-- > 0 && !unused.isEmpty())
            taken.append(unused.takeFirst());
        return taken;
    }

    // Each call builds a new renderer from the current model; the test uses one for the worker and
    // a new one for every expected frame.
    std::shared_ptr<HLTimelineRender> timelineRender() const
    {
        return HLTimelineRender::timelineRenderOf(timeline, false, sizer, HLQuartzPool::quartzPoolOf(0),
                                                  HLQuartzPool::quartzPoolOf(2));
    }

    std::shared_ptr<HLTextlineRender> textlineRender() const
    {
        return HLTextlineRender::textlineRenderOf(textline, false, sizer, HLQuartzPool::quartzPoolOf(3));
    }

    TestFolder folder;
    HLTimelineItem::ResourceItems unused;
    std::shared_ptr<HLTimelineItem> timeline;
    std::shared_ptr<HLTextlineItem> textline;
    std::shared_ptr<HLRenderSizer> sizer;
};

TEST_F(PreviewUnderEditsTest, EveryEditShowsInTheNextFrame)
{
    // The fixed seed makes the sequence of edits and times repeat, so a failing step number can be
    // replayed.
    std::mt19937 random(20261210);
    // Returns a uniform int in 0 … count-1.
    const auto pick = [&random](auto count) { return std::uniform_int_distribution<int>(0, int(count) - 1)(random); };
    const auto colour = [&] { return QColor::fromHsv(pick(360), 255, 255); };
    const auto anyItem = [&] { return timeline->mtAryItems().at(pick(timeline->mtAryItems().size())); };
    const QStringList templates = {"Probe", "ProbeFramed", "ProbeFine"};

    struct Edit
    {
        const char *name;
        std::function<void()> run;
    };
    const std::vector<Edit> edits = {
        {"template swap", [&] { anyItem()->updateSlideshow(slideshowInfo(templates[pick(templates.size())])); }},
        {"border colour", [&] {
             const auto edit = anyItem()->oRenderEdit();
             edit->setBImageBorder(true);
             edit->setClBorderColor(colour());
             edit->makeDirty();
         }},
        {"background colour", [&] {
             const auto edit = anyItem()->oBackEdit();
             edit->setBBackground(true);
             edit->setClBackSingle(colour());
             edit->makeDirty();
         }},
        {"photo colour", [&] {
             const auto item = anyItem();
             const auto slide = item->logicRenderItemAt(std::size_t(pick(item->logicItemsCount())));
             slide->oEffect()->setDSaturation(float(pick(3)) * 0.5f);
             slide->makeDirty();
         }},
        {"add", [&] { timeline->addOutTo(take(1 + pick(3)), pick(2) ? QString() : anyItem()->strSSID()); }},
        {"move", [&] {
             const auto from = anyItem();
             const auto to = anyItem();
             const QString moved = from->logicResourceItemAt(std::size_t(pick(from->logicItemsCount())))->strHashID();
             // When both picks hit the same slideshow, it moves that slideshow instead of moving a
             // photo into itself.
             if (from != to)
                 timeline->moveInTo({moved}, from->strSSID(), to->strSSID(), QString());
             else
                 timeline->move({from->strSSID()}, QString());
         }},
        {"delete", [&] {
             // Never the last pictures: an empty timeline draws nothing to compare.
             const auto item = anyItem();
             // Whole slideshows are removed only while more than two remain; otherwise it drops
             // the first photo of one that holds more than one.
             if (timeline->slideshowItemsCount() > 2)
                 timeline->remove({item->strSSID()});
             else if (item->logicItemsCount() > 1)
                 timeline->removeFrom({item->logicResourceItemAt(0)->strHashID()}, item->strSSID());
         }},
        {"title", [&] {
             const auto title = textline->aryItems().at(pick(textline->aryItems().size()));
             title->oTextEdit()->setStrText(QString(1 + pick(4), QLatin1Char('H')));
             title->oTextEdit()->makeDirty();
         }},
    };

    const auto queue = std::make_shared<HLLastOperateQueue>();
    HLEditGate gate(queue);
    const auto frames = timelineRender();
    const auto titles = textlineRender();
    std::mutex shown;
    QImage shownFrame;
    QImage shownTitles;
    const auto offer = [&](float time) {
        // `time` is copied because offer returns before the job runs; everything else is
        // referenced and outlives the queue's wait.
        queue->add([&, time] {
            const QImage frame = frames->renderPreview(HLMediaTime::fromSeconds(time), nullptr);
            const QImage overlay = titles->renderPreview(HLMediaTime::fromSeconds(time));
            // Both images are stored together under the lock so the test thread, reading after
            // wait(), sees a matched pair.
            std::lock_guard lock(shown);
            shownFrame = frame;
            shownTitles = overlay;
        });
    };

    float clock = 0;
    for (int step = 0; step < 150; ++step) {
        // The play step: the model's clock moves and frames are offered while the worker renders.
        for (int tick = 0; tick < 3; ++tick) {
            // The clock advances 0.37 s and wraps at the duration; the max with 1 keeps the
            // modulus nonzero, so a 0.5 s timeline wraps at 1.
            clock = std::fmod(clock + 0.37f, std::max(timeline->currentDuration(), 1.0f));
            timeline->update(clock);
            textline->update(clock);
            offer(clock);
        }
        const Edit &edit = edits[std::size_t(pick(edits.size()))];
        // Every edit kind, including colour and title changes, goes through the gate as a
        // Structure change.
        gate.perform(HLChange::Structure, edit.run);

        // A random time in [0, duration) checks the edit away from where the clock stood.
        const float time = std::uniform_real_distribution<float>(0, timeline->currentDuration())(random);
        offer(time);
        // This job is offered after the edit, so once wait() returns it must have rendered the
        // edited model.
        queue->wait();
        std::lock_guard lock(shown);
        ASSERT_TRUE(sameFrame(shownFrame, timelineRender()->renderPreview(HLMediaTime::fromSeconds(time), nullptr)))
            << "step " << step << " after " << edit.name << " at " << time;
        const QImage expectedTitles = textlineRender()->renderPreview(HLMediaTime::fromSeconds(time));
        // Compares nullness first, since at a time inside a gap between titles both renderers
        // should draw nothing.
        ASSERT_EQ(shownTitles.isNull(), expectedTitles.isNull()) << "step " << step << " at " << time;
        if (!expectedTitles.isNull()) {
            ASSERT_TRUE(sameFrame(shownTitles, expectedTitles)) << "step " << step << " after " << edit.name;
        }
    }
}

} // namespace

// Every edit pane is built with its context and refuses one without a write hook: a pane
// that could not write through the gate would change the model behind it. A step of a drag
// may go in after the pane's write has returned: it writes what was asked, and the pane shows
// it once it is in.
#include "SourceHL/Editors/HLAudioEditVCtrl.h"
#include "SourceHL/Editors/HLDurationControl.h"
#include "SourceHL/Editors/HLImageEditVCtrl.h"
#include "SourceHL/Editors/HLSlideshowEditVCtrl.h"
#include "SourceHL/Editors/HLTextEditVCtrl.h"
#include "SourceHL/Editors/HLTransitionEditVCtrl.h"
#include "SourceHL/Model/Audioline/HLAudioEdit.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Timeline/HLRenderEditEffect.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/DirectEditorContext.h"
#include "tests/support/TestProject.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <vector>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

TEST(HLEditorContextTest, EveryPaneNeedsAWriteHook)
{
    TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf);
    const auto noItem = [](const QString &) { return std::shared_ptr<HLSlideshowItem>(); };
    const struct
    {
        const char *pane;
        std::function<std::unique_ptr<HLEditorPane>(HLEditorContext)> make;
    } panes[] = {
        {"slideshow", [&](HLEditorContext c) { return std::make_unique<HLSlideshowEditVCtrl>(std::move(c), noItem); }},
        {"transition", [&](HLEditorContext c) { return std::make_unique<HLTransitionEditVCtrl>(std::move(c), noItem); }},
        {"photo", [](HLEditorContext c) { return std::make_unique<HLImageEditVCtrl>(std::move(c)); }},
        {"title", [](HLEditorContext c) { return std::make_unique<HLTextEditVCtrl>(std::move(c)); }},
        {"music", [](HLEditorContext c) { return std::make_unique<HLAudioEditVCtrl>(std::move(c)); }},
    };
    for (const auto &entry : panes) {
        HLEditorContext withoutWrite;
        withoutWrite.end = [] {};
        EXPECT_THROW(entry.make(withoutWrite), std::logic_error) << entry.pane;
        std::unique_ptr<HLEditorPane> pane;
        EXPECT_NO_THROW(pane = entry.make(directEditorContext())) << entry.pane;
        EXPECT_TRUE(pane && pane->view()) << entry.pane;
    }
}

// Each pane's slider moved once with its writes held, as the gate holds a drag's steps while
// the preview renders: nothing is written or shown until the held write runs, long after the
// pane's own call has returned; then the model holds the value and the pane shows it. Among
// steps that go in together, the pane refreshes only for the last.
TEST(HLEditorContextTest, AHeldStepWritesWhatWasAskedAndIsShownOnceIn)
{
    TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf);
    TestFolder folder;
    TestProject::setUpPools(folder);
    const auto timeline = TestProject::timeline(2);
    ASSERT_TRUE(timeline->addOutTo({TestProject::importPhoto(folder, Qt::red), TestProject::importPhoto(folder, Qt::blue)},
                                   QString()));
    const auto item = timeline->aryItems().front();
    const auto photo = item->renderItems().front();
    const auto title = HLTextItem::textItemOf(QStringLiteral("T1"));
    const auto clip = HLAudioItem::audioItemOf(QStringLiteral("A1"), TestProject::importTone(folder, 10));
    ASSERT_TRUE(title && clip);
    std::vector<std::function<void()>> held;
    bool laterStepHeld = false;
    HLEditorContext holding;
    holding.write = [&held](HLChange::Kinds, const std::function<void()> &write) { held.push_back(write); };
    holding.laterStepHeld = [&laterStepHeld] { return laterStepHeld; };
    const auto itemOf = [item](const QString &) { return item; };

    HLSlideshowEditVCtrl slideshow(holding, itemOf);
    slideshow.startEditing(item);
    HLTransitionEditVCtrl transition(holding, itemOf);
    transition.startEditing(item);
    HLImageEditVCtrl image(holding);
    image.startEditing(photo, nullptr);
    HLTextEditVCtrl text(holding);
    text.startEditing(title, nullptr, 16.0f / 9.0f);
    HLAudioEditVCtrl music(holding);
    music.startEditing(clip, 0);

    const struct
    {
        const char *pane;
        QSlider *slider;
        int value;
        std::function<float()> model;
        float written;
        std::function<QString()> shown; // what the pane shows of the model, when it shows it apart from the slider
    } cases[] = {
        {"slideshow", slideshow.durationDisplay()->slider(), 42, [&] { return item->dSlideshowDisplay(); }, 4.2f,
         [&] { return slideshow.lblDurationAll()->text(); }},
        {"transition", transition.duration()->slider(), 17, [&] { return item->dTransition(); }, 1.7f, {}},
        {"photo", image.sldEffect[HLImageEditVCtrl::Saturation], 150, [&] { return photo->oEffect()->dSaturation(); },
         1.5f, [&] { return image.edtEffect[HLImageEditVCtrl::Saturation]->text(); }},
        {"title", text.sldStaticShadowSize, 35, [&] { return title->oTextEdit()->dStaticShadowRadius(); }, 3.5f,
         [&] { return text.edtStaticShadowSize->text(); }},
        {"music", music.sldVolume, 40, [&] { return clip->oEdit()->dVolume(); }, 0.4f,
         [&] { return music.edtVolume->text(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pane);
        held.clear();
        const float before = c.model();
        const QString shownBefore = c.shown ? c.shown() : QString();
        c.slider->setSliderDown(true);
        c.slider->setValue(c.value);
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(c.model(), before);
        if (c.shown) {
            EXPECT_EQ(c.shown(), shownBefore);
        }
        laterStepHeld = true;
        held.front()();
        EXPECT_FLOAT_EQ(c.model(), c.written);
        if (c.shown) {
            EXPECT_EQ(c.shown(), shownBefore); // the last step shows it
        }
        laterStepHeld = false;
        held.front()();
        c.slider->setSliderDown(false);
        EXPECT_FLOAT_EQ(c.model(), c.written);
        if (c.shown) {
            EXPECT_NE(c.shown(), shownBefore);
        }
    }
}

} // namespace

// Every edit pane is built with its context and refuses one without a write hook: a pane
// that could not write through the gate would change the model behind it.
#include "SourceHL/Editors/HLAudioEditVCtrl.h"
#include "SourceHL/Editors/HLImageEditVCtrl.h"
#include "SourceHL/Editors/HLSlideshowEditVCtrl.h"
#include "SourceHL/Editors/HLTextEditVCtrl.h"
#include "SourceHL/Editors/HLTransitionEditVCtrl.h"
#include "tests/support/DirectEditorContext.h"
#include "tests/support/TestProject.h"

#include <gtest/gtest.h>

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

} // namespace

#pragma once

#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/DirectEditorContext.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestProject.h"

#include <QList>

#include <gtest/gtest.h>

#include <memory>

// A timeline of real photos in slideshow items of two (the last of one) over the probe
// templates, and an editor context whose hook records each write's kinds before running it.
class HLTemplateEditorsFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf);
        folder = new TestFolder;
        TestProject::setUpPools(*folder);
    }
    static void TearDownTestSuite() { delete folder; }
    void SetUp() override
    {
        timeline = TestProject::timeline(2);
        QList<std::shared_ptr<HLResourceItem>> photos;
        for (const QColor &color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::yellow), QColor(Qt::cyan)})
            photos << TestProject::importPhoto(*folder, color);
        timeline->addOutTo(photos, QString());
        ASSERT_EQ(timeline->aryItems().size(), 3);
    }
    // Done counts in ended.
    HLEditorContext context()
    {
        HLEditorContext context = directEditorContext([this](HLChange::Kinds kinds) { writes << kinds; });
        context.end = [this] { ++ended; };
        return context;
    }
    std::shared_ptr<HLSlideshowItem> item(int index) const { return timeline->aryItems()[index]; }

    static inline TestFolder *folder = nullptr;
    std::shared_ptr<HLTimelineItem> timeline;
    QList<HLChange::Kinds> writes;
    int ended = 0;
};

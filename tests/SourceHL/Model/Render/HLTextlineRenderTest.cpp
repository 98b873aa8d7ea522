/*
 * Tests a text-line renderer that draws titles over a 160 × 120 frame. A fixture builds a text
 * line, a render sizer and a renderer backed by a quartz pool. Each test adds titles with a play
 * range in seconds, then asks for preview or export frames at given times. Equal cacheKey values
 * show that a kept picture was reused, and counts of opaque pixels show how much text was drawn.
 */
#include "RenderProject.h"

#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLTextRender.h"
#include "SourceHL/Model/Render/HLTextlineRender.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"

#include <gtest/gtest.h>

namespace {

// Whether the overlay draws anything.
int coveredPixels(const QImage &image)
{
    // Only pixels with alpha above 64 of 255 count, so faint anti-aliased edges are left out; an
    // empty overlay gives zero.
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 64;
    }
    return covered;
}

class TextlineRenderTest : public ::testing::Test
{
protected:
    // Templates are set up once for the suite, before any fixture exists, because add looks
    // template info up by name.
    static void SetUpTestSuite() { RenderProject::setUpTemplates(); }
    void SetUp() override
    {
        // Each test gets a fresh line, sizer and renderer, so pictures kept by one test never
        // reach the next.
        textline = HLTextlineItem::textline();
        sizer = HLRenderSizer::renderSizerOf(QSizeF(160, 120), 1200);
        render = HLTextlineRender::textlineRenderOf(textline, false, sizer, HLQuartzPool::quartzPoolOf(3));
    }

    // A title playing from start to end seconds.
    std::shared_ptr<HLTextItem> add(const QString &id, float start, float end, const QString &templ = QString())
    {
        QVariantMap info;
        // An unknown template name yields an empty map through value_or, the same info a title
        // without a template gets.
        if (!templ.isEmpty())
            info = HLQuartzPool::quartzPoolOf(3)->infoDicOf(templ).value_or(QVariantMap());
        auto title = HLTextItem::textItemOf(id, info);
        // Positions run ten per second; the time map below divides by ten to get seconds back, so
        // 1–3 s becomes positions 10–30.
        title->updateLineMin(start * 10, end * 10);
        title->oTextEdit()->setStrText("HHHH");
        title->oTextEdit()->setClFont(Qt::white);
        textline->add(title);
        textline->setupTimeMap([](float position) { return position / 10; });
        // Runs after every add, so the new title is part of the line's timing before the next
        // frame asks for it.
        textline->syncPlayTime();
        return title;
    }

    QImage at(float time, HLRenderMode mode = HLRenderModePreview)
    {
        const HLMediaTime at = HLMediaTime::fromSeconds(time);
        return mode == HLRenderModePreview ? render->renderPreview(at) : render->renderExport(at);
    }

    std::shared_ptr<HLTextlineItem> textline;
    std::shared_ptr<HLRenderSizer> sizer;
    std::shared_ptr<HLTextlineRender> render;
};

TEST_F(TextlineRenderTest, StaticTitlesAreDrawnOnceAndRedrawnWhenChanged)
{
    // With no title the frame is a null image, not a transparent one.
    EXPECT_TRUE(at(1).isNull());
    const auto title = add("T1", 1, 3);
    const QImage first = at(1);
    ASSERT_EQ(first.size(), QSize(160, 120));
    EXPECT_GT(coveredPixels(first), 20);
    EXPECT_EQ(at(2).cacheKey(), first.cacheKey()) << "an unchanged title is kept";

    title->oTextEdit()->setStrText("H");
    // Setting the text alone is not enough: makeDirty marks the edit, and the next frame redraws
    // with one H instead of four, so fewer pixels are covered.
    title->oTextEdit()->makeDirty();
    const QImage changed = at(2.1f);
    EXPECT_NE(changed.cacheKey(), first.cacheKey());
    EXPECT_LT(coveredPixels(changed), coveredPixels(first));
    EXPECT_EQ(at(2.2f).cacheKey(), changed.cacheKey()) << "drawn once per edit";

    // Nothing is showing at the end second, so the kept static picture is dropped as well.
    EXPECT_TRUE(at(3).isNull()) << "the play range is half-open";
    EXPECT_TRUE(render->imgStatic().isNull());
}

// A frame writes nothing of the model: a preview and an export over one text line both redraw an
// edited title, whichever draws first, and the frame draws the time it is given.
TEST_F(TextlineRenderTest, EveryRendererRedrawsAnEditedTitle)
{
    const auto title = add("T1", 0, 5);
    auto exporter = HLTextlineRender::textlineRenderOf(textline, false, sizer, HLQuartzPool::quartzPoolOf(3));
    const int wide = coveredPixels(render->renderPreview(HLMediaTime::fromSeconds(1)));
    EXPECT_EQ(coveredPixels(exporter->renderExport(HLMediaTime::fromSeconds(1))), wide);

    title->oTextEdit()->setStrText("H");
    title->oTextEdit()->makeDirty();
    // The generation is read before either renderer draws; it stays the same afterwards, so
    // drawing does not consume the edit.
    const quint64 generation = title->oTextEdit()->iDirtyGeneration();
    const int narrow = coveredPixels(exporter->renderExport(HLMediaTime::fromSeconds(1.5)));
    EXPECT_LT(narrow, wide);
    EXPECT_EQ(coveredPixels(render->renderPreview(HLMediaTime::fromSeconds(1.5))), narrow) << "the export must not take the edit away";
    EXPECT_EQ(title->oTextEdit()->iDirtyGeneration(), generation);

    // The play step moves to 2 s, yet the frame draws its own 6 s, which lies past the 0–5 s
    // range.
    textline->update(2); // the play step's time is not the frame's
    EXPECT_TRUE(render->renderPreview(HLMediaTime::fromSeconds(6)).isNull());
}

TEST_F(TextlineRenderTest, TemplateTitlesReuseTheirRenderer)
{
    add("T1", 1, 3, "Fade");
    add("T2", 5, 7, "Fade");
    add("T3", 7.5f, 9, "Fade");
    EXPECT_GT(coveredPixels(at(2)), 20);
    const auto kept = render->oTextRenderNow();
    ASSERT_TRUE(kept);
    // The frame at 1 s is the template's time 0, fully faded, yet the same renderer object is
    // kept.
    EXPECT_EQ(coveredPixels(at(1)), 0) << "the template time starts at 0, faded out";
    EXPECT_EQ(render->oTextRenderNow(), kept);
    EXPECT_TRUE(at(4).isNull());
    EXPECT_FALSE(render->oTextRenderNow());
    at(6);
    const auto next = render->oTextRenderNow();
    at(8);
    // T2 and T3 share the Fade template, so moving from 6 s to 8 s keeps one renderer.
    EXPECT_EQ(render->oTextRenderNow(), next) << "another title of the same template";
    EXPECT_TRUE(render->oTextRenderNow());
    EXPECT_NE(render->oTextRenderNow(), kept);
}

TEST_F(TextlineRenderTest, ExportAgreesWithPreviewApartFromSize)
{
    // The render size is 320 × 240 with a preview limit of 160, so preview frames come out at 160
    // × 120 and exports at full size.
    sizer->setSzRender(QSizeF(320, 240));
    sizer->setDPreviewLimit(160);
    for (const QString &templ : {QString(), QStringLiteral("Fade")}) {
        textline = HLTextlineItem::textline();
        render = HLTextlineRender::textlineRenderOf(textline, false, sizer, HLQuartzPool::quartzPoolOf(3));
        add("T", 0, 2, templ);
        const QImage preview = at(1);
        const QImage exported = at(1, HLRenderModeExport);
        ASSERT_EQ(preview.size(), QSize(160, 120));
        ASSERT_EQ(exported.size(), QSize(320, 240));
        const QImage reduced = exported.scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The tolerance is a fifth of the preview count plus 4; for example, 100 covered pixels
        // allow 76 to 124.
        EXPECT_NEAR(coveredPixels(reduced), coveredPixels(preview), coveredPixels(preview) / 5 + 4)
            << qPrintable(templ);
        // Back in preview the kept picture of the export size is not used.
        EXPECT_EQ(at(1.1f).size(), QSize(160, 120));
    }
}

TEST_F(TextlineRenderTest, ClearIsTakenAtTheNextFrame)
{
    add("T1", 0, 2);
    const QImage first = at(1);
    // clear only marks the picture: it stays until the next frame, which then draws a new one.
    render->clear();
    EXPECT_FALSE(render->imgStatic().isNull());
    EXPECT_NE(at(1.1f).cacheKey(), first.cacheKey());
}

} // namespace

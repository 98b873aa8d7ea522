// Every edit the window offers today goes one road: through the gate, which announces it
// once; the window then marks the project once and renders one preview frame.
#include "Platform/Foundation/HLNotificationCenter.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Control/HLAudioImport.h"
#include "SourceHL/Control/HLAudiolineVCtrl.h"
#include "SourceHL/Control/HLContentlineVCtrl.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLPlayLoop.h"
#include "SourceHL/Control/HLProjectDocument.h"
#include "SourceHL/Control/HLTextlineVCtrl.h"
#include "SourceHL/Control/HLTimelineVCtrl.h"
#include "SourceHL/Editors/HLAudioEditVCtrl.h"
#include "SourceHL/Editors/HLDurationControl.h"
#include "SourceHL/Editors/HLImageEditVCtrl.h"
#include "SourceHL/Editors/HLSlideshowEditVCtrl.h"
#include "SourceHL/Model/Timeline/HLRenderEditEffect.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Audioline/HLAudioEdit.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLAudioItemView.h"
#include "SourceHL/View/HLAudiolineBackView.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLRenderItemView.h"
#include "SourceHL/View/HLTextItemView.h"
#include "tests/support/FinishWait.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ModalMessage.h"
#include "tests/support/RenderLatch.h"
#include "tests/support/TestFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr int kHangGuardMs = 60000;

class HLEditRoadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QCoreApplication::setApplicationName(QStringLiteral("slideshow-test-edit-road"));
        media = new TestFolder;
        for (int i = 0; i < 2; ++i) {
            const QString path = media->file(QStringLiteral("Tune%1.wav").arg(i));
            ASSERT_TRUE(MediaFixtures::makeTone(path, 2.0, 44100, 2, {"-c:a", "pcm_s16le"}));
            tones << path;
        }
        for (int i = 0; i < 6; ++i) {
            QImage image(96, 64, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 50, 180, 220));
            photos << media->file(QStringLiteral("road%1.png").arg(i));
            ASSERT_TRUE(image.save(photos.last()));
        }
    }
    static void TearDownTestSuite()
    {
        tones.clear();
        photos.clear();
        delete media;
    }
    void SetUp() override
    {
        ctrl = std::make_unique<HLMainWndCtrl>();
        ctrl->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctrl->window()));
        ctrl->gate().subscribe([this](const HLChange::Note &note) {
            if (note.kinds != HLChange::PlayHead && !(note.kinds & HLChange::Preview))
                ++announcements;
        });
        ctrl->playLoop().setupFrameShown([this] { ++renders; });
        ctrl->playLoop().setupRenderStarted([this] { latch.renderStarts(); });
        HLInsideDrag::setStarter([](QWidget *, std::unique_ptr<QMimeData>, const QPixmap &, QPoint) {});
    }
    void TearDown() override
    {
        HLInsideDrag::setStarter({});
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        latch.open();
        ctrl->oLastOperateQueue()->wait();
        EXPECT_FALSE(latch.overran()) << "a render was held past the hang guard";
        ctrl.reset();
    }

    // Lets the preview job end and its frame reach the window (a step held for the render
    // goes in, and its own render ends, on the way).
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            ctrl->oLastOperateQueue()->wait();
            QCoreApplication::processEvents();
        }
    }
    void waitForMediaImport()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !ctrl->mediaImport().isImporting(); }, kHangGuardMs));
    }
    void waitForAudioImport(QSignalSpy &finished) { ASSERT_TRUE(finishesInTime(finished, "the music's import")); }
    static void press(QWidget *view)
    {
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
    }
    HLTimelineVCtrl &strip() const { return ctrl->vCtrlContentline()->vCtrlTimeline(); }
    HLTextItemView *firstTitle() const { return ctrl->vCtrlTextline()->aryTextItemViews().value(0); }
    HLAudioItemView *firstClip() const { return ctrl->vCtrlAudioline()->aryAudioItemViews().value(0); }
    void dropFiles(QWidget *target, const QStringList &paths, QPoint at)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
        ASSERT_TRUE(drop.isAccepted());
    }

    static inline TestFolder *media = nullptr;
    static inline QStringList tones;
    static inline QStringList photos;
    RenderLatch latch; // outlives the window, whose renders call it
    std::unique_ptr<HLMainWndCtrl> ctrl;
    int announcements = 0;
    int renders = 0;
};

TEST_F(HLEditRoadTest, EveryEditIsAnnouncedOnceMarkedOnceAndRenderedOnce)
{
    TestFolder out;
    const QString package = out.file(QStringLiteral("Road.qlbyprj"));
    struct Entry
    {
        const char *what;
        std::function<void()> run;
        int announced;
        bool edited; // the mark after it
        int rendered;
    };
    const Entry entries[] = {
        {"photos from the panel",
         [&] {
             ctrl->mediaImport().p_addVideosAndImagesOutTo({photos[0], photos[1]}, QString());
             waitForMediaImport();
         },
         1, true, 1},
        {"photos dropped on the strip's back",
         [&] {
             dropFiles(strip().view(), {photos[2]}, QPoint(strip().view()->width() - 5, 40));
             waitForMediaImport();
         },
         1, true, 1},
        {"photos dropped into a row",
         [&] {
             HLNotificationCenter::defaultCenter().post(
                 kTimelineVCtrlSlidInsertNotification,
                 {{QStringLiteral("Paths"), QStringList{photos[3]}},
                  {QStringLiteral("SSID"), ctrl->oTimeline()->aryItems().front()->strSSID()}});
             waitForMediaImport();
         },
         1, true, 1},
        {"music dropped on the audio line",
         [&] {
             QSignalSpy finished(&ctrl->audioImport(), &HLAudioImport::finished);
             dropFiles(ctrl->vCtrlAudioline()->view(), {tones[0]}, QPoint(40, 25));
             waitForAudioImport(finished);
         },
         1, true, 1},
        {"music from its panel",
         [&] {
             QSignalSpy finished(&ctrl->audioImport(), &HLAudioImport::finished);
             ctrl->audioImport().p_addAudios({tones[1]}, [](HLAudiolineItem &line, const auto &items) {
                 line.add(items);
             });
             waitForAudioImport(finished);
         },
         1, true, 1},
        {"a title added", [&] { QTest::mouseClick(ctrl->window()->btnAddText, Qt::LeftButton); }, 1, true, 1},
        {"a title dropped along the text line",
         [&] {
             HLTextItemView *title = firstTitle();
             press(title);
             settle(); // the press seeks to the title
             renders = 0;
             QTest::mousePress(title, Qt::LeftButton, {}, QPoint(30, 20));
             QTest::mouseMove(title, QPoint(50, 20));
             settle(); // the step moved the preview; the slide's own frame comes with its release
             renders = 0;
             QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(50, 20));
         },
         1, true, 1},
        {"a photo deleted",
         [&] {
             press(strip().arySlidItemViews().value(0));
             settle();
             renders = 0;
             ctrl->deleteChosen();
         },
         1, true, 1},
        {"a title deleted",
         [&] {
             press(firstTitle());
             settle();
             renders = 0;
             ctrl->deleteChosen();
         },
         1, true, 1},
        {"a music clip deleted",
         [&] {
             press(firstClip());
             ctrl->deleteChosen();
         },
         1, true, 1},
        {"saved",
         [&] {
             QSignalSpy finished(&ctrl->document(), &HLProjectDocument::saveFinished);
             ctrl->setEdited(true);
             ctrl->document().p_saveProjectTo(package);
             ASSERT_TRUE(finishesInTime(finished, "the save"));
             ASSERT_TRUE(finished.first().first().toBool());
         },
         0, false, 0},
        {"opened",
         [&] {
             QSignalSpy finished(&ctrl->document(), &HLProjectDocument::openFinished);
             ctrl->document().p_openProjectFrom(package);
             ASSERT_TRUE(finishesInTime(finished, "the open"));
             ASSERT_TRUE(finished.first().first().toBool());
         },
         1, false, 1},
    };
    for (const Entry &entry : entries) {
        settle();
        ctrl->setEdited(false);
        announcements = 0;
        renders = 0;
        entry.run();
        if (::testing::Test::HasFatalFailure())
            return;
        settle();
        EXPECT_EQ(announcements, entry.announced) << entry.what;
        EXPECT_EQ(ctrl->window()->isWindowModified(), entry.edited) << entry.what;
        EXPECT_EQ(renders, entry.rendered) << entry.what;
        takeModalMessage(); // no file was left out, but a report would not stop the next entry
    }
    // The edits all landed.
    EXPECT_EQ(ctrl->oTimeline()->resourceItems().size(), 3);
    EXPECT_EQ(ctrl->oAudioline()->aryItems().size(), 1);
    EXPECT_TRUE(ctrl->oTextline()->aryItems().isEmpty());
}

// A title slid along its line and then carried off it gets no release: the slide is
// reported all the same, and closing would ask before losing it.
TEST_F(HLEditRoadTest, ATitleSlidThenCarriedOffTheLineIsReported)
{
    const auto item = HLTextItem::textItemOf(QStringLiteral("slid"));
    const auto neighbour = HLTextItem::textItemOf(QStringLiteral("next"));
    ctrl->gate().perform(HLChange::Structure, [&] {
        item->updateLineMin(0, 115);
        neighbour->updateLineMin(300, 415);
        ctrl->oTextline()->add(item);
        ctrl->oTextline()->add(neighbour);
    });
    HLTextItemView *title = firstTitle();
    ASSERT_TRUE(title && title->strID() == QStringLiteral("slid"));
    press(title);
    settle();
    ctrl->setEdited(false);
    QWidget *carried = nullptr;
    HLInsideDrag::setStarter([&](QWidget *source, std::unique_ptr<QMimeData>, const QPixmap &, QPoint) {
        carried = source; // the drag ends elsewhere: no release reaches the title
    });
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseMove(title, QPoint(60, 20));  // slid 30 points
    QTest::mouseMove(title, QPoint(400, 20)); // past the neighbour: carried off the line
    ASSERT_EQ(carried, title);
    EXPECT_NEAR(item->dLineMin(), 30, 0.02); // a title starts just after 0
    EXPECT_TRUE(ctrl->window()->isWindowModified());
}

// A drag is one edit however many steps it takes: one announcement naming its line and item,
// one edited mark, its own line made anew once (a look, which no line shows, none) and no other
// line, and one render once it has settled; its steps never wait for a render. Steps that come
// while a render runs are held and go in when it ends, all of them and in order, and the drag
// is announced once, after they are in. A typed value is one edit too.
TEST_F(HLEditRoadTest, AGestureIsOneEditOfItsOwnLine)
{
    ctrl->mediaImport().p_addVideosAndImagesOutTo({photos[0], photos[1]}, QString());
    waitForMediaImport();
    settle();
    QTest::mouseClick(ctrl->window()->btnAddText, Qt::LeftButton);
    settle();
    QSignalSpy musicFinished(&ctrl->audioImport(), &HLAudioImport::finished);
    ctrl->audioImport().p_addAudios({tones[0]}, [](HLAudiolineItem &line, const auto &items) { line.add(items); });
    waitForAudioImport(musicFinished);
    settle();
    ASSERT_FALSE(ctrl->oTimeline()->aryItems().isEmpty());
    ASSERT_FALSE(ctrl->oTextline()->aryItems().isEmpty());
    ASSERT_FALSE(ctrl->oAudioline()->aryItems().empty());
    const auto slideshow = ctrl->oTimeline()->aryItems().front();
    const QString photo = slideshow->resourceHashIDs().front();
    const auto title = ctrl->oTextline()->aryItems().front();
    const auto music = ctrl->oAudioline()->aryItems().front();
    std::map<unsigned, int> rebuilt;
    QObject::connect(ctrl->vCtrlContentline(), &HLContentlineVCtrl::lineRebuilt,
                     [&](unsigned line) { ++rebuilt[line]; });
    std::function<bool()> landed; // the running row's
    QString announcedItem;
    bool landedWhenAnnounced = false;
    ctrl->gate().subscribe([&](const HLChange::Note &note) {
        if (note.kinds & HLChange::kEdits) {
            announcedItem = note.strItem;
            landedWhenAnnounced = landed && landed();
        }
    });
    const auto edit = [&](const QString &sssid, const QString &rdid) {
        HLContentChoice choice;
        choice.strSSSID = sssid;
        choice.strRDID = rdid;
        choice.bCanEdit = true;
        ctrl->updateChoice(choice);
        if (!ctrl->bIsEditing())
            ctrl->p_startEditing();
        settle();
    };
    const auto editMusic = [&] {
        HLContentChoice choice;
        choice.strAUID = music->strAUID();
        choice.bCanEdit = true;
        ctrl->updateChoice(choice);
        if (!ctrl->bIsEditing())
            ctrl->p_startEditing();
        settle();
    };
    const auto chooseTitle = [&] {
        ctrl->stopPlayingAndEditing();
        press(firstTitle());
        settle();
    };
    // Ten steps of a slider held down, the preview settling between them as it would.
    const auto drag = [&](QSlider *slider, int from, int by) {
        slider->setSliderDown(true);
        for (int i = 1; i <= 10; ++i) {
            slider->setValue(from + i * by);
            settle();
        }
        renders = 0;
        slider->setSliderDown(false);
    };
    // Ten steps of a slider held down while a render runs: the first step's render is held at
    // its start, so the other nine and the release come while it runs.
    const auto dragWhileRendering = [&](QSlider *slider, int from, int by) {
        latch.close();
        slider->setSliderDown(true);
        slider->setValue(from + by);
        ASSERT_TRUE(latch.waitForHeldRender()) << "the first step started no render";
        for (int i = 2; i <= 10; ++i)
            slider->setValue(from + i * by);
        renders = 0;
        slider->setSliderDown(false);
    };
    // A title slid in ten steps of 3 points, settling between them or while a render runs.
    double firstStepMin = 0, lastStepMin = 0; // where the title's cell was put by them
    const auto slideTitle = [&](bool whileRendering) {
        HLTextItemView *view = firstTitle();
        if (whileRendering)
            latch.close();
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(30, 20));
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(view, QPoint(30 + 3 * i, 20));
            if (i == 1)
                firstStepMin = view->frame().x();
            if (!whileRendering) {
                settle();
            } else if (i == 1) {
                ASSERT_TRUE(latch.waitForHeldRender()) << "the first step started no render";
            }
        }
        lastStepMin = view->frame().x();
        renders = 0;
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(60, 20));
    };
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-3; };
    struct Row
    {
        const char *what;
        std::function<void()> open;
        std::function<void()> run;
        unsigned line;
        int ownRebuilds; // of the row's own line; every other line is left alone
        QString item;
        int waits;
        std::function<bool()> landed;
        int rendered = 1;
        // For steps that came while a render ran: only the first step is in until it ends.
        std::function<bool()> firstOnly = {};
    };
    const Row rows[] = {
        {"photo Saturation slider", [&] { edit(slideshow->strSSID(), photo); },
         [&] { drag(ctrl->vCtrlImageEdit()->sldEffect[HLImageEditVCtrl::Saturation], 0, 5); }, HLChange::Strip, 0,
         photo, 0, [&] { return slideshow->renderItems().front()->oEffect()->dSaturation() != 1.0f; }},
        {"slideshow duration slider", [&] { edit(slideshow->strSSID(), QString()); },
         [&] { drag(ctrl->vCtrlSlideshowEdit()->durationDisplay()->slider(), 30, 2); }, HLChange::Strip, 1,
         slideshow->strSSID(), 0, [&] { return slideshow->dSlideshowDisplay() == 5.0f; }},
        {"slideshow duration slider while a render runs", [&] { edit(slideshow->strSSID(), QString()); },
         [&] { dragWhileRendering(ctrl->vCtrlSlideshowEdit()->durationDisplay()->slider(), 60, -2); },
         HLChange::Strip, 1, slideshow->strSSID(), 0, [&] { return slideshow->dSlideshowDisplay() == 4.0f; }, 2,
         [&] { return slideshow->dSlideshowDisplay() == 5.8f; }},
        {"title slid along the text line", chooseTitle, [&] { slideTitle(false); }, HLChange::Textline, 1,
         title->strTTID(), 0, [&] { return title->dLineMin() > 20; }},
        {"title slid while a render runs", chooseTitle, [&] { slideTitle(true); }, HLChange::Textline, 1,
         title->strTTID(), 0, [&] { return near(title->dLineMin(), lastStepMin); }, 2,
         [&] { return near(title->dLineMin(), firstStepMin) && !near(firstStepMin, lastStepMin); }},
        {"7.5 typed and Return", [&] { edit(slideshow->strSSID(), QString()); },
         [&] {
             QLineEdit *field = ctrl->vCtrlSlideshowEdit()->durationDisplay()->field();
             field->setFocus();
             QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(field, QStringLiteral("7.5"));
             renders = 0;
             QTest::keyClick(field, Qt::Key_Return);
         },
         HLChange::Strip, 1, slideshow->strSSID(), 1, [&] { return slideshow->dSlideshowDisplay() == 7.5f; }},
        // The sound of a clip is no place on its line: the line keeps its cells.
        {"music Volume slider", editMusic, [&] { drag(ctrl->vCtrlAudioEdit()->sldVolume, 100, -5); },
         HLChange::Audioline, 0, music->strAUID(), 0, [&] { return music->oEdit()->dVolume() < 1.0f; }},
        {"music fade-in chosen", editMusic,
         [&] {
             QComboBox *fade = ctrl->vCtrlAudioEdit()->ppBtnFadeIn;
             fade->setFocus();
             renders = 0;
             QTest::keyClick(fade, Qt::Key_Up);
         },
         HLChange::Audioline, 0, music->strAUID(), 1, [&] { return music->oEdit()->dFadeIn() == 2.0f; }},
    };
    for (const Row &row : rows) {
        row.open();
        ctrl->setEdited(false);
        announcements = 0;
        rebuilt.clear();
        announcedItem.clear();
        landedWhenAnnounced = false;
        landed = row.landed;
        ctrl->gate().clearWaits();
        row.run();
        if (::testing::Test::HasFatalFailure())
            return;
        const quint64 waits = ctrl->gate().waits().iCount;
        if (row.firstOnly) {
            // The render still runs: the later steps wait in the gate, and the drag, ended,
            // is not announced before they are in.
            EXPECT_TRUE(ctrl->gate().isHoldingSteps()) << row.what;
            EXPECT_TRUE(row.firstOnly()) << row.what;
            EXPECT_EQ(announcements, 0) << row.what;
            latch.open();
        }
        settle();
        EXPECT_TRUE(row.landed()) << row.what;
        EXPECT_FALSE(ctrl->gate().isHoldingSteps()) << row.what;
        EXPECT_EQ(announcements, 1) << row.what;
        EXPECT_TRUE(landedWhenAnnounced) << row.what;
        EXPECT_EQ(announcedItem, row.item) << row.what;
        EXPECT_TRUE(ctrl->window()->isWindowModified()) << row.what;
        EXPECT_EQ(waits, quint64(row.waits)) << row.what;
        for (unsigned line : {unsigned(HLChange::Strip), unsigned(HLChange::Textline), unsigned(HLChange::Audioline)})
            EXPECT_EQ(rebuilt[line], line == row.line ? row.ownRebuilds : 0) << row.what << " line " << line;
        EXPECT_EQ(renders, row.rendered) << row.what;
    }
}

} // namespace

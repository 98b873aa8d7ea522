/*
 * Tests of the export window controller: the codecs each container offers, the labels and size
 * estimate, the wheel-focus rule, and how typed frame and bit rates are checked. Further tests
 * cover the DVD tab, the file name the save panel proposes, and a full export whose file is
 * checked with ffprobe. Most tests act from inside the window's modal loop through whileOpen,
 * which runs a body on a zero-delay timer that fires after exportMovie has shown the window.
 * exportMovie returns only once the window has closed, either because the body closed it or
 * because whileOpen did.
 */
#include "export/ExportFormatSettings.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "export/ui/ExportWndCtrl.h"
#include "export/ui/TemplateViewItem.h"
#include "ExportWindowTestMovie.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/NamedControl.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WheelSweep.h"
#include "widgets/HLWheelNeedsFocus.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    // Item texts are collected in the box's own order, so the comparisons below check order as
    // well as content.
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

void typeInto(QLineEdit *field, const QString &text)
{
    // Selecting everything first makes the typed text replace the field, and the Return press at
    // the end is what commits it.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Runs body once the export window is up, inside its modal loop; closes it afterwards
// unless body asked for an export.
void whileOpen(ExportWndCtrl &ctrl, const std::shared_ptr<VETimelineExportMovie> &movie,
               const std::function<void()> &body)
{
    // The lambda holds references to ctrl and body. That is only valid because exportMovie runs
    // the event loop and returns after this shot has run.
    QTimer::singleShot(0, [&] {
        body();
        if (ctrl.window()->isVisible())
            ctrl.window()->done(0);
    });
    ctrl.exportMovie(movie);
}

TEST(ExportWndCtrl, EachContainerOffersItsCodecsInTableOrder)
{
    ExportWndCtrl ctrl;
    // video and audio are parallel tables: audio[i] holds the audio codecs of the container in
    // video[i], both in pop-up order.
    const std::pair<const char *, QStringList> video[] = {
        {"MP4", {"h264", "mpeg4"}}, {"MOV", {"h264", "mpeg4"}}, {"M4V", {"h264", "mpeg4"}},
        {"MPG", {"mpeg2", "mpeg1"}}, {"DV", {"dv"}},           {"WMV", {"wmv2"}},
        {"TS", {"mpeg2"}},           {"ASF", {"msmpegv3"}},    {"MKV", {"h264", "mp4"}},
        {"FLV", {"flv", "h264"}}};
    const QStringList audio[] = {{"aac"}, {"aac"}, {"aac"}, {"mpeg audio"}, {"pcm audio"}, {"wma2", "wma1"},
                                 {"mpegaudio"}, {"wma2", "wma1"}, {"mp3", "ac3", "aac"}, {"mp3"}};
    ASSERT_EQ(control<QComboBox>(ctrl, "formatBtn")->count(), 10);
    for (int i = 0; i < 10; ++i) {
        choose(control<QComboBox>(ctrl, "formatBtn"), QString::fromLatin1(video[i].first));
        // formatName is the lowercased pop-up title, for example "MP4" gives "mp4".
        EXPECT_EQ(ctrl.formatName(), QString::fromLatin1(video[i].first).toLower());
        EXPECT_EQ(itemsOf(control<QComboBox>(ctrl, "codecBtn")), video[i].second) << video[i].first;
        EXPECT_EQ(itemsOf(control<QComboBox>(ctrl, "audioCodecBtn")), audio[i]) << video[i].first;
    }
}

// The estimate is the bit rate over the length: the most that can be written.
TEST(ExportWndCtrl, LabelsAndEstimateFollowTheControls)
{
    ExportWndCtrl ctrl;
    whileOpen(ctrl, windowTestMovie(60, QSizeF(1280, 960)), [&] {
        EXPECT_EQ(control<QLabel>(ctrl, "exportVideoLengthLabel")->text(), "00:01:00");
        EXPECT_EQ(control<QLabel>(ctrl, "resolutionLabel")->text(), "1280*960");
        EXPECT_EQ(control<QLineEdit>(ctrl, "videoBitrateLabel")->text(), "10000");
        // The estimate is the bit rate times the length, divided by 8. At the default 10000 kbps,
        // 60 s gives 75,000,000 bytes, "75.0 MB". At 2000 kbps it gives 15,000,000 bytes, "15.0
        // MB".
        EXPECT_EQ(control<QLabel>(ctrl, "exportVideoSizeLabel")->text(), "up to 75.0 MB");
        // The slider counts bits per second and the field shows kbps, so 2000000 reads as "2000".
        control<QSlider>(ctrl, "videoBitrateBtn")->setValue(2000000);
        EXPECT_EQ(control<QLineEdit>(ctrl, "videoBitrateLabel")->text(), "2000");
        EXPECT_EQ(control<QLabel>(ctrl, "exportVideoSizeLabel")->text(), "up to 15.0 MB");
        // DV writes its standard's frame at its own bit rate: the fields say so.
        choose(control<QComboBox>(ctrl, "formatBtn"), QStringLiteral("DV"));
        EXPECT_EQ(control<QLabel>(ctrl, "resolutionLabel")->text(), "720*480");
        EXPECT_EQ(control<QLineEdit>(ctrl, "videoBitrateLabel")->text(), "25000");
        // At 25000 kbps, 60 s come to 187,500,000 bytes, yet the label reads "187.0 MB", so the
        // figure is cut to whole megabytes.
        EXPECT_EQ(control<QLabel>(ctrl, "exportVideoSizeLabel")->text(), "up to 187.0 MB");
        EXPECT_FALSE(control<QSlider>(ctrl, "videoBitrateBtn")->isEnabled());
        // and its sound at 48 kHz, whatever the pop-up held; the choice comes back after.
        EXPECT_FALSE(control<QComboBox>(ctrl, "audioSampleBtn")->isEnabled());
        EXPECT_EQ(control<QComboBox>(ctrl, "audioSampleBtn")->placeholderText(), "48000 Hz");
        EXPECT_EQ(control<QComboBox>(ctrl, "audioSampleBtn")->currentIndex(), -1);
        choose(control<QComboBox>(ctrl, "formatBtn"), QStringLiteral("MKV"));
        EXPECT_EQ(control<QLabel>(ctrl, "resolutionLabel")->text(), "1280*960");
        EXPECT_EQ(control<QLineEdit>(ctrl, "videoBitrateLabel")->text(), "2000");
        EXPECT_TRUE(control<QSlider>(ctrl, "videoBitrateBtn")->isEnabled());
        EXPECT_TRUE(control<QComboBox>(ctrl, "audioSampleBtn")->isEnabled());
        EXPECT_EQ(control<QComboBox>(ctrl, "audioSampleBtn")->currentText(), "44100 Hz");
    });
    // Once the window has closed, the controller no longer holds the movie.
    EXPECT_EQ(ctrl.timeline_movie(), nullptr);
}

// No menu or slider of the window changes under a wheel the user gave it no focus for, at
// every opening: the control the window focuses as it opens (the format) is not the user's.
TEST(ExportWndCtrl, AWheelChangesOnlyAControlTheUserFocused)
{
    HLWheelNeedsFocus::install(); // as the application object does
    ExportWndCtrl ctrl;
    // Three openings check that the rule holds on every opening, not just the first.
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(testing::Message() << "opening " << opening);
        whileOpen(ctrl, windowTestMovie(60, QSizeF(1280, 960)),
                  [&] { EXPECT_GT(WheelSweep::sweep(ctrl.window()).controls, 0); });
    }
}

TEST(ExportWndCtrl, TypedValuesAreCheckedAndShownAsUsed)
{
    ExportWndCtrl ctrl;
    whileOpen(ctrl, windowTestMovie(10), [&] {
        // Typed frame rates are clamped to a range of 15 to 60, cut to a whole number unless they
        // are 23.97, and ignored when they are not numbers. "12" becomes 15, "75" becomes 60, "-5"
        // becomes 15, "27.6" becomes 27, and "abc" keeps the previous 25.
        const std::pair<const char *, const char *> rates[] = {
            {"12", "15"}, {"75", "60"}, {"25", "25"}, {"abc", "25"}, {"-5", "15"}, {"23.97", "23.97"}, {"27.6", "27"}};
        for (const auto &[typed, shown] : rates) {
            typeInto(control<QLineEdit>(ctrl, "videoFramerateLabel"), QString::fromLatin1(typed));
            EXPECT_EQ(control<QLineEdit>(ctrl, "videoFramerateLabel")->text(), QString::fromLatin1(shown)) << typed;
        }
        typeInto(control<QLineEdit>(ctrl, "videoFramerateLabel"), QStringLiteral("23.97"));
        // 23.97 is kept as the exact fraction 24000/1001.
        EXPECT_EQ(ctrl.exportOutputVideoFormat().framerate, 24000);
        EXPECT_EQ(ctrl.exportOutputVideoFormat().frameTime, 1001);

        const std::pair<const char *, int> bitrates[] = {
            {"5000", 5000000}, {"50", 5000000}, {"999999", 5000000}, {"x", 5000000}, {"0", 5000000}, {"400", 400000}};
        for (const auto &[typed, slider] : bitrates) {
            typeInto(control<QLineEdit>(ctrl, "videoBitrateLabel"), QString::fromLatin1(typed));
            EXPECT_EQ(control<QSlider>(ctrl, "videoBitrateBtn")->value(), slider) << typed;
            // The field is rewritten from the slider, so after a rejected value it shows the kept
            // rate again.
            EXPECT_EQ(control<QLineEdit>(ctrl, "videoBitrateLabel")->text(), QString::number(slider / 1000)) << typed;
        }
        // MPEG-1 takes only its standard's rates: 27 becomes 25.
        choose(control<QComboBox>(ctrl, "formatBtn"), QStringLiteral("MPG"));
        choose(control<QComboBox>(ctrl, "codecBtn"), QStringLiteral("mpeg1"));
        typeInto(control<QLineEdit>(ctrl, "videoFramerateLabel"), QStringLiteral("27"));
        EXPECT_EQ(control<QLineEdit>(ctrl, "videoFramerateLabel")->text(), "25");
    });
}

TEST(ExportWndCtrl, DvdTabIsShownOnlyWithAView)
{
    ExportWndCtrl ctrl;
    // Without a DVD view, the second tab is hidden.
    EXPECT_TRUE(control<TemplateViewItem>(ctrl, "templateCtrV2")->isHidden());
    std::shared_ptr<VETimelineExportMovie> told;
    auto *page = new QLabel(QStringLiteral("DVD"));
    ctrl.setDvdExportView(page, [&](const std::shared_ptr<VETimelineExportMovie> &movie) { told = movie; });
    const auto movie = windowTestMovie(4);
    whileOpen(ctrl, movie, [&] {
        EXPECT_TRUE(control<TemplateViewItem>(ctrl, "templateCtrV2")->isVisible());
        QTest::mouseClick(control<TemplateViewItem>(ctrl, "templateCtrV2"), Qt::LeftButton);
        EXPECT_TRUE(control<TemplateViewItem>(ctrl, "templateCtrV2")->isSelect());
        EXPECT_FALSE(control<TemplateViewItem>(ctrl, "templateCtrV1")->isSelect());
        EXPECT_TRUE(page->isVisible());
        EXPECT_FALSE(control<QWidget>(ctrl, "vExportVideo")->isVisible());
        QTest::mouseClick(control<TemplateViewItem>(ctrl, "templateCtrV1"), Qt::LeftButton);
        EXPECT_TRUE(control<QWidget>(ctrl, "vExportVideo")->isVisible());
        EXPECT_FALSE(page->isVisible());
    });
    // The DVD view's callback receives the very movie the window was opened with.
    EXPECT_EQ(told, movie);
    ctrl.setDvdExportView(nullptr);
    // Clearing the view hides the tab again.
    EXPECT_TRUE(control<TemplateViewItem>(ctrl, "templateCtrV2")->isHidden());
}

// The first four fields are what the window is given; the probed fields, width and height are what
// ffprobe must then report for the written file.
struct ExportCase
{
    const char *format;
    const char *videoCodec;
    const char *audioCodec;
    const char *framerate;
    QString probedVideo, probedAudio, probedRate;
    int width, height;
};

// Exports through the windows: the choices, the Export button, the file, the progress window.
// The save panel proposes the project's name with the container's extension.
TEST(ExportWndCtrl, SavePanelProposesTheProjectsName)
{
    const struct
    {
        const char *project;
        const char *format;
        const char *proposed;
    } cases[] = {
        {"MyShow", "MP4", "MyShow.mp4"},
        {"Trip 2019", "MKV", "Trip 2019.mkv"},
        {"", "MP4", "Untitled.mp4"},
    };
    for (const auto &c : cases) {
        ExportWndCtrl ctrl;
        ctrl.setStrProjectName(QString::fromUtf8(c.project));
        QStringList proposed;
        ctrl.setSavePanel([&](QWidget *, const QString &, const QString &fileName) {
            proposed << fileName;
            // An empty path is taken as a cancelled panel, so nothing is written and the proposal
            // is all that is checked.
            return QString(); // cancelled
        });
        whileOpen(ctrl, windowTestMovie(1), [&] {
            choose(control<QComboBox>(ctrl, "formatBtn"), QString::fromLatin1(c.format));
            control<QPushButton>(ctrl, "exportButton")->click();
        });
        // Exactly one proposal is made per export, and an empty project name gives "Untitled".
        EXPECT_EQ(proposed, QStringList{QString::fromUtf8(c.proposed)}) << c.project;
    }
}

TEST(ExportWndCtrl, ExportThroughTheWindowsWritesTheChosenMovie)
{
    const ExportCase cases[] = {
        {"MP4", "h264", "aac", "15", "h264", "aac", "15/1", 160, 120},
        {"MPG", "mpeg2", "mpeg audio", "25", "mpeg2video", "mp2", "25/1", 160, 120},
        {"DV", "dv", "pcm audio", "29.97", "dvvideo", "pcm_s16le", "30000/1001", 720, 480},
    };
    TestFolder folder;
    for (const ExportCase &c : cases) {
        ExportWndCtrl ctrl;
        QStringList revealed;
        ctrl.progressCtrl().setRevealer([&](const QString &path) { revealed << path; });
        // The returned target has no extension; the written file gets the container's extension
        // added, as the written path below expects.
        const QString target = folder.path() + QStringLiteral("/movie-%1").arg(QString::fromLatin1(c.format));
        ctrl.setSavePanel([&](QWidget *, const QString &container, const QString &) {
            EXPECT_EQ(container, QString::fromLatin1(c.format).toLower());
            return target;
        });
        QStringList shown;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString text = ctrl.progressCtrl().convertVideoProgressLabel()->text();
            // Only changes of the label are recorded, and only while the progress window is
            // visible, so shown holds each distinct percentage in order.
            if (ctrl.progressCtrl().window()->isVisible() && (shown.isEmpty() || shown.last() != text))
                shown << text;
        });
        watch.start(5);
        QTimer::singleShot(0, [&] {
            choose(control<QComboBox>(ctrl, "formatBtn"), QString::fromLatin1(c.format));
            choose(control<QComboBox>(ctrl, "codecBtn"), QString::fromLatin1(c.videoCodec));
            choose(control<QComboBox>(ctrl, "audioCodecBtn"), QString::fromLatin1(c.audioCodec));
            typeInto(control<QLineEdit>(ctrl, "videoFramerateLabel"), QString::fromLatin1(c.framerate));
            typeInto(control<QLineEdit>(ctrl, "videoBitrateLabel"), QStringLiteral("800"));
            QTest::mouseClick(control<QPushButton>(ctrl, "exportButton"), Qt::LeftButton);
        });
        // The notice says the movie is written; its button shows it in the file manager.
        AlertAnswers notice({{QStringLiteral("Show in Folder"), QStringLiteral("The movie is written.")}});
        ctrl.exportMovie(windowTestMovie(1));
        watch.stop();

        const QString written = target + QLatin1Char('.') + QString::fromLatin1(c.format).toLower();
        EXPECT_FALSE(ctrl.progressCtrl().window()->isVisible()) << c.format;
        EXPECT_EQ(ctrl.progressCtrl().convertVideoProgressLabel()->text(), "100%") << c.format;
        EXPECT_EQ(ctrl.progressCtrl().convertVideoStatus()->text(), "Exporting to Video …");
        EXPECT_EQ(revealed, QStringList{written});
        // The percentages shown never step back.
        int last = -1;
        for (const QString &text : shown) {
            // chopped(1) drops the trailing '%' before the text is compared as a number.
            const int percent = text.chopped(1).toInt();
            EXPECT_GE(percent, last) << c.format;
            last = percent;
        }
        const auto streams = probeStreams(written);
        ASSERT_EQ(streams.size(), 2) << c.format;
        // ffprobe's stream order is not relied on; the video stream is picked by its codec_type.
        const auto &v = streams[0].value("codec_type") == "video" ? streams[0] : streams[1];
        const auto &a = streams[0].value("codec_type") == "video" ? streams[1] : streams[0];
        EXPECT_EQ(v.value("codec_name"), c.probedVideo);
        EXPECT_EQ(v.value("r_frame_rate"), c.probedRate);
        EXPECT_EQ(v.value("width").toInt(), c.width);
        // For DV the size is 720*480 even though the movie is 160*120, matching the DV frame the
        // window showed; its "29.97" is probed as 30000/1001.
        EXPECT_EQ(v.value("height").toInt(), c.height);
        EXPECT_EQ(a.value("codec_name"), c.probedAudio);
    }
}

} // namespace

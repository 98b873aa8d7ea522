/*
 * GUI tests for the background music dialog: typed trims, fades and volume, wheel handling, and
 * putting things back on Cancel. Each test makes a 12 s tone trimmed to 11 s and queues its checks
 * on a zero-delay timer. It then calls showWindowWithMovie, whose event loop runs the queued code
 * while the dialog is up. That code must close the dialog through Apply, Cancel or the close box,
 * or the call would not return. Checks written after that call see what the segment holds once the
 * dialog has closed.
 */
#include "dvd/ui/BackgroundMusicWindowController.h"
#include "tests/dvd/ui/DVDWindowControls.h"
#include "export/ui/AudioEditProgressView.h"
#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WheelSweep.h"
#include "widgets/HLWheelNeedsFocus.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Converts seconds to the library's time units, so that expectations compare exactly with the
// segment's start, stop and fades.
qint64 ticks(double seconds)
{
    return zk_ff_time_from_double(seconds);
}

// The volume is kept on the segment's underlying ZKFFMovie, not on the segment itself.
double volumeOf(const ZKSegmentMovie &segment)
{
    return std::dynamic_pointer_cast<ZKFFMovie>(segment.ffmovie())->volume();
}

// setText alone does not emit editingFinished, and the dialog reads the field on that signal.
// Emitting it acts like the user pressing Return or leaving the field.
void type(QLineEdit *field, const QString &text)
{
    field->setText(text);
    emit field->editingFinished();
}

// Twelve seconds of music, used up to 11 s.
std::shared_ptr<ZKSegmentMovie> music(const TestFolder &folder)
{
    const QString path = folder.file(QStringLiteral("music.wav"));
    // A tone that cannot be written yields null, so every test's ASSERT_TRUE stops before any
    // dialog opens.
    if (!MediaFixtures::writeTone(path, 12.0))
        return nullptr;
    auto segment = ZKSegmentMovie::movieWithPath(path);
    // The stop at 11 s leaves the file's last second outside the trim, so a test can extend the
    // stop to 12 s.
    if (segment)
        segment->setStop(ticks(11));
    return segment;
}

} // namespace

TEST(BackgroundMusicWindowController, TypedTrimFadesAndVolumeApplyOrAreRefused)
{
    TestFolder folder;
    const auto segment = music(folder);
    ASSERT_TRUE(segment);
    BackgroundMusicWindowController dialog;
    QTimer::singleShot(0, [&] {
        // The stop field shows the trimmed 11 s, while the bar spans the whole 12 s file.
        EXPECT_EQ(control<QLineEdit>(dialog, "trimStopLabel")->text(), "00:00:11.000");
        EXPECT_EQ(dialog.progressView()->duration(), ticks(12));
        // Less than a second would remain: refused and the field shows the start again.
        type(control<QLineEdit>(dialog, "trimStartLabel"), "00:00:10.500");
        EXPECT_EQ(segment->start(), 0);
        EXPECT_EQ(control<QLineEdit>(dialog, "trimStartLabel")->text(), "00:00:00.000");
        type(control<QLineEdit>(dialog, "trimStartLabel"), "garbage");
        EXPECT_EQ(segment->start(), 0);
        // Accepted because 11 − 9.999 leaves 1.001 s, just over a second, while 10.5 would have
        // left 0.5 s.
        type(control<QLineEdit>(dialog, "trimStartLabel"), "00:00:09.999");
        EXPECT_NEAR(zk_ff_time_to_double(segment->start()), 9.999, 1e-6);
        EXPECT_EQ(control<QLineEdit>(dialog, "trimStartLabel")->text(), "00:00:09.999");
        // A short fraction is stored as given and shown padded to three decimals.
        type(control<QLineEdit>(dialog, "trimStartLabel"), "00:00:01.5");
        EXPECT_EQ(segment->start(), ticks(1.5));
        EXPECT_EQ(control<QLineEdit>(dialog, "trimStartLabel")->text(), "00:00:01.500");
        type(control<QLineEdit>(dialog, "trimStopLabel"), "90"); // beyond the file
        EXPECT_EQ(segment->stop(), ticks(11));
        // Plain seconds without the hh:mm:ss form are also accepted.
        type(control<QLineEdit>(dialog, "trimStopLabel"), "10.25");
        EXPECT_EQ(segment->stop(), ticks(10.25));
        // 10.25 − 1.5 = 8.75 s is shown as 00:00:08, so the total is cut to whole seconds, not
        // rounded.
        EXPECT_EQ(control<QLabel>(dialog, "trimTotalLengthLabel")->text(), "00:00:08");

        // setCurrentIndex does not emit activated, which is the user-choice signal the dialog
        // reacts to, so the test emits it itself. Index 3 gives a 3 s fade and index 0 gives none.
        control<QComboBox>(dialog, "fadeInButton")->setCurrentIndex(3);
        emit control<QComboBox>(dialog, "fadeInButton")->activated(3);
        EXPECT_EQ(segment->fadeIn(), ticks(3));
        control<QComboBox>(dialog, "fadeOutButton")->setCurrentIndex(0);
        emit control<QComboBox>(dialog, "fadeOutButton")->activated(0);
        EXPECT_EQ(segment->fadeOut(), 0);

        // 350% is over the limit: the volume stays at 1.0 and the field shows the old 100% again.
        // 250% is accepted just below.
        type(control<QLineEdit>(dialog, "volumeChangeLabel"), "350");
        EXPECT_DOUBLE_EQ(volumeOf(*segment), 1.0);
        EXPECT_EQ(control<QLineEdit>(dialog, "volumeChangeLabel")->text(), "100%");
        type(control<QLineEdit>(dialog, "volumeChangeLabel"), "250");
        EXPECT_DOUBLE_EQ(volumeOf(*segment), 2.5);
        EXPECT_EQ(control<QLineEdit>(dialog, "volumeChangeLabel")->text(), "250%");
        // Moving the slider also sets the volume and rewrites the field, here to 0.5 and 50%.
        control<QSlider>(dialog, "volumeChangeBtn")->setValue(50);
        EXPECT_DOUBLE_EQ(volumeOf(*segment), 0.5);
        EXPECT_EQ(control<QLineEdit>(dialog, "volumeChangeLabel")->text(), "50%");
        control<QPushButton>(dialog, "applyButton")->click();
    });
    dialog.showWindowWithMovie(segment);
    EXPECT_EQ(segment->start(), ticks(1.5));
    EXPECT_EQ(segment->stop(), ticks(10.25));
    EXPECT_EQ(segment->fadeIn(), ticks(3));
    EXPECT_DOUBLE_EQ(volumeOf(*segment), 0.5);
    // After Apply the preview player no longer holds the segment.
    EXPECT_EQ(dialog.player().segmentMovie(), nullptr);
}

// No menu or slider of the dialog changes under a wheel it was not given focus for.
TEST(BackgroundMusicWindowController, AWheelChangesOnlyAFocusedControl)
{
    HLWheelNeedsFocus::install(); // as the application object does
    TestFolder folder;
    const auto segment = music(folder);
    ASSERT_TRUE(segment);
    BackgroundMusicWindowController dialog;
    QTimer::singleShot(0, [&] {
        // The sweep must have reached at least one control, so the check cannot pass vacuously.
        EXPECT_GT(WheelSweep::sweep(dialog.window()).controls, 0);
        // Cancel closes the dialog so that showWindowWithMovie returns.
        control<QPushButton>(dialog, "cancelButton")->click();
    });
    dialog.showWindowWithMovie(segment);
}

TEST(BackgroundMusicWindowController, CancelPutsBackWhatTheMusicHadAndShowsFadesRounded)
{
    TestFolder folder;
    const auto segment = music(folder);
    ASSERT_TRUE(segment);
    segment->setStart(ticks(2));
    segment->setFadeOut(ticks(2.6));
    BackgroundMusicWindowController dialog;
    // The same dialog object is shown twice, closed once by Cancel and once by the close box, and
    // both ways must restore the segment.
    for (const bool viaCloseBox : {false, true}) {
        QTimer::singleShot(0, [&] {
            // The 2.6 s fade-out shows as "3 s", rounded to the nearest listed choice.
            EXPECT_EQ(control<QComboBox>(dialog, "fadeOutButton")->currentText(), "3 s");
            // The right handle dragged to the bar's end: the stop follows, within the file.
            AudioEditProgressView *bar = dialog.progressView();
            const double right = bar->geometry().pointXFromTime(double(segment->stop()));
            // The grab point is 7 px right of the stop's x and 7 px above the bar's bottom, which
            // is where the right handle sits. The drag ends 50 px past the bar, and the stop is
            // clamped to the file's 12 s.
            const QPoint grab(int(right) + 7, bar->height() - 7);
            QTest::mousePress(bar, Qt::LeftButton, {}, grab);
            QTest::mouseMove(bar, QPoint(bar->width() + 50, bar->height() - 7));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() + 50, bar->height() - 7));
            EXPECT_EQ(segment->stop(), ticks(12));
            type(control<QLineEdit>(dialog, "trimStartLabel"), "00:00:05");
            control<QComboBox>(dialog, "fadeInButton")->setCurrentIndex(5);
            emit control<QComboBox>(dialog, "fadeInButton")->activated(5);
            type(control<QLineEdit>(dialog, "volumeChangeLabel"), "200");
            EXPECT_EQ(segment->start(), ticks(5));
            if (viaCloseBox)
                dialog.window()->close();
            else
                control<QPushButton>(dialog, "cancelButton")->click();
        });
        dialog.showWindowWithMovie(segment);
        // Everything the dialog changed is back as it was before it opened: start 2, stop 11, no
        // fade-in, fade-out 2.6 and volume 1.0.
        EXPECT_EQ(segment->start(), ticks(2));
        EXPECT_EQ(segment->stop(), ticks(11));
        EXPECT_EQ(segment->fadeIn(), 0);
        EXPECT_EQ(segment->fadeOut(), ticks(2.6));
        EXPECT_DOUBLE_EQ(volumeOf(*segment), 1.0);
    }
}

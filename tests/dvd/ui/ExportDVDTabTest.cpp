#include "dvd/DVDExportTabRules.h"
#include "dvd/DVDMenuEditObject.h"
#include "dvd/DVDMenuItemEditObject.h"
#include "dvd/EffectTextImage.h"
#include "dvd/DVDProjectAssembly.h"
#include "dvd/ui/DVDBurnFlow.h"
#include "dvd/ui/DVDMenuEditView.h"
#include "dvd/ui/ExportDVDMenuEditCtrl.h"
#include "dvd/ui/ExportDVDWndCtrl.h"
#include "tests/dvd/ui/DVDWindowControls.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "export/ui/ExportWndCtrl.h"
#include "export/ui/TemplateViewItem.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Trevanel/DVDBurn.h"
#include "Frameworks/Trevanel/DVDLibburnDevice.h"
#include "Frameworks/Trevanel/DVDMenuPage.h"
#include "Frameworks/Trevanel/Trevanel.h"
#include "Platform/Foundation/HLDispatch.h"
#include "Platform/Imaging/PhotoReader.h"
#include "tests/dvd/DVDFakeDrive.h"
#include "tests/dvd/DVDReadSummary.h"
#include "tests/dvd/ui/DVDGeneratedProject.h"
#include "tests/export/ui/ExportWindowTestMovie.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WheelSweep.h"
#include "widgets/HLWheelNeedsFocus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <array>
#include <cmath>
#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// A search for burners held until the test lets it go (or a deadline passes, so that a failing
// test never hangs); what it uses is its own, as it may outlast the tab.
struct HeldSearch
{
    struct State
    {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> started{false}, ended{false};
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    ExportDVDWndCtrl::DeviceList lister() const
    {
        return [state = state] {
            state->started = true;
            state->released.wait_for(std::chrono::seconds(20));
            state->ended = true;
            return Devices{std::make_shared<FakeDrive>()};
        };
    }
};

// Counts in flows the exports that Start begins, each written to path.
void countExportsTo(ExportDVDWndCtrl &tab, const QString &path, int &flows)
{
    tab.setFlowMade([&flows](const std::shared_ptr<ConvertProgressFlow> &) { ++flows; });
    tab.setOutputPanel([path](QWidget *, ExportDVDWndCtrl::OutputType, const QString &) { return path; });
}

QString sizeText(ExportDVDWndCtrl &tab, double movieSeconds, double menuSeconds)
{
    return DVDExportTabRules::sizeText(tab.exportDVDBitrate(), zk_ff_time_from_double(movieSeconds), menuSeconds);
}

} // namespace

TEST(ExportDVDWndCtrl, FollowsTheSlideshowAndItsControls)
{
    TestFolder folder;
    auto a = std::make_shared<FakeDrive>(QStringLiteral("Drive A"));
    auto b = std::make_shared<FakeDrive>(QStringLiteral("Drive B"));
    Tab t({a});
    ExportDVDWndCtrl &tab = *t.tab;
    EXPECT_EQ(t.exportCtrl.vExportDVD(), tab.dvdExportView());

    tab.exportMovie(windowTestMovie(12, QSizeF(1920, 1080)));
    ASSERT_TRUE(tabIsReady(tab));
    EXPECT_NEAR(tab.dvdMenuEdit()->dvdItem->videoImageTime, 3.6, 1e-9);
    EXPECT_EQ(tab.dvdMenuEdit()->dvdItem->videoImageMaxTime, 12);
    EXPECT_FALSE(tab.dvdMenuEdit()->dvdItem->videoImage().isNull());
    EXPECT_TRUE(tab.isExportDVD16_9());
    EXPECT_EQ(tab.dvdMenuEdit()->menuSize, QSizeF(960, 540));
    EXPECT_FALSE(tab.dvdMenuEdit()->bgImage.isNull()); // the built-in picture
    EXPECT_FALSE(control<QLabel>(tab, "dvdMenuEditPreviewView")->pixmap().isNull());
    EXPECT_EQ(control<QLabel>(tab, "dvdSizeLabel")->text(), sizeText(tab, 12, 10));
    control<QSlider>(tab, "dvdBitrateBtn")->setValue(8000);
    EXPECT_EQ(control<QLabel>(tab, "dvdSizeLabel")->text(), sizeText(tab, 12, 10));

    // Without a menu its length no longer counts, and its controls rest.
    control<QCheckBox>(tab, "dvdAddMenuBtn")->click();
    EXPECT_EQ(tab.exportDVDMenuLength(), 0);
    EXPECT_EQ(control<QLabel>(tab, "dvdSizeLabel")->text(), sizeText(tab, 12, 0));
    EXPECT_FALSE(control<QComboBox>(tab, "dvdMenuMusicBtn")->isEnabled());
    control<QCheckBox>(tab, "dvdAddMenuBtn")->click();
    EXPECT_EQ(control<QLabel>(tab, "dvdSizeLabel")->text(), sizeText(tab, 12, 10));

    // Music: a file too short or without sound is not taken, and the user is told why; "as
    // long as the music" of 3.9 s is 5 s.
    const QString tone = folder.file("tone.wav");
    const QString blip = folder.file("blip.wav");
    const QString clip = folder.file("silent.mp4");
    ASSERT_TRUE(MediaFixtures::writeTone(tone, 3.9));
    ASSERT_TRUE(MediaFixtures::writeTone(blip, 0.05));
    ASSERT_TRUE(MediaFixtures::writeClip(clip, false, 1.0));
    QString offered;
    tab.setOpenPanel([&](QWidget *, const QString &) { return offered; });
    const auto chooseFile = [&](QComboBox *box, const QString &path) {
        offered = path;
        const int choose = box->count() - 2;
        box->setCurrentIndex(choose);
        emit box->activated(choose);
    };
    EXPECT_FALSE(control<QPushButton>(tab, "dvdMenuMusicEditBtn")->isEnabled());
    chooseFile(control<QComboBox>(tab, "dvdMenuMusicBtn"), tone);
    ASSERT_TRUE(tab.menuAudio());
    EXPECT_EQ(control<QComboBox>(tab, "dvdMenuMusicBtn")->currentText(), "tone.wav");
    EXPECT_TRUE(control<QPushButton>(tab, "dvdMenuMusicEditBtn")->isEnabled());
    const auto first = tab.menuAudio();
    {
        const AlertAnswers answers({{"OK", "“blip.wav” cannot be the menu's music: it is too short."},
                                    {"OK", "“silent.mp4” cannot be the menu's music: it has no sound."}});
        for (const QString &refused : {blip, clip}) {
            chooseFile(control<QComboBox>(tab, "dvdMenuMusicBtn"), refused);
            EXPECT_EQ(tab.menuAudio(), first);
            EXPECT_EQ(control<QComboBox>(tab, "dvdMenuMusicBtn")->currentText(), "tone.wav");
        }
        EXPECT_TRUE(answers.allAnswered()) << qPrintable(answers.said());
    }
    control<QComboBox>(tab, "dvdMenuLengthBtn")->setCurrentIndex(0);
    emit control<QComboBox>(tab, "dvdMenuLengthBtn")->activated(0);
    EXPECT_EQ(tab.exportDVDMenuLength(), 5);
    EXPECT_EQ(control<QLabel>(tab, "dvdSizeLabel")->text(), sizeText(tab, 12, 5));
    control<QComboBox>(tab, "dvdMenuMusicBtn")->setCurrentIndex(0);
    emit control<QComboBox>(tab, "dvdMenuMusicBtn")->activated(0);
    EXPECT_FALSE(tab.menuAudio());

    // A background that does not load leaves the built-in picture, and the user is told.
    const QImage builtIn = tab.dvdMenuEdit()->bgImage;
    {
        const AlertAnswers answers({{"OK", "“silent.mp4” cannot be the menu's background"}});
        chooseFile(control<QComboBox>(tab, "dvdMenuImageBtn"), clip);
        EXPECT_TRUE(answers.allAnswered()) << qPrintable(answers.said());
    }
    EXPECT_EQ(tab.dvdMenuEdit()->bgImage, builtIn);
    const QString photo = folder.file("photo.png");
    ASSERT_TRUE(MediaFixtures::writeImage(photo, MediaFixtures::halves(64, 48), "PNG"));
    chooseFile(control<QComboBox>(tab, "dvdMenuImageBtn"), photo);
    ASSERT_TRUE(tabIsReady(tab));
    EXPECT_EQ(control<QComboBox>(tab, "dvdMenuImageBtn")->currentText(), "photo.png");
    EXPECT_EQ(tab.dvdMenuEdit()->bgImage.size(), QSize(64, 48));
    // The same file picked again after it was edited shows as it is now.
    ASSERT_TRUE(MediaFixtures::writeImage(photo, MediaFixtures::halves(40, 30), "PNG"));
    chooseFile(control<QComboBox>(tab, "dvdMenuImageBtn"), photo);
    ASSERT_TRUE(tabIsReady(tab));
    EXPECT_EQ(tab.dvdMenuEdit()->bgImage.size(), QSize(40, 30));
    // A picture whose header reads but whose data does not leaves the menu, the disc and the
    // pop-up with the picture they had, and the user is told why.
    const QString cut = folder.file("cut.png");
    ASSERT_TRUE(MediaFixtures::writeImage(cut, MediaFixtures::texturedPhoto(320, 240), "PNG"));
    ASSERT_TRUE(MediaFixtures::writeBytes(cut, MediaFixtures::readBytes(cut).left(QFileInfo(cut).size() / 2)));
    const QImage discMenu = tab.getDVDObj()->menus().front()->imageAtTime(0);
    {
        const AlertAnswers answers(
            {{"OK", "“cut.png” cannot be the menu's background; the menu keeps the picture it had."}});
        chooseFile(control<QComboBox>(tab, "dvdMenuImageBtn"), cut);
        ASSERT_TRUE(tabIsReady(tab));
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.allAnswered(); }, 10000)) << qPrintable(answers.said());
        ASSERT_EQ(answers.seen().size(), 1);
        EXPECT_TRUE(answers.seen()[0].informativeText.startsWith("The file is cut short or damaged"))
            << qPrintable(answers.said());
        EXPECT_FALSE(answers.seen()[0].informativeText.contains(folder.path())) << "the file named twice";
    }
    EXPECT_EQ(control<QComboBox>(tab, "dvdMenuImageBtn")->currentText(), "photo.png");
    EXPECT_EQ(control<QComboBox>(tab, "dvdMenuImageBtn")->findText("cut.png"), -1);
    EXPECT_EQ(tab.dvdMenuEdit()->bgImage.size(), QSize(40, 30));
    EXPECT_EQ(tab.getDVDObj()->menus().front()->imageAtTime(0), discMenu);

    // A 4:3 slideshow turns the menu 4:3 and places its objects again.
    tab.exportMovie(windowTestMovie(20, QSizeF(1440, 1080)));
    EXPECT_FALSE(tab.isExportDVD16_9());
    EXPECT_EQ(tab.dvdMenuEdit()->menuSize, QSizeF(720, 540));
    EXPECT_EQ(tab.dvdMenuEdit()->dvdItem->frame, QRectF(260, 170, 200, 200));
    EXPECT_EQ(tab.dvdMenuEdit()->dvdItem->videoImageTime, 5.0);

    // The burner list follows drives coming and going.
    EXPECT_EQ(tab.dvdBurn()->device(), a);
    *t.devices = {a, b};
    tab.devicesDidChanged();
    ASSERT_TRUE(tabIsReady(tab));
    ASSERT_EQ(control<QComboBox>(tab, "exportDvdBurnDeviceBtn")->count(), 2);
    control<QComboBox>(tab, "exportDvdBurnDeviceBtn")->setCurrentIndex(1);
    emit control<QComboBox>(tab, "exportDvdBurnDeviceBtn")->activated(1);
    EXPECT_EQ(tab.dvdBurn()->device(), b);
    *t.devices = {std::make_shared<FakeDrive>(QStringLiteral("Drive C")), b};
    tab.devicesDidChanged();
    ASSERT_TRUE(tabIsReady(tab));
    EXPECT_EQ(control<QComboBox>(tab, "exportDvdBurnDeviceBtn")->currentText(), "Drive B");
    EXPECT_EQ(tab.dvdBurn()->device(), b);
    *t.devices = {};
    tab.devicesDidChanged();
    ASSERT_TRUE(tabIsReady(tab));
    EXPECT_EQ(tab.dvdBurn()->device(), nullptr);

    // The name a disc and its folder get.
    for (auto [typed, name] : {std::pair{"Summer/2019", "Summer2019"}, std::pair{"/\\/", "My DVD"}}) {
        control<QLineEdit>(tab, "dvdNameLabel")->setText(QString::fromUtf8(typed));
        EXPECT_EQ(tab.dvdNameString(), QString::fromUtf8(name));
    }
    // Only the burner output shows the burner.
    control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToISO);
    EXPECT_FALSE(control<QComboBox>(tab, "exportDvdBurnDeviceBtn")->isVisibleTo(tab.dvdExportView()));
    control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToDevice);
    EXPECT_TRUE(control<QComboBox>(tab, "exportDvdBurnDeviceBtn")->isVisibleTo(tab.dvdExportView()));

    // A tab that goes leaves the export window without a DVD page.
    t.tab.reset();
    EXPECT_EQ(t.exportCtrl.vExportDVD(), nullptr);
    EXPECT_FALSE(control<TemplateViewItem>(t.exportCtrl, "templateCtrV2")->isVisibleTo(t.exportCtrl.window()));
}

// No menu or slider of the DVD tab changes under a wheel it was not given focus for.
TEST(ExportDVDWndCtrl, AWheelChangesOnlyAFocusedControl)
{
    HLWheelNeedsFocus::install(); // as the application object does
    Tab t({std::make_shared<FakeDrive>(QStringLiteral("Drive A")), std::make_shared<FakeDrive>(QStringLiteral("Drive B"))});
    t.tab->setOpenPanel([](QWidget *, const QString &) { return QString(); }); // "Choose…" cancelled
    QTimer::singleShot(0, [&] {
        t.exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
        EXPECT_GT(WheelSweep::sweep(t.tab->dvdExportView()).controls, 0);
        t.exportCtrl.window()->done(0);
    });
    t.exportCtrl.exportMovie(windowTestMovie(12, QSizeF(1920, 1080)));
}

// An export's first frame makes the export's copies of the project, long for a large one: the
// menu button's picture is rendered off the window's thread, and while it renders the window
// shows and answers, without the last export's picture and with Start waiting; the picture comes
// through the event loop once it is rendered.
TEST(ExportDVDWndCtrl, TheWindowAnswersWhileTheMenuButtonsPictureRenders)
{
    // Only so that a window that waits for the render fails instead of hanging.
    constexpr auto kHangGuard = std::chrono::seconds(20);
    Tab t;
    ExportDVDWndCtrl &tab = *t.tab;
    for (const QColor colour : {QColor(Qt::blue), QColor(Qt::red)}) {
        SCOPED_TRACE(colour.name().toStdString());
        std::promise<void> release;
        std::atomic<bool> renderStarted{false}, renderEnded{false}, renderedOnWindowThread{false};
        auto movie = windowTestMovie(6, QSizeF(64, 48));
        movie->setGetImage([&, released = release.get_future().share(), colour](HLMediaTime) {
            // On the window's thread nothing could release the render: it goes on at once, and
            // the test fails rather than hangs.
            if (HLDispatch::isMainThread())
                renderedOnWindowThread = true;
            else {
                renderStarted = true;
                released.wait_for(kHangGuard);
                renderEnded = true;
            }
            QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(colour);
            return image;
        });
        bool answered = false, arrived = false;
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return renderStarted || renderedOnWindowThread; }, 10000));
            EXPECT_FALSE(renderedOnWindowThread) << "the picture was rendered on the window's thread";
            // The window's thread goes on while the render is held: a timer on it keeps ticking.
            int ticks = 0;
            QTimer heartbeat;
            QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
            heartbeat.start(1);
            answered = QTest::qWaitFor([&] { return ticks >= 3; }, 10000) && !renderEnded;
            EXPECT_TRUE(t.exportCtrl.window()->isVisible());
            EXPECT_TRUE(tab.dvdMenuEdit()->dvdItem->videoImage().isNull());
            EXPECT_TRUE(tab.isPreparing());
            const qint64 preview = control<QLabel>(tab, "dvdMenuEditPreviewView")->pixmap().cacheKey();
            release.set_value();
            arrived = tabIsReady(tab) && control<QLabel>(tab, "dvdMenuEditPreviewView")->pixmap().cacheKey() != preview;
            t.exportCtrl.window()->reject();
        });
        t.exportCtrl.exportMovie(movie);
        ASSERT_TRUE(answered) << "the window's thread waited for the render";
        EXPECT_TRUE(arrived);
        EXPECT_EQ(tab.dvdMenuEdit()->dvdItem->videoImage().pixelColor(0, 0), colour);
    }
}

// A picture file for the menu's button is read off the window's thread; until it has been read
// Start waits, so that a disc never takes the menu without it, and then the tab's preview and
// the disc show it; pressed meanwhile, Start goes on once, with the picture.
TEST(ExportDVDWndCtrl, StartWaitsForTheButtonsPictureFile)
{
    // Only so that a test that fails never hangs.
    constexpr auto kHangGuard = std::chrono::seconds(20);
    TestFolder folder;
    const QString picture = folder.file("wide.png");
    ASSERT_TRUE(MediaFixtures::writeImage(picture, MediaFixtures::halves(300, 100), "PNG"));
    Tab t;
    ExportDVDWndCtrl &tab = *t.tab;
    // Where the image goes is asked as Start goes on: the user cancels there.
    QList<QSize> startedWith;
    tab.setOutputPanel([&](QWidget *, ExportDVDWndCtrl::OutputType, const QString &) {
        startedWith << tab.dvdMenuEdit()->dvdItem->localImage.size();
        return QString();
    });
    control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToISO);
    tab.exportMovie(windowTestMovie(3, QSizeF(1280, 720)));
    ASSERT_TRUE(tabIsReady(tab));
    const QImage discMenu = tab.getDVDObj()->menus().front()->imageAtTime(0);
    const qint64 preview = control<QLabel>(tab, "dvdMenuEditPreviewView")->pixmap().cacheKey();

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    ExportDVDMenuEditCtrl &editor = tab.exportDVDMenuEditCtrl();
    editor.setPictureReader([released, guard = kHangGuard](const QString &path, QString *why) {
        released.wait_for(guard);
        return PhotoReader::load(path, {}, why);
    });
    editor.setOpenPanel([&](QWidget *) { return picture; });
    QTimer::singleShot(0, [&] {
        DVDMenuEditView *canvas = editor.menuEditView();
        const QPoint button = canvas->widgetRectOf(tab.dvdMenuEdit()->dvdItem->getRealDisplayRect()).center().toPoint();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, button);
        namedControl<QRadioButton>(editor.window(), "menuItemFileModeBtn")->click();
        namedControl<QPushButton>(editor.window(), "menuItemLocalImageChooseBtn")->click();
        editor.window()->close();
    });
    control<QPushButton>(tab, "dvdMenuEditPreviewBtn")->click();
    // The read is held: Start, pressed, waits and shows it has been taken.
    EXPECT_TRUE(tab.dvdMenuEdit()->dvdItem->useLocalImage);
    EXPECT_TRUE(tab.isPreparing());
    control<QPushButton>(tab, "dvdStartBurnBtn")->click();
    EXPECT_FALSE(control<QPushButton>(tab, "dvdStartBurnBtn")->isEnabled());
    EXPECT_TRUE(startedWith.isEmpty());
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !startedWith.isEmpty(); }, 10000)) << "Start never went on";
    EXPECT_EQ(startedWith, QList<QSize>{QSize(300, 100)});
    EXPECT_TRUE(control<QPushButton>(tab, "dvdStartBurnBtn")->isEnabled());
    EXPECT_EQ(tab.dvdMenuEdit()->dvdItem->localImage.size(), QSize(300, 100));
    EXPECT_NE(control<QLabel>(tab, "dvdMenuEditPreviewView")->pixmap().cacheKey(), preview);
    EXPECT_NE(tab.getDVDObj()->menus().front()->imageAtTime(0), discMenu);
}

// The window opens on its video tab without making the DVD tab's controls; switching to the DVD
// tab makes them, for the export under way.
TEST(ExportDVDWndCtrl, TheTabIsMadeWhenFirstShown)
{
    ExportWndCtrl exportCtrl;
    ExportDVDWndCtrl tab(exportCtrl, [] { return Devices{std::make_shared<FakeDrive>(QStringLiteral("Drive A"))}; });
    bool madeBefore = true;
    QTimer::singleShot(0, [&] {
        madeBefore = tab.dvdMenuEdit() || !tab.dvdExportView()->findChildren<QWidget *>().isEmpty();
        exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
        EXPECT_TRUE(tabIsReady(tab));
        exportCtrl.window()->reject();
    });
    exportCtrl.exportMovie(windowTestMovie(12, QSizeF(1440, 1080)));
    EXPECT_FALSE(madeBefore);
    EXPECT_FALSE(tab.isExportDVD16_9());
    EXPECT_EQ(control<QComboBox>(tab, "exportDvdBurnDeviceBtn")->currentText(), "Drive A");
    EXPECT_NEAR(tab.dvdMenuEdit()->dvdItem->videoImageTime, 3.6, 1e-9);
    EXPECT_FALSE(tab.dvdMenuEdit()->dvdItem->videoImage().isNull());
    EXPECT_FALSE(tab.dvdMenuEdit()->bgImage.isNull());
}

// Looking for burners can take long on a busy machine: only a burn waits for it, and closing
// the window does not.
TEST(ExportDVDWndCtrl, TheBurnerSearchHoldsUpOnlyABurn)
{
    HeldSearch search;
    ExportWndCtrl exportCtrl;
    auto tab = std::make_unique<ExportDVDWndCtrl>(exportCtrl, search.lister());
    exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
    tab->exportMovie(windowTestMovie(3, QSizeF(640, 480)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.state->started.load(); }, 10000));
    const struct
    {
        ExportDVDWndCtrl::OutputType type;
        bool startable;
    } outputs[] = {
        {ExportDVDWndCtrl::BurnToFolder, true},
        {ExportDVDWndCtrl::BurnToISO, true},
        {ExportDVDWndCtrl::BurnToDVDMedia, true},
        {ExportDVDWndCtrl::BurnToDevice, false},
    };
    for (const auto &output : outputs) {
        control<QComboBox>(*tab, "exportDvdTypeBtn")->setCurrentIndex(output.type);
        if (output.startable)
            EXPECT_TRUE(tabIsReady(*tab)) << output.type; // the button's picture and background come
        else
            EXPECT_TRUE(tab->isPreparing()) << output.type;
    }
    EXPECT_FALSE(search.state->ended);
    tab.reset();
    EXPECT_FALSE(search.state->ended) << "closing waited for the search";
    search.state->release.set_value();
}

// Burners that come and go start searches that may end in any order: the pop-up lists what the
// latest search found, and an earlier one ending after it changes nothing.
TEST(ExportDVDWndCtrl, AnEarlierBurnerSearchEndingLastIsDropped)
{
    struct Search
    {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> freed{false}; // the burner it found has gone
    };
    const auto searches = std::make_shared<std::array<Search, 2>>();
    const auto calls = std::make_shared<std::atomic<int>>(0);
    const ExportDVDWndCtrl::DeviceList lister = [searches, calls] {
        const int n = (*calls)++;
        if (n > 1)
            return Devices{};
        Search &search = (*searches)[n];
        search.released.wait_for(std::chrono::seconds(20));
        // Dropped, its list goes once it has reached the window; taken, the pop-up keeps it.
        return Devices{std::shared_ptr<FakeDrive>(
            new FakeDrive(n == 0 ? QStringLiteral("Gone") : QStringLiteral("Plugged In")), [searches, n](FakeDrive *drive) {
                (*searches)[size_t(n)].freed = true;
                delete drive;
            })};
    };
    ExportWndCtrl exportCtrl;
    ExportDVDWndCtrl tab(exportCtrl, lister);
    exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
    tab.exportMovie(windowTestMovie(3, QSizeF(640, 480)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls->load() == 1; }, 10000));
    tab.devicesDidChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls->load() == 2; }, 10000));
    auto *burners = control<QComboBox>(tab, "exportDvdBurnDeviceBtn");
    (*searches)[1].release.set_value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return burners->currentText() == QStringLiteral("Plugged In"); }, 10000));
    (*searches)[0].release.set_value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return (*searches)[0].freed.load(); }, 10000))
        << "the earlier search's list was kept";
    EXPECT_EQ(burners->count(), 1);
    EXPECT_EQ(burners->currentText(), QStringLiteral("Plugged In"));
    control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToDevice);
    EXPECT_TRUE(tabIsReady(tab));
}

// Two backgrounds chosen one after the other are read side by side and may end in any order:
// the menu takes the one chosen last, and the first ending after it changes nothing.
TEST(ExportDVDWndCtrl, AnEarlierBackgroundReadEndingLastIsDropped)
{
    TestFolder folder;
    const QString first = folder.file("first.png"), second = folder.file("second.png");
    ASSERT_TRUE(MediaFixtures::writeImage(first, MediaFixtures::halves(64, 48), "PNG"));
    ASSERT_TRUE(MediaFixtures::writeImage(second, MediaFixtures::halves(40, 30), "PNG"));
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Shared with the reads, which may outlast a test that fails.
    const auto firstFreed = std::make_shared<std::atomic<bool>>(false);
    Tab t({std::make_shared<FakeDrive>()});
    ExportDVDWndCtrl &tab = *t.tab;
    // The first file's picture tells when its last copy goes: dropped, once its outcome has
    // reached the window; taken, never while the menu keeps it.
    struct Kept
    {
        QImage picture;
        std::shared_ptr<std::atomic<bool>> freed;
    };
    tab.setBackgroundReader([first, firstFreed, released](const QString &path, QString *why) {
        const QImage picture = PhotoReader::load(path, {}, why);
        if (path != first)
            return picture;
        released.wait_for(std::chrono::seconds(20));
        auto *kept = new Kept{picture, firstFreed};
        return QImage(
            picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(), picture.format(),
            [](void *info) {
                const auto *kept = static_cast<Kept *>(info);
                *kept->freed = true;
                delete kept;
            },
            kept);
    });
    QString offered;
    tab.setOpenPanel([&](QWidget *, const QString &) { return offered; });
    tab.exportMovie(windowTestMovie(12, QSizeF(640, 480)));
    ASSERT_TRUE(tabIsReady(tab));
    auto *backgrounds = control<QComboBox>(tab, "dvdMenuImageBtn");
    const auto choose = [&](const QString &path) {
        offered = path;
        const int chooser = backgrounds->count() - 2;
        backgrounds->setCurrentIndex(chooser);
        emit backgrounds->activated(chooser);
    };
    choose(first);
    choose(QString()); // "Choose…" cancelled while the first is read: it stays chosen
    EXPECT_EQ(backgrounds->currentText(), "first.png");
    choose(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab.dvdMenuEdit()->bgImage.size() == QSize(40, 30); }, 10000));
    release.set_value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstFreed->load(); }, 10000)) << "the first file's picture was kept";
    EXPECT_EQ(tab.dvdMenuEdit()->bgImage.size(), QSize(40, 30));
    EXPECT_EQ(backgrounds->currentText(), "second.png");
    EXPECT_TRUE(tabIsReady(tab));
}

// A search or a read that throws on the pool says why in the window, and the program goes on:
// the burners, the menu's background and the button's picture.
TEST(ExportDVDWndCtrl, AJobThatThrowsIsReportedInTheWindow)
{
    TestFolder folder;
    const QString photo = folder.file("photo.png");
    ASSERT_TRUE(MediaFixtures::writeImage(photo, MediaFixtures::halves(64, 48), "PNG"));
    // Shared with the searches, which may outlast the tab.
    const auto searchThrows = std::make_shared<std::atomic<bool>>(false);
    ExportWndCtrl exportCtrl;
    ExportDVDWndCtrl tab(exportCtrl, [searchThrows] {
        if (*searchThrows)
            throw std::runtime_error("the list of devices is out of reach");
        return Devices{std::make_shared<FakeDrive>()};
    });
    exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
    tab.exportMovie(windowTestMovie(3, QSizeF(640, 480)));
    ASSERT_TRUE(tabIsReady(tab));
    const auto throwingReader = [](const QString &, QString *) -> QImage {
        throw std::runtime_error("no memory is left for the picture");
    };
    tab.setBackgroundReader(throwingReader);
    tab.setOpenPanel([&](QWidget *, const QString &) { return photo; });
    ExportDVDMenuEditCtrl &editor = tab.exportDVDMenuEditCtrl();
    editor.setPictureReader(throwingReader);
    editor.setOpenPanel([&](QWidget *) { return photo; });
    const QImage background = tab.dvdMenuEdit()->bgImage;
    const struct
    {
        const char *job;
        std::function<void()> start;
        QString alert;
        QString reason;
    } cases[] = {
        {"the burner search",
         [&] {
             *searchThrows = true;
             tab.devicesDidChanged();
         },
         QStringLiteral("The burners cannot be listed."), QStringLiteral("the list of devices is out of reach")},
        {"the background's read",
         [&] {
             auto *backgrounds = control<QComboBox>(tab, "dvdMenuImageBtn");
             const int chooser = backgrounds->count() - 2;
             backgrounds->setCurrentIndex(chooser);
             emit backgrounds->activated(chooser);
         },
         QStringLiteral("“photo.png” cannot be the menu's background; the menu keeps the picture it had."),
         QStringLiteral("No memory is left for the picture.")},
        {"the button picture's read",
         [&] {
             QTimer::singleShot(0, [&] {
                 DVDMenuEditView *canvas = editor.menuEditView();
                 const QPoint button =
                     canvas->widgetRectOf(tab.dvdMenuEdit()->dvdItem->getRealDisplayRect()).center().toPoint();
                 QTest::mouseClick(canvas, Qt::LeftButton, {}, button);
                 namedControl<QRadioButton>(editor.window(), "menuItemFileModeBtn")->click();
                 namedControl<QPushButton>(editor.window(), "menuItemLocalImageChooseBtn")->click();
                 editor.window()->close();
             });
             control<QPushButton>(tab, "dvdMenuEditPreviewBtn")->click();
         },
         QStringLiteral("“photo.png” cannot be the button's picture; the button keeps the picture it had."),
         QStringLiteral("No memory is left for the picture.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.job);
        AlertAnswers answers({{QStringLiteral("OK"), c.alert}});
        c.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.allAnswered(); }, 10000)) << qPrintable(answers.said());
        ASSERT_EQ(answers.seen().size(), 1);
        EXPECT_EQ(answers.seen()[0].informativeText, c.reason);
        EXPECT_TRUE(tabIsReady(tab));
    }
    EXPECT_EQ(control<QComboBox>(tab, "exportDvdBurnDeviceBtn")->count(), 0);
    EXPECT_EQ(tab.dvdMenuEdit()->bgImage, background);
    EXPECT_TRUE(tab.dvdMenuEdit()->dvdItem->localImage.isNull());
}

// Start pressed right after the button's time was changed waits for that frame, rendered off the
// window's thread, and then goes on by itself, once; a render that fails leaves the reason to the
// export, which says it.
TEST(ExportDVDWndCtrl, StartWaitsForTheFrameOfTheButtonsNewTime)
{
    TestFolder folder;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Shared with the renders, which may outlast a test that fails.
    const auto onWindowThread = std::make_shared<std::atomic<bool>>(false);
    const auto heldEnded = std::make_shared<std::atomic<bool>>(false);
    const QString reason = QStringLiteral("The project's copies cannot be made.");
    auto movie = windowTestMovie(12, QSizeF(640, 480));
    // The export's first picture, at 3.6 s, renders; any other frame fails, the one at 2 s once
    // the test lets it go (or a deadline passes, so that a failing test never hangs).
    movie->setGetImage([released, onWindowThread, heldEnded, reason](HLMediaTime time) {
        if (HLDispatch::isMainThread())
            *onWindowThread = true;
        const double seconds = time.seconds();
        if (std::abs(seconds - 3.6) < 1e-6) {
            QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::gray);
            return image;
        }
        if (std::abs(seconds - 2.0) < 1e-6 && !HLDispatch::isMainThread()) {
            released.wait_for(std::chrono::seconds(20));
            *heldEnded = true;
        }
        throw std::runtime_error(reason.toStdString());
    });
    Tab t;
    ExportDVDWndCtrl &tab = *t.tab;
    int flows = 0;
    countExportsTo(tab, folder.file("disc.iso"), flows);
    bool waited = false;
    QTimer::singleShot(0, [&] {
        t.exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
        control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToISO);
        ASSERT_TRUE(tabIsReady(tab));
        ExportDVDMenuEditCtrl &editor = tab.exportDVDMenuEditCtrl();
        QTimer::singleShot(0, [&] {
            DVDMenuEditView *canvas = editor.menuEditView();
            const QPoint button =
                canvas->widgetRectOf(tab.dvdMenuEdit()->dvdItem->getRealDisplayRect()).center().toPoint();
            QTest::mouseClick(canvas, Qt::LeftButton, {}, button);
            namedControl<QSlider>(editor.window(), "menuItemImageTimeBtn")->setValue(2000);
            editor.window()->close();
        });
        control<QPushButton>(tab, "dvdMenuEditPreviewBtn")->click();
        // The frame at 2 s is held: Start, pressed, waits and shows it has been taken.
        EXPECT_TRUE(tab.isPreparing());
        control<QPushButton>(tab, "dvdStartBurnBtn")->click();
        EXPECT_FALSE(control<QPushButton>(tab, "dvdStartBurnBtn")->isEnabled());
        waited = flows == 0 && !*heldEnded;
        release.set_value();
        EXPECT_TRUE(QTest::qWaitFor([&] { return flows > 0; }, 10000)) << "the press of Start was dropped";
        if (flows == 0)
            t.exportCtrl.window()->reject();
    });
    AlertAnswers failure({{QStringLiteral("OK"), QStringLiteral("The DVD could not be made.")}});
    t.exportCtrl.exportMovie(movie);
    EXPECT_TRUE(waited) << "Start did not wait for the frame";
    EXPECT_FALSE(*onWindowThread) << "a frame was rendered on the window's thread";
    EXPECT_TRUE(*heldEnded);
    ASSERT_EQ(flows, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return failure.allAnswered(); }, 60000)) << qPrintable(failure.said());
    ASSERT_EQ(failure.seen().size(), 1);
    EXPECT_TRUE(failure.seen()[0].informativeText.contains(reason)) << qPrintable(failure.said());
}

// A Start pressed while the menu's background is read or the burners are looked for is dropped
// when the user goes back to the menu, opens a file panel, meets a failure or closes the window:
// it never goes on behind their back, nor over a window that is up.
TEST(ExportDVDWndCtrl, AWaitingStartIsDroppedWhenTheUserTurnsAway)
{
    TestFolder folder;
    const QString picture = folder.file("wide.png");
    ASSERT_TRUE(MediaFixtures::writeImage(picture, MediaFixtures::halves(64, 48), "PNG"));
    // The burner search of a row is held and may fail; shared with the searches, which may
    // outlast the tab.
    struct Search
    {
        std::mutex lock;
        std::shared_future<void> released;
        bool fails = false;
    };
    const auto search = std::make_shared<Search>();
    ExportWndCtrl exportCtrl;
    ExportDVDWndCtrl tab(exportCtrl, [search] {
        std::shared_future<void> released;
        bool fails = false;
        {
            std::lock_guard hold(search->lock);
            released = search->released;
            fails = search->fails;
        }
        if (released.valid())
            released.wait_for(std::chrono::seconds(20)); // a failing test never hangs
        if (fails)
            throw std::runtime_error("the list of devices is out of reach");
        return Devices{};
    });
    exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
    int asked = 0; // where the image goes is asked as Start goes on
    tab.setOutputPanel([&](QWidget *, ExportDVDWndCtrl::OutputType, const QString &) {
        ++asked;
        return QString();
    });
    std::function<QString()> openPanel = [&] { return picture; };
    tab.setOpenPanel([&](QWidget *, const QString &) { return openPanel(); });
    control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToISO);
    tab.exportMovie(windowTestMovie(3, QSizeF(640, 480)));
    ASSERT_TRUE(tabIsReady(tab));
    std::function<void()> letGo; // ends the row's held read or search
    bool readFails = false;
    const auto choose = [&](const char *name) {
        auto *box = control<QComboBox>(tab, name);
        const int chooser = box->count() - 2;
        box->setCurrentIndex(chooser);
        emit box->activated(chooser);
    };
    // The held job ends while the panel is up, and the panel is cancelled.
    const auto choiceWithin = [&](const char *name) {
        openPanel = [&] {
            letGo();
            EXPECT_TRUE(tabIsReady(tab));
            QCoreApplication::processEvents(); // where a start let go would go on
            return QString();
        };
        choose(name);
        openPanel = [&] { return picture; };
    };
    const auto holdBackground = [&] { choose("dvdMenuImageBtn"); };
    const struct
    {
        const char *name;
        std::function<void()> hold;
        std::function<void()> turnAway;
        QString failure = {}; // the alert that says why the job failed
    } cases[] = {
        {"the menu editor opened", holdBackground,
         [&] {
             QTimer::singleShot(0, [&] { tab.exportDVDMenuEditCtrl().window()->close(); });
             control<QPushButton>(tab, "dvdMenuEditPreviewBtn")->click();
         }},
        {"the window closed", holdBackground, [&] { exportCtrl.window()->done(QDialog::Rejected); }},
        {"another window opened over it", holdBackground,
         [&] {
             QDialog other(exportCtrl.window());
             QTimer::singleShot(0, [&] {
                 letGo();
                 EXPECT_TRUE(tabIsReady(tab));
                 QCoreApplication::processEvents(); // where a start let go would go on
                 other.reject();
             });
             other.exec();
         }},
        {"the background's panel opened", holdBackground, [&] { choiceWithin("dvdMenuImageBtn"); }},
        {"the music's panel opened", holdBackground, [&] { choiceWithin("dvdMenuMusicBtn"); }},
        {"the background's read failed",
         [&] {
             readFails = true;
             holdBackground();
         },
         [] {}, QStringLiteral("“wide.png” cannot be the menu's background; the menu keeps the picture it had.")},
        {"the burner search failed",
         [&] {
             control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToDevice);
             search->fails = true;
             tab.devicesDidChanged();
         },
         [] {}, QStringLiteral("The burners cannot be listed.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        std::promise<void> release;
        bool released = false;
        letGo = [&] {
            if (!std::exchange(released, true))
                release.set_value();
        };
        {
            std::lock_guard hold(search->lock);
            search->released = release.get_future().share();
        }
        tab.setBackgroundReader([released = search->released, &readFails](const QString &path, QString *why) {
            released.wait_for(std::chrono::seconds(20)); // a failing test never hangs
            return readFails ? QImage() : PhotoReader::load(path, {}, why);
        });
        // Any alert is answered and kept: a Start going on over a failure would bring its own.
        AlertAnswers answers(QStringList{QStringLiteral("OK"), QStringLiteral("OK")});
        c.hold();
        ASSERT_TRUE(tab.isPreparing());
        control<QPushButton>(tab, "dvdStartBurnBtn")->click();
        c.turnAway();
        letGo();
        ASSERT_TRUE(tabIsReady(tab));
        if (!c.failure.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !answers.seen().isEmpty(); }, 10000));
        }
        QCoreApplication::processEvents(); // where a start let go would go on
        EXPECT_EQ(asked, 0);
        QStringList alerts;
        for (const auto &alert : answers.seen())
            alerts << alert.text;
        EXPECT_EQ(alerts, c.failure.isEmpty() ? QStringList() : QStringList{c.failure}) << qPrintable(answers.said());
        EXPECT_TRUE(control<QPushButton>(tab, "dvdStartBurnBtn")->isEnabled());
        readFails = false;
        std::lock_guard hold(search->lock);
        search->released = {};
        search->fails = false;
    }
}

TEST(ExportDVDWndCtrl, StartAsksAboutTheShapeAndTheBurnerOneProblemAtATime)
{
    auto drive = std::make_shared<FakeDrive>();
    Tab t({drive});
    ExportDVDWndCtrl &tab = *t.tab;
    int flows = 0;
    tab.setFlowMade([&](const std::shared_ptr<ConvertProgressFlow> &) { ++flows; });
    tab.exportMovie(windowTestMovie(3, QSizeF(1280, 720)));
    ASSERT_TRUE(tabIsReady(tab));
    control<QRadioButton>(tab, "dvdAspectStandardBtn")->click();
    {
        AlertAnswers answers({{QStringLiteral("Cancel"), QStringLiteral("The Slideshow size is 1280*720, is not 4:3 .")}});
        tab.dvdStartBurn();
        ASSERT_TRUE(answers.allAnswered()) << answers.said().toStdString();
    }
    {
        // 1000 × 720 is 0.0556 off 4:3: asked; Continue goes on to the burner's checks.
        *t.devices = {};
        tab.devicesDidChanged();
        tab.exportMovie(windowTestMovie(3, QSizeF(1000, 720)));
        ASSERT_TRUE(tabIsReady(tab));
        EXPECT_FALSE(tab.isExportDVD16_9());
        AlertAnswers answers({{QStringLiteral("Continue"), QStringLiteral("The Slideshow size is 1000*720, is not 4:3 .")},
                              {QStringLiteral("OK"), QStringLiteral("NO Device.")}});
        tab.dvdStartBurn();
        ASSERT_TRUE(answers.allAnswered()) << answers.said().toStdString();
    }
    tab.exportMovie(windowTestMovie(3, QSizeF(1280, 720)));
    ASSERT_TRUE(tabIsReady(tab));
    control<QRadioButton>(tab, "dvdAspectWideBtn")->click();
    const qint64 needed = DVDProjectAssembly::getDvdBitrateToSize(tab.exportDVDBitrate(), 3 + tab.exportDVDMenuLength());
    struct Case
    {
        std::function<void()> arrange;
        const char *message;
    };
    const Case cases[] = {
        {[&] { *t.devices = {}; }, "NO Device."},
        {[&] { *t.devices = {drive}; drive->present = false; }, "No disc,please insert a blank disc."},
        {[&] { drive->present = true; drive->blank = false; }, "Disc not blank,please insert a blank disc."},
    };
    for (const Case &c : cases) {
        c.arrange();
        tab.devicesDidChanged();
        ASSERT_TRUE(tabIsReady(tab));
        AlertAnswers answers({{QStringLiteral("OK"), QString::fromUtf8(c.message)}});
        tab.dvdStartBurn();
        ASSERT_TRUE(answers.allAnswered()) << c.message << "\n" << answers.said().toStdString();
    }
    EXPECT_EQ(flows, 0);
    EXPECT_EQ(drive->burns.load(), 0);

    // Less room than the estimate is no reason to refuse: the estimate is an upper bound, and
    // the burn checks the built image's size.
    drive->blank = true;
    drive->space = needed - 1;
    tab.devicesDidChanged();
    ASSERT_TRUE(tabIsReady(tab));
    tab.setFlowMade([&](const std::shared_ptr<ConvertProgressFlow> &) { ++flows; });
    tab.dvdStartBurn();
    EXPECT_EQ(flows, 1);
}

TEST(ExportDVDWndCtrl, FolderAndImageThroughTheWindowsReadBackAsDiscs)
{
    TestFolder folder;
    const DVDGeneratedProject project;
    Tab t;
    ExportDVDWndCtrl &tab = *t.tab;
    const auto movie = project.exportMovie();
    ASSERT_EQ(movie->videoSize(), QSizeF(320, 240));
    ASSERT_GT(movie->duration(), zk_ff_time_from_double(4));
    struct Output
    {
        ExportDVDWndCtrl::OutputType type;
        QString chosen;
        QString result;
        bool ntsc;
    };
    // The image panel's name is taken: the user confirmed replacing it.
    QFile old(folder.file("disc.iso"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("an old image") > 0);
    old.close();
    const Output outputs[] = {
        {ExportDVDWndCtrl::BurnToFolder, folder.path(), folder.file("Summer2019"), true},
        {ExportDVDWndCtrl::BurnToISO, folder.file("disc.iso"), folder.file("disc.iso"), false},
    };
    for (const Output &output : outputs) {
        SCOPED_TRACE(output.result.toStdString());
        t.revealed.clear();
        tab.setOutputPanel([&](QWidget *, ExportDVDWndCtrl::OutputType type, const QString &) {
            EXPECT_EQ(type, output.type);
            return output.chosen;
        });
        QTimer::singleShot(0, [&] {
            t.exportCtrl.typeClickAction(QStringLiteral("Export to DVD"));
            control<QLineEdit>(tab, "dvdNameLabel")->clear();
            QTest::keyClicks(control<QLineEdit>(tab, "dvdNameLabel"), QStringLiteral("Summer/2019"));
            (output.ntsc ? control<QRadioButton>(tab, "dvdNTSCBtn") : control<QRadioButton>(tab, "dvdPALBtn"))->click();
            control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(output.type);
            EXPECT_TRUE(tabIsReady(tab));
            control<QPushButton>(tab, "dvdStartBurnBtn")->click();
        });
        AlertAnswers notice({{QStringLiteral("Show in Folder"), output.type == ExportDVDWndCtrl::BurnToFolder
                                                                    ? QStringLiteral("The DVD folder is written.")
                                                                    : QStringLiteral("The ISO image is written.")}});
        t.exportCtrl.exportMovie(movie);
        EXPECT_FALSE(t.exportCtrl.window()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.revealed == QStringList{output.result}; }, 240000))
            << qPrintable(t.revealed.join('|'));
        EXPECT_EQ(t.exportCtrl.progressCtrl().customProgressText(), "Exporting to DVD …");
        const DVDReadSummary summary = DVDReadSummary::of(output.result);
        ASSERT_TRUE(summary.opened);
        EXPECT_EQ(summary.titleCount, 1);
        EXPECT_TRUE(summary.hasMenu);
        EXPECT_EQ(summary.buttons.size(), 1u);
        EXPECT_EQ(summary.aspect, 0); // 320 × 240 chose 4:3
        EXPECT_EQ(summary.chapters, std::vector<int>{1});
        EXPECT_EQ(summary.videoFormat, output.ntsc ? 0 : 1);
        EXPECT_EQ(QSize(summary.pictureWidth, summary.pictureHeight), output.ntsc ? QSize(720, 480) : QSize(720, 576));
        EXPECT_NEAR(summary.frameRate, output.ntsc ? 29.97 : 25.0, 0.01);
        // The menu shows the name typed, not the default one.
        EXPECT_EQ(tab.dvdMenuEdit()->dvdText->text->textString, QStringLiteral("Summer2019"));
    }
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.iso*")}), QStringList{QStringLiteral("disc.iso")});
}

// An image or a package is proposed under the disc's name, made safe as a file name.
TEST(ExportDVDWndCtrl, OutputPanelProposesTheDiscsName)
{
    const struct
    {
        ExportDVDWndCtrl::OutputType type;
        const char *discName;
        const char *proposed;
    } cases[] = {
        {ExportDVDWndCtrl::BurnToISO, "MyShow", "MyShow.iso"},
        {ExportDVDWndCtrl::BurnToISO, "Summer/2019", "Summer2019.iso"},
        {ExportDVDWndCtrl::BurnToDVDMedia, "MyShow", "MyShow.dvdmedia"},
        {ExportDVDWndCtrl::BurnToFolder, "MyShow", ""},
    };
    Tab t;
    ExportDVDWndCtrl &tab = *t.tab;
    tab.exportMovie(windowTestMovie(2, QSizeF(640, 480)));
    ASSERT_TRUE(tabIsReady(tab));
    for (const auto &c : cases) {
        QStringList proposed;
        tab.setOutputPanel([&](QWidget *, ExportDVDWndCtrl::OutputType, const QString &fileName) {
            proposed << fileName;
            return QString(); // cancelled
        });
        control<QLineEdit>(tab, "dvdNameLabel")->setText(QString::fromUtf8(c.discName));
        control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(c.type);
        tab.dvdStartBurn();
        EXPECT_EQ(proposed, QStringList{QString::fromUtf8(c.proposed)}) << c.discName << ' ' << c.type;
    }
    EXPECT_TRUE(t.revealed.isEmpty());
}

TEST(ExportDVDWndCtrl, CancelledFolderLeavesNothingAndSaysNothing)
{
    TestFolder folder;
    Tab t;
    ExportDVDWndCtrl &tab = *t.tab;
    tab.setOutputPanel([&](QWidget *, ExportDVDWndCtrl::OutputType, const QString &) { return folder.path(); });
    ConvertProgressWindowController &progress = t.exportCtrl.progressCtrl();
    bool sawAlert = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            sawAlert = true;
        if (progress.window()->isVisible() && progress.progress() > 0.02 && progress.cancelButton()->isEnabled())
            progress.cancelButton()->click();
    });
    watch.start(10);
    // Started from the export window, which runs the flow before it returns.
    QTimer::singleShot(0, [&] {
        control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToFolder);
        EXPECT_TRUE(tabIsReady(tab));
        tab.dvdStartBurn();
    });
    t.exportCtrl.exportMovie(windowTestMovie(20, QSizeF(640, 480), std::chrono::milliseconds(20)));
    EXPECT_FALSE(progress.window()->isVisible());
    watch.stop();
    EXPECT_TRUE(progress.isCancelled());
    EXPECT_FALSE(sawAlert);
    EXPECT_TRUE(t.revealed.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

/*
 * Tests how the main window, set up by StripFixture, reacts to its modal windows: the strip and
 * the model follow each edit made in the sorter while it is open, while no preview job is queued
 * until it closes. Photos added or dropped through the sorter land where they were put, and the
 * sorter's deletions clear the strip's choice that the Edit command reads. Settings change the
 * project only on Apply, and a new render size renders the preview again. Every window is driven
 * through whileOpen, whose steps run inside the window's own event loop. Each case ends by
 * removing ssids() from the timeline through the gate as a Structure change, so the next case
 * starts from an empty strip.
 */
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLDisplayVCtrl.h"
#include "SourceHL/View/HLDisplayView.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLRenderItemView.h"
#include "SourceHL/View/HLTimelineSlideshowBackView.h"
#include "SourceHL/Windows/HLSettingWndCtrl.h"
#include "SourceHL/Windows/HLSizeWndCtrl.h"
#include "SourceHL/Windows/HLSortBackView.h"
#include "SourceHL/Windows/HLSortSlidView.h"
#include "SourceHL/Windows/HLSortWndCtrl.h"
#include "tests/SourceHL/Control/StripFixture.h"
#include "tests/support/NamedControl.h"
#include "tests/support/WindowAnswers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>

namespace {

class HLWindowsTest : public StripFixture
{
protected:
    // Runs steps once the modal window that command opens is up, then waits for it to end.
    void whileOpen(QToolButton *command, QDialog *window, const std::function<void()> &steps)
    {
        // Set only when the timer has fired. If the command opened no modal loop, the timer could
        // not run before the click returns, and the check after the click fails.
        bool ran = false;
        // The zero-delay timer is queued before the click and fires from the modal event loop the
        // click enters. qWaitFor gives the window up to 5000 ms to appear before the steps run.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
            steps();
            ran = true;
            // Steps such as an edit leave the window up; closing it here ends its loop so that the
            // click can return.
            if (window->isVisible())
                window->close();
        });
        // Returns only once the window's loop has ended, so by then the steps have run and the
        // window is hidden.
        command->click();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(window->isVisible());
    }

    // The photos each row of the strip shows.
    QList<QStringList> stripCells()
    {
        // One list per row view, holding the ids of its visible cells in order. The tests compare
        // it with hashes() to show that the strip and the model agree.
        QList<QStringList> rows;
        for (HLTimelineSlideshowBackView *view : strip().arySlidBackViews()) {
            QStringList ids;
            for (QWidget *cell : view->cellViews())
                if (!cell->isHidden()) // a removed cell is hidden, and deleted later
                    ids.append(static_cast<HLRenderItemView *>(cell)->strID());
            rows.append(ids);
        }
        return rows;
    }

    QImage shownFrame()
    {
        // Lets every queued render job finish, then processes events so the finished frame reaches
        // the display before its image is read.
        ctrl().oLastOperateQueue()->wait();
        QCoreApplication::processEvents();
        return ctrl().window()->vCtrlDisplay->vDisplayImage()->imgDisplay();
    }
};

// The strip shows each edit of the sorter while the sorter is still open; the preview, which
// renders nothing meanwhile, shows the frame once it closes.
TEST_F(HLWindowsTest, TheStripFollowsTheSorterWhileItIsOpen)
{
    // after maps the photos of each slideshow item, as they were before the edit, to the lists
    // expected once the edit is made.
    struct Case
    {
        const char *what;
        std::function<void(HLSortWndCtrl &sorter)> edit;
        std::function<QList<QStringList>(QList<QStringList> photos)> after; // the photos item by item
    };
    std::unique_ptr<QMimeData> dragged;
    // Hands a drag started inside the sorter its mime data here instead of running a real drag.
    // The first case drops that data on the sorter's back view.
    HLInsideDrag::setStarter([&](QWidget *, std::unique_ptr<QMimeData> data, const QPixmap &, QPoint) {
        dragged = std::move(data);
    });
    // The click chooses the view, and Delete on the sorter window removes what is chosen.
    const auto deleteClicked = [](HLSortWndCtrl &sorter, QWidget *view) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        QTest::keyClick(sorter.window(), Qt::Key_Delete);
    };
    const Case cases[] = {
        {"the last slideshow item dragged to the top",
         [&](HLSortWndCtrl &sorter) {
             // The third tile is chosen with a click, then pressed and moved 10 points to start a
             // drag. The drop at y 5 near the top of the back view puts it first, so the photos go
             // from 0, 1, 2 to 2, 0, 1.
             HLSortSlidView *last = sorter.slidViews().at(2);
             QTest::mouseClick(last, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
             QTest::mousePress(last, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
             QTest::mouseMove(last, QPoint(30, 10));
             QTest::mouseRelease(last, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
             ASSERT_TRUE(dragged);
             ASSERT_TRUE(dropOn(sorter.backView(), QPoint(100, 5), dragged.get()));
         },
         [](QList<QStringList> photos) { return QList<QStringList>{photos[2], photos[0], photos[1]}; }},
        {"a slideshow item deleted", [&](HLSortWndCtrl &sorter) { deleteClicked(sorter, sorter.slidViews().at(1)); },
         [](QList<QStringList> photos) { return QList<QStringList>{photos[0], photos[2]}; }},
        {"a photo deleted",
         [&](HLSortWndCtrl &sorter) { deleteClicked(sorter, sorter.subItemViewsOf(sorter.slidViews().at(0)).at(0)); },
         [](QList<QStringList> photos) {
             photos[0].removeFirst();
             return photos;
         }},
    };
    HLSortWndCtrl *sorter = namedControl<HLSortWndCtrl>(&ctrl(), "HLSortWndCtrl");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Three items of two photos each. The modified flag is cleared so that the check inside
        // the window shows the sorter's edit set it.
        addItems({2, 2, 2});
        ctrl().window()->setWindowModified(false);
        const QList<QStringList> before = hashes();
        quint64 offered = 0;
        whileOpen(ctrl().window()->btnSort, sorter->window(), [&] {
            EXPECT_TRUE(ctrl().bIsSorting());
            // The queue's timestamp when the sorter is up. It must be unchanged after the edit and
            // larger once the sorter closes.
            offered = ctrl().oLastOperateQueue()->iTimestamp();
            c.edit(*sorter);
            ASSERT_EQ(hashes(), c.after(before));
            EXPECT_EQ(stripCells(), hashes());
            EXPECT_TRUE(ctrl().window()->isWindowModified());
            EXPECT_EQ(ctrl().oLastOperateQueue()->iTimestamp(), offered) << "no preview job while the sorter is open";
        });
        EXPECT_FALSE(ctrl().bIsSorting());
        EXPECT_EQ(stripCells(), hashes());
        EXPECT_GT(ctrl().oLastOperateQueue()->iTimestamp(), offered) << "the preview follows once the sorter closes";
        // Empties the timeline so that the next case's addItems starts again from nothing.
        ctrl().gate().perform(HLChange::Structure, [&] { ctrl().oTimeline()->remove(ssids()); });
    }
}

// The sorter's Add and the files dropped on it go through the window's own import, held over
// the sorter while it is up: the photos land where they were put, and nothing says the window
// was busy.
TEST_F(HLWindowsTest, TheSortersAddAndDropsImportWhileItIsOpen)
{
    struct Case
    {
        const char *what;
        std::function<void(HLSortWndCtrl &sorter, const QStringList &photos)> add;
        QList<qsizetype> sizes; // the slideshow items' photos after it
    };
    // Builds mime data holding local file URLs, as a drag of files from outside the program
    // carries.
    const auto dropped = [](const QStringList &photos) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString &photo : photos)
            urls << QUrl::fromLocalFile(photo);
        data->setUrls(urls);
        return data;
    };
    const Case cases[] = {
        {"Add, through its panel",
         [](HLSortWndCtrl &sorter, const QStringList &photos) {
             // PanelAnswer answers the file panel that Add opens with the photos; answered() shows
             // the panel was really used.
             const PanelAnswer panel(photos);
             QTest::mouseClick(sorter.btnAdd(), Qt::LeftButton);
             EXPECT_TRUE(panel.answered());
         },
         {2, 2, 1}},
        {"dropped on a tile",
         [&](HLSortWndCtrl &sorter, const QStringList &photos) {
             EXPECT_TRUE(dropOn(sorter.slidViews().at(0), QPoint(200, 60), dropped(photos).get()));
         },
         {3, 2}},
        {"dropped between two tiles",
         [&](HLSortWndCtrl &sorter, const QStringList &photos) {
             // Seven points above the second tile's top, the drop falls in the gap between tiles 0
             // and 1. It makes a new one-photo item there, giving sizes 2, 1, 2, whereas a drop on
             // tile 0 adds the photo to it (3, 2) and Add appends a new item (2, 2, 1).
             const QPoint gap(100, sorter.slidViews().at(1)->geometry().top() - 7);
             EXPECT_TRUE(dropOn(sorter.backView(), gap, dropped(photos).get()));
         },
         {2, 1, 2}},
    };
    HLSortWndCtrl *sorter = namedControl<HLSortWndCtrl>(&ctrl(), "HLSortWndCtrl");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Two items of two photos each, and one new photo file to import.
        addItems({2, 2});
        const QStringList photos = writePhotos(1);
        whileOpen(ctrl().window()->btnSort, sorter->window(), [&] {
            c.add(*sorter, photos);
            waitForImport();
            QList<qsizetype> sizes;
            for (const QStringList &item : hashes())
                sizes << item.size();
            EXPECT_EQ(sizes, c.sizes);
            EXPECT_EQ(sorter->slidViews().size(), c.sizes.size()) << "the storyboard did not follow";
            // Any message box left up by the import fails the case with its text, and is closed so
            // that the sorter's loop can go on.
            if (auto *said = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << said->text().toStdString() << " " << said->informativeText().toStdString();
                said->close();
            }
        });
        ctrl().gate().perform(HLChange::Structure, [&] { ctrl().oTimeline()->remove(ssids()); });
    }
}

// What the sorter deletes leaves the choice of the strip with it: Edit no longer offers it.
TEST_F(HLWindowsTest, TheSortersDeletionsClearTheChoiceTheToolBarReads)
{
    struct Case
    {
        const char *what;
        std::function<QWidget *()> chosenInStrip;
        int tile;  // the sorter's tile to delete from
        int photo; // its photo to delete; -1 for the whole tile
        const char *label; // the Edit command's label afterwards; none when it is disabled
    };
    // Deleting the chosen photo or its whole item disables Edit. Deleting a photo of the other
    // item leaves the choice, and Edit still reads "Edit Photo".
    const Case cases[] = {
        {"the chosen photo", [&] { return cell(0, 0); }, 0, 0, nullptr},
        {"the chosen slideshow item", [&] { return row(0); }, 0, -1, nullptr},
        {"another photo", [&] { return cell(0, 0); }, 1, 0, "Edit Photo"},
    };
    HLSortWndCtrl *sorter = namedControl<HLSortWndCtrl>(&ctrl(), "HLSortWndCtrl");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        addItems({2, 2});
        press(c.chosenInStrip());
        ASSERT_TRUE(ctrl().window()->btnEdit->isEnabled());
        whileOpen(ctrl().window()->btnSort, sorter->window(), [&] {
            HLSortSlidView *tile = sorter->slidViews().at(c.tile);
            // A negative photo index picks the tile itself rather than one of its photos.
            QWidget *doomed = c.photo < 0 ? static_cast<QWidget *>(tile) : sorter->subItemViewsOf(tile).at(c.photo);
            QTest::mouseClick(doomed, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
            QTest::keyClick(sorter->window(), Qt::Key_Delete);
        });
        QToolButton *edit = ctrl().window()->btnEdit;
        EXPECT_EQ(edit->isEnabled(), c.label != nullptr);
        if (c.label) {
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.label));
        } else {
            EXPECT_EQ(edit->text(), QStringLiteral("Edit"));
            // With Edit disabled, the choice holds neither a photo id nor a slideshow item id.
            EXPECT_TRUE(ctrl().choice().strRDID.isEmpty());
            EXPECT_TRUE(ctrl().choice().strSSSID.isEmpty());
        }
        // Clicking a disabled Edit must open nothing. When an editor did open, Edit is clicked
        // again before the cleanup.
        edit->click();
        EXPECT_EQ(ctrl().bIsEditing(), c.label != nullptr) << "an editor opens only on what is there";
        if (ctrl().bIsEditing())
            edit->click();
        ctrl().gate().perform(HLChange::Structure, [&] { ctrl().oTimeline()->remove(ssids()); });
    }
}

TEST_F(HLWindowsTest, OpeningAndClosingTheSorterChangesNothing)
{
    addItems({2});
    ctrl().window()->setWindowModified(false);
    // Steps that do nothing show that opening and closing the sorter alone leave the window
    // unmodified.
    whileOpen(ctrl().window()->btnSort, namedControl<HLSortWndCtrl>(&ctrl(), "HLSortWndCtrl")->window(), [] {});
    EXPECT_FALSE(ctrl().window()->isWindowModified());
}

TEST_F(HLWindowsTest, SettingsChangeTheProjectOnlyOnApply)
{
    ctrl().window()->setWindowModified(false);
    HLSettingWndCtrl *settings = namedControl<HLSettingWndCtrl>(&ctrl(), "HLSettingWndCtrl");
    // The mode before the settings window opens, to show that a cancelled edit leaves it as it
    // was.
    const quint64 mode = ctrl().oTimeline()->iMode();
    whileOpen(ctrl().window()->btnSetting, settings->window(), [&] {
        settings->ppBtnMode()->setCurrentText(QStringLiteral("5"));
        settings->ppBtnType()->setCurrentIndex(1);
        settings->cancel();
    });
    EXPECT_EQ(ctrl().oTimeline()->iMode(), mode);
    EXPECT_EQ(ctrl().oAudioline()->enType(), 0);
    EXPECT_FALSE(ctrl().window()->isWindowModified());
    whileOpen(ctrl().window()->btnSetting, settings->window(), [&] {
        settings->ppBtnMode()->setCurrentText(QStringLiteral("5"));
        settings->ppBtnType()->setCurrentIndex(1);
        settings->btnApply()->click();
    });
    EXPECT_EQ(ctrl().oTimeline()->iMode(), 5u);
    EXPECT_EQ(ctrl().oAudioline()->enType(), 1);
    EXPECT_TRUE(ctrl().window()->isWindowModified());
}

TEST_F(HLWindowsTest, ANewSizeRendersThePreviewAgain)
{
    addItems({2});
    // Seeks halfway so that the preview has a frame to show before the size changes.
    ctrl().p_seekAt(0.5f);
    const QImage before = shownFrame();
    ASSERT_FALSE(before.isNull());
    // Before the change the frame is 4:3 to within 0.02; after the new size it must be 16:9.
    EXPECT_NEAR(double(before.width()) / before.height(), 4.0 / 3.0, 0.02);
    ctrl().window()->setWindowModified(false);
    HLSizeWndCtrl *dialog = namedControl<HLSizeWndCtrl>(&ctrl(), "HLSizeWndCtrl");
    whileOpen(ctrl().window()->btnSize, dialog->window(), [&] {
        dialog->size(6); // 1280 × 720
        dialog->apply();
    });
    EXPECT_EQ(ctrl().oSizer()->szRender(), QSizeF(1280, 720));
    EXPECT_EQ(ctrl().window()->btnSize->text(), QStringLiteral("1280X720"));
    const QImage after = shownFrame();
    EXPECT_NEAR(double(after.width()) / after.height(), 16.0 / 9.0, 0.02);
    EXPECT_TRUE(ctrl().window()->isWindowModified());
}

} // namespace

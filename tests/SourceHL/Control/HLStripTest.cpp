// The slideshow strip on a real main window: what it shows, choosing, moving and deleting
// with the mouse, files dropped on it, and the open panel's road into it.
#include "tests/SourceHL/Control/StripFixture.h"

#include "Platform/Foundation/HLNotificationCenter.h"
#include "Platform/Foundation/HLThreads.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLReadingHold.h"
#include "SourceHL/Editors/HLEditorPane.h"
#include "SourceHL/Control/HLAudioImport.h"
#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLProgressWndCtrl.h"
#include "SourceHL/Control/HLWindowBusy.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLContentlineBackView.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLPlaylineHeadView.h"
#include "SourceHL/View/HLRenderItemView.h"
#include "SourceHL/View/HLStripGeometry.h"
#include "SourceHL/View/HLTimelineBackView.h"
#include "SourceHL/View/HLTimelineItemUI.h"
#include "SourceHL/View/HLTimelineSlideshowBackView.h"
#include "SourceHL/View/HLTimelineTransitionBackView.h"
#include "export/VETimelineExportMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/DirectEditorContext.h"
#include "tests/support/HostileNames.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ModalMessage.h"
#include "tests/support/ModalWatch.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// A small PDF at path, a page of each colour.
void writePDF(const QString &path, const QList<QColor> &pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A7));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (qsizetype page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, 2000, 2000), pages[page]);
    }
}

// A photo editor with no view of its own: the window opens it for a chosen cell.
class PhotoEditor : public HLEditorPane
{
public:
    PhotoEditor() : HLEditorPane(directEditorContext()) {}
    QWidget *view() override { return nullptr; }
    bool isNowEditing() const override { return !m_id.isEmpty(); }
    QString editingID() const override { return m_id; }
    void startEditing(const QString &identifier) override { m_id = identifier; }
    void stopEditing() override { m_id.clear(); }

private:
    QString m_id;
};

class HLStripTest : public StripFixture
{
};

QMimeData *filesData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

TEST_F(HLStripTest, ShowsARowPerItemWithItsCellsAndTheTransitionTilesBetween)
{
    addItems({2, 3, 1});
    ASSERT_EQ(ssids().size(), 3);
    HLTimelineVCtrl &s = strip();
    ASSERT_EQ(s.arySlidBackViews().size(), 3);
    ASSERT_EQ(s.aryTranBackViews().size(), 2); // the last item has no transition
    EXPECT_EQ(s.arySlidItemViews().size(), 6);
    EXPECT_EQ(s.aryBaseBackViews().size(), 5);
    // Rows from x 3, 80 points a cell, a tile after each but the last.
    EXPECT_EQ(row(0)->geometry(), QRect(3, 0, 160, 100));
    EXPECT_EQ(s.aryTranBackViews()[0]->geometry(), QRect(163, 0, 80, 100));
    EXPECT_EQ(row(1)->geometry(), QRect(243, 0, 240, 100));
    EXPECT_EQ(row(2)->geometry(), QRect(563, 0, 80, 100));
    EXPECT_EQ(cell(1, 2)->geometry(), QRect(160, 20, 80, 80)); // its slot, bottom of the row
    EXPECT_TRUE(row(1)->strTitle().contains(QStringLiteral("    3 Items    00:00:")));
    EXPECT_TRUE(row(2)->strTitle().contains(QStringLiteral("    1 Item    ")));
    EXPECT_TRUE(s.aryTranBackViews()[0]->strTitle().endsWith(QLatin1Char('s')));
    EXPECT_FALSE(cell(0, 0)->imgThumb().isNull());
    EXPECT_EQ(s.aryTranBackViews()[1]->UIHashID(), ssids()[1]);

    // A rebuild keeps the views of the items that stay.
    HLRenderItemView *kept = cell(1, 0);
    s.updateUI();
    EXPECT_EQ(cell(1, 0), kept);
    // The content area is as wide as the strip plus its margins, or the view.
    const double wanted = HLTimelineItemUI::maxUIOffset(*ctrl().oTimeline()) + 60;
    EXPECT_GE(contentline().vContentlineBack()->width(), wanted);
}

// A long strip makes the cells of the rows in view and a screen to each side only; the others
// get theirs as a scroll brings them in, in the strip's order, and keep them through rebuilds.
// Every row has its full width from the start.
TEST_F(HLStripTest, RowsOutOfViewGetTheirCellsAsTheyAreScrolledTo)
{
    ctrl().gate().perform(HLChange::None, [&] { ctrl().oTimeline()->setIMode(4); });
    ctrl().mediaImport().p_addVideosAndImagesOutTo(writePhotos(48), QString());
    waitForImport();
    ASSERT_EQ(ssids().size(), 12); // 400 points a row and its tile: 4800 in all
    HLTimelineVCtrl &s = strip();
    const int last = 11;
    EXPECT_EQ(row(last)->width(), 320);
    EXPECT_FALSE(row(0)->cellViews().isEmpty());
    EXPECT_TRUE(row(last)->cellViews().isEmpty());
    EXPECT_LT(s.arySlidItemViews().size(), 48);

    QScrollBar *scroll = contentline().slvContentline()->horizontalScrollBar();
    scroll->setValue(scroll->maximum());
    ASSERT_EQ(row(last)->cellViews().size(), 4);
    EXPECT_FALSE(cell(last, 3)->imgThumb().isNull());
    EXPECT_EQ(cell(last, 3)->geometry(), QRect(240, 20, 80, 80));
    QStringList shown;
    for (const HLRenderItemView *view : s.arySlidItemViews())
        shown.append(view->UIHashID());
    QStringList expected;
    for (int r = 0; r <= last; ++r)
        if (!row(r)->cellViews().isEmpty())
            expected += hashes()[r];
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.mid(shown.size() - 4), hashes()[last]);

    HLRenderItemView *kept = cell(last, 0);
    scroll->setValue(0);
    s.updateUI();
    EXPECT_EQ(cell(last, 0), kept);
    EXPECT_EQ(s.arySlidItemViews().size(), shown.size());
}

// A row scrolled partly out keeps its caption at the view's left edge: what the screen shows
// of its caption band after each step of a scroll is the band drawn afresh, never the pixels
// of the caption drawn where it stood before the step, moved along with the row.
TEST_F(HLStripTest, APartlyScrolledRowShowsItsCaptionWholeAfterEachStep)
{
    ctrl().gate().perform(HLChange::None, [&] { ctrl().oTimeline()->setIMode(4); });
    ctrl().mediaImport().p_addVideosAndImagesOutTo(writePhotos(16), QString());
    waitForImport();
    ASSERT_EQ(ssids().size(), 4);
    QWidget *window = ctrl().window();
    window->resize(900, window->height());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QScrollBar *scroll = contentline().slvContentline()->horizontalScrollBar();
    ASSERT_GT(scroll->maximum(), 300);
    HLTimelineSlideshowBackView *first = row(0);
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(testing::Message() << "scrolled " << step * 40);
        scroll->setValue(step * 40);
        QCoreApplication::processEvents(); // painted and flushed
        const QRect seen = first->visibleRegion().boundingRect();
        ASSERT_FALSE(seen.isEmpty());
        const QRect band(seen.left(), 0, seen.width(), int(HLStripGeometry::kCaptionHeight));
        const QImage drawn = first->grab(band).toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = first->mapTo(window, band.topLeft());
        const QImage shown = window->screen()
                                 ->grabWindow(window->winId(), at.x(), at.y(), band.width(), band.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), drawn.size());
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += drawn.pixel(x, y) != shown.pixel(x, y);
        EXPECT_EQ(differing, 0) << "of " << drawn.width() * drawn.height() << " pixels of the band";
    }
}

TEST_F(HLStripTest, ChoosingRowsTilesAndCellsReportsOneChoice)
{
    addItems({2, 3, 1});
    HLTimelineVCtrl &s = strip();
    const QStringList ids = ssids();
    ASSERT_EQ(ids.size(), 3);

    press(row(1));
    EXPECT_EQ(ctrl().choice().strSSSID, ids[1]);
    EXPECT_TRUE(ctrl().choice().bCanEdit);
    EXPECT_TRUE(row(1)->bIsChosen());
    // Choosing seeks to the row's left edge (rows are laid out from x 3): the play line now
    // stands on it.
    EXPECT_FLOAT_EQ(ctrl().dNowTime(), HLTimelineItemUI::timeAtUI(*ctrl().oTimeline(), 243));
    EXPECT_NEAR(contentline().vPlaylineHead()->center(), 10 + 243, 1);

    // Shift extends over rows and tiles in display order.
    press(row(0), Qt::ShiftModifier);
    EXPECT_EQ(s.aryChosenBkViews().size(), 3);
    EXPECT_TRUE(s.aryTranBackViews()[0]->bIsChosen());
    EXPECT_TRUE(ctrl().choice().strSSSID.isEmpty()); // no single row
    EXPECT_EQ(s.strAddSSID(), ids[0]);
    EXPECT_FALSE(ctrl().choice().bCanEdit);

    // Command takes one out; a plain press on a chosen view keeps the choice.
    press(s.aryTranBackViews()[0], Qt::ControlModifier);
    EXPECT_EQ(s.aryChosenBkViews().size(), 2);
    EXPECT_FALSE(s.aryTranBackViews()[0]->bIsChosen());
    press(row(0));
    EXPECT_EQ(s.aryChosenBkViews().size(), 2);

    // A tile alone: its transition is the choice.
    press(s.aryTranBackViews()[1]);
    EXPECT_EQ(ctrl().choice().strTSSID, ids[1]);
    EXPECT_TRUE(ctrl().choice().strSSSID.isEmpty());

    // A cell unchooses rows and tiles; a cell of another row drops the first row's cells.
    press(cell(1, 0));
    press(cell(1, 2), Qt::ShiftModifier);
    ASSERT_EQ(hashes().size(), 3);
    ASSERT_EQ(hashes()[1].size(), 3);
    EXPECT_EQ(chosenCells(), (QStringList{hashes()[1][0], hashes()[1][1], hashes()[1][2]}));
    EXPECT_FALSE(s.aryTranBackViews()[1]->bIsChosen());
    EXPECT_TRUE(ctrl().choice().strRDID.isEmpty());
    press(cell(0, 1), Qt::ControlModifier);
    EXPECT_EQ(chosenCells(), QStringList{hashes()[0][1]});
    EXPECT_EQ(ctrl().choice().strRDID, hashes()[0][1]);
    EXPECT_EQ(s.strTempSSID(), ids[0]);

    // A second click of a double click on the only chosen view opens the editors.
    static PhotoEditor editor; // outlives the window that holds it
    ctrl().installEditor(HLEditorPane::Image, &editor);
    EXPECT_FALSE(ctrl().bIsEditing());
    QTest::mouseDClick(cell(0, 1), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_TRUE(ctrl().bIsEditing());

    // A press on a row unchooses every cell.
    press(row(2));
    EXPECT_TRUE(chosenCells().isEmpty());
    EXPECT_FALSE(cell(0, 1)->bIsChosen());
}

TEST_F(HLStripTest, ChosenCellsMoveInsideARowBetweenRowsAndOntoTheBackView)
{
    addItems({3, 2});
    const QStringList ids = ssids();
    ASSERT_EQ(hashes().size(), 2);
    const QStringList first = hashes()[0];
    const QStringList second = hashes()[1];

    // Reordered in their own row: the first cell before the gap after the third.
    press(cell(0, 0));
    auto data = dragCell(cell(0, 0));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(HLInsideDrag::mimeTypeOf(HLInsideDrag::kSlideshowInsidePboardType)));
    EXPECT_TRUE(data->hasFormat(HLInsideDrag::mimeTypeOf(HLInsideDrag::kTimelineInsidePboardType)));
    ASSERT_TRUE(dropOn(row(0), QPoint(235, 50), data.get()));
    EXPECT_EQ(hashes()[0], (QStringList{first[1], first[2], first[0]}));
    EXPECT_EQ(chosenCells(), QStringList{first[0]});
    EXPECT_TRUE(cell(0, 2)->bIsChosen());

    // Two cells into the other row, before its first cell.
    press(cell(0, 1), Qt::ShiftModifier); // with the chosen one at index 2
    ASSERT_EQ(chosenCells().size(), 2);
    data = dragCell(cell(0, 1));
    ASSERT_TRUE(data);
    ASSERT_TRUE(dropOn(row(1), QPoint(10, 50), data.get()));
    ASSERT_EQ(ssids(), ids);
    EXPECT_EQ(hashes()[0], QStringList{first[1]});
    EXPECT_EQ(hashes()[1], (QStringList{first[2], first[0], second[0], second[1]}));
    EXPECT_EQ(chosenCells().size(), 2);

    // Onto the back view at the left end: a new slideshow item first.
    press(cell(1, 3));
    data = dragCell(cell(1, 3));
    ASSERT_TRUE(data);
    ASSERT_TRUE(dropOn(strip().view(), QPoint(2, 50), data.get()));
    ASSERT_EQ(ssids().size(), 3);
    EXPECT_EQ(hashes()[0], QStringList{second[1]});
    EXPECT_EQ(ssids().mid(1), ids);
    EXPECT_EQ(chosenCells(), QStringList{second[1]});
    EXPECT_TRUE(cell(0, 0)->bIsChosen());
}

TEST_F(HLStripTest, DeletingRemovesTheChosenCellsFromEveryRowTheyAreIn)
{
    addItems({3, 2});
    ASSERT_EQ(hashes().size(), 2);
    const QStringList first = hashes()[0];
    const QStringList second = hashes()[1];
    // Two cells dropped at the end of the strip become new items, one per slideshow item
    // when the mode says one photo an item.
    ctrl().gate().perform(HLChange::None, [&] { ctrl().oTimeline()->setIMode(1); });
    press(cell(0, 0));
    press(cell(0, 1), Qt::ShiftModifier);
    auto data = dragCell(cell(0, 1));
    ASSERT_TRUE(data);
    ASSERT_TRUE(dropOn(strip().view(), QPoint(strip().view()->width() - 5, 50), data.get()));
    ASSERT_EQ(hashes().size(), 4);
    ASSERT_EQ(chosenCells(), (QStringList{first[0], first[1]}));

    ctrl().deleteChosen();
    EXPECT_EQ(hashes(), (QList<QStringList>{{first[2]}, second}));
    EXPECT_TRUE(chosenCells().isEmpty());
    EXPECT_EQ(strip().arySlidItemViews().size(), 3);
}

TEST_F(HLStripTest, DeletingRowsKeepsTheOtherChosenTiles)
{
    addItems({1, 1, 1});
    const QStringList ids = ssids();
    HLTimelineVCtrl &s = strip();
    // Row 0, its tile and the tile of row 1.
    press(row(0));
    press(s.aryTranBackViews()[0], Qt::ControlModifier);
    press(s.aryTranBackViews()[1], Qt::ControlModifier);
    ASSERT_EQ(s.aryChosenBkViews().size(), 3);
    ctrl().deleteChosen();
    EXPECT_EQ(ssids(), ids.mid(1));
    ASSERT_EQ(s.aryChosenBkViews().size(), 1);
    EXPECT_EQ(ctrl().choice().strTSSID, ids[1]);

    // A chosen tile alone deletes nothing.
    ctrl().deleteChosen();
    EXPECT_EQ(ssids(), ids.mid(1));
}

TEST_F(HLStripTest, DroppedFilesGoWhereTheyWereDropped)
{
    addItems({2, 1});
    const QStringList ids = ssids();
    QList<QVariantMap> posts;
    HLNotificationCenter &center = HLNotificationCenter::defaultCenter();
    for (const QString &name : {kTimelineVCtrlSlidInsertNotification, kTimelineVCtrlBackInsertNotification})
        center.addObserver(this, name, [&posts, name](const QString &, const QVariantMap &info) {
            QVariantMap seen = info;
            seen.insert(QStringLiteral("name"), name);
            posts.append(seen);
        });

    // Before the first cell of row 0: joins that item before it.
    ASSERT_FALSE(hashes().isEmpty());
    ASSERT_FALSE(hashes()[0].isEmpty());
    const QString firstCell = hashes()[0][0];
    std::unique_ptr<QMimeData> files(filesData(writePhotos(1)));
    ASSERT_TRUE(dropOn(row(0), QPoint(20, 50), files.get()));
    waitForImport();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].value(QStringLiteral("HashID")).toString(), firstCell);
    EXPECT_EQ(hashes()[0].size(), 3);
    EXPECT_EQ(hashes()[0][1], firstCell);

    // After the last cell of row 1: no HashID, at its end.
    files.reset(filesData(writePhotos(1)));
    ASSERT_TRUE(dropOn(row(1), QPoint(row(1)->width() - 2, 50), files.get()));
    waitForImport();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_FALSE(posts[1].contains(QStringLiteral("HashID")));
    EXPECT_EQ(posts[1].value(QStringLiteral("SSID")).toString(), ids[1]);
    EXPECT_EQ(hashes()[1].size(), 2);

    // On the back view at the end: new items at the end (one photo an item now), no SSID.
    files.reset(filesData(writePhotos(2)));
    ASSERT_TRUE(dropOn(strip().view(), QPoint(strip().view()->width() - 3, 50), files.get()));
    waitForImport();
    ASSERT_EQ(posts.size(), 3);
    EXPECT_FALSE(posts[2].contains(QStringLiteral("SSID")));
    EXPECT_EQ(ssids().mid(0, 2), ids);
    EXPECT_EQ(ssids().size(), 4);
    center.removeObserver(this);
}

// The import copies files on a worker while the user goes on: an item it was to join may be
// gone by the end, and files that can't be added are named rather than dropped in silence.
TEST_F(HLStripTest, AnImportKeepsItsPhotosWhenItsTargetGoesAndNamesWhatItLeftOut)
{
    addItems({1, 1});
    qsizetype count = 2;
    for (const QString &name : {kTimelineVCtrlSlidInsertNotification, kTimelineVCtrlBackInsertNotification}) {
        ASSERT_FALSE(ssids().isEmpty());
        const QString target = ssids()[0];
        const QStringList photos = writePhotos(2);
        HLNotificationCenter::defaultCenter().post(
            name, {{QStringLiteral("Paths"), photos}, {QStringLiteral("SSID"), target}});
        // The target item goes while the files are copied.
        ctrl().gate().perform(HLChange::None, [&] { ctrl().oTimeline()->remove({target}); });
        waitForImport();
        count += 1;
        const auto items = ctrl().oTimeline()->resourceItems();
        ASSERT_EQ(items.size(), count) << qPrintable(name);
        EXPECT_FALSE(ssids().contains(target));
        // At the end, in order.
        EXPECT_EQ(items[count - 2]->imageName(), QFileInfo(photos[0]).completeBaseName()) << qPrintable(name);
        EXPECT_EQ(items[count - 1]->imageName(), QFileInfo(photos[1]).completeBaseName()) << qPrintable(name);
        EXPECT_TRUE(takeModalMessage().isEmpty());
    }

    ctrl().window()->setWindowModified(false);
    const QString notes = folder.file(QStringLiteral("in/notes.txt"));
    QFile(notes).open(QIODevice::WriteOnly);
    ctrl().mediaImport().p_addVideosAndImagesOutTo({notes, folder.file(QStringLiteral("in/lost.jpg"))}, QString());
    waitForImport();
    EXPECT_EQ(ctrl().oTimeline()->resourceItems().size(), count);
    EXPECT_FALSE(ctrl().window()->isWindowModified()); // nothing was added
    const QString message = takeModalMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("2 files were not added."))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("“notes.txt”: not a photo or a video."))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("“lost.jpg”: the file is not there."))) << qPrintable(message);
}

// The first share of whole's bytes written to path, as a failed copy leaves a file.
bool writeCut(const QString &whole, const QString &path, double share)
{
    const QByteArray bytes = MediaFixtures::readBytes(whole);
    return MediaFixtures::writeBytes(path, bytes.left(qsizetype(double(bytes.size()) * share)));
}

// The import's report names a file as it is named, however much its name looks like markup.
TEST_F(HLStripTest, AnImportNamesAFileAsItIsNamed)
{
    for (const QString &name : hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString notes = folder.file(QStringLiteral("in/%1.txt").arg(name));
        ASSERT_TRUE(MediaFixtures::writeBytes(notes, "not a photo"));
        ctrl().mediaImport().p_addVideosAndImagesOutTo({notes}, QString());
        waitForImport();
        const QString message = takeModalMessage();
        EXPECT_TRUE(message.contains(QStringLiteral("“%1.txt”: not a photo or a video.").arg(name)))
            << qPrintable(message);
    }
}

// Files taken in spite of damage are named with what is wrong, beside the files left out; each
// is named once, by its name, never by its path.
TEST_F(HLStripTest, AnImportNamesTheFilesItTookWithAWarning)
{
    MediaFixtures::ClipRecipe recipe;
    recipe.seconds = 4.0;
    recipe.extra = {"-movflags", "+faststart"}; // the index comes first and stays whole
    const QString wholeClip = folder.file(QStringLiteral("in/whole.mp4"));
    ASSERT_TRUE(MediaFixtures::makeNumberedClip(wholeClip, recipe));
    const QString cutClip = folder.file(QStringLiteral("in/cut.mp4"));
    ASSERT_TRUE(writeCut(wholeClip, cutClip, 0.5));
    const QString wholePhoto = folder.file(QStringLiteral("in/whole.jpg"));
    ASSERT_TRUE(MediaFixtures::texturedPhoto(400, 300).save(wholePhoto, "JPEG"));
    const QString cutPhoto = folder.file(QStringLiteral("in/cut.jpg"));
    ASSERT_TRUE(writeCut(wholePhoto, cutPhoto, 0.97));

    ctrl().mediaImport().p_addVideosAndImagesOutTo(
        {wholePhoto, cutClip, folder.file(QStringLiteral("in/lost.jpg")), cutPhoto}, QString());
    waitForImport();
    EXPECT_EQ(ctrl().oTimeline()->resourceItems().size(), 3);
    const QString message = takeModalMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("One file was not added. 2 files were added with warnings.")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("“lost.jpg”: the file is not there."))) << qPrintable(message);
    const QRegularExpression clipWarning(
        QStringLiteral("“cut\\.mp4”: the file is cut short: only \\d\\.\\d s of 4\\.0 s could be read\\."));
    EXPECT_TRUE(message.contains(clipWarning)) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("“cut.jpg”: the file is cut short"))) << qPrintable(message);
    EXPECT_FALSE(message.contains(QStringLiteral("whole.jpg"))) << qPrintable(message);
    EXPECT_FALSE(message.contains(folder.file(QStringLiteral("in")))) << qPrintable(message);
}

// Files left out because they are cut short say so in the user's words: a camera clip cut off
// before its index was written, a picture whose data stops early.
TEST_F(HLStripTest, AnImportSaysWhichFilesAreCutShort)
{
    MediaFixtures::ClipRecipe recipe;
    recipe.seconds = 2.0;
    const QString wholeClip = folder.file(QStringLiteral("in/whole.mov"));
    ASSERT_TRUE(MediaFixtures::makeNumberedClip(wholeClip, recipe)); // its index comes last
    const QString cutClip = folder.file(QStringLiteral("in/cut.mov"));
    ASSERT_TRUE(writeCut(wholeClip, cutClip, 0.5));
    const QString wholePhoto = folder.file(QStringLiteral("in/whole.png"));
    ASSERT_TRUE(MediaFixtures::texturedPhoto(400, 300).save(wholePhoto, "PNG"));
    const QString cutPhoto = folder.file(QStringLiteral("in/cut.png"));
    ASSERT_TRUE(writeCut(wholePhoto, cutPhoto, 0.5));

    ctrl().mediaImport().p_addVideosAndImagesOutTo({cutClip, cutPhoto}, QString());
    waitForImport();
    EXPECT_TRUE(ctrl().oTimeline()->resourceItems().isEmpty());
    const QString message = takeModalMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("2 files were not added."))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("“cut.mov”: the file is cut short or damaged (its index is missing).")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("“cut.png”: the file is cut short or damaged"))) << qPrintable(message);
    EXPECT_FALSE(message.contains(folder.file(QStringLiteral("in")))) << qPrintable(message);
}

// A folder of a camera's RAW files and their sidecars, none of which the import takes: the
// report says them in a few lines with their count, no larger than the screen, and names
// every file in its details.
TEST_F(HLStripTest, AnImportThatSkipsHundredsOfFilesFitsItsReportOnTheScreen)
{
    constexpr int kPairs = 250;
    QStringList files;
    for (int i = 1; i <= kPairs; ++i) {
        for (const char *extension : {"CR2", "xmp"}) {
            const QString path = folder.file(QStringLiteral("in/IMG_%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(extension));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
            files << path;
        }
    }
    QRect alertFrame;
    QRect okFrame;
    QString said;
    QString details;
    ModalWatch<QMessageBox> watch([&](QMessageBox *alert) {
        alertFrame = alert->frameGeometry();
        const QAbstractButton *ok = alert->button(QMessageBox::Ok);
        okFrame = ok ? QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()) : QRect();
        said = alert->text() + QLatin1Char('\n') + alert->informativeText();
        details = alert->detailedText();
        alert->close();
    });
    ctrl().mediaImport().p_addVideosAndImagesOutTo(files, QString());
    waitForImport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.answered(); }, 20000));
    EXPECT_TRUE(ctrl().oTimeline()->resourceItems().isEmpty());
    EXPECT_TRUE(said.startsWith(QStringLiteral("500 files were not added."))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("“IMG_0001.CR2”: not a photo or a video. The same goes for 499 others.")))
        << qPrintable(said);
    // The test's window is wider than the offscreen screen and the alert is centred on it, so
    // where it hangs is the window's doing: the alert's own are its size and its button in it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(alertFrame.height(), screen.height()) << alertFrame.width() << " × " << alertFrame.height() << " px";
    EXPECT_LE(alertFrame.width(), screen.width()) << alertFrame.width() << " × " << alertFrame.height() << " px";
    EXPECT_TRUE(alertFrame.contains(okFrame)) << okFrame.y() - alertFrame.y() << " px down";
    QStringList missing;
    for (const QString &path : files) {
        if (!details.contains(QStringLiteral("“%1”: not a photo or a video.").arg(QFileInfo(path).fileName())))
            missing << QFileInfo(path).fileName();
    }
    EXPECT_TRUE(missing.isEmpty()) << "not in the details: " << qPrintable(missing.join(QStringLiteral(", ")));
}

// Files are imported several at once: one that ends last still lands in its chosen place,
// the report names the left-out files in their order, and Cancel keeps the files already imported.
TEST_F(HLStripTest, AnImportTakesSeveralFilesAtOnceInTheirChosenOrder)
{
    const int threads = HLThreads::count();
    std::mutex lock;
    std::condition_variable changed;
    QStringList taken;
    bool released = false;
    const auto takenCount = [&] {
        std::lock_guard guard(lock);
        return taken.size();
    };

    // The first photo is held until the second has been taken, so it ends after it.
    QStringList photos = writePhotos(4);
    const QString notes = folder.file(QStringLiteral("in/notes.txt"));
    QFile(notes).open(QIODevice::WriteOnly);
    const QString lost = folder.file(QStringLiteral("in/lost.jpg"));
    bool heldTogether = false;
    ctrl().mediaImport().setFileHook([&](const QString &path) {
        std::unique_lock guard(lock);
        taken.append(path);
        changed.notify_all();
        if (path == photos[0] && threads > 1)
            heldTogether = changed.wait_for(guard, std::chrono::seconds(30), [&] { return taken.contains(photos[1]); });
    });
    ctrl().mediaImport().p_addVideosAndImagesOutTo({photos[0], photos[1], lost, photos[2], notes, photos[3]},
                                                   QString());
    waitForImport();
    if (threads > 1) {
        EXPECT_TRUE(heldTogether) << "the second photo waited for the first";
    }
    auto items = ctrl().oTimeline()->resourceItems();
    ASSERT_EQ(items.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(items[i]->imageName(), QFileInfo(photos[i]).completeBaseName()) << i;
    const QString message = takeModalMessage();
    EXPECT_TRUE(message.contains(QRegularExpression(
        QStringLiteral("“lost\\.jpg”: the file is not there\\..*“notes\\.txt”: not a photo or a video\\."),
        QRegularExpression::DotMatchesEverythingOption)))
        << qPrintable(message);

    // Cancel while every thread but the first one's holds a file: the first file is kept, those
    // held stop within their decode and are left out, unreported, and the rest is not taken.
    const int busy = threads;
    photos = writePhotos(busy + 3);
    taken.clear();
    ctrl().mediaImport().setFileHook([&](const QString &path) {
        std::unique_lock guard(lock);
        taken.append(path);
        changed.notify_all();
        if (path != photos[0])
            changed.wait_for(guard, std::chrono::seconds(60), [&] { return released; });
    });
    ctrl().mediaImport().p_addVideosAndImagesOutTo(photos, QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return takenCount() == busy + 1; }, 30000)) << takenCount();
    HLProgressWndCtrl &sheet = HLProgressWndCtrl::sharedProgressWndCtrl();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.btnCancel() && sheet.btnCancel()->isVisible(); }, 5000));
    sheet.btnCancel()->click();
    {
        std::lock_guard guard(lock);
        released = true;
    }
    changed.notify_all();
    waitForImport();
    ctrl().mediaImport().setFileHook({});
    EXPECT_EQ(takenCount(), busy + 1);
    items = ctrl().oTimeline()->resourceItems();
    ASSERT_EQ(items.size(), 4 + 1);
    EXPECT_EQ(items[4]->imageName(), QFileInfo(photos[0]).completeBaseName());
    EXPECT_TRUE(takeModalMessage().isEmpty());
}

// Files asked for while an import holds the window (from the sorter, a drop, a panel closed as
// a project came in) are not added under its sheet, and the user is told which, never silently
// dropped; the import that holds the window ends as it would have.
TEST_F(HLStripTest, FilesAskedForWhileAnImportRunsAreNamedAsNotAdded)
{
    const QStringList photos = writePhotos(3);
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    ctrl().mediaImport().setFileHook([&](const QString &) {
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::seconds(60), [&] { return released; });
    });
    ctrl().mediaImport().p_addVideosAndImagesOutTo({photos[0]}, QString());
    ASSERT_TRUE(ctrl().mediaImport().isImporting());

    const auto notAdded = [](const QString &name) {
        const QString message = takeModalMessage();
        EXPECT_TRUE(message.contains(QStringLiteral("One file was not added."))) << qPrintable(message);
        EXPECT_TRUE(message.contains(QStringLiteral("“%1”: The window was busy with other work").arg(name)))
            << qPrintable(message);
    };
    ctrl().mediaImport().p_addVideosAndImagesOutTo({photos[1]}, QString());
    notAdded(QFileInfo(photos[1]).fileName());
    ctrl().audioImport().p_addAudios({photos[2]}, {});
    notAdded(QFileInfo(photos[2]).fileName());

    {
        std::lock_guard guard(lock);
        released = true;
    }
    changed.notify_all();
    waitForImport();
    ctrl().mediaImport().setFileHook({});
    const auto items = ctrl().oTimeline()->resourceItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->imageName(), QFileInfo(photos[0]).completeBaseName());
}

// Files asked for while a question is up over the window (one that acts on the project once
// answered, such as the unsaved-changes question of a project handed over) are not imported
// under it: the user is told which, and the project stays as it was.
TEST_F(HLStripTest, FilesAskedForUnderAQuestionAreNamedAsNotAdded)
{
    const QStringList photos = writePhotos(2);
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Slideshow"), QStringLiteral("Warning"),
                         QMessageBox::Save | QMessageBox::Cancel, ctrl().window());
    question.setWindowModality(Qt::ApplicationModal);
    question.open();
    ASSERT_EQ(QApplication::activeModalWidget(), &question);
    const struct
    {
        const char *kind;
        std::function<void()> ask;
        std::function<bool()> importing;
        QString name;
    } cases[] = {
        {"photos", [&] { ctrl().mediaImport().p_addVideosAndImagesOutTo({photos[0]}, QString()); },
         [&] { return ctrl().mediaImport().isImporting(); }, QFileInfo(photos[0]).fileName()},
        {"music", [&] { ctrl().audioImport().p_addAudios({photos[1]}, {}); },
         [&] { return ctrl().audioImport().isImporting(); }, QFileInfo(photos[1]).fileName()},
    };
    for (const auto &[kind, ask, importing, name] : cases) {
        SCOPED_TRACE(kind);
        ask();
        EXPECT_FALSE(importing());
        const QString message = takeModalMessage();
        EXPECT_TRUE(message.contains(QStringLiteral("“%1”: The window was busy with other work").arg(name)))
            << qPrintable(message);
        EXPECT_EQ(QApplication::activeModalWidget(), &question);
    }
    question.reject();
    EXPECT_TRUE(ctrl().oTimeline()->resourceItems().empty());
    EXPECT_TRUE(ctrl().oAudioline()->aryItems().empty());
}

TEST_F(HLStripTest, ExportRunsOnlyWhenThereIsSomethingToExport)
{
    int exports = 0;
    ctrl().blkExportMovie = [&](const std::shared_ptr<VETimelineExportMovie> &movie) {
        EXPECT_TRUE(movie);
        ++exports;
    };
    ctrl().p_export(); // what the menu's shortcut does on an empty project
    EXPECT_EQ(exports, 0);
    addItems({1});
    ctrl().p_export();
    EXPECT_EQ(exports, 1);
}

// An export goes on beside a reading of the project under way (the snapshot of an export whose
// window has just closed) rather than waiting for it, except to let a step of a drag held behind
// it in first, so that the movie has it.
TEST_F(HLStripTest, ExportWaitsForAnEarlierReadingOnlyToLetAHeldStepIn)
{
    addItems({2});
    const auto slideshow = ctrl().oTimeline()->mtAryItems().front();
    const float display = slideshow->dSlideshowDisplay() + 2.0f;
    const qint64 before = zk_ff_time_from_double(ctrl().oTimeline()->dDuration());

    // A reading a thread of its own ends once the export has its movie; the wait for that only
    // bounds a failing test, which the export would otherwise wait on for good.
    std::optional<HLReadingHold> earlier(ctrl().gate().holdForReading());
    std::mutex lock;
    std::condition_variable exported;
    bool hasMovie = false;
    bool earlierEnded = false;
    bool exportedDuringEarlier = false;
    std::thread reader([&] {
        std::unique_lock wait(lock);
        exported.wait_for(wait, std::chrono::seconds(20), [&] { return hasMovie; });
        earlier.reset();
        earlierEnded = true;
    });
    ctrl().blkExportMovie = [&](const std::shared_ptr<VETimelineExportMovie> &) {
        std::lock_guard hold(lock);
        exportedDuringEarlier = !earlierEnded;
        hasMovie = true;
        exported.notify_all();
    };
    ctrl().p_export();
    reader.join();
    EXPECT_TRUE(exportedDuringEarlier);

    // A step held behind a reading goes in before the export's snapshot, though the reading has
    // ended only now and its held step has not been let in yet.
    std::shared_ptr<VETimelineExportMovie> movie;
    ctrl().blkExportMovie = [&](const std::shared_ptr<VETimelineExportMovie> &made) { movie = made; };
    earlier.emplace(ctrl().gate().holdForReading());
    ctrl().gate().beginGesture(HLChange::Note(HLChange::Timing | HLChange::Strip));
    ctrl().gate().step(HLChange::Timing, [slideshow, display] { slideshow->setDSlideshowDisplay(display); });
    ASSERT_TRUE(ctrl().gate().isHoldingSteps());
    earlier.reset();
    ctrl().p_export();
    ASSERT_TRUE(movie);
    EXPECT_GT(movie->duration(), before);
    ctrl().gate().endGesture();
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(slideshow->dSlideshowDisplay(), display);
    EXPECT_EQ(movie->duration(), zk_ff_time_from_double(ctrl().oTimeline()->dDuration()));
}

TEST_F(HLStripTest, RefusesDragsThatAreNotOurs)
{
    addItems({2});
    const auto before = hashes();
    press(cell(0, 0));
    // Another program's drag that declares our private type with its own data.
    QMimeData foreign;
    foreign.setData(HLInsideDrag::mimeTypeOf(HLInsideDrag::kSlideshowInsidePboardType), "token");
    foreign.setData(HLInsideDrag::mimeTypeOf(HLInsideDrag::kTimelineInsidePboardType), "token");
    EXPECT_FALSE(dropOn(row(0), QPoint(150, 50), &foreign));
    EXPECT_FALSE(dropOn(strip().view(), QPoint(300, 50), &foreign));
    // Links that are not local files.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/photo.jpg"))});
    EXPECT_FALSE(dropOn(row(0), QPoint(150, 50), &remote));
    EXPECT_EQ(hashes(), before);
    EXPECT_EQ(row(0)->iDropIndex(), -1);
    EXPECT_EQ(strip().view()->dDropX(), -1);
}

TEST_F(HLStripTest, ScrubbingTheContentLineSeeksAndMovesThePlayLine)
{
    addItems({3});
    HLContentlineBackView *back = contentline().vContentlineBack();
    const QPoint low(back->width() - 5, back->height() - 2);
    // Left of the margin is the start.
    QTest::mousePress(back, Qt::LeftButton, Qt::NoModifier, QPoint(4, back->height() - 2));
    EXPECT_EQ(ctrl().dNowTime(), 0.0f);
    EXPECT_EQ(contentline().vPlaylineHead()->center(), 10);
    // A drag follows the pointer; past the end the project's end.
    QTest::mouseMove(back, QPoint(130, back->height() - 2));
    const float at120 = HLTimelineItemUI::timeAtUI(*ctrl().oTimeline(), 120);
    EXPECT_FLOAT_EQ(ctrl().dNowTime(), at120);
    EXPECT_EQ(contentline().vPlaylineHead()->center(), 130);
    QTest::mouseMove(back, low);
    EXPECT_FLOAT_EQ(ctrl().dNowTime(), ctrl().oTimeline()->dDuration());
    QTest::mouseRelease(back, Qt::LeftButton, Qt::NoModifier, low);
    // After the release a move reports nothing.
    QTest::mouseMove(back, QPoint(130, back->height() - 2));
    EXPECT_FLOAT_EQ(ctrl().dNowTime(), ctrl().oTimeline()->dDuration());

    // Pressing the row the play line stands on keeps the time; another item jumps to its edge.
    contentline().p_seekAt(130);
    press(row(0));
    EXPECT_FLOAT_EQ(ctrl().dNowTime(), at120);
}

// The Add Media button: the open panel, then with a chosen row the question where to add.
TEST_F(HLStripTest, AddMediaAsksWhereWhenARowIsChosen)
{
    addItems({2});
    const QString clip = writeClip(1.0);
    const QStringList photos = writePhotos(1);
    // The panel takes the files typed into its name field.
    const auto choose = [](const QStringList &paths) {
        return [paths](QFileDialog *panel) {
            QStringList quoted;
            for (const QString &path : paths)
                quoted.append(QLatin1Char('"') + path + QLatin1Char('"'));
            panel->findChild<QLineEdit *>()->setText(quoted.join(QLatin1Char(' ')));
            QMetaObject::invokeMethod(panel, "accept");
        };
    };

    // Nothing chosen: no question, new items at the end.
    {
        ModalWatch<QFileDialog> panel(choose({clip}));
        ctrl().window()->btnAddMedia->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.answered(); }, 60000));
        // The import starts once the panel has gone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return hashes().size() == 2; }, 60000));
        waitForImport();
    }
    ASSERT_EQ(hashes().size(), 2);
    EXPECT_EQ(ctrl().oTimeline()->resourceItems().size(), 3);

    // With the first row chosen, "The end of the selected Item" appends to it.
    press(row(0));
    ModalWatch<QFileDialog> panel(choose(photos));
    AlertAnswers question(QStringList{QStringLiteral("The end of the selected Item")});
    ctrl().window()->btnAddMedia->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.answered() && question.allAnswered(); }, 60000))
        << qPrintable(question.said());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hashes().isEmpty() && hashes()[0].size() == 3; }, 60000));
    waitForImport();
    ASSERT_FALSE(hashes().isEmpty());
    EXPECT_EQ(hashes()[0].size(), 3);
    EXPECT_EQ(strip().arySlidItemViews().size(), 4);
}

// A PDF's pages come in as pictures in page order, where the PDF stood among the files; a
// file of another kind is passed over.
TEST_F(HLStripTest, PDFPagesImportAsPicturesInPageOrder)
{
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    const QString pdf = folder.file(QStringLiteral("in/doc.pdf"));
    writePDF(pdf, colours);
    const QString text = folder.file(QStringLiteral("in/notes.txt"));
    QFile(text).open(QIODevice::WriteOnly);
    const QStringList photo = writePhotos(1);
    ctrl().mediaImport().p_addVideosAndImagesOutTo({pdf, text, photo[0]}, QString());
    waitForImport();

    const auto items = ctrl().oTimeline()->resourceItems();
    ASSERT_EQ(items.size(), 4);
    for (int page = 0; page < 3; ++page) {
        EXPECT_TRUE(items[page]->imageName().startsWith(QStringLiteral("doc_"))) << qPrintable(items[page]->imageName());
        const QImage thumb = cell(0, page)->imgThumb();
        ASSERT_FALSE(thumb.isNull());
        const QColor middle = thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
        EXPECT_NEAR(middle.hue(), colours[page].hue(), 10) << page;
    }
    EXPECT_EQ(items[3]->imageName(), QFileInfo(photo[0]).completeBaseName());
    EXPECT_TRUE(takeModalMessage().contains(QStringLiteral("“notes.txt”: not a photo or a video.")));
    // The pages' folder goes with the import.
    EXPECT_FALSE(QFileInfo::exists(QDir(ctrl().temporaryFolder()).filePath(QStringLiteral("PDFs"))));
}

// A PDF's pages are drawn under the busy sheet, whose Cancel, and Escape or the Quit keys typed
// into the window, stop the import there as the progress sheet's stop it later: no page is
// drawn after it, nothing is said left out, the project stays as it was, the window is free
// again and the pages' folder goes.
TEST_F(HLStripTest, AnImportIsCancelledWhileAPDFsPagesAreDrawn)
{
    const QString pdf = folder.file(QStringLiteral("in/doc.pdf"));
    writePDF(pdf, {QColor::fromHsv(0, 200, 200), QColor::fromHsv(100, 200, 200), QColor::fromHsv(200, 200, 200)});
    const QStringList photo = writePhotos(1);
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    QWindow *window = ctrl().window()->windowHandle();
    const std::pair<const char *, std::function<void()>> cancels[] = {
        {"the sheet's Cancel", [&] { QTest::mouseClick(busy.cancelButton(), Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(window, Qt::Key_Escape); }},
        {"Ctrl+Q", [&] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const auto &[name, cancel] : cancels) {
        SCOPED_TRACE(name);
        std::mutex lock;
        std::condition_variable changed;
        QStringList taken;
        bool released = false;
        ctrl().mediaImport().setFileHook([&](const QString &path) {
            std::unique_lock guard(lock);
            taken.append(path);
            changed.wait_for(guard, std::chrono::seconds(60), [&] { return released; });
        });
        const auto release = [&] {
            std::lock_guard guard(lock);
            released = true;
            changed.notify_all();
        };
        ctrl().mediaImport().p_addVideosAndImagesOutTo({pdf, photo[0]}, QString());
        const bool up = QTest::qWaitFor(
            [&] {
                std::lock_guard guard(lock);
                return !taken.isEmpty() && busy.window() && busy.window()->isVisible()
                       && busy.cancelButton()->isVisible();
            },
            20000);
        EXPECT_TRUE(up) << "the busy sheet with its Cancel did not come";
        if (up)
            cancel();
        release();
        waitForImport();
        ctrl().mediaImport().setFileHook({});
        EXPECT_EQ(taken.join(QStringLiteral(", ")).toStdString(), pdf.toStdString())
            << "the import went on after the cancel";
        EXPECT_TRUE(ctrl().oTimeline()->resourceItems().empty());
        EXPECT_FALSE(ctrl().window()->isWindowModified());
        EXPECT_FALSE(busy.window()->isVisible());
        EXPECT_TRUE(HLWindowBusy::isFree(ctrl().window()));
        EXPECT_EQ(takeModalMessage(), QString());
        EXPECT_FALSE(QFileInfo::exists(QDir(ctrl().temporaryFolder()).filePath(QStringLiteral("PDFs"))));
    }
}

} // namespace

/*
 * GoogleTest cases for the Ambrelle media browser, run against one generated folder shared by the
 * whole suite. The folder holds photos of known sizes and colours, a clip, a subfolder and a
 * non-media file. Each test gets a fresh browser. It calls showPictures, or sets sources itself,
 * and waits for the model's listed signal before checking what the browser shows. The tests cover
 * the listing, names that look like markup, thumbnailing on worker threads, and the order in which
 * chosen files are reported and dragged.
 */
#include "Frameworks/Ambrelle/Ambrelle.h"
#include "Frameworks/Ambrelle/AmbrelleMediaModel.h"
#include "Frameworks/Ambrelle/AmbrelleThumbnailer.h"
#include "tests/support/HostileNames.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ShownText.h"
#include "tests/support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A folder of generated photos (one in a subfolder, one far larger than a thumbnail), a clip
// and a file that is neither.
class AmbrelleTest : public ::testing::Test
{
protected:
    // Runs once before every test of the suite, so the slow image and clip generation is not
    // repeated per test.
    static void SetUpTestSuite()
    {
        folder = new TestFolder;
        QDir().mkpath(folder->file("Pictures/Holiday"));
        const struct
        {
            const char *name;
            QSize size;
            QColor color;
        } photos[] = {{"Pictures/b-beach.jpg", {1600, 1200}, Qt::blue},
                      {"Pictures/Holiday/a-hill.png", {300, 200}, Qt::green},
                      {"Pictures/c-sun.PNG", {64, 48}, Qt::yellow}};
        for (const auto &p : photos) {
            QImage image(p.size, QImage::Format_RGB32);
            image.fill(p.color);
            ASSERT_TRUE(image.save(folder->file(p.name)));
        }
        MediaFixtures::ClipRecipe recipe;
        recipe.size = QSize(160, 120);
        ASSERT_TRUE(MediaFixtures::makeIndexedClip(folder->file("Pictures/d-clip.mp4"), recipe));
        QFile notes(folder->file("Pictures/notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        // notes.txt must never appear among the listed paths.
        notes.write("no picture");
    }
    static void TearDownTestSuite() { delete folder; }

    QString picture(const char *name) const { return folder->file(QString::fromLatin1("Pictures/") + name); }
    // The browser showing the folder, its listing in.
    void showPictures()
    {
        // The spy is made before setSources so that a listing that ends quickly is not missed.
        QSignalSpy listed(&browser.model(), &AmbrelleMediaModel::listed);
        browser.setSources({{QStringLiteral("Pictures"), folder->file("Pictures")}});
        ASSERT_TRUE(listed.wait(10000));
        // Showing the view at a known size gives the list real cell geometry for visibility and
        // click checks.
        browser.view()->resize(340, 500);
        browser.view()->show();
    }

    // Shared by the suite; the browser member is rebuilt for each test.
    static inline TestFolder *folder = nullptr;
    Ambrelle browser;
};

TEST_F(AmbrelleTest, ListsThePhotosAndClipsOfTheFolderAndItsFolders)
{
    showPictures();
    // The folder's own files come by name, followed by the subfolder's, even though a-hill sorts
    // first by name.
    EXPECT_EQ(browser.model().paths(), (QStringList{picture("b-beach.jpg"), picture("c-sun.PNG"),
                                                    picture("d-clip.mp4"), picture("Holiday/a-hill.png")}));
    EXPECT_TRUE(browser.vList()->isVisible());
    // Another folder replaces the listing; one without media says so.
    QSignalSpy listed(&browser.model(), &AmbrelleMediaModel::listed);
    // This path is never created, so the listing is empty and the list view is hidden.
    browser.setSources({{QStringLiteral("Empty"), folder->file("Pictures/Holiday/none")}});
    ASSERT_TRUE(listed.wait(10000));
    EXPECT_EQ(browser.model().rowCount(), 0);
    EXPECT_FALSE(browser.vList()->isVisible());
}

// A folder or a file whose name looks like markup is shown by its name: in the tip of its
// thumbnail and in the note of a folder with no media.
TEST_F(AmbrelleTest, NamesShowAsTyped)
{
    for (const QString &name : hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString named = folder->file(name);
        // The photo carries the hostile name twice, in its folder and in its file name.
        const QString photo = named + QStringLiteral("/%1.png").arg(name);
        ASSERT_TRUE(QDir().mkpath(named + QStringLiteral("/none")));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(photo, "PNG"));
        // The empty subfolder is listed last, so the label checked below is its note.
        for (const QString &source : {named, named + QStringLiteral("/none")}) {
            QSignalSpy listed(&browser.model(), &AmbrelleMediaModel::listed);
            browser.setSources({{name, source}});
            ASSERT_TRUE(listed.wait(10000));
        }
        EXPECT_EQ(shownText(browser.view()->findChild<QLabel *>()).toStdString(),
                  QStringLiteral("No photos or videos in %1/none.").arg(named).toStdString());
        QSignalSpy listed(&browser.model(), &AmbrelleMediaModel::listed);
        browser.setSources({{name, named}});
        ASSERT_TRUE(listed.wait(10000));
        ASSERT_EQ(browser.model().paths(), QStringList{photo});
        const QString tip = browser.model().index(0).data(Qt::ToolTipRole).toString();
        // The tooltip is read as Qt would render it under AutoText detection, so any markup in the
        // name would change it.
        EXPECT_EQ(shownText(tip, Qt::AutoText).toStdString(), photo.toStdString());
    }
}

TEST_F(AmbrelleTest, ThumbnailsAreMadeOnWorkersAndKept)
{
    showPictures();
    AmbrelleThumbnailer &thumbnails = browser.thumbnailer();
    QSignalSpy ready(&thumbnails, &AmbrelleThumbnailer::thumbnailReady);
    const QStringList paths = browser.model().paths();
    // Asking never decodes on the caller's thread: the answer comes later.
    for (const QString &path : paths)
        thumbnails.thumbnailOf(path);
    // No signal has fired yet, so none of the requests above decoded an image on this thread.
    EXPECT_EQ(ready.count(), 0);
    while (ready.count() < paths.size())
        ASSERT_TRUE(ready.wait(20000)) << ready.count();
    for (const QString &path : paths) {
        const QImage thumbnail = thumbnails.thumbnailOf(path); // kept: at once
        ASSERT_FALSE(thumbnail.isNull()) << qPrintable(path);
        EXPECT_LE(thumbnail.width(), AmbrelleThumbnailer::kThumbnailWidth);
        EXPECT_LE(thumbnail.height(), AmbrelleThumbnailer::kThumbnailHeight);
        // Each thumbnail fits the box and touches at least one of its sides, as aspect-preserving
        // scaling gives.
        EXPECT_TRUE(thumbnail.width() == AmbrelleThumbnailer::kThumbnailWidth ||
                    thumbnail.height() == AmbrelleThumbnailer::kThumbnailHeight);
    }
    // Point (60, 45) lies inside any thumbnail of the 4:3 beach photo, which is solid blue.
    const QColor beach = thumbnails.thumbnailOf(picture("b-beach.jpg")).pixelColor(60, 45);
    EXPECT_TRUE(beach.blue() > 240 && beach.red() < 16 && beach.green() < 16) << qPrintable(beach.name());
    // The list shows them (the beach comes first).
    const QImage shown = browser.model().index(0).data(Qt::DecorationRole).value<QPixmap>().toImage();
    EXPECT_GT(shown.pixelColor(60, 45).blue(), 240);
    QTest::qWait(20);
    // After a short wait the count is still one per path, so the second requests took kept images
    // and queued no work.
    EXPECT_EQ(ready.count(), paths.size()); // nothing made twice
}

TEST_F(AmbrelleTest, ChosenFilesAreReportedAndDraggedInTheirOrder)
{
    showPictures();
    QList<QStringList> reported;
    browser.setupFeedback([&](const QStringList &paths) { reported << paths; });
    EXPECT_FALSE(browser.btnAdd()->isEnabled());
    QItemSelectionModel *selection = browser.vList()->selectionModel();
    // Rows are selected in the order 3 then 0; the report below comes in model order.
    selection->select(browser.model().index(3), QItemSelectionModel::Select);
    selection->select(browser.model().index(0), QItemSelectionModel::Select);
    ASSERT_TRUE(browser.btnAdd()->isEnabled());
    QTest::mouseClick(browser.btnAdd(), Qt::LeftButton);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], (QStringList{picture("b-beach.jpg"), picture("Holiday/a-hill.png")}));

    std::unique_ptr<QMimeData> drag(
        browser.model().mimeData({browser.model().index(2), browser.model().index(1)}));
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->urls(), (QList<QUrl>{QUrl::fromLocalFile(picture("c-sun.PNG")),
                                         QUrl::fromLocalFile(picture("d-clip.mp4"))}));

    // Forces layout now, so that visualRect returns a real cell.
    browser.vList()->doItemsLayout();
    const QRect cell = browser.vList()->visualRect(browser.model().index(2));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(browser.vList()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(reported.size(), 1); // a click only chooses
    // A double click reports just the item clicked, row 2, which is the clip.
    QTest::mouseDClick(browser.vList()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[1], QStringList{picture("d-clip.mp4")});
}

} // namespace

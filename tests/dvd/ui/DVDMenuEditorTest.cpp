#include "dvd/DVDMenuEditObject.h"
#include "dvd/DVDMenuItemEditObject.h"
#include "dvd/EffectTextImage.h"
#include "dvd/ui/DVDFrameResourceItemContainerView.h"
#include "dvd/ui/DVDFrameResourceItemView.h"
#include "dvd/ui/DVDImageWell.h"
#include "dvd/ui/DVDMenuEditView.h"
#include "dvd/ui/DVDMenuEditViewHighlightView.h"
#include "dvd/ui/ExportDVDMenuEditCtrl.h"
#include "tests/dvd/ui/DVDWindowControls.h"
#include "Frameworks/Trevanel/TrevanelFrameResource.h"
#include "Frameworks/Trevanel/TrevanelResource.h"
#include "Platform/Foundation/HLDispatch.h"
#include "Platform/Imaging/FontFaces.h"
#include "Platform/Imaging/PhotoReader.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WheelSweep.h"
#include "widgets/HLWheelNeedsFocus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

QImage plain(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A 720 × 540 menu: the title at the top left, the button a 200 square in the middle
// showing a 200 × 200 frame of the slideshow.
std::shared_ptr<DVDMenuEditObject> setUpMenu(ExportDVDMenuEditCtrl &editor)
{
    auto menu = editor.dvdMenuEdit();
    menu->menuSize = QSizeF(720, 540);
    menu->adjustItemsPosition();
    menu->dvdItem->setVideoImage(plain(200, 200, Qt::green));
    menu->dvdItem->videoImageMaxTime = 12;
    return menu;
}

// Runs body while the editor is open, then closes it.
void whileOpen(ExportDVDMenuEditCtrl &editor, const std::function<void()> &body)
{
    QTimer::singleShot(0, [&] {
        body();
        editor.window()->close();
    });
    editor.showEditWindowModal();
}

QPoint widgetPoint(DVDMenuEditView *canvas, QPointF menuPoint)
{
    return canvas->widgetRectOf(QRectF(menuPoint, QSizeF(0, 0))).topLeft().toPoint();
}

// The face a font draws in: its family, the same from any foundry, and its style.
std::string faceOf(const QFont &font)
{
    const QFontInfo drawn(font);
    return (drawn.family().section(QStringLiteral(" ["), 0, 0) + u'/' + drawn.styleName()).toStdString();
}

// Picks the menu's title, whose text pane then shows; its font pop-up.
QComboBox *pickTitle(ExportDVDMenuEditCtrl &editor, const DVDMenuEditObject &menu)
{
    DVDMenuEditView *canvas = editor.menuEditView();
    const QPoint title = widgetPoint(canvas, menu.dvdText->getRealDisplayRect().center());
    QTest::mousePress(canvas, Qt::LeftButton, {}, title);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, title);
    EXPECT_EQ(canvas->currentEditItem(), menu.dvdText);
    return control<QComboBox>(editor, "itemTextFontNameBtn");
}

// Picks the button in the middle of the menu, whose picture pane then shows.
void pickButton(ExportDVDMenuEditCtrl &editor)
{
    DVDMenuEditView *canvas = editor.menuEditView();
    const QPoint button = widgetPoint(canvas, QPointF(360, 270));
    QTest::mousePress(canvas, Qt::LeftButton, {}, button);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, button);
}

} // namespace

TEST(ExportDVDMenuEditCtrl, ClicksPickAndDragsMoveTheObjectsInsideTheMenu)
{
    ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
    auto menu = setUpMenu(editor);
    int told = 0;
    whileOpen(editor, [&] {
        DVDMenuEditView *canvas = editor.menuEditView();
        // 560 × 400 container: the menu at scale 400/540, 2/3 of the container's width.
        EXPECT_NEAR(canvas->width(), 720 * 400.0 / 540, 1);
        EXPECT_EQ(canvas->height(), 400);
        canvas->setDelegate([&] {
            ++told;
            editor.selectedEditItemDidChanged();
        });

        const QPoint centre = widgetPoint(canvas, QPointF(360, 270));
        QTest::mousePress(canvas, Qt::LeftButton, {}, centre);
        EXPECT_EQ(canvas->currentEditItem(), menu->dvdItem);
        EXPECT_GT(canvas->highlightView()->highlightRect().width(), 1.0);
        EXPECT_TRUE(control<QSlider>(editor, "menuItemZoomBtn")->isEnabled());
        EXPECT_TRUE(control<QWidget>(editor, "vEditFrameView")->isVisibleTo(editor.window()));
        // A drag of 60 menu pixels right and 30 up moves the frame as far.
        QTest::mouseMove(canvas, widgetPoint(canvas, QPointF(420, 300)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, widgetPoint(canvas, QPointF(420, 300)));
        EXPECT_NEAR(menu->dvdItem->frame.center().x(), 420, 1.5);
        EXPECT_NEAR(menu->dvdItem->frame.center().y(), 300, 1.5);
        EXPECT_EQ(menu->dvdItem->frame.size(), QSizeF(200, 200));

        // Dragged far beyond the right edge and the top: it stops at the menu's corner.
        QTest::mousePress(canvas, Qt::LeftButton, {}, widgetPoint(canvas, QPointF(420, 300)));
        QTest::mouseMove(canvas, QPoint(canvas->width() + 400, -300));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(canvas->width() + 400, -300));
        EXPECT_NEAR(menu->dvdItem->frame.right(), 720, 1e-6);
        EXPECT_NEAR(menu->dvdItem->frame.bottom(), 540, 1e-6);
        const QRectF outline = canvas->highlightView()->highlightRect();
        EXPECT_NEAR(outline.right(), canvas->geometry().right() + 1, 1.5);

        // The title is picked (and movable) even while it is not shown.
        EXPECT_FALSE(menu->addText);
        const QPointF title = menu->dvdText->getRealDisplayRect().center();
        QTest::mousePress(canvas, Qt::LeftButton, {}, widgetPoint(canvas, title));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, widgetPoint(canvas, title));
        EXPECT_EQ(canvas->currentEditItem(), menu->dvdText);
        EXPECT_TRUE(control<QWidget>(editor, "vEditTextView")->isVisibleTo(editor.window()));

        // A click on neither clears the pick and disables the settings.
        const QPoint empty = widgetPoint(canvas, QPointF(100, 100));
        QTest::mousePress(canvas, Qt::LeftButton, {}, empty);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, empty);
        EXPECT_EQ(canvas->currentEditItem(), nullptr);
        EXPECT_LE(canvas->highlightView()->highlightRect().width(), 1.0);
        EXPECT_FALSE(control<QSlider>(editor, "menuItemZoomBtn")->isEnabled());
        EXPECT_FALSE(control<QCheckBox>(editor, "hasShadowBtn")->isEnabled());
        EXPECT_FALSE(control<QLineEdit>(editor, "itemTextStringLabel")->isEnabled());
    });
    EXPECT_EQ(told, 4);
}

TEST(ExportDVDMenuEditCtrl, TitleWinsWhereTheTwoOverlap)
{
    ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
    auto menu = setUpMenu(editor);
    menu->dvdItem->frame = QRectF(0, 340, 300, 200); // over the title in the top left
    whileOpen(editor, [&] {
        DVDMenuEditView *canvas = editor.menuEditView();
        const QRectF text = menu->dvdText->getRealDisplayRect();
        ASSERT_TRUE(text.intersects(menu->dvdItem->getRealDisplayRect()));
        QTest::mousePress(canvas, Qt::LeftButton, {}, widgetPoint(canvas, text.center()));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, widgetPoint(canvas, text.center()));
        EXPECT_EQ(canvas->currentEditItem(), menu->dvdText);
    });
}

// No menu or slider of the editor changes under a wheel it was not given focus for, whichever
// object is picked.
TEST(ExportDVDMenuEditCtrl, AWheelChangesOnlyAFocusedControl)
{
    HLWheelNeedsFocus::install(); // as the application object does
    ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
    auto menu = setUpMenu(editor);
    whileOpen(editor, [&] {
        DVDMenuEditView *canvas = editor.menuEditView();
        for (const auto &item : {menu->dvdItem, menu->dvdText}) {
            SCOPED_TRACE(item == menu->dvdText ? "the title" : "the button");
            const QPoint point = widgetPoint(canvas, item->getRealDisplayRect().center());
            QTest::mousePress(canvas, Qt::LeftButton, {}, point);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, point);
            ASSERT_EQ(canvas->currentEditItem(), item);
            EXPECT_GT(WheelSweep::sweep(editor.window()).controls, 0);
        }
    });
}

// Return in a typed field takes what was typed and does nothing more: no button of the editor
// is pressed by it, and no dialog (a colour chooser) opens.
TEST(ExportDVDMenuEditCtrl, ReturnInAFieldTakesItsValueAndOpensNothing)
{
    ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
    auto menu = setUpMenu(editor);
    QStringList opened;
    QTimer watch; // closes what opens over the editor, so that a fault fails instead of hanging
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == editor.window() || !modal->isVisible())
            return;
        opened << modal->metaObject()->className();
        modal->close();
    });
    watch.start(1);
    const struct
    {
        bool title; // the title picked, else the button
        const char *field;
        QString typed;
        std::function<bool()> taken;
    } cases[] = {
        {false, "menuItemImageTimeLabel", QStringLiteral("00:00:03.50"),
         [&] { return menu->dvdItem->videoImageTime == 3.5; }},
        {false, "shadowPointXLable", QStringLiteral("4"), [&] { return menu->dvdItem->shadowOffset.width() == 4; }},
        {true, "itemTextFontSizeLabel", QStringLiteral("40"), [&] { return menu->dvdText->text->textFontSize == 40; }},
        {true, "itemTextStringLabel", QStringLiteral("Summer"),
         [&] { return menu->dvdText->text->textString == QStringLiteral("Summer"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        whileOpen(editor, [&] {
            if (c.title)
                pickTitle(editor, *menu);
            else
                pickButton(editor);
            auto *field = control<QLineEdit>(editor, c.field);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, c.typed);
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_TRUE(c.taken());
            EXPECT_TRUE(editor.window()->isVisible()) << "Return closed the editor";
        });
        EXPECT_TRUE(opened.isEmpty()) << "opened by Return: " << opened.join(u' ').toStdString();
        opened.clear();
    }
}

TEST(ExportDVDMenuEditCtrl, SettingsGoIntoThePickedObject)
{
    TestFolder folder;
    ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
    auto menu = setUpMenu(editor);
    whileOpen(editor, [&] {
        pickButton(editor);
        ASSERT_EQ(editor.menuEditView()->currentEditItem(), menu->dvdItem);
        auto &item = *menu->dvdItem;
        EXPECT_EQ(control<QLineEdit>(editor, "shadowPointXLable")->text(), "0");
        EXPECT_EQ(control<QLineEdit>(editor, "shadowPointYLable")->text(), "0");

        // Zoom: a side of half the menu height around the same centre.
        control<QSlider>(editor, "menuItemZoomBtn")->setValue(50);
        EXPECT_EQ(item.frame, QRectF(360 - 135, 270 - 135, 270, 270));
        control<QCheckBox>(editor, "hasShadowBtn")->click();
        EXPECT_FALSE(item.hasShadow);
        EXPECT_FALSE(control<QSlider>(editor, "shadowPointXBtn")->isEnabled());
        control<QCheckBox>(editor, "hasShadowBtn")->click();
        control<QLineEdit>(editor, "shadowPointXLable")->setText("7");
        emit control<QLineEdit>(editor, "shadowPointXLable")->editingFinished();
        EXPECT_EQ(item.shadowOffset.width(), 7);
        control<QLineEdit>(editor, "shadowPointXLable")->setText("25"); // out of range: kept
        emit control<QLineEdit>(editor, "shadowPointXLable")->editingFinished();
        EXPECT_EQ(item.shadowOffset.width(), 7);
        EXPECT_EQ(control<QLineEdit>(editor, "shadowPointXLable")->text(), "7");

        // A frame chosen from the chooser, and the border that shows it.
        const auto &frames = TrevanelResource::share().frames();
        ASSERT_GE(frames.size(), 2u);
        DVDFrameResourceItemView *second = editor.framesListView()->cells()[1];
        QTest::mouseClick(second, Qt::LeftButton);
        EXPECT_EQ(item.frameResource, frames[1]);
        EXPECT_TRUE(second->isSelected());
        EXPECT_FALSE(editor.framesListView()->cells()[0]->isSelected());
        control<QCheckBox>(editor, "menuItemAddBoderBtn")->click();
        EXPECT_TRUE(item.hasBorder);

        // A picture file, chosen or dropped while in file mode: upright as a camera's turned
        // photo shows, and no larger than a button is drawn. What is not a picture, or whose
        // picture cannot be read, leaves the button's picture as it was, and the user is told
        // why; until there is one the movie frame stays.
        control<QRadioButton>(editor, "menuItemFileModeBtn")->click();
        EXPECT_TRUE(item.useLocalImage);
        EXPECT_FALSE(control<QSlider>(editor, "menuItemImageTimeBtn")->isVisibleTo(editor.window()));
        EXPECT_EQ(item.getRealDisplayRect(), item.frame); // bordered: the frame
        const QString notPicture = folder.file("notes.txt");
        const QString picture = folder.file("wide.png");
        const QString turned = folder.file("turned.jpg");
        const QString large = folder.file("large.png");
        const QString cut = folder.file("cut.png");
        ASSERT_TRUE(MediaFixtures::writeBytes(notPicture, "just text"));
        ASSERT_TRUE(plain(300, 100, Qt::blue).save(picture));
        ASSERT_TRUE(MediaFixtures::writeBytes(turned, MediaFixtures::jpegWithOrientation(plain(300, 100, Qt::red), 6)));
        ASSERT_TRUE(plain(6000, 2000, Qt::green).save(large));
        ASSERT_TRUE(MediaFixtures::writeImage(cut, MediaFixtures::texturedPhoto(320, 240), "PNG"));
        ASSERT_TRUE(MediaFixtures::writeBytes(cut, MediaFixtures::readBytes(cut).left(QFileInfo(cut).size() / 2)));
        QString offered;
        editor.setOpenPanel([&](QWidget *) { return offered; });
        DVDImageWell *well = editor.menuItemImageBtn();
        // The button's picture once the file has been read.
        const auto chosen = [&](const QString &path) {
            offered = path;
            control<QPushButton>(editor, "menuItemLocalImageChooseBtn")->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.isLoadingPicture(); }, 10000));
            return item.localImage.size();
        };
        {
            const AlertAnswers answers({{"OK", "“notes.txt” cannot be the button's picture: it is not a picture"}});
            EXPECT_EQ(chosen(notPicture), QSize(0, 0));
            EXPECT_TRUE(answers.allAnswered()) << qPrintable(answers.said());
        }
        EXPECT_EQ(chosen(picture), QSize(300, 100));
        EXPECT_EQ(chosen(turned), QSize(100, 300));
        EXPECT_EQ(chosen(large), QSize(1152, 384));
        const QImage shown = well->pixmap().toImage();
        {
            const AlertAnswers answers(
                {{"OK", "“cut.png” cannot be the button's picture; the button keeps the picture it had."}});
            EXPECT_EQ(chosen(cut), QSize(1152, 384));
            EXPECT_TRUE(answers.allAnswered()) << qPrintable(answers.said());
            ASSERT_EQ(answers.seen().size(), 1);
            EXPECT_TRUE(answers.seen()[0].informativeText.startsWith("The file is cut short or damaged"))
                << qPrintable(answers.said());
            EXPECT_FALSE(answers.seen()[0].informativeText.contains(cut)) << "the file named twice";
        }
        EXPECT_EQ(item.localImage.pixelColor(0, 0), QColor(Qt::green));
        EXPECT_EQ(well->pixmap().toImage(), shown);
        QMimeData dropped;
        // Of several files dropped, the first that is a picture.
        dropped.setUrls({QUrl::fromLocalFile(notPicture), QUrl::fromLocalFile(turned), QUrl::fromLocalFile(picture)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, {});
        QApplication::sendEvent(well, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, {});
        QApplication::sendEvent(well, &drop);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.isLoadingPicture(); }, 10000));
        EXPECT_EQ(item.localImage.size(), QSize(100, 300));
        control<QRadioButton>(editor, "menuItemMovieModeBtn")->click();
        EXPECT_FALSE(item.useLocalImage);
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, {});
        QApplication::sendEvent(well, &refused);
        EXPECT_FALSE(refused.isAccepted()); // the movie frame takes no drops

        // Typed movie times: decimals are decimals; what cannot be read or lies beyond the
        // slideshow leaves the time as it was.
        struct Typed
        {
            const char *text;
            double seconds;
            const char *shown;
        };
        const Typed typed[] = {{"00:00:01.5", 1.5, "00:00:01.50"},
                               {"00:00:10.5", 10.5, "00:00:10.50"},
                               {"abc", 10.5, "00:00:10.50"},
                               {"00:00:13", 10.5, "00:00:10.50"},
                               {"7", 7.0, "00:00:07.00"}};
        for (const Typed &t : typed) {
            control<QLineEdit>(editor, "menuItemImageTimeLabel")->setText(QString::fromLatin1(t.text));
            emit control<QLineEdit>(editor, "menuItemImageTimeLabel")->editingFinished();
            EXPECT_DOUBLE_EQ(item.videoImageTime, t.seconds) << t.text;
            EXPECT_EQ(control<QLineEdit>(editor, "menuItemImageTimeLabel")->text(), t.shown) << t.text;
            EXPECT_EQ(control<QSlider>(editor, "menuItemImageTimeBtn")->value(), int(t.seconds * 1000)) << t.text;
        }

        // The text pane writes into the button's text.
        control<QLineEdit>(editor, "itemTextStringLabel")->setText("Play the show");
        emit control<QLineEdit>(editor, "itemTextStringLabel")->editingFinished();
        EXPECT_EQ(item.text->textString, "Play the show");
        control<QLineEdit>(editor, "itemTextFontSizeLabel")->setText("40");
        emit control<QLineEdit>(editor, "itemTextFontSizeLabel")->editingFinished();
        EXPECT_EQ(item.text->textFontSize, 40);
        control<QCheckBox>(editor, "hasTextBgBtn")->setChecked(false);
        control<QCheckBox>(editor, "hasTextBgBtn")->click();
        EXPECT_EQ(item.text->backgroundType, 1);
        EXPECT_TRUE(control<QSlider>(editor, "itemTextBgRoundBtn")->isEnabled());
        control<QSlider>(editor, "itemTextBgRoundBtn")->setValue(40);
        EXPECT_FLOAT_EQ(item.text->backgroundRadius, 0.4f);
    });
}

// Whatever font a menu text names (the default PostScript names, another machine's font, a
// family by a foundry's name), the closed pop-up shows the face it is drawn in, by a name that
// draws that face; the text keeps its name.
TEST(ExportDVDMenuEditCtrl, TheFontPopUpShowsTheFaceTheTextIsDrawnIn)
{
    ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
    auto menu = setUpMenu(editor);
    whileOpen(editor, [&] {
        QComboBox *fonts = pickTitle(editor, *menu);
        EffectTextImage &text = *menu->dvdText->text;
        for (const char *stored : {"Times-Roman", "Helvetica-Bold", "Courier-Oblique", "Arial-BoldItalicMT",
                                   "LucidaGrande", "DejaVu Serif [PfEd]"}) {
            text.textFontName = QString::fromLatin1(stored);
            editor.loadMenuItemTextSettings();
            const QString shown = fonts->currentText();
            EXPECT_FALSE(shown.isEmpty()) << stored;
            EXPECT_EQ(faceOf(FontFaces::drawnIn(shown)), faceOf(text.textFont())) << stored << " shown as " << qPrintable(shown);
            EXPECT_EQ(faceOf(fonts->currentData(Qt::FontRole).value<QFont>()), faceOf(text.textFont())) << stored;
            EXPECT_EQ(text.textFontName, stored);
        }
    });
}

// A face is offered once, by a plain name: a family that two foundries offer comes without
// Qt's "[Foundry]", and no two entries draw the same face.
TEST(ExportDVDMenuEditCtrl, TheFontPopUpListsEveryFaceOnce)
{
    ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
    const QComboBox *fonts = control<QComboBox>(editor, "itemTextFontNameBtn");
    ASSERT_GT(fonts->count(), 0);
    const QRegularExpression foundry(QStringLiteral(R"( \[[^\]]+\]$)"));
    QSet<QString> names;
    std::map<std::string, QString> nameByFace;
    for (int row = 0; row < fonts->count(); ++row) {
        const QString name = fonts->itemText(row);
        EXPECT_FALSE(names.contains(name)) << qPrintable(name);
        EXPECT_FALSE(foundry.match(name).hasMatch()) << qPrintable(name);
        names.insert(name);
        const auto [other, first] = nameByFace.emplace(faceOf(FontFaces::drawnIn(name)), name);
        EXPECT_TRUE(first) << qPrintable(name) << " and " << qPrintable(other->second) << " draw " << other->first;
    }
}

// An entry chosen from the open list (a face of a family, one two foundries offer when the
// system has such) draws the menu text in that face, and the pop-up goes on showing it.
TEST(ExportDVDMenuEditCtrl, AChosenFontDrawsTheTextInThatFace)
{
    QStringList chosen{QStringLiteral("DejaVu Sans Bold"), QStringLiteral("Liberation Serif Italic"),
                       QStringLiteral("Liberation Mono")};
    for (const QString &family : QFontDatabase::families()) {
        if (family.endsWith(u']')) {
            chosen << family.section(QStringLiteral(" ["), 0, 0);
            break;
        }
    }
    ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
    auto menu = setUpMenu(editor);
    whileOpen(editor, [&] {
        QComboBox *fonts = pickTitle(editor, *menu);
        const EffectTextImage &text = *menu->dvdText->text;
        for (const QString &name : chosen) {
            const int row = fonts->findText(name);
            ASSERT_GE(row, 0) << qPrintable(name);
            fonts->showPopup();
            QAbstractItemView *list = fonts->view();
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000)) << qPrintable(name);
            list->setCurrentIndex(list->model()->index(row, 0));
            QTest::keyClick(list, Qt::Key_Return);
            EXPECT_FALSE(list->isVisible()) << qPrintable(name);
            EXPECT_EQ(text.textFontName, name);
            EXPECT_EQ(faceOf(text.textFont()), faceOf(FontFaces::drawnIn(name))) << qPrintable(name);
            editor.loadMenuItemTextSettings();
            EXPECT_EQ(fonts->currentText(), name);
        }
    });
}

// A moved movie-time slider renders the frame off the window's thread, one render at a time: a
// time chosen while one renders follows it, and the button takes the latest time's frame.
TEST(ExportDVDMenuEditCtrl, FrameRendersRunOneAtATimeOffTheWindowsThread)
{
    // Shared with the renders, which may outlast a test that fails.
    struct Renders
    {
        std::atomic<int> running{0}, overlapped{0}, onWindowThread{0};
        std::atomic<bool> release{false};
        std::mutex lock;
        std::vector<double> times;
    };
    const auto renders = std::make_shared<Renders>();
    ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
    auto menu = setUpMenu(editor);
    editor.setDvdDelegate([renders](double time) -> std::function<QImage()> {
        return [renders, time] {
            {
                std::lock_guard hold(renders->lock);
                renders->times.push_back(time);
            }
            if (HLDispatch::isMainThread())
                ++renders->onWindowThread; // nothing could release it there: it goes on at once
            else if (++renders->running > 1)
                ++renders->overlapped;
            // Held until released, or a deadline passes so that a failing test never hangs.
            QDeadlineTimer deadline(20000);
            while (!renders->release && !HLDispatch::isMainThread() && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!HLDispatch::isMainThread())
                --renders->running;
            return plain(320, 180, time == 4.0 ? Qt::red : Qt::blue);
        };
    });
    whileOpen(editor, [&] {
        pickButton(editor);
        control<QSlider>(editor, "menuItemImageTimeBtn")->setValue(2000);
        EXPECT_TRUE(editor.isLoadingPicture());
        ASSERT_TRUE(QTest::qWaitFor([&] { return renders->running == 1; })); // the first render, held
        control<QSlider>(editor, "menuItemImageTimeBtn")->setValue(4000);
        // Its timer fires while the first still runs: queued behind it.
        QList<QTimer *> waiting;
        for (QTimer *timer : editor.findChildren<QTimer *>())
            if (timer->isActive() && timer->isSingleShot())
                waiting.append(timer);
        ASSERT_EQ(waiting.size(), 1);
        const QPointer<QTimer> reloadTimer = waiting.first();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reloadTimer || !reloadTimer->isActive(); }, 60000));
        EXPECT_EQ(renders->running.load(), 1);
    });
    EXPECT_TRUE(editor.isLoadingPicture());
    renders->release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.isLoadingPicture(); }, 10000));
    EXPECT_EQ(renders->onWindowThread.load(), 0);
    EXPECT_EQ(renders->overlapped.load(), 0);
    EXPECT_EQ(renders->times, (std::vector<double>{2.0, 4.0}));
    EXPECT_DOUBLE_EQ(menu->dvdItem->videoImageTime, 4.0);
    EXPECT_EQ(menu->dvdItem->videoImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(menu->dvdItem->getRealDisplayRect().width(), 200 * 320.0 / 180);
}

// A large photo takes long to decode: a picture file for the button is read off the window's
// thread, and while it reads the window answers and the button keeps its picture; the picture
// comes through the event loop once read.
TEST(ExportDVDMenuEditCtrl, APictureFileIsReadOffTheWindowsThread)
{
    // Only so that a window that waits for the read fails instead of hanging.
    constexpr auto kHangGuard = std::chrono::seconds(20);
    TestFolder folder;
    ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
    auto menu = setUpMenu(editor);
    auto &item = *menu->dvdItem;
    const QString wide = folder.file("wide.png");
    ASSERT_TRUE(plain(300, 100, Qt::blue).save(wide));
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false}, ended{false}, onWindowThread{false};
    editor.setPictureReader([&](const QString &path, QString *why) {
        // On the window's thread nothing could release the read: it goes on at once, and the
        // test fails rather than hangs.
        if (HLDispatch::isMainThread()) {
            onWindowThread = true;
        } else {
            started = true;
            released.wait_for(kHangGuard);
            ended = true;
        }
        return PhotoReader::load(path, {}, why);
    });
    QString offered;
    editor.setOpenPanel([&](QWidget *) { return offered; });
    int told = 0;
    editor.setLoadingPictureChanged([&] { ++told; });
    bool answered = false;
    whileOpen(editor, [&] {
        pickButton(editor);
        control<QRadioButton>(editor, "menuItemFileModeBtn")->click();
        offered = wide;
        control<QPushButton>(editor, "menuItemLocalImageChooseBtn")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return started || onWindowThread; }, 10000));
        EXPECT_FALSE(onWindowThread) << "the picture was read on the window's thread";
        EXPECT_TRUE(editor.isLoadingPicture());
        EXPECT_EQ(told, 1);
        // The window's thread goes on while the read is held: a timer on it keeps ticking.
        int ticks = 0;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
        heartbeat.start(1);
        answered = QTest::qWaitFor([&] { return ticks >= 3; }, 10000) && !ended;
        EXPECT_TRUE(item.localImage.isNull());
        release.set_value();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.isLoadingPicture(); }, 10000));
        EXPECT_EQ(item.localImage.size(), QSize(300, 100));
        EXPECT_EQ(told, 2);
    });
    EXPECT_TRUE(answered) << "the window's thread waited for the read";
}

// A picture file read off the window's thread may be overtaken by a later file or by a picture
// dropped on the button: the button takes that one, and the first read, ending before or after
// it, changes nothing.
TEST(ExportDVDMenuEditCtrl, AnOvertakenPictureFileReadChangesNothing)
{
    TestFolder folder;
    const QString first = folder.file("first.png"), second = folder.file("second.png");
    ASSERT_TRUE(plain(300, 100, Qt::blue).save(first));
    ASSERT_TRUE(plain(40, 30, Qt::red).save(second));
    enum class Overtaker { LaterFile, DroppedPicture };
    const struct
    {
        const char *name;
        Overtaker overtaker;
        bool firstEndsFirst;
    } cases[] = {
        {"a later file, the first read ending last", Overtaker::LaterFile, false},
        {"a later file, the first read ending first", Overtaker::LaterFile, true},
        {"a picture dropped", Overtaker::DroppedPicture, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each file's read is held until the test lets it go (or a deadline passes, so that a
        // failing test never hangs); shared with the reads, which may outlast a test that fails.
        struct Read
        {
            std::promise<void> release;
            std::shared_future<void> released = release.get_future().share();
            std::atomic<bool> freed{false}; // the last copy of its picture has gone
        };
        const auto reads = std::make_shared<std::map<QString, Read>>();
        reads->try_emplace(first);
        reads->try_emplace(second);
        ExportDVDMenuEditCtrl editor(std::make_shared<DVDMenuEditObject>());
        const auto menu = setUpMenu(editor);
        const DVDMenuItemEditObject &item = *menu->dvdItem;
        // A picture read tells when its last copy goes: dropped, once its outcome has reached the
        // window; taken, never while the button keeps it.
        struct Kept
        {
            QImage picture;
            std::shared_ptr<std::map<QString, Read>> reads;
            QString path;
        };
        editor.setPictureReader([reads](const QString &path, QString *why) {
            auto *kept = new Kept{PhotoReader::load(path, {}, why), reads, path};
            reads->at(path).released.wait_for(std::chrono::seconds(20));
            const QImage &picture = kept->picture;
            return QImage(
                picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(), picture.format(),
                [](void *info) {
                    const auto *kept = static_cast<Kept *>(info);
                    kept->reads->at(kept->path).freed = true;
                    delete kept;
                },
                kept);
        });
        QString offered;
        editor.setOpenPanel([&](QWidget *) { return offered; });
        // The first read ends, and its outcome reaches the window: the button lets its picture go.
        const auto firstEndsUnseen = [&](QSize shown) {
            reads->at(first).release.set_value();
            EXPECT_TRUE(QTest::qWaitFor([&] { return reads->at(first).freed.load(); }, 10000))
                << "the button kept the overtaken read's picture";
            EXPECT_EQ(item.localImage.size(), shown);
        };
        whileOpen(editor, [&] {
            pickButton(editor);
            control<QRadioButton>(editor, "menuItemFileModeBtn")->click();
            auto *choose = control<QPushButton>(editor, "menuItemLocalImageChooseBtn");
            offered = first;
            choose->click();
            if (c.overtaker == Overtaker::DroppedPicture) {
                QMimeData data;
                data.setImageData(plain(40, 30, Qt::red));
                DVDImageWell *well = editor.menuItemImageBtn();
                QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(well, &enter);
                QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(well, &drop);
            } else {
                offered = second;
                choose->click();
                if (c.firstEndsFirst)
                    firstEndsUnseen(QSize(0, 0));
                reads->at(second).release.set_value();
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return item.localImage.size() == QSize(40, 30); }, 10000));
            if (!c.firstEndsFirst)
                firstEndsUnseen(QSize(40, 30));
            EXPECT_FALSE(editor.isLoadingPicture());
        });
    }
}

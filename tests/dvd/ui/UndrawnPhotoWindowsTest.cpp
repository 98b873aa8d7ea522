#include "dvd/ui/ExportDVDWndCtrl.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "export/ui/ExportWndCtrl.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/dvd/DVDFakeDrive.h"
#include "tests/dvd/ui/DVDGeneratedProject.h"
#include "tests/dvd/ui/DVDWindowControls.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/MediaFixtures.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The name of the project's blue photo, whose media file is cut short after its import, in place.
QString cutShortBluePhoto(const DVDGeneratedProject &project)
{
    const auto photo = project.timeline->aryItems()[1]->renderItems()[0]->oResource();
    const QByteArray bytes = MediaFixtures::readBytes(photo->sourcePath());
    EXPECT_TRUE(MediaFixtures::writeBytes(photo->sourcePath(), bytes.left(bytes.size() / 3)));
    return photo->imageName();
}

// The question names the photo by its media's name, says why, and names no file of the package.
void expectAskedAbout(const AlertAnswers &question, const QString &name, const DVDGeneratedProject &project)
{
    ASSERT_EQ(question.seen().size(), 1) << question.said().toStdString();
    const AlertAnswers::Seen &asked = question.seen().first();
    EXPECT_EQ(asked.text, QStringLiteral("“%1” cannot be drawn.").arg(name));
    EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("Go On"), QStringLiteral("Stop")}));
    EXPECT_FALSE(asked.informativeText.isEmpty());
    EXPECT_FALSE(asked.informativeText.contains(project.folder.path())) << asked.informativeText.toStdString();
}

QString answerOf(bool goOn)
{
    return goOn ? QStringLiteral("Go On") : QStringLiteral("Stop");
}

void expectNoticeNames(const AlertAnswers &notice, const QString &name)
{
    ASSERT_EQ(notice.seen().size(), 1);
    EXPECT_TRUE(notice.seen().first().text.endsWith(QStringLiteral(" Not every photo could be drawn in it.")))
        << notice.seen().first().text.toStdString();
    EXPECT_TRUE(notice.seen().first().informativeText.contains(QStringLiteral("“%1”: ").arg(name)))
        << notice.seen().first().informativeText.toStdString();
}

} // namespace

// A movie whose photo was cut short after its import asks in the progress window whether to
// go on without it: going on writes the movie and its notice names the photo; stopping writes
// nothing and says nothing more.
TEST(UndrawnPhotoWindows, TheMovieAsksAboutAPhotoItCannotDraw)
{
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "going on" : "stopping");
        const DVDGeneratedProject project;
        const QString name = cutShortBluePhoto(project);
        ExportWndCtrl ctrl;
        QStringList revealed;
        ctrl.progressCtrl().setRevealer([&](const QString &path) { revealed << path; });
        const QString target = project.folder.file(QStringLiteral("movie"));
        ctrl.setSavePanel([&](QWidget *, const QString &, const QString &) { return target; });
        QTimer::singleShot(0, [&] { QTest::mouseClick(control<QPushButton>(ctrl, "exportButton"), Qt::LeftButton); });
        const AlertAnswers question({{answerOf(goOn), QStringLiteral("cannot be drawn.")}});
        const AlertAnswers notice({{QStringLiteral("OK"), QStringLiteral("The movie is written.")}});
        ctrl.exportMovie(project.exportMovie());
        expectAskedAbout(question, name, project);
        EXPECT_EQ(QFileInfo::exists(target + QStringLiteral(".mp4")), goOn);
        if (goOn)
            expectNoticeNames(notice, name);
        else
            EXPECT_TRUE(notice.seen().isEmpty()) << notice.said().toStdString();
    }
}

// The same of a disc: going on writes the DVD folder and its notice names the photo; stopping
// leaves nothing where the folder would go.
TEST(UndrawnPhotoWindows, TheDiscAsksAboutAPhotoItCannotDraw)
{
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "going on" : "stopping");
        const DVDGeneratedProject project;
        const QString name = cutShortBluePhoto(project);
        const QString out = project.folder.file(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        Tab t;
        ExportDVDWndCtrl &tab = *t.tab;
        tab.setOutputPanel([&](QWidget *, ExportDVDWndCtrl::OutputType, const QString &) { return out; });
        QTimer::singleShot(0, [&] {
            control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToFolder);
            EXPECT_TRUE(tabIsReady(tab));
            control<QPushButton>(tab, "dvdStartBurnBtn")->click();
        });
        const AlertAnswers question({{answerOf(goOn), QStringLiteral("cannot be drawn.")}});
        const AlertAnswers notice({{QStringLiteral("OK"), QStringLiteral("The DVD folder is written.")}});
        t.exportCtrl.exportMovie(project.exportMovie());
        expectAskedAbout(question, name, project);
        EXPECT_EQ(QDir(out).isEmpty(), !goOn) << QDir(out).entryList().join(' ').toStdString();
        if (goOn)
            expectNoticeNames(notice, name);
        else
            EXPECT_TRUE(notice.seen().isEmpty()) << notice.said().toStdString();
    }
}

// A burned disc says so once: the burn's own alert names the photo it lacks, and no further
// notice follows it.
TEST(UndrawnPhotoWindows, TheBurnedDiscsAlertNamesThePhotoItLacks)
{
    const DVDGeneratedProject project;
    const QString name = cutShortBluePhoto(project);
    Tab t(Devices{std::make_shared<FakeDrive>()});
    ExportDVDWndCtrl &tab = *t.tab;
    QTimer::singleShot(0, [&] {
        control<QComboBox>(tab, "exportDvdTypeBtn")->setCurrentIndex(ExportDVDWndCtrl::BurnToDevice);
        EXPECT_TRUE(tabIsReady(tab));
        control<QPushButton>(tab, "dvdStartBurnBtn")->click();
    });
    const AlertAnswers question({{QStringLiteral("Go On"), QStringLiteral("cannot be drawn.")}});
    const AlertAnswers burned({{QStringLiteral("OK"), QStringLiteral("DVD Burn Success")}});
    const AlertAnswers notice({{QStringLiteral("OK"), QStringLiteral("The DVD is burned.")}});
    t.exportCtrl.exportMovie(project.exportMovie());
    expectAskedAbout(question, name, project);
    ASSERT_EQ(burned.seen().size(), 1) << burned.said().toStdString();
    const QString said = burned.seen().first().informativeText;
    EXPECT_TRUE(said.startsWith(QStringLiteral("Not every photo could be drawn in it."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("“%1”: ").arg(name))) << said.toStdString();
    EXPECT_TRUE(notice.seen().isEmpty()) << notice.said().toStdString();
}

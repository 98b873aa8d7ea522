#include "Platform/Foundation/HLStoredImage.h"
#include "Platform/Foundation/HLPlistNode.h"
#include "SourceHL/Common/HLLastOperateQueue.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLPackagePanel.h"
#include "SourceHL/Control/HLProjectDocument.h"
#include "SourceHL/Control/HLWindowBusy.h"
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLPackageFiles.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/FinishWait.h"
#include "tests/support/HostileArchive.h"
#include "tests/support/HostileNames.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/PanelMischief.h"
#include "tests/support/SampleProject.h"
#include "tests/support/TestProject.h"
#include "tests/support/UserHome.h"
#include "widgets/HLUIWindowTitleView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace {

constexpr int kHangGuardMs = 60000;

QMap<QString, QByteArray> treeOf(const QString &folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            tree.insert(path, file.readAll());
        else
            tree.insert(path + "/", {});
    }
    return tree;
}

// Answers the project panels as a user would: the first panel gets name typed into its field
// and accepted; a panel still up after that (it walked into a folder) is cancelled and
// counted; each alert is answered with its button of that title.
class PanelUser
{
public:
    PanelUser(QString name, QString button) : m_name(std::move(name)), m_button(std::move(button))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { p_answer(); });
        m_timer.start(1);
    }
    int panelsLeftOpen() const { return m_leftOpen; }
    const QStringList &alerts() const { return m_alerts; }

private:
    void p_answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *alert = qobject_cast<QMessageBox *>(modal); alert && alert->isVisible()) {
            m_alerts << alert->text();
            for (QAbstractButton *button : alert->buttons()) {
                if (button->text() == m_button) {
                    button->click();
                    return;
                }
            }
            alert->reject();
        } else if (auto *panel = qobject_cast<QFileDialog *>(modal); panel && panel->isVisible()) {
            if (m_typed) {
                ++m_leftOpen;
                panel->reject();
                return;
            }
            m_typed = true;
            panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(m_name);
            // From the event loop: the replace question runs inside accept, and this timer
            // does not fire again while its own handler runs.
            QMetaObject::invokeMethod(panel, [panel] { static_cast<QDialog *>(panel)->accept(); },
                                      Qt::QueuedConnection);
        }
    }

    QString m_name;
    QString m_button;
    bool m_typed = false;
    int m_leftOpen = 0;
    QStringList m_alerts;
    QTimer m_timer;
};

// The words of an alert that run past its label's edge: a line breaks at spaces and after a
// "/", never inside a word.
QStringList overflowing(const QMessageBox &alert)
{
    static const QRegularExpression breaks(QStringLiteral("\\s+|(?<=/)"));
    QStringList past;
    for (const QLabel *label : alert.findChildren<QLabel *>()) {
        const QFontMetrics metrics(label->font());
        for (const QString &word : label->text().split(breaks, Qt::SkipEmptyParts)) {
            if (label->isVisible() && metrics.horizontalAdvance(word) > label->contentsRect().width())
                past << word;
        }
    }
    return past;
}

// Folders inside the package whose names are packages' names: nested projects.
QStringList nestedPackages(const QString &package)
{
    QStringList nested;
    QDirIterator it(package, {QStringLiteral("*.qlbyprj")}, QDir::AllEntries | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        nested << it.next();
    return nested;
}

class HLProjectDocumentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QCoreApplication::setApplicationName(QStringLiteral("slideshow-test-document"));
    }
    void SetUp() override
    {
        TestProject::setUpPools(media);
        original = SampleProject::make(media, QStringLiteral("Dissolve"));
        ASSERT_TRUE(original.timeline) << "fixtures could not be made";
        ctrl.replaceProject(original);
        ctrl.setEdited(true);
        document().setTerminate([this] { ++terminated; });
    }
    HLProjectDocument &document() { return ctrl.document(); }
    QString title() const { return ctrl.window()->vWindowTitle->strTitle(); }
    QStringList identifiers() const
    {
        QStringList list;
        for (const auto &item : ctrl.contents().resourceItems())
            list << item->strResourceID();
        return list;
    }
    // Whether the save or open succeeded; one that does not finish fails the test.
    bool save(const QString &path)
    {
        QSignalSpy finished(&document(), &HLProjectDocument::saveFinished);
        document().p_saveProjectTo(path);
        EXPECT_TRUE(finishesInTime(finished, "the save to " + path));
        return !finished.isEmpty() && finished.first().first().toBool();
    }
    bool open(const QString &path)
    {
        QSignalSpy finished(&document(), &HLProjectDocument::openFinished);
        document().p_openProjectFrom(path);
        EXPECT_TRUE(finishesInTime(finished, "the open of " + path));
        return !finished.isEmpty() && finished.first().first().toBool();
    }
    static HLProjectPackage::WriteHooks failingSwap()
    {
        HLProjectPackage::WriteHooks hooks;
        hooks.beforeStep = [](HLProjectPackage::Step step) {
            if (step == HLProjectPackage::Step::Swap)
                throw HLPackageError(QStringLiteral("The disk is full."));
        };
        return hooks;
    }

    TestFolder media;
    TestFolder out;
    HLMainWndCtrl ctrl;
    HLProjectContents original;
    int terminated = 0;
};

TEST_F(HLProjectDocumentTest, SaveNewOpenBringBackTheSameProject)
{
    EXPECT_EQ(title(), "Untitled");
    EXPECT_TRUE(ctrl.window()->isWindowModified());
    const HLProjectContents saved = SampleProject::persistentCopy(original);

    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(save(package));
    EXPECT_EQ(title(), "Trip");
    EXPECT_EQ(ctrl.window()->windowTitle(), "Trip[*]");
    EXPECT_FALSE(ctrl.window()->isWindowModified());
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
    // The live project now names its media in the package, where they are.
    for (const auto &item : ctrl.contents().resourceItems()) {
        EXPECT_TRUE(item->strResourceID().startsWith(SourceTypeKeyProj));
        EXPECT_TRUE(QFileInfo(item->sourcePath()).isFile()) << item->sourcePath().toStdString();
        EXPECT_TRUE(item->sourcePath().startsWith(package));
    }

    // The preview limit in use carries over into new and opened projects.
    ctrl.oSizer()->setDPreviewLimit(800);
    QSignalSpy replaced(&ctrl, &HLMainWndCtrl::projectReplaced);
    document().p_new();
    EXPECT_EQ(ctrl.oSizer()->dPreviewLimit(), 800);
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(title(), "Untitled");
    EXPECT_TRUE(ctrl.strWorkDirectory().isEmpty());
    EXPECT_TRUE(ctrl.oTimeline()->mtAryItems().isEmpty());
    EXPECT_EQ(ctrl.oSizer()->szRender(), QSizeF(1280, 720));

    ASSERT_TRUE(open(package));
    EXPECT_EQ(replaced.count(), 2);
    EXPECT_EQ(ctrl.oSizer()->dPreviewLimit(), 800);
    EXPECT_TRUE(SampleProject::sameProject(ctrl.contents(), saved));
    EXPECT_EQ(title(), "Trip");
    EXPECT_FALSE(ctrl.window()->isWindowModified());

    // Saved onto itself, then saved as another package.
    ctrl.setEdited(true);
    QSignalSpy finished(&document(), &HLProjectDocument::saveFinished);
    document().p_save();
    ASSERT_TRUE(finishesInTime(finished, "the save"));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_TRUE(SampleProject::sameProject(HLProjectPackage::read(package), saved));
    document().setSavePanel([this](QWidget *) { return out.file("Trip copy"); });
    finished.clear();
    document().p_saveAs();
    ASSERT_TRUE(finishesInTime(finished, "the save"));
    EXPECT_EQ(ctrl.strWorkDirectory(), out.file("Trip copy.qlbyprj"));
    EXPECT_EQ(title(), "Trip copy");
    EXPECT_TRUE(SampleProject::sameProject(HLProjectPackage::read(out.file("Trip copy.qlbyprj")), saved));
}

// An edit that comes while a save runs is not in the package: the mark stays, and a photo
// added then keeps its session identifier until a save puts its file in the package.
// A save encodes the pictures that are new; saving the unchanged project again encodes none,
// and opening it decodes none until something shows them.
TEST_F(HLProjectDocumentTest, ResavesEncodeNoPictureAndOpensDecodeNone)
{
    const QString package = out.file("Trip.qlbyprj");
    const quint64 before = HLStoredImage::encodeCount();
    ASSERT_TRUE(save(package));
    const quint64 saved = HLStoredImage::encodeCount();
    EXPECT_GT(saved, before);
    ctrl.setEdited(true);
    ASSERT_TRUE(save(package));
    EXPECT_EQ(HLStoredImage::encodeCount(), saved);

    const quint64 decoded = HLStoredImage::decodeCount();
    ASSERT_TRUE(open(package));
    EXPECT_EQ(HLStoredImage::decodeCount(), decoded);
    ctrl.setEdited(true);
    ASSERT_TRUE(save(package));
    EXPECT_EQ(HLStoredImage::encodeCount(), saved);
    EXPECT_EQ(HLStoredImage::decodeCount(), decoded);
}

TEST_F(HLProjectDocumentTest, EditsMadeWhileASaveRunsStayMarkedAndUnsaved)
{
    const QString package = out.file("During.qlbyprj");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString photo = media.file("late.png");
    ASSERT_TRUE(image.save(photo));
    QSignalSpy finished(&document(), &HLProjectDocument::saveFinished);
    document().p_saveProjectTo(package);
    // The save's end is delivered on the main thread, so this edit lands before it.
    QString reason;
    const auto late = HLResourcePool::resourcePoolOfSource(HLResourceSourceTemp, HLResourceTypeImage)
                          ->addResourceFrom(photo, HLResourceItem::itemOf, &reason);
    ASSERT_TRUE(late) << reason.toStdString();
    ctrl.gate().perform(HLChange::Structure, [&] { ctrl.oTimeline()->addOutTo({late}, QString()); });
    ASSERT_TRUE(finishesInTime(finished, "the save"));
    ASSERT_TRUE(finished.first().first().toBool());
    EXPECT_TRUE(ctrl.window()->isWindowModified());
    EXPECT_FALSE(late->strResourceID().startsWith(SourceTypeKeyProj));

    // The next save takes the photo in.
    ASSERT_TRUE(save(package));
    EXPECT_FALSE(ctrl.window()->isWindowModified());
    EXPECT_TRUE(late->strResourceID().startsWith(SourceTypeKeyProj));
    EXPECT_TRUE(late->sourcePath().startsWith(package));
}

// The save's copy only reads the model, as the preview render does: a long render does not
// hold the window up until it ends.
TEST_F(HLProjectDocumentTest, ASaveStartsWhileThePreviewRenders)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> rendering;
    std::atomic<bool> rendered{false};
    ctrl.oLastOperateQueue()->add([released, &rendering, &rendered] {
        rendering.set_value();
        released.wait_for(std::chrono::milliseconds(kHangGuardMs));
        rendered = true;
    });
    rendering.get_future().wait();
    QSignalSpy finished(&document(), &HLProjectDocument::saveFinished);
    document().p_saveProjectTo(out.file("Rendering.qlbyprj"));
    const bool startedWhileRendering = document().isBusy() && !rendered;
    release.set_value();
    EXPECT_TRUE(startedWhileRendering);
    ASSERT_TRUE(finishesInTime(finished, "the save"));
    EXPECT_TRUE(finished.first().first().toBool());
}

// A project that cannot be stored though nothing was edited since it was opened: the user
// hears that the project as opened cannot be saved, and why, not to change their last edit.
TEST_F(HLProjectDocumentTest, AProjectThatCannotBeStoredAsOpenedSaysSo)
{
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(save(package));
    ASSERT_TRUE(open(package));
    ASSERT_FALSE(ctrl.window()->isWindowModified());
    // What the open left, past the edit gate: a text no project may hold.
    ctrl.contents().textline->aryItems()[0]->oTextEdit()->setStrText(QStringLiteral("a") + QChar(0));
    const auto before = treeOf(package);
    {
        AlertAnswers answers({"OK"});
        EXPECT_FALSE(save(package));
        ASSERT_EQ(answers.seen().size(), 1);
        const QString said = answers.seen()[0].informativeText;
        EXPECT_TRUE(said.contains("the project as it was opened cannot be saved")) << said.toStdString();
        EXPECT_TRUE(said.contains("string holds U+0000")) << said.toStdString();
        EXPECT_FALSE(said.contains("edited last")) << said.toStdString();
    }
    EXPECT_EQ(treeOf(package), before);

    // Once edited, the last edit may be what cannot be stored.
    ctrl.setEdited(true);
    AlertAnswers answers({"OK"});
    EXPECT_FALSE(save(out.file("Other.qlbyprj")));
    ASSERT_EQ(answers.seen().size(), 1);
    EXPECT_TRUE(answers.seen()[0].informativeText.contains("edited last"))
        << answers.seen()[0].informativeText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out.file("Other.qlbyprj")));
}

TEST_F(HLProjectDocumentTest, AFailedSaveChangesNothingAndSaysWhy)
{
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(save(package));
    const auto before = treeOf(package);
    ctrl.setEdited(true);
    const auto liveBefore = SampleProject::persistentCopy(ctrl.contents());

    document().setWriteHooks(failingSwap());
    AlertAnswers answers({"OK"});
    EXPECT_FALSE(save(out.file("Other.qlbyprj")));
    ASSERT_EQ(answers.seen().size(), 1);
    // Named, with its path, as the other faults of a save are.
    EXPECT_EQ(answers.seen()[0].text, "The project “Other” could not be saved.");
    EXPECT_TRUE(answers.seen()[0].informativeText.contains(out.file("Other.qlbyprj")))
        << answers.seen()[0].informativeText.toStdString();
    EXPECT_TRUE(answers.seen()[0].informativeText.contains("The disk is full."))
        << answers.seen()[0].informativeText.toStdString();
    EXPECT_TRUE(ctrl.window()->isWindowModified());
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
    EXPECT_EQ(title(), "Trip");
    EXPECT_FALSE(QFileInfo::exists(out.file("Other.qlbyprj")));
    EXPECT_EQ(treeOf(package), before);
    EXPECT_TRUE(SampleProject::sameProject(ctrl.contents(), liveBefore));

    // A media file gone from an unsaved project: its identifiers stay temporary.
    document().setWriteHooks({});
    AlertAnswers discard({"Don't Save"});
    document().p_new();
    TestProject::setUpPools(media);
    const HLProjectContents fresh = SampleProject::make(media, QStringLiteral("Dissolve"));
    ctrl.replaceProject(fresh);
    ctrl.setEdited(true);
    const QStringList ids = identifiers();
    ASSERT_TRUE(QDir(HLResourcePool::resourceDirOf(ids.first())).removeRecursively());
    AlertAnswers missing({"OK"});
    EXPECT_FALSE(save(out.file("Broken.qlbyprj")));
    ASSERT_EQ(missing.seen().size(), 1);
    EXPECT_TRUE(missing.seen()[0].informativeText.contains("missing")) << missing.seen()[0].informativeText.toStdString();
    EXPECT_EQ(identifiers(), ids);
    EXPECT_FALSE(QFileInfo::exists(out.file("Broken.qlbyprj")));
}

// Saving again, when a media folder has gone from the package since: refused with the
// media's name, the package, the project's identifiers and its edited mark as they were.
TEST_F(HLProjectDocumentTest, AResaveOfMediaGoneFromThePackageIsRefused)
{
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(save(package));
    const QStringList ids = identifiers();
    const auto gone = ctrl.contents().resourceItems().front();
    ASSERT_TRUE(QDir(HLResourcePool::resourceDirOf(gone->strResourceID())).removeRecursively());
    const auto before = treeOf(package);
    ctrl.setEdited(true);

    AlertAnswers answers({"OK"});
    EXPECT_FALSE(save(package));
    ASSERT_EQ(answers.seen().size(), 1);
    const QString said = answers.seen()[0].informativeText;
    const QString name = gone->dicInfo().value("Name").toString();
    EXPECT_TRUE(said.contains(QStringLiteral("The media “%1” is missing.").arg(name))) << said.toStdString();
    EXPECT_EQ(treeOf(package), before);
    EXPECT_EQ(identifiers(), ids);
    EXPECT_TRUE(ctrl.window()->isWindowModified());
}

// A save cut short had written a newer complete project beside the package: the next save
// keeps it as the recovered copy and tells the user where it is, as the open does.
TEST_F(HLProjectDocumentTest, ASaveThatKeepsARecoveredCopySaysWhere)
{
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(save(package));
    // Newer work than the package holds.
    HLProjectContents newer = HLProjectContents::fromArchivedData(ctrl.contents().archivedData());
    newer.sizer->setSzRender(newer.sizer->szRender() / 2);
    ASSERT_NO_THROW(HLProjectPackage::write(newer.archivedData(), out.file("Cut.qlbyprj")));
    const QString cut = HLPackageFiles::makeFolderBeside(package, QStringLiteral("saving"));
    ASSERT_TRUE(QDir().rmdir(cut) && QDir().rename(out.file("Cut.qlbyprj"), cut));
    QFile data(package + "/ProjectData");
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    ASSERT_TRUE(data.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    data.close();

    ctrl.setEdited(true);
    AlertAnswers answers({"OK"});
    ASSERT_TRUE(save(package));
    ASSERT_EQ(answers.seen().size(), 1) << answers.said().toStdString();
    EXPECT_EQ(answers.seen()[0].text, "The project “Trip” was saved.");
    const QString kept = out.file("Trip (recovered).qlbyprj");
    EXPECT_TRUE(answers.seen()[0].informativeText.contains(kept)) << answers.said().toStdString();
    EXPECT_TRUE(HLProjectPackage::isPackage(kept));
    EXPECT_FALSE(ctrl.window()->isWindowModified());
}

TEST_F(HLProjectDocumentTest, ADamagedPackageIsRefusedAndTheProjectStays)
{
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(save(package));
    QFile data(package + "/ProjectData");
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    ASSERT_TRUE(data.resize(data.size() / 2));
    data.close();

    ctrl.setEdited(true);
    const auto timeline = ctrl.oTimeline();
    AlertAnswers answers({"OK"});
    EXPECT_FALSE(open(package));
    ASSERT_EQ(answers.seen().size(), 1);
    EXPECT_EQ(answers.seen()[0].text, "The project could not be opened.");
    EXPECT_TRUE(answers.seen()[0].informativeText.contains("Trip"));
    EXPECT_EQ(ctrl.oTimeline(), timeline);
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
    EXPECT_TRUE(ctrl.window()->isWindowModified());
    for (const auto &item : ctrl.contents().resourceItems())
        EXPECT_TRUE(QFileInfo(item->sourcePath()).isFile());
}

TEST_F(HLProjectDocumentTest, TheQuestionAboutUnsavedChanges)
{
    AlertAnswers answers({"Escape"});
    EXPECT_FALSE(document().p_closeDirtyProject({}, {}, {}));
    ASSERT_EQ(answers.seen().size(), 1);
    EXPECT_EQ(answers.seen()[0].text, "Warning");
    EXPECT_EQ(answers.seen()[0].informativeText, "Do you want to save changes to this project before closing? If you "
                                                 "don’t save, your changes will be lost.");
    QStringList buttons = answers.seen()[0].buttons;
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Don't Save", "Save"}));

    // A clean project goes without a question.
    ctrl.window()->setWindowModified(false);
    EXPECT_TRUE(document().p_closeDirtyProject({}, {}, {}));
}

// New, open, close, a project from the command line and logout, each answered with Save
// (which succeeds or fails), Don't Save and Cancel.
enum class Command { New, Open, Close, CommandLine, Logout };
enum class Answer { Save, SaveFails, DontSave, Cancel };

void PrintTo(Command command, std::ostream *out)
{
    static const char *const names[] = {"New", "Open", "Close", "CommandLine", "Logout"};
    *out << names[int(command)];
}

void PrintTo(Answer answer, std::ostream *out)
{
    static const char *const names[] = {"Save", "FailedSave", "DontSave", "Cancel"};
    *out << names[int(answer)];
}

// Each command that leaves an edited project, with each answer to its question: one row each.
class HLProjectDocumentUnsavedTest : public HLProjectDocumentTest,
                                     public ::testing::WithParamInterface<std::tuple<Command, Answer>>
{
};

TEST_P(HLProjectDocumentUnsavedTest, ChangesBehaveAsExpected)
{
    const auto [command, answer] = GetParam();
    const QString other = out.file("Other.qlbyprj");
    ASSERT_TRUE(save(other));
    document().setOpenPanel([other](QWidget *) { return other; });
    // An edited project saved at package before.
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(save(package));
    ctrl.setEdited(true);
    ctrl.window()->show();
    const auto timeline = ctrl.oTimeline();
    const auto packageBefore = treeOf(package);
    if (answer == Answer::SaveFails)
        document().setWriteHooks(failingSwap());

    QStringList replies{answer == Answer::Cancel      ? "Cancel"
                        : answer == Answer::DontSave ? "Don't Save"
                                                     : "Save"};
    if (answer == Answer::SaveFails)
        replies << "OK";
    AlertAnswers answers(replies);
    QSignalSpy saved(&document(), &HLProjectDocument::saveFinished);
    QSignalSpy opened(&document(), &HLProjectDocument::openFinished);
    bool logoutMayEnd = false;
    std::optional<HLOpenOutcome> answered; // what a second launch hears
    switch (command) {
    case Command::New: document().p_new(); break;
    case Command::Open: document().p_open(); break;
    case Command::Close: ctrl.window()->close(); break;
    case Command::CommandLine:
        document().tryToOpen(other, [&answered](HLOpenOutcome outcome) {
            EXPECT_FALSE(answered.has_value()) << "answered twice";
            answered = outcome;
        });
        break;
    case Command::Logout: logoutMayEnd = document().sessionMayEnd(true); break;
    }
    const bool saving = answer == Answer::Save || answer == Answer::SaveFails;
    if (saving && saved.isEmpty()) {
        ASSERT_TRUE(finishesInTime(saved, "the save"));
    }
    const bool goesOn = answer == Answer::Save || answer == Answer::DontSave;
    const bool opens = goesOn && (command == Command::Open || command == Command::CommandLine);
    if (opens && opened.isEmpty()) {
        ASSERT_TRUE(finishesInTime(opened, "the open"));
    }
    EXPECT_TRUE(answers.allAnswered());

    if (saving) {
        EXPECT_EQ(saved.first().first().toBool(), answer == Answer::Save);
    }
    if (answer != Answer::Save) {
        EXPECT_EQ(treeOf(package), packageBefore);
    }
    EXPECT_EQ(terminated, goesOn && command == Command::Close ? 1 : 0);
    if (command == Command::Logout) {
        EXPECT_EQ(logoutMayEnd, goesOn);
    }
    if (command == Command::CommandLine) {
        // A failed save said why in its alert; the user's Cancel needs no word.
        const HLOpenOutcome heard = opens                       ? HLOpenOutcome::Opened
                                    : answer == Answer::Cancel ? HLOpenOutcome::Cancelled
                                                               : HLOpenOutcome::Refused;
        EXPECT_EQ(answered, std::optional<HLOpenOutcome>(heard));
    }
    const bool replaced = goesOn && command != Command::Close && command != Command::Logout;
    EXPECT_EQ(ctrl.oTimeline() != timeline, replaced);
    if (!goesOn) {
        EXPECT_TRUE(ctrl.window()->isWindowModified());
        EXPECT_EQ(ctrl.strWorkDirectory(), package);
    } else if (command == Command::New) {
        EXPECT_EQ(title(), "Untitled");
    } else if (opens) {
        EXPECT_EQ(ctrl.strWorkDirectory(), other);
        EXPECT_EQ(title(), "Other");
    }
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<Command, Answer>> &row)
{
    return ::testing::PrintToString(std::get<0>(row.param)) + ::testing::PrintToString(std::get<1>(row.param));
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, HLProjectDocumentUnsavedTest,
                         ::testing::Combine(::testing::Values(Command::New, Command::Open, Command::Close,
                                                              Command::CommandLine, Command::Logout),
                                            ::testing::Values(Answer::Save, Answer::SaveFails, Answer::DontSave,
                                                              Answer::Cancel)),
                         rowName);

TEST_F(HLProjectDocumentTest, ProjectsFromOutsideAreCheckedFirst)
{
    // Not a package, or nothing at all: refused before any question, saying which.
    QFile notes(out.file("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    const struct
    {
        QString path;
        QString text;
        QString informativeText;
    } refusals[] = {
        {out.file("notes.txt"), "“notes.txt” is not a project.", "Projects are folders whose names end in “.qlbyprj”."},
        {out.file("Gone"), "“Gone” does not exist.", "There is nothing at “" + out.file("Gone") + "”."},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.path.toStdString());
        AlertAnswers answers({"OK"});
        EXPECT_FALSE(document().tryToOpen(refusal.path));
        ASSERT_EQ(answers.seen().size(), 1);
        EXPECT_EQ(answers.seen()[0].text.toStdString(), refusal.text.toStdString());
        EXPECT_EQ(answers.seen()[0].informativeText.toStdString(), refusal.informativeText.toStdString());
        EXPECT_TRUE(ctrl.window()->isWindowModified());
    }

    // Refused without a question while the busy sheet is up, saying what is under way.
    const QString package = out.file("Trip.qlbyprj");
    QSignalSpy saved(&document(), &HLProjectDocument::saveFinished);
    document().p_saveProjectTo(package);
    EXPECT_TRUE(document().isBusy());
    EXPECT_FALSE(ctrl.window()->close());
    {
        AlertAnswers answers({"OK"});
        EXPECT_FALSE(document().tryToOpen(package));
        ASSERT_EQ(answers.seen().size(), 1);
        EXPECT_EQ(answers.seen()[0].text, QStringLiteral("The project “Trip” cannot be opened now."));
        EXPECT_EQ(answers.seen()[0].informativeText,
                  QStringLiteral("The project is being saved. Try again once that is done."));
    }
    ASSERT_TRUE(finishesInTime(saved, "the save"));

    // A clean project opens at once.
    const auto timeline = ctrl.oTimeline();
    QSignalSpy opened(&document(), &HLProjectDocument::openFinished);
    EXPECT_TRUE(document().tryToOpen(package + "/"));
    ASSERT_TRUE(finishesInTime(opened, "the open"));
    EXPECT_NE(ctrl.oTimeline(), timeline);
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
}

// While an import holds the window no command of the document acts: no panel, no question, no
// save, no open, no export, however it was reached (a menu left open, a call from outside), and
// the project stays as it was. Each document command says why, naming the import.
TEST_F(HLProjectDocumentTest, NoCommandActsWhileTheWindowIsBusy)
{
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(save(package));
    ctrl.setEdited(true);
    const auto timeline = ctrl.oTimeline();
    int panels = 0;
    document().setOpenPanel([&panels](QWidget *) {
        ++panels;
        return QString();
    });
    document().setSavePanel([&panels](QWidget *) {
        ++panels;
        return QString();
    });
    int exports = 0;
    ctrl.blkExportMovie = [&exports](const std::shared_ptr<VETimelineExportMovie> &) { ++exports; };
    // An import whose photo is held until the commands have been tried.
    const QString photo = out.file("photo.png");
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(photo));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ctrl.mediaImport().setFileHook([released](const QString &) { released.wait_for(std::chrono::seconds(60)); });
    ctrl.mediaImport().p_addVideosAndImagesOutTo({photo}, QString());
    ASSERT_TRUE(ctrl.mediaImport().isImporting());

    AlertAnswers answers(QStringList(8, QStringLiteral("Escape"))); // whatever comes is seen, and goes
    QSignalSpy saved(&document(), &HLProjectDocument::saveFinished);
    QSignalSpy opened(&document(), &HLProjectDocument::openFinished);
    std::optional<HLOpenOutcome> outcome;
    const struct
    {
        const char *name;
        std::function<void()> run;
        const char *said; // by the document; none for export
    } commands[] = {
        {"New", [&] { document().p_new(); }, "A new project cannot be started now."},
        {"Open…", [&] { document().p_open(); }, "A project cannot be opened now."},
        {"Save", [&] { document().p_save(); }, "The project cannot be saved now."},
        {"Save As…", [&] { document().p_saveAs(); }, "The project cannot be saved now."},
        {"a save to a place", [&] { document().p_saveProjectTo(out.file("Other.qlbyprj")); },
         "The project cannot be saved now."},
        {"an open of a place", [&] { document().p_openProjectFrom(package); },
         "The project “Trip” cannot be opened now."},
        {"a project from outside",
         [&] { EXPECT_FALSE(document().tryToOpen(package, [&](HLOpenOutcome said) { outcome = said; })); },
         "The project “Trip” cannot be opened now."},
        {"Export…", [&] { ctrl.p_export(); }, nullptr},
    };
    for (const auto &[name, run, said] : commands) {
        SCOPED_TRACE(name);
        const qsizetype before = answers.seen().size();
        run();
        QCoreApplication::processEvents();
        EXPECT_TRUE(document().isBusy());
        if (!said) {
            EXPECT_EQ(answers.seen().size(), before);
            continue;
        }
        ASSERT_EQ(answers.seen().size(), before + 1) << "the command did nothing without a word";
        EXPECT_EQ(answers.seen().last().text, QString::fromUtf8(said));
        EXPECT_TRUE(answers.seen().last().informativeText.startsWith(
            QStringLiteral("Photos and videos are being added to the project.")))
            << answers.seen().last().informativeText.toStdString();
    }
    EXPECT_EQ(panels, 0);
    EXPECT_EQ(exports, 0);
    EXPECT_EQ(outcome, HLOpenOutcome::Refused);
    EXPECT_EQ(saved.count(), 3) << "each refused save is a failed save to whatever waits for it";
    for (const QList<QVariant> &each : saved)
        EXPECT_FALSE(each.first().toBool());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(ctrl.oTimeline(), timeline);
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
    EXPECT_TRUE(ctrl.window()->isWindowModified());
    EXPECT_FALSE(QFileInfo::exists(out.file("Other.qlbyprj")));

    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !document().isBusy(); }, kHangGuardMs));
    ctrl.mediaImport().setFileHook({});
    document().p_saveAs();
    EXPECT_EQ(panels, 1) << "Save As works again once the import is in";
}

// Save As onto an existing project's name replaces that project through the safe swap; it
// never walks into the package and saves a project inside it.
TEST_F(HLProjectDocumentTest, SaveAsOntoAnExistingProjectReplacesItInsteadOfNestingInIt)
{
    const QString package = out.file("MyShow.qlbyprj");
    ASSERT_TRUE(save(package));
    document().p_new(); // another project, empty, saved as the first one's name
    ASSERT_TRUE(ctrl.strWorkDirectory().isEmpty());

    // Declined: the old package stays as it was and nothing is saved.
    const auto before = treeOf(package);
    {
        PanelUser user(out.file("MyShow"), QStringLiteral("Cancel"));
        QSignalSpy finished(&document(), &HLProjectDocument::saveFinished);
        document().p_saveAs();
        EXPECT_EQ(user.alerts(), QStringList{"“MyShow.qlbyprj” already exists. Do you want to replace it?"});
        EXPECT_EQ(user.panelsLeftOpen(), 1);
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(treeOf(package), before);
    }

    // Replaced.
    PanelUser user(out.file("MyShow"), QStringLiteral("Replace"));
    QSignalSpy finished(&document(), &HLProjectDocument::saveFinished);
    document().p_saveAs();
    ASSERT_TRUE(finishesInTime(finished, "the save"));
    EXPECT_EQ(user.panelsLeftOpen(), 0);
    EXPECT_EQ(user.alerts(), QStringList{"“MyShow.qlbyprj” already exists. Do you want to replace it?"});
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
    EXPECT_TRUE(nestedPackages(package).isEmpty()) << qPrintable(nestedPackages(package).join('|'));
    EXPECT_TRUE(HLProjectPackage::read(package).timeline->mtAryItems().isEmpty());
}

// A package is picked, never entered: a double-click on it in the open panel opens it, in
// the save panel names it; a place inside a package is never where a project is saved.
TEST_F(HLProjectDocumentTest, PackagesArePickedAsDocumentsNeverEntered)
{
    const QString package = out.file("MyShow.qlbyprj");
    ASSERT_TRUE(save(package));

    HLPackagePanel opening(ctrl.window(), HLPackagePanel::Open);
    opening.setDirectory(out.path());
    emit opening.directoryEntered(package + "/Images");
    EXPECT_EQ(opening.result(), QDialog::Accepted);
    EXPECT_EQ(opening.chosenPath(), package);

    HLPackagePanel saving(ctrl.window(), HLPackagePanel::Save);
    saving.setDirectory(out.path());
    emit saving.directoryEntered(package);
    EXPECT_EQ(QDir::cleanPath(saving.directory().absolutePath()), QDir::cleanPath(out.path()));
    EXPECT_EQ(saving.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), "MyShow.qlbyprj");
    EXPECT_NE(saving.result(), QDialog::Accepted);

    // A panel that hands back a place inside a package is refused with the reason.
    document().setSavePanel([package](QWidget *) { return package + "/Untitled"; });
    AlertAnswers answers({"OK"});
    QSignalSpy finished(&document(), &HLProjectDocument::saveFinished);
    document().p_saveAs();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.first().first().toBool());
    ASSERT_EQ(answers.seen().size(), 1);
    EXPECT_EQ(answers.seen()[0].informativeText, "A project cannot be saved inside the project “MyShow”.");
    EXPECT_TRUE(nestedPackages(package).isEmpty());
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
}

// The open panel shows projects (packages) as documents: a double-click or Return on one opens
// it without ever walking into it, and only projects are offered.
TEST(HLPackagePanelTest, TheOpenPanelOpensAPackageWithoutEnteringIt)
{
    UserHome home;
    const QString package = home.folder("Documents") + "/MyShow.qlbyprj";
    ASSERT_TRUE(QDir().mkpath(package + "/Images"));
    for (const bool byKey : {false, true}) {
        HLPackagePanel panel(nullptr, HLPackagePanel::Open);
        EXPECT_EQ(panel.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(panel.nameFilters(), QStringList{"Projects (*.qlbyprj)"});
        EXPECT_EQ(QDir::cleanPath(panel.directory().absolutePath()), home.folder("Documents"));
        QSignalSpy entered(&panel, &QFileDialog::directoryEntered);
        panel.show();
        auto *view = panel.findChild<QListView *>(QStringLiteral("listView"));
        ASSERT_TRUE(view);
        QModelIndex item;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                if (view->model()->index(row, 0, root).data().toString() == "MyShow.qlbyprj")
                    item = view->model()->index(row, 0, root);
            return item.isValid();
        }, kHangGuardMs));
        if (byKey) {
            view->setCurrentIndex(item);
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
        }
        EXPECT_EQ(panel.result(), QDialog::Accepted) << byKey;
        EXPECT_EQ(panel.chosenPath(), package) << byKey;
        EXPECT_EQ(entered.count(), 0) << qPrintable(entered.value(0).value(0).toString());
        EXPECT_EQ(QDir::cleanPath(panel.directory().absolutePath()), home.folder("Documents")) << byKey;
    }
}

// The project panels start in Documents, then where each was last used.
TEST(HLPackagePanelTest, ProjectPanelsStartInDocumentsThenWhereTheyWereUsed)
{
    UserHome home;
    const QString shows = home.other("Shows");
    const QString package = shows + "/Trip.qlbyprj";
    ASSERT_TRUE(QDir().mkpath(package));
    for (const HLPackagePanel::Mode mode : {HLPackagePanel::Open, HLPackagePanel::Save}) {
        QStringList started;
        auto run = [&](const QString &typed) {
            ModalWatch<QFileDialog> watch([&](QFileDialog *panel) {
                started << QDir::cleanPath(panel->directory().absolutePath());
                if (typed.isEmpty()) {
                    panel->reject();
                    return;
                }
                panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
                static_cast<QDialog *>(panel)->accept();
            });
            return HLPackagePanel::run(nullptr, mode);
        };
        const QString typed = mode == HLPackagePanel::Open ? package : shows + "/New";
        EXPECT_EQ(run(typed), mode == HLPackagePanel::Open ? package : shows + "/New.qlbyprj");
        run({});
        EXPECT_EQ(started, (QStringList{home.folder("Documents"), shows})) << mode;
    }
}

// Neither project panel deletes, renames or moves what it shows; the save panel makes a new
// folder.
TEST(HLPackagePanelTest, NeitherProjectPanelDeletesWhatItShows)
{
    UserHome home;
    for (const HLPackagePanel::Mode mode : {HLPackagePanel::Open, HLPackagePanel::Save}) {
        SCOPED_TRACE(mode);
        expectPanelKeepsFiles(home.folder("Documents"), "Old Show.qlbyprj", mode == HLPackagePanel::Save,
                              [mode] { HLPackagePanel::run(nullptr, mode); });
    }
}

// The busy sheet of an open has Cancel; Cancel, Escape and Quit on the sheet and the window's
// close each give the open up, and the window stays as it was before it, with no alert.
TEST_F(HLProjectDocumentTest, AnOpenIsGivenUpAndTheWindowStaysAsItWas)
{
    const QString other = out.file("Other.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(original.archivedData(), other));
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(save(package));
    ctrl.setEdited(true);
    const auto timeline = ctrl.oTimeline();

    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    const std::vector<std::pair<const char *, std::function<void()>>> ways = {
        {"Cancel", [&] { busy.cancelButton()->click(); }},
        {"Escape", [&] { QTest::keyClick(busy.window(), Qt::Key_Escape); }},
        {"Quit", [&] { QTest::keyClick(busy.window(), Qt::Key_Q, Qt::ControlModifier); }},
        {"the window's close", [&] { EXPECT_FALSE(ctrl.window()->close()); }},
    };
    for (const auto &[name, giveUp] : ways) {
        SCOPED_TRACE(name);
        AlertAnswers answers(QStringList{});
        QSignalSpy finished(&document(), &HLProjectDocument::openFinished);
        document().p_openProjectFrom(other);
        // The sheet is up, and the read's end waits for the window's thread.
        ASSERT_TRUE(document().isBusy());
        ASSERT_TRUE(busy.cancelButton());
        EXPECT_FALSE(busy.cancelButton()->isHidden());
        giveUp();
        ASSERT_TRUE(finishesInTime(finished, "the open"));
        EXPECT_FALSE(finished.first().first().toBool());
        EXPECT_TRUE(answers.seen().empty());
        EXPECT_EQ(ctrl.oTimeline(), timeline);
        EXPECT_EQ(ctrl.strWorkDirectory(), package);
        EXPECT_TRUE(ctrl.window()->isWindowModified());
        EXPECT_EQ(terminated, 0);
        EXPECT_FALSE(document().isBusy());
    }

    // A save shows no Cancel: it runs to its end.
    QSignalSpy saved(&document(), &HLProjectDocument::saveFinished);
    document().p_saveProjectTo(package);
    ASSERT_TRUE(document().isBusy());
    EXPECT_TRUE(busy.cancelButton()->isHidden());
    ASSERT_TRUE(finishesInTime(saved, "the save"));
    EXPECT_TRUE(saved.first().first().toBool());
    // And an open left alone still opens.
    EXPECT_TRUE(open(other));
    EXPECT_EQ(ctrl.strWorkDirectory(), other);
}

// The open's result and the sheet's end are one step: as the sheet goes down, the project read
// is in already, so a close then finds the open over. The sheet's close presses no Cancel, which
// would cancel nothing, and a close of the window closes it instead of giving up an open whose
// sheet is gone.
TEST_F(HLProjectDocumentTest, ACloseAsTheOpensSheetGoesDownFindsTheOpenOver)
{
    const QString other = out.file("Other.qlbyprj");
    ASSERT_NO_THROW(HLProjectPackage::write(original.archivedData(), other));
    HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
    const struct
    {
        const char *name;
        std::function<void()> close;
        int terminates;
    } closes[] = {
        {"the sheet's close", [&] { busy.window()->close(); }, 0},
        {"the window's close", [&] { ctrl.window()->close(); }, 1},
    };
    for (const auto &row : closes) {
        SCOPED_TRACE(row.name);
        const auto before = ctrl.oTimeline();
        const int terminatedBefore = terminated;
        int downs = 0;
        bool inAsItWentDown = false;
        bool busyAsItWentDown = true;
        const QMetaObject::Connection freed =
            QObject::connect(&HLWindowBusy::of(ctrl.window()), &HLWindowBusy::freed, [&] {
                ++downs;
                inAsItWentDown = ctrl.oTimeline() != before;
                busyAsItWentDown = document().isBusy();
                row.close();
            });
        AlertAnswers answers(QStringList{});
        QSignalSpy finished(&document(), &HLProjectDocument::openFinished);
        document().p_openProjectFrom(other);
        ASSERT_TRUE(busy.cancelButton());
        int pressed = 0;
        const QMetaObject::Connection pressing =
            QObject::connect(busy.cancelButton(), &QPushButton::clicked, [&] { ++pressed; });
        ASSERT_TRUE(finishesInTime(finished, "the open"));
        QObject::disconnect(freed);
        QObject::disconnect(pressing);
        EXPECT_EQ(downs, 1);
        EXPECT_TRUE(inAsItWentDown);
        EXPECT_FALSE(busyAsItWentDown);
        EXPECT_TRUE(finished.first().first().toBool());
        EXPECT_TRUE(ctrl.oTimeline() != before) << "the project read is in";
        EXPECT_EQ(ctrl.strWorkDirectory(), other);
        EXPECT_EQ(pressed, 0);
        EXPECT_EQ(terminated, terminatedBefore + row.terminates);
        EXPECT_TRUE(answers.seen().empty());
    }
}

// A project is named as it is named in its alerts and in the window's title, however much its
// name looks like markup or holds the title's edited mark.
TEST_F(HLProjectDocumentTest, AProjectIsNamedAsItIsNamed)
{
    ASSERT_TRUE(QFile(out.file("file")).open(QIODevice::WriteOnly));
    const QStringList names = hostileNames() << QStringLiteral("Trip [*] 2");
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        AlertAnswers answers({"OK", "OK"});
        // Saved where a file stands for its folder: refused.
        EXPECT_FALSE(save(out.file("file/" + name + ".qlbyprj")));
        // Not a project: refused.
        const QString notes = out.file(name + ".txt");
        ASSERT_TRUE(QFile(notes).open(QIODevice::WriteOnly));
        EXPECT_FALSE(document().tryToOpen(notes));
        ASSERT_EQ(answers.seen().size(), 2);
        EXPECT_TRUE(answers.seen()[0].shown.startsWith("The project “" + name + "” could not be saved.\n"))
            << answers.seen()[0].shown.toStdString();
        EXPECT_TRUE(answers.seen()[1].shown.startsWith("“" + name + ".txt” is not a project.\n"))
            << answers.seen()[1].shown.toStdString();

        ASSERT_TRUE(save(out.file(name + ".qlbyprj")));
        ctrl.window()->winId(); // the title reaches the window system
        EXPECT_EQ(ctrl.window()->windowHandle()->title().toStdString(), name.toStdString());
        EXPECT_EQ(title(), name);
    }
}

// A name too long to be saved is said shortened in the middle, its start and end kept: no word
// of the alert runs past its edge, and its reason does not say again that nothing was saved.
TEST_F(HLProjectDocumentTest, AnAlertShortensALongNameInTheMiddle)
{
    const QString name(125, QChar(0xE9)); // "é" × 125: with ".qlbyprj", 258 bytes
    QStringList past;
    AlertAnswers answers({{"OK", {}, [&](QMessageBox *alert) { past = overflowing(*alert); }}});
    EXPECT_FALSE(save(out.file(name + ".qlbyprj")));
    ASSERT_EQ(answers.seen().size(), 1);
    EXPECT_TRUE(past.isEmpty()) << past.join(" | ").toStdString();
    const QString shown = name.first(20) + QChar(0x2026) + name.first(19);
    EXPECT_EQ(answers.seen()[0].text, "The project “" + shown + "” could not be saved.");
    const QString reason = answers.seen()[0].informativeText;
    EXPECT_TRUE(reason.contains(name.first(20) + QChar(0x2026))) << reason.toStdString();
    EXPECT_FALSE(reason.contains("could not be saved")) << reason.toStdString();
}

// A save the system refused says why and what to do about it, by the reason: a full disk asks
// for room, a read-only disk or a folder that allows no changes for another folder.
TEST_F(HLProjectDocumentTest, ARefusedSaveAdvisesByItsCause)
{
    const struct
    {
        int error;
        const char *advice;
    } cases[] = {
        {ENOSPC, "Make room on its disk and save again, or choose another folder to save it in."},
        {EROFS, "Its disk is read-only: choose another folder to save it in."},
        {EACCES, "Its folder does not allow changes: choose another folder to save it in."},
    };
    for (const auto &c : cases) {
        const QString reason = QString::fromLocal8Bit(std::strerror(c.error));
        SCOPED_TRACE(reason.toStdString());
        HLProjectPackage::WriteHooks hooks;
        hooks.copyFolder = [&](const QString &, const QString &, QString *said, int *error) {
            *said = reason;
            *error = c.error;
            return false;
        };
        document().setWriteHooks(hooks);
        AlertAnswers answers({"OK"});
        EXPECT_FALSE(save(out.file("Trip.qlbyprj")));
        ASSERT_EQ(answers.seen().size(), 1);
        const QString said = answers.seen()[0].informativeText;
        EXPECT_TRUE(said.endsWith(reason + ". " + c.advice)) << said.toStdString();
    }
}

// An open that mended many things says so in a line for each kind, with its count, and keeps
// every note in its details: its alert fits the screen however many there are.
TEST_F(HLProjectDocumentTest, AnOpenWithManyNotesSaysThemInAFewLines)
{
    constexpr int kItems = 300;
    const auto photo = TestProject::importPhoto(media, QColor(90, 90, 90));
    ASSERT_TRUE(photo);
    ctrl.gate().perform(HLChange::None, [&] {
        ctrl.oTimeline()->addOutTo(HLTimelineItem::ResourceItems(2 * kItems, photo), QString());
    });
    const QString package = out.file("Many.qlbyprj");
    ASSERT_TRUE(save(package));
    // Each slideshow item names a template of its own that this program lacks, and its
    // picture is damaged: one note each.
    QFile data(package + "/ProjectData");
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    int named = 0;
    const QByteArray edited = HostileArchive::withGoneTemplatesOfDamagedPictures(data.readAll(), &named);
    data.close();
    ASSERT_GE(named, kItems);
    ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
    data.write(edited);
    data.close();

    QSize size;
    QString details;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    AlertAnswers answers({{"OK", {}, [&](QMessageBox *alert) {
                               size = alert->sizeHint().expandedTo(alert->size());
                               details = alert->detailedText();
                           }}});
    ASSERT_TRUE(open(package));
    ASSERT_EQ(answers.seen().size(), 1);
    EXPECT_EQ(answers.seen()[0].text, "The project “Many” was opened.");
    const QString said = answers.seen()[0].informativeText;
    EXPECT_LE(size.height(), screen.height()) << said.size() << " characters";
    EXPECT_LE(size.width(), screen.width());
    EXPECT_LE(said.count('\n'), 4) << said.left(2000).toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("%1 others").arg(named - 1))) << said.left(2000).toStdString();
    QStringList missing;
    for (int i = 1; i <= named; ++i) {
        if (!details.contains(QStringLiteral("“Gone %1”").arg(i)))
            missing << QString::number(i);
    }
    EXPECT_TRUE(missing.isEmpty()) << "not in the details: " << missing.join(", ").toStdString();
}

} // namespace

#include "app/HLSingleInstance.h"

#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLMediaImport.h"
#include "SourceHL/Control/HLProgressWndCtrl.h"
#include "SourceHL/Control/HLProjectDocument.h"
#include "SourceHL/Control/HLWindowBusy.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "app/AppDelegate.h"
#include "tests/app/HandOver.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/FinishWait.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/PlistBytes.h"
#include "tests/support/TestFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using namespace HandOverTest;

// Whether the document saved its project to package.
bool saves(HLProjectDocument &document, const QString &package)
{
    QSignalSpy saved(&document, &HLProjectDocument::saveFinished);
    document.p_saveProjectTo(package);
    return finishesInTime(saved, "the save") && saved.first().first().toBool();
}

// Writes count small photos of different colours into out.
QStringList writePhotos(const TestFolder &out, int count)
{
    QStringList photos;
    for (int i = 0; i < count; ++i) {
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 90, 200, 200));
        photos << out.file(QStringLiteral("photo%1.png").arg(i));
        if (!photo.save(photos.last()))
            ADD_FAILURE() << "cannot write " << photos.last().toStdString();
    }
    return photos;
}

// Holds each file of an import until released (at the latest when it goes).
class HeldImport
{
public:
    explicit HeldImport(HLMediaImport &import) : m_import(import)
    {
        m_import.setFileHook([this](const QString &) {
            std::unique_lock guard(m_lock);
            m_changed.wait_for(guard, std::chrono::seconds(60), [this] { return m_released; });
        });
    }
    ~HeldImport()
    {
        release();
        m_import.setFileHook({});
    }
    HeldImport(const HeldImport &) = delete;
    HeldImport &operator=(const HeldImport &) = delete;

    void release()
    {
        std::lock_guard guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    HLMediaImport &m_import;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false;
};

TEST(HLSingleInstance, ASecondLaunchHandsItsProjectToTheFirstAndHearsWhetherItWasTaken)
{
    const QString name = uniqueName();
    EXPECT_EQ(HLSingleInstance::handOver(name, QStringLiteral("/nobody/listens.qlbyprj")), HandOver::NoProgram);

    QStringList received;
    HLSingleInstance::Answer later;
    HLSingleInstance first;
    ASSERT_TRUE(first.listen(name, [&](const QString &path, const HLSingleInstance::Answer &answer) {
        received << path;
        if (path.endsWith(QStringLiteral(".later")))
            later = answer; // the outcome of an open still to come
        else
            answer(path.endsWith(QStringLiteral(".txt")) ? HLOpenOutcome::Refused : HLOpenOutcome::Opened);
    }));
    EXPECT_EQ(handOverBeside(name, QStringLiteral("/home/me/Trip.qlbyprj")), HandOver::Taken);
    EXPECT_EQ(handOverBeside(name, QStringLiteral("/home/me/notes.txt")), HandOver::Refused);

    // The second launch waits for an outcome that comes later, and hears it.
    const std::pair<HLOpenOutcome, HandOver> outcomes[] = {{HLOpenOutcome::Refused, HandOver::Refused},
                                                           {HLOpenOutcome::Cancelled, HandOver::Cancelled},
                                                           {HLOpenOutcome::Opened, HandOver::Taken}};
    for (const auto &[outcome, heard] : outcomes) {
        const auto handed = startHandOver(name, "/a.later");
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(later); }, int(kFinishDeadline.count())))
            << "the path was never received";
        EXPECT_NE(handed.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
        std::exchange(later, {})(outcome);
        EXPECT_EQ(handOverResult(handed), heard);
    }
    const QStringList expected{"/home/me/Trip.qlbyprj", "/home/me/notes.txt", "/a.later", "/a.later", "/a.later"};
    EXPECT_EQ(received, expected);

    // A third program does not take the name from a running one.
    HLSingleInstance third;
    EXPECT_FALSE(third.listen(name, {}));

    // A program that ends before it says what came of the project.
    const QString endingName = name + QStringLiteral("-ending");
    auto ending = std::make_unique<HLSingleInstance>();
    bool reached = false;
    ASSERT_TRUE(ending->listen(endingName, [&](const QString &, const HLSingleInstance::Answer &) { reached = true; }));
    const auto handed = startHandOver(endingName, "/a.qlbyprj");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached; }, int(kFinishDeadline.count())));
    ending.reset();
    EXPECT_EQ(handOverResult(handed), HandOver::Unanswered);
}

// What a second launch prints when its project was not opened: only for a refusal does it
// send the user to the window, which says nothing after the user's own Cancel.
TEST(HLSingleInstance, ASecondLaunchSaysWhatKeptItsProjectOut)
{
    const QString path = QStringLiteral("/home/me/Trip.qlbyprj");
    const std::pair<HandOver, const char *> cases[] = {
        {HandOver::Refused, "the running program did not open /home/me/Trip.qlbyprj; its window says why"},
        {HandOver::Cancelled, "the running program did not open /home/me/Trip.qlbyprj: it was cancelled in its window"},
        {HandOver::Unanswered, "the running program ended before it opened /home/me/Trip.qlbyprj"},
        {HandOver::Taken, ""},
        {HandOver::NoProgram, ""},
    };
    for (const auto &[outcome, said] : cases)
        EXPECT_EQ(HLSingleInstance::messageOf(outcome, path), QString::fromUtf8(said)) << int(outcome);
}

// A project handed over while a dialog is up waits for it to close and is then opened; the
// second launch hears it was taken. What the window does not open (no project, a damaged
// one) is refused, and the window says why.
TEST(HLSingleInstance, AProjectHandedOverWhileADialogIsUpOpensWhenItCloses)
{
    QCoreApplication::setApplicationName(QStringLiteral("slideshow-test-hand-over"));
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    HLMainWndCtrl &ctrl = delegate.wCtrlMain();
    HLProjectDocument &document = ctrl.document();
    TestFolder out;
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(saves(document, package));
    document.p_new();
    ASSERT_TRUE(ctrl.strWorkDirectory().isEmpty());

    const QString name = uniqueName();
    HLSingleInstance first;
    int handedOver = 0;
    ASSERT_TRUE(first.listen(name, [&](const QString &path, const HLSingleInstance::Answer &answer) {
        ++handedOver;
        delegate.applicationOpenFile(path, answer);
    }));

    QSignalSpy opened(&document, &HLProjectDocument::openFinished);
    QMessageBox dialog(QMessageBox::Information, QStringLiteral("Busy"), QStringLiteral("A dialog"), QMessageBox::Ok,
                       ctrl.window());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.open();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    const auto handed = startHandOver(name, package);
    // Once the project has reached the window and what that posted has run, no open has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver == 1; }, int(kFinishDeadline.count())));
    QCoreApplication::processEvents();
    EXPECT_FALSE(HLWindowBusy::of(ctrl.window()).isBusy()) << "an open began under the dialog";
    EXPECT_EQ(opened.count(), 0); // not under the dialog
    EXPECT_TRUE(ctrl.strWorkDirectory().isEmpty());

    dialog.accept();
    EXPECT_EQ(handOverResult(handed), HandOver::Taken);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_TRUE(opened.first().first().toBool());
    EXPECT_EQ(ctrl.strWorkDirectory(), package);

    // Not a project: refused, and the window says why once it is free.
    QFile notes(out.file("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    QString said;
    QString why;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            said = alert->text();
            why = alert->informativeText();
            alert->accept();
        }
    });
    answer.start(1);
    EXPECT_EQ(handOverBeside(name, out.file("notes.txt")), HandOver::Refused);
    EXPECT_EQ(said, "“notes.txt” is not a project.");
    EXPECT_EQ(ctrl.strWorkDirectory(), package);

    // A package the window refuses once it has read it.
    const QString damaged = out.file("Damaged.qlbyprj");
    ASSERT_TRUE(QDir().mkpath(damaged));
    QFile data(damaged + "/ProjectData");
    ASSERT_TRUE(data.open(QIODevice::WriteOnly) && data.write("bplist00 damaged") > 0);
    data.close();
    said.clear();
    EXPECT_EQ(handOverBeside(name, damaged), HandOver::Refused);
    EXPECT_EQ(said, "The project could not be opened.");
    EXPECT_TRUE(why.contains("its data is damaged")) << why.toStdString();
    EXPECT_EQ(ctrl.strWorkDirectory(), package);

    // One a newer program saved is refused too, and the window says so, not that it is damaged.
    const QString newer = out.file("Newer.qlbyprj");
    ASSERT_TRUE(QDir().mkpath(newer));
    QFile saved(package + "/ProjectData");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    ASSERT_NE(root, nullptr);
    plist_dict_set_item(root, "$version", plist_new_uint(3));
    QFile newerData(newer + "/ProjectData");
    ASSERT_TRUE(newerData.open(QIODevice::WriteOnly) && newerData.write(binaryPlistOf(root)) > 0);
    newerData.close();
    said.clear();
    EXPECT_EQ(handOverBeside(name, newer), HandOver::Refused);
    EXPECT_EQ(said, "The project could not be opened.");
    EXPECT_EQ(why.toStdString(), "The project “Newer” cannot be opened: it was saved by a newer version of this "
                                 "program, and this version cannot open it.");
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
    answer.stop();

    // Kept out by the user's Cancel of the unsaved-changes question: the window says nothing
    // more, and the second launch hears the Cancel, not a refusal.
    QTest::mouseClick(ctrl.window()->btnAddText, Qt::LeftButton);
    ASSERT_TRUE(ctrl.window()->isWindowModified());
    {
        AlertAnswers answers({"Cancel"});
        EXPECT_EQ(handOverBeside(name, package), HandOver::Cancelled);
        EXPECT_TRUE(answers.allAnswered());
        EXPECT_EQ(answers.seen().size(), 1); // the question alone
    }
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
    EXPECT_TRUE(ctrl.window()->isWindowModified());
}

// An import holds the window from its start until its photos are in: a project handed over
// meanwhile waits for it, no open starts under it, and then the question about the unsaved
// changes comes as usual; "Save" keeps the photos in the project that had them.
TEST(HLSingleInstance, AProjectHandedOverDuringAnImportOpensOnceItsPhotosAreIn)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    HLMainWndCtrl &ctrl = delegate.wCtrlMain();
    HLProjectDocument &document = ctrl.document();
    TestFolder out;
    const QString first = out.file("First.qlbyprj");
    const QString second = out.file("Second.qlbyprj");
    ASSERT_TRUE(saves(document, second));
    ASSERT_TRUE(saves(document, first));
    const QStringList photos = writePhotos(out, 3);
    // The import's first file is held until the test lets it go.
    HeldImport held(ctrl.mediaImport());
    ctrl.mediaImport().p_addVideosAndImagesOutTo(photos, QString());

    const QString name = uniqueName();
    HLSingleInstance instance;
    bool received = false;
    ASSERT_TRUE(instance.listen(name, [&](const QString &path, const HLSingleInstance::Answer &answer) {
        received = true;
        delegate.applicationOpenFile(path, answer);
    }));
    QSignalSpy opened(&document, &HLProjectDocument::openFinished);
    AlertAnswers answers({"Save"});
    const auto handed = startHandOver(name, second);
    const bool arrived = QTest::qWaitFor([&] { return received; }, int(kFinishDeadline.count()));
    // What the window does with the project runs from the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const HLSheet *openSheet = HLBusyWndCtrl::sharedBusyWndCtrl().window();
    EXPECT_FALSE(openSheet && openSheet->isVisible()) << "an open started under the import";
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(answers.seen().empty()) << answers.said().toStdString();
    held.release();
    ASSERT_TRUE(arrived) << "the project was never handed over";

    // The window free again wakes the project waiting for it: the question comes at once.
    const HLSheet *importSheet = HLProgressWndCtrl::sharedProgressWndCtrl().window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ctrl.mediaImport().isImporting() && !importSheet->isVisible(); },
                                int(kFinishDeadline.count())));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.seen().size(), 1) << "the project handed over still waits";
    EXPECT_EQ(handOverResult(handed), HandOver::Taken);
    EXPECT_TRUE(answers.seen()[0].informativeText.startsWith("Do you want to save changes"));
    EXPECT_EQ(ctrl.strWorkDirectory(), second);
    EXPECT_EQ(HLProjectPackage::read(first).resourceItems().size(), 3) << "the photos were lost";
}

// A project handed over while Add Media's panel is up waits for the import of the files chosen
// there, as for any import: the question about unsaved changes comes once the photos are in,
// and its Save keeps them in the project that had them before the other one opens.
TEST(HLSingleInstance, AProjectHandedOverWhileTheAddPanelIsUpWaitsForTheImportChosenThere)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    HLMainWndCtrl &ctrl = delegate.wCtrlMain();
    HLProjectDocument &document = ctrl.document();
    TestFolder out;
    const QString first = out.file("First.qlbyprj");
    const QString second = out.file("Second.qlbyprj");
    ASSERT_TRUE(saves(document, second));
    ASSERT_TRUE(saves(document, first));
    QTest::mouseClick(ctrl.window()->btnAddText, Qt::LeftButton);
    ASSERT_TRUE(ctrl.window()->isWindowModified());
    const QStringList photos = writePhotos(out, 2);
    // The import's files are held until the test has seen what came while they were.
    HeldImport held(ctrl.mediaImport());

    std::optional<HLOpenOutcome> outcome;
    ModalWatch<QFileDialog> panel([&](QFileDialog *shown) {
        delegate.applicationOpenFile(second, [&](HLOpenOutcome said) { outcome = said; });
        shown->findChild<QLineEdit *>()->setText(QStringLiteral("\"%1\" \"%2\"").arg(photos[0], photos[1]));
        static_cast<QDialog *>(shown)->accept();
    });
    AlertAnswers answers({"Save"});
    QTest::mouseClick(ctrl.window()->btnAddMedia, Qt::LeftButton);
    ASSERT_TRUE(panel.answered());
    // What the window does once the panel has gone runs from the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ctrl.mediaImport().isImporting()) << "the files chosen in the panel were not taken first";
    EXPECT_TRUE(answers.seen().empty()) << "a question came under the import: " << answers.said().toStdString();
    EXPECT_FALSE(outcome.has_value());
    held.release();

    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, int(kFinishDeadline.count())));
    EXPECT_EQ(outcome, HLOpenOutcome::Opened);
    ASSERT_EQ(answers.seen().size(), 1) << answers.said().toStdString();
    EXPECT_TRUE(answers.seen()[0].informativeText.startsWith("Do you want to save changes"));
    EXPECT_EQ(ctrl.strWorkDirectory(), second);
    EXPECT_EQ(HLProjectPackage::read(first).resourceItems().size(), 2) << "the photos were not saved";
}

// A project handed over while another window has the keyboard opens with its window brought to
// the front, where the user sees what came of it.
TEST(HLSingleInstance, AProjectHandedOverBringsItsWindowToTheFront)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    HLMainWndCtrl &ctrl = delegate.wCtrlMain();
    TestFolder out;
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(saves(ctrl.document(), package));
    ctrl.document().p_new();
    const QString name = uniqueName();
    HLSingleInstance instance;
    ASSERT_TRUE(instance.listen(name, [&](const QString &path, const HLSingleInstance::Answer &answer) {
        delegate.applicationOpenFile(path, answer);
    }));
    // Another program's window, as far as the window system of the test goes.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    EXPECT_EQ(handOverBeside(name, package), HandOver::Taken);
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
    EXPECT_TRUE(QTest::qWaitForWindowActive(ctrl.window())) << "the window did not come to the front";
}

// A hand-over that has to wait for a panel leaves the keyboard in the panel, so that the user's
// Return still answers it; the window comes to the front once it takes the project. A launch
// with no project, which only raises the window, leaves the keyboard in the panel too.
TEST(HLSingleInstance, AProjectHandedOverWhileAPanelIsUpLeavesTheKeyboardInThePanel)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    HLMainWndCtrl &ctrl = delegate.wCtrlMain();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ctrl.window()));
    TestFolder out;
    const QString package = out.file("Trip.qlbyprj");
    ASSERT_TRUE(saves(ctrl.document(), package));
    ctrl.document().p_new();
    for (const QString &path : {QString(), package}) {
        SCOPED_TRACE(path.isEmpty() ? "no project" : "a project");
        std::optional<HLOpenOutcome> outcome;
        QWidget *active = nullptr;
        ModalWatch<QFileDialog> panel([&](QFileDialog *shown) {
            if (!QTest::qWaitForWindowActive(shown)) {
                ADD_FAILURE() << "the panel never had the keyboard";
            }
            delegate.applicationOpenFile(path, [&](HLOpenOutcome said) { outcome = said; });
            QCoreApplication::processEvents(); // the window system's activations
            active = QApplication::activeWindow();
            EXPECT_EQ(active, shown) << "the keyboard went to "
                                     << (active ? active->metaObject()->className() : "none");
            shown->reject();
        });
        QTest::mouseClick(ctrl.window()->btnAddMedia, Qt::LeftButton);
        ASSERT_TRUE(panel.answered());
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, int(kFinishDeadline.count())));
        EXPECT_EQ(outcome, HLOpenOutcome::Opened);
        if (!path.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(ctrl.window())) << "the window did not come to the front";
        }
    }
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
}

} // namespace

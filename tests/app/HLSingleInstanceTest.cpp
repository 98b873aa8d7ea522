#include "app/HLSingleInstance.h"

#include "SourceHL/Control/HLMainWindow.h"
#include "SourceHL/Control/HLMainWndCtrl.h"
#include "SourceHL/Control/HLProjectDocument.h"
#include "app/AppDelegate.h"
#include "tests/support/TestFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

namespace {

QString uniqueName()
{
    return QStringLiteral("slideshow-test-%1").arg(QCoreApplication::applicationPid());
}

// The handing program blocks on the socket, so it runs beside the event loop of the one that listens.
HLSingleInstance::HandOver handOverBeside(const QString &name, const QString &path)
{
    auto handed = std::async(std::launch::async, [name, path] { return HLSingleInstance::handOver(name, path); });
    while (handed.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return handed.get();
}

using HandOver = HLSingleInstance::HandOver;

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
            answer(!path.endsWith(QStringLiteral(".txt")));
    }));
    EXPECT_EQ(handOverBeside(name, QStringLiteral("/home/me/Trip.qlbyprj")), HandOver::Taken);
    EXPECT_EQ(handOverBeside(name, QStringLiteral("/home/me/notes.txt")), HandOver::Refused);

    // The second launch waits for an outcome that comes later, and hears it.
    for (const bool opened : {false, true}) {
        auto handed = std::async(std::launch::async, [name] { return HLSingleInstance::handOver(name, "/a.later"); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(later); }, 60000)) << "the path was never received";
        EXPECT_NE(handed.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
        std::exchange(later, {})(opened);
        while (handed.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            QCoreApplication::processEvents();
        EXPECT_EQ(handed.get(), opened ? HandOver::Taken : HandOver::Refused);
    }
    const QStringList expected{"/home/me/Trip.qlbyprj", "/home/me/notes.txt", "/a.later", "/a.later"};
    EXPECT_EQ(received, expected);

    // A third program does not take the name from a running one.
    HLSingleInstance third;
    EXPECT_FALSE(third.listen(name, {}));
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
    {
        QSignalSpy saved(&document, &HLProjectDocument::saveFinished);
        document.p_saveProjectTo(package);
        ASSERT_TRUE(saved.wait(60000));
        ASSERT_TRUE(saved.first().first().toBool());
    }
    document.p_new();
    ASSERT_TRUE(ctrl.strWorkDirectory().isEmpty());

    const QString name = uniqueName();
    HLSingleInstance first;
    ASSERT_TRUE(first.listen(name, [&](const QString &path, const HLSingleInstance::Answer &answer) {
        delegate.applicationOpenFile(path, answer);
    }));

    QSignalSpy opened(&document, &HLProjectDocument::openFinished);
    QMessageBox dialog(QMessageBox::Information, QStringLiteral("Busy"), QStringLiteral("A dialog"), QMessageBox::Ok,
                       ctrl.window());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.open();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    auto handed = std::async(std::launch::async, [name, package] { return HLSingleInstance::handOver(name, package); });
    QTest::qWait(50);
    EXPECT_EQ(opened.count(), 0); // not under the dialog
    EXPECT_TRUE(ctrl.strWorkDirectory().isEmpty());

    dialog.accept();
    while (handed.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(handed.get(), HandOver::Taken);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_TRUE(opened.first().first().toBool());
    EXPECT_EQ(ctrl.strWorkDirectory(), package);

    // Not a project: refused, and the window says why once it is free.
    QString said;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            said = alert->text();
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
    EXPECT_EQ(ctrl.strWorkDirectory(), package);
}

} // namespace

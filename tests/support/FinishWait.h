#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <chrono>

#include <gtest/gtest.h>

// The deadline of every test's wait for a save or an open (or another job that ends in a
// signal): far past what a busy machine takes, far below the test runner's own timeout.
inline constexpr std::chrono::milliseconds kFinishDeadline{60000};

// Waits until finished (a spy on the finish signal) holds a signal, at most until the deadline,
// and fails saying what did not finish. A modal window left up meanwhile (an alert nobody
// answers would keep the wait from ever returning) is closed at the deadline and named.
inline ::testing::AssertionResult finishesInTime(QSignalSpy &finished, const QString &what,
                                                 std::chrono::milliseconds deadline = kFinishDeadline)
{
    bool late = false;
    QStringList leftUp;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&leftUp] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        const auto *alert = qobject_cast<QMessageBox *>(modal);
        leftUp << QStringLiteral("“%1”").arg(alert ? alert->text() : modal->windowTitle());
        modal->close();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&late, &closer] {
        late = true;
        closer.start();
    });
    timer.start(deadline);
    // The timers run inside a modal window's own loop too, so the wait ends whatever is up.
    while (finished.isEmpty() && !late)
        QTest::qWait(1);
    closer.stop();
    if (!finished.isEmpty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure()
                   << what.toStdString() << " did not finish within " << double(deadline.count()) / 1000 << " s";
    if (!leftUp.isEmpty())
        failure << "; left up: " << leftUp.join(QStringLiteral(", ")).toStdString();
    return failure;
}

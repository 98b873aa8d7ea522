#pragma once

#include "SourceHL/Control/HLOpenOutcome.h"

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// One running program per user: a second launch hands the project it was given (or nothing,
// to bring the window forward) to the running one over a local socket and ends, its exit
// saying whether the running one opened the project. The running one says at once that it
// has the path, and later whether the project was opened, so the second launch waits for
// the open's outcome (questions, a save first) without mistaking a slow answer for no program.
class HLSingleInstance : public QObject
{
    Q_OBJECT
public:
    // Told once what came of the project handed over (an empty path: the window came forward,
    // which is Opened).
    using Answer = std::function<void(HLOpenOutcome outcome)>;
    // Called on the main thread with each path handed over; answers later, or at once. It
    // must not wait for the user.
    using Receiver = std::function<void(const QString &path, Answer answer)>;
    // Unanswered: the running program ended before it said what came of the project.
    enum class HandOver { NoProgram, Taken, Refused, Cancelled, Unanswered };

    // The socket's path: in the user's runtime folder, so two users never reach each other's program.
    static QString serverName();
    // Hands path to the program listening under name and waits for the outcome of its open:
    // NoProgram when none answers.
    static HandOver handOver(const QString &name, const QString &path);
    // What a second launch says when the project it handed over was not opened (empty when it
    // was, or when no program took it).
    static QString messageOf(HandOver outcome, const QString &path);

    explicit HLSingleInstance(QObject *parent = nullptr);
    ~HLSingleInstance() override;
    // Listens under name; each path handed over is given to receiver on the main thread, and
    // the handing program is told its answer.
    // A socket left by a program that is gone is taken over; false when another program
    // answers under the name or listening fails.
    bool listen(const QString &name, Receiver receiver);

private:
    void p_accept();

    QLocalServer *m_server = nullptr;
    Receiver m_receiver;
};

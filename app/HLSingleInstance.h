#pragma once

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
    // Told once whether the project handed over was opened (an empty path: the window came forward).
    using Answer = std::function<void(bool taken)>;
    // Called on the main thread with each path handed over; answers later, or at once. It
    // must not wait for the user.
    using Receiver = std::function<void(const QString &path, Answer answer)>;
    enum class HandOver { NoProgram, Taken, Refused };

    // The socket's path: in the user's runtime folder, so two users never reach each other's program.
    static QString serverName();
    // Hands path to the program listening under name and waits for the outcome of its open:
    // NoProgram when none answers, Refused when it ends without saying it was opened.
    static HandOver handOver(const QString &name, const QString &path);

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

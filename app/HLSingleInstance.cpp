#include "app/HLSingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace {

constexpr int kWaitMs = 2000;
const QByteArray kReceived = "received\n"; // the outcome follows
const QByteArray kTaken = "taken\n";
const QByteArray kRefused = "refused\n";
const QByteArray kCancelled = "cancelled\n";

QByteArray lineOf(HLOpenOutcome outcome)
{
    switch (outcome) {
    case HLOpenOutcome::Opened:
        return kTaken;
    case HLOpenOutcome::Cancelled:
        return kCancelled;
    case HLOpenOutcome::Refused:
        break;
    }
    return kRefused;
}
constexpr qint64 kMaximumPathBytes = 64 * 1024;

} // namespace

QString HLSingleInstance::serverName()
{
    // In the user's own runtime folder (mode 0700): a name in the shared temporary folder could
    // be taken first by another user, who would then receive the projects handed over.
    const QDir runtime(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    return runtime.filePath(QStringLiteral("slideshow.socket"));
}

HLSingleInstance::HandOver HLSingleInstance::handOver(const QString &name, const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kWaitMs))
        return HandOver::NoProgram;
    socket.write(path.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kWaitMs))
        return HandOver::NoProgram;
    // The first line comes at once from a program that runs; the outcome may wait for the user.
    int limit = kWaitMs;
    for (;;) {
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(limit))
                return limit < 0 ? HandOver::Unanswered : HandOver::NoProgram;
        }
        const QByteArray line = socket.readLine();
        if (line == kTaken)
            return HandOver::Taken;
        if (line == kCancelled)
            return HandOver::Cancelled;
        if (line != kReceived)
            return HandOver::Refused;
        limit = -1;
    }
}

QString HLSingleInstance::messageOf(HandOver outcome, const QString &path)
{
    switch (outcome) {
    case HandOver::NoProgram:
    case HandOver::Taken:
        break;
    case HandOver::Refused:
        return QStringLiteral("the running program did not open %1; its window says why").arg(path);
    case HandOver::Cancelled:
        return QStringLiteral("the running program did not open %1: it was cancelled in its window").arg(path);
    case HandOver::Unanswered:
        return QStringLiteral("the running program ended before it opened %1").arg(path);
    }
    return {};
}

HLSingleInstance::HLSingleInstance(QObject *parent) : QObject(parent) {}

HLSingleInstance::~HLSingleInstance() = default;

bool HLSingleInstance::listen(const QString &name, Receiver receiver)
{
    m_receiver = std::move(receiver);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HLSingleInstance::p_accept);
    // Listening would take the name over (the socket is made aside and renamed into place),
    // so a program that answers under it keeps it.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kWaitMs))
        return false;
    QLocalServer::removeServer(name); // a socket left by a program that is gone
    return m_server->listen(name);
}

void HLSingleInstance::p_accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaximumPathBytes)
                    socket->abort();
                return;
            }
            const QString path = QString::fromUtf8(socket->readLine()).chopped(1);
            socket->write(kReceived);
            socket->flush();
            // Outside the socket's own signal; the answer says what came of the open.
            QPointer<QLocalSocket> peer(socket);
            const Answer answer = [peer](HLOpenOutcome outcome) {
                if (!peer)
                    return;
                peer->write(lineOf(outcome));
                peer->flush();
                peer->disconnectFromServer();
            };
            QMetaObject::invokeMethod(this, [this, path, answer] {
                if (m_receiver)
                    m_receiver(path, answer);
                else
                    answer(HLOpenOutcome::Refused);
            }, Qt::QueuedConnection);
        });
    }
}

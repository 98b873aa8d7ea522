/*
 * Shows a file in the desktop's file manager: p_offersShowItems checks the session bus for the
 * FileManager1 service, p_showItems sends it a ShowItems call, and reveal falls back to opening
 * the file's folder when that call gets no reply. isAvailable accepts either the D-Bus service or,
 * failing that, a default application for folders as reported by xdg-mime.
 */
#include "export/ui/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

} // namespace

bool FileManagerReveal::p_offersShowItems()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // The service counts when it runs now or when the bus can start it on demand.
    return bus.interface()->isServiceRegistered(kService).value() ||
           bus.interface()->activatableServiceNames().value().contains(kService);
}

bool FileManagerReveal::isAvailable()
{
    if (p_offersShowItems())
        return true;
    // What opening a folder would start (xdg-open asks the same question).
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    // A missing xdg-mime, a crash, a non-zero exit or more than 3 s waiting all mean no file
    // manager.
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    // Output such as a desktop file name means folders have an opener; empty output means none is
    // set.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool FileManagerReveal::p_showItems(const QString &path)
{
    if (!p_offersShowItems())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       kService, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URLs and a startup id, sent here empty.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks for up to 5 s; an error reply or a timeout returns false, so reveal opens the folder
    // instead.
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

void FileManagerReveal::reveal(const QString &path)
{
    // Made absolute first so that the file URL and the parent folder derived from it point to a
    // real location.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!p_showItems(absolute))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(absolute).absolutePath()));
}

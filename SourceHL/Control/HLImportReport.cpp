/*
 * Turns import outcomes into a user-facing warning. Each report line pairs a quoted file name with
 * the reason text from hlReasonOfFile, ending in a period. hl_reportImport shows a window-modal
 * alert with a count sentence and a list for each non-empty group. hl_reportBusy routes every path
 * through it as skipped, with one fixed reason.
 */
#include "SourceHL/Control/HLImportReport.h"

#include "Platform/Foundation/HLCount.h"
#include "Platform/Foundation/HLFileReason.h"
#include "widgets/HLAlert.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString tr(const char *text)
{
    // Free functions have no QObject::tr, so this translates under the "HLImportReport" context.
    return QCoreApplication::translate("HLImportReport", text);
}

} // namespace

QString hl_importLine(const QString &path, const QString &said)
{
    QString reason = hlReasonOfFile(said, path).trimmed();
    // For example, a reason of "too short" becomes "too short."; an empty reason stays empty.
    if (!reason.isEmpty() && !reason.endsWith(u'.'))
        reason += u'.';
    // Quoted, so the alert tells lines that differ only in their file for one kind.
    return QStringLiteral("“%1”: %2").arg(QFileInfo(path).fileName(), reason);
}

void hl_reportImport(QWidget *window, const QStringList &skipped, const QStringList &warned)
{
    if (skipped.isEmpty() && warned.isEmpty())
        return;
    QStringList said;
    if (!skipped.isEmpty())
        said << (skipped.size() == 1 ? tr("One file was not added.")
                                     : tr("%1 files were not added.").arg(hlCount(skipped.size())));
    if (!warned.isEmpty())
        said << (warned.size() == 1 ? tr("One file was added with a warning.")
                                    : tr("%1 files were added with warnings.").arg(hlCount(warned.size())));
    // The counts join into one sentence each, skipped first, and the alert frees itself on close.
    auto *alert = new HLAlert(QMessageBox::Warning, QString(), said.join(QLatin1Char(' ')), QMessageBox::Ok, window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // The two lists in the order the text names them.
    alert->addList(skipped);
    alert->addList(warned);
    // The alert opens window-modal and returns at once, so the caller is not blocked.
    alert->open();
}

void hl_reportBusy(QWidget *window, const QStringList &paths)
{
    QStringList skipped;
    for (const QString &path : paths)
        skipped << hl_importLine(path, tr("The window was busy with other work; add it again once that is done"));
    hl_reportImport(window, skipped, {});
}

/*
 * Rewrites a reader's error text so it no longer names the path. A leading "Cannot read <path>: ",
 * bare or quoted, is cut, and each remaining mention becomes "the file". The sentence form also
 * capitalises the text and ends it with a period.
 */
#include "Platform/Foundation/HLFileReason.h"

QString hlReasonOfFile(QString reason, const QString &path)
{
    if (path.isEmpty())
        return reason;
    const QString file = QStringLiteral("the file");
    for (const QString &named : {path, QStringLiteral("“%1”").arg(path)}) {
        const QString prefix = QStringLiteral("Cannot read %1: ").arg(named);
        if (reason.startsWith(prefix))
            reason.remove(0, prefix.size());
    }
    return reason.replace(QStringLiteral("“%1”").arg(path), file).replace(path, file);
}

QString hlReasonOfFileSentence(const QString &reason, const QString &path)
{
    QString sentence = hlReasonOfFile(reason, path).trimmed();
    if (sentence.isEmpty())
        return sentence;
    sentence[0] = sentence[0].toUpper();
    if (!sentence.endsWith(u'.'))
        sentence += u'.';
    return sentence;
}

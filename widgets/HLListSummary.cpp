/*
 * Condenses lists of alert sentences into a few lines. An entry's kind is its text with the quoted
 * parts removed, and the entries of one kind collapse into the first of them plus a count of the
 * others. Across all lists only five kinds are said; the entries of later kinds add up to one
 * closing note that points to the details.
 */
#include "widgets/HLListSummary.h"

#include "Platform/Foundation/HLCount.h"

#include <QCoreApplication>
#include <QHash>

#include <vector>

namespace {

// Counted over all the lists together, not per list.
constexpr qsizetype kMostKinds = 5;

QString tr(const char *text)
{
    return QCoreApplication::translate("HLListSummary", text);
}

// The entry with what it quotes left out: entries of one kind differ only there.
QString kindOf(const QString &entry)
{
    // Only the curly quotes U+201C and U+201D mark what is quoted: "Cannot open “a.jpg”." and
    // "Cannot open “b.png”." share the kind "Cannot open .", while straight quotes stay part of
    // the kind.
    QString kind;
    bool quoted = false;
    for (const QChar c : entry) {
        if (c == QChar(0x201C))
            quoted = true;
        else if (c == QChar(0x201D))
            quoted = false;
        else if (!quoted)
            kind += c;
    }
    return kind;
}

struct Kind
{
    QString first;
    qsizetype count = 0;
};

// The kinds of list's entries, in the order of their first entries.
std::vector<Kind> kindsOf(const QStringList &list)
{
    std::vector<Kind> kinds;
    QHash<QString, std::size_t> index;
    for (const QString &entry : list) {
        const QString key = kindOf(entry);
        // A key not yet seen gets the next free slot, which is the size before the push, so one
        // lookup both finds and adds.
        const std::size_t slot = index.value(key, kinds.size());
        if (slot == kinds.size()) {
            index.insert(key, slot);
            kinds.push_back({entry, 0});
        }
        ++kinds[slot].count;
    }
    return kinds;
}

QString lineOf(const Kind &kind)
{
    // A kind with three entries is said as its first entry followed by "The same goes for 2
    // others."
    const qsizetype others = kind.count - 1;
    if (others == 0)
        return kind.first;
    return kind.first + QLatin1Char(' ')
           + (others == 1 ? tr("The same goes for one other.") : tr("The same goes for %1 others.").arg(hlCount(others)));
}

} // namespace

QStringList hlListSummary(const QList<QStringList> &lists)
{
    QStringList lines;
    qsizetype kindsSaid = 0;
    qsizetype left = 0; // entries of the kinds past the most
    for (const QStringList &list : lists) {
        QStringList said;
        for (const Kind &kind : kindsOf(list)) {
            if (kindsSaid == kMostKinds) {
                left += kind.count;
                continue;
            }
            ++kindsSaid;
            said << lineOf(kind);
        }
        if (said.isEmpty())
            continue;
        // An empty line separates the lines of different lists; lists that said nothing add no
        // separator.
        if (!lines.isEmpty())
            lines << QString();
        lines << said;
    }
    // For one list of seven entries, each of its own kind, five are said and the closing line is
    // "2 more notes are in the details."
    if (left == 1)
        lines << tr("One more note is in the details.");
    else if (left > 1)
        lines << tr("%1 more notes are in the details.").arg(hlCount(left));
    return lines;
}

/*
 * Sums up many notes for an alert by grouping them into kinds, where a kind is a note's text with
 * everything inside curly quotes removed. Kinds are kept in the order their first notes appear.
 * The first five kinds each give one line: the kind's first note, plus how many other notes share
 * that kind. A last line gives how many notes are left in the details.
 */
#include "SourceHL/Control/HLNoteSummary.h"

#include <QCoreApplication>
#include <QHash>

#include <vector>

namespace {

constexpr qsizetype kMostKinds = 5;

QString tr(const char *text)
{
    return QCoreApplication::translate("HLNoteSummary", text);
}

// The note with what it quotes left out: notes of one kind differ only there.
QString kindOf(const QString &note)
{
    QString kind;
    bool quoted = false;
    for (const QChar c : note) {
        // Quoting opens at U+201C and closes at U+201D, so “a.png” and “b.png” in otherwise equal
        // notes give one kind.
        if (c == QChar(0x201C))
            quoted = true;
        else if (c == QChar(0x201D))
            quoted = false;
        else if (!quoted)
            kind += c;
    }
    return kind;
}

} // namespace

QStringList hlNoteSummary(const QStringList &notes)
{
    struct Kind
    {
        QString first;
        qsizetype count = 0;
    };
    std::vector<Kind> kinds; // in the order of their first notes
    QHash<QString, std::size_t> index;
    for (const QString &note : notes) {
        const QString key = kindOf(note);
        // A key not seen yet gets kinds.size(), which is the slot that the push_back below then
        // fills.
        std::size_t slot = index.value(key, kinds.size());
        if (slot == kinds.size()) {
            index.insert(key, slot);
            kinds.push_back({note, 0});
        }
        ++kinds[slot].count;
    }
    QStringList lines;
    qsizetype said = 0;
    for (std::size_t i = 0; i < kinds.size() && qsizetype(i) < kMostKinds; ++i) {
        const Kind &kind = kinds[i];
        const qsizetype others = kind.count - 1;
        lines << (others == 0   ? kind.first
                  : others == 1 ? kind.first + QLatin1Char(' ') + tr("The same goes for one other.")
                                : kind.first + QLatin1Char(' ') + tr("The same goes for %1 others.").arg(others));
        said += kind.count;
    }
    // Counts the notes of the kinds past the fifth; seven single-note kinds give five lines and
    // then "2 more notes are in the details."
    const qsizetype left = notes.size() - said;
    if (left == 1)
        lines << tr("One more note is in the details.");
    else if (left > 1)
        lines << tr("%1 more notes are in the details.").arg(left);
    return lines;
}

#include "Platform/Foundation/HLShortNames.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace {

constexpr qsizetype kLongestName = 40; // characters, the cut's "…" among them

const QChar kOpen(0x201C);
const QChar kClose(0x201D);
const QChar kEllipsis(0x2026);

// name cut to its first and last characters (not splitting one that takes several code units)
// around "…", when it has more than kLongestName.
QString shortened(QStringView name)
{
    if (name.size() <= kLongestName)
        return name.toString();
    std::vector<qsizetype> starts; // of each character, then the end
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name.data(), name.size());
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        starts.push_back(at);
    const qsizetype characters = qsizetype(starts.size()) - 1;
    if (characters <= kLongestName)
        return name.toString();
    const qsizetype head = kLongestName / 2;
    const qsizetype tail = kLongestName - 1 - head;
    QString cut = name.first(starts[head]).toString();
    cut += kEllipsis;
    cut += name.sliced(starts[characters - tail]);
    return cut;
}

} // namespace

QString hlShortNames(QStringView message)
{
    QString said;
    said.reserve(message.size());
    bool quoted = false;
    qsizetype from = 0; // of the name or word under way
    const auto endName = [&](qsizetype at) {
        said += shortened(message.sliced(from, at - from));
        from = at + 1;
    };
    for (qsizetype at = 0; at < message.size(); ++at) {
        const QChar c = message[at];
        // A quote left open ends with its line.
        const bool lineEnd = c == QLatin1Char('\n');
        if (c == kOpen || c == kClose || c == QLatin1Char('/') || lineEnd || (!quoted && c.isSpace())) {
            endName(at);
            said += c;
            if (c == kOpen || c == kClose || lineEnd)
                quoted = c == kOpen;
        }
    }
    endName(message.size());
    return said;
}

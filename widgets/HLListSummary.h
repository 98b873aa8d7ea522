#pragma once

#include <QList>
#include <QStringList>

// What an alert says of its lists of entries, each entry a sentence that quotes (“…”) what it
// is about: for each list, a line for each kind of entry (an entry with what it quotes left
// out), its first entry and how many more say the same of others; at most five kinds in all,
// then how many entries the details hold besides. Few entries of different kinds are said as
// they are. An empty line parts one list's lines from the next's.
QStringList hlListSummary(const QList<QStringList> &lists);

#pragma once

#include <QStringList>

// What an alert says of many notes, each a sentence that quotes (“…”) what it is about: a line
// for each kind of note (a note with what it quotes left out), its first note and how many
// more say the same of others; at most five kinds, then how many notes the details hold
// besides. Few notes of different kinds are said as they are.
QStringList hlNoteSummary(const QStringList &notes);

/*
 * Checks hlListSummary, which turns lists of notes into a few lines. Notes of one kind fold into
 * their first note plus a count of the others. Kinds keep the order of their first notes, and
 * lists are parted by an empty line. Past five kinds across all lists, every later note is only
 * counted as left to the details.
 */
#include "widgets/HLListSummary.h"

#include <gtest/gtest.h>

namespace {

// Notes that differ only in their number, so the cases treat them all as one kind.
QStringList thumbnails(int count)
{
    QStringList notes;
    for (int i = 1; i <= count; ++i)
        notes << QStringLiteral("The thumbnail of “IMG_%1” was damaged and has been made again from its media.").arg(i);
    return notes;
}

// Notes each of a kind of its own, so kinds(5) is said line by line.
QStringList kinds(int count)
{
    QStringList notes;
    for (int i = 1; i <= count; ++i)
        notes << QStringLiteral("Note of kind %1 about “x”.").arg(i);
    return notes;
}

// Example: kinds(4) then thumbnails(1500) plus kept gives four kinds, the thumbnails as the fifth
// with 1,499 others, and kept as the sixth, which becomes "One more note is in the details."
TEST(HLListSummary, ALineForEachKindWithItsCount)
{
    const QString left = QStringLiteral("The picture of the template “Gone” was damaged and cannot be drawn again: this "
                                        "program has no template of that name. It is left out.");
    const QString kept = QStringLiteral("A save of “Trip” that was cut short had written a newer copy of the project; it "
                                        "is kept at “/home/u/Trip (recovered).qlbyprj”.");
    const struct
    {
        const char *name;
        QList<QStringList> lists;
        // Expected lines; an empty string is the line parting two lists.
        QStringList said;
    } cases[] = {
        {"none", {}, {}},
        {"empty lists", {{}, {}}, {}},
        {"notes of different kinds as they are", {{thumbnails(1)[0], left, kept}}, {thumbnails(1)[0], left, kept}},
        {"two of a kind", {thumbnails(2)}, {thumbnails(1)[0] + " The same goes for one other."}},
        {"two thousand of a kind, then another kind, counts grouped", {thumbnails(2000) + QStringList{kept}},
         {thumbnails(1)[0] + " The same goes for 1,999 others.", kept}},
        {"kinds in the order of their first notes", {QStringList{kept} + thumbnails(3) + QStringList{left}},
         {kept, thumbnails(1)[0] + " The same goes for 2 others.", left}},
        {"five kinds", {kinds(5)}, kinds(5)},
        {"the sixth kind is left to the details", {kinds(6)}, kinds(5) + QStringList{"One more note is in the details."}},
        {"and the ones after it, of any kind", {kinds(7) + thumbnails(3)},
         kinds(5) + QStringList{"5 more notes are in the details."}},
        {"lists parted by an empty line", {thumbnails(3), {kept}},
         {thumbnails(1)[0] + " The same goes for 2 others.", "", kept}},
        {"the lists share the five kinds", {kinds(4), thumbnails(1500) + QStringList{kept}},
         kinds(4) + QStringList{"", thumbnails(1)[0] + " The same goes for 1,499 others.",
                                "One more note is in the details."}},
        {"a list past the five is said only in the count", {kinds(5), thumbnails(1200)},
         kinds(5) + QStringList{"1,200 more notes are in the details."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string so that a failure shows both texts.
        EXPECT_EQ(hlListSummary(c.lists).join("\n").toStdString(), c.said.join("\n").toStdString());
    }
}

} // namespace

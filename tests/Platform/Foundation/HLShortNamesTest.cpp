/*
 * Tests hlShortNames, which shortens each name of more than 40 characters in a message to its
 * first 20, an ellipsis and its last 19, so a name of exactly 40 stays whole. A name is a quoted
 * span with its spaces (an unclosed quote runs to its line's end), each folder of a quoted path,
 * or a word outside quotes with its punctuation. Characters are counted as a reader sees them, not
 * as code units.
 */
#include "Platform/Foundation/HLShortNames.h"

#include <gtest/gtest.h>

namespace {

TEST(HLShortNames, LongNamesAreShortenedInTheMiddle)
{
    const QString forty(40, QLatin1Char('a'));
    const QString e125(125, QChar(0xE9)); // "é" × 125, a name of 250 bytes
    const QString e39(39, QChar(0xE9));
    // A letter plus a combining accent, counted as one character and kept or dropped whole.
    const QString accent = QStringLiteral("e\u0301"); // one character of two code units
    const QString face = QString::fromUcs4(U"\U0001F600");
    const struct
    {
        const char *name;
        QString message;
        QString shown;
    } cases[] = {
        {"short names stay", "The project “Holiday” was opened.", "The project “Holiday” was opened."},
        {"forty characters stay", "“" + forty + "”", "“" + forty + "”"},
        {"a quoted name keeps its quotes and full stop",
         "The project “" + e125 + "” could not be saved.",
         "The project “" + QString(20, QChar(0xE9)) + "…" + QString(19, QChar(0xE9)) + "” could not be saved."},
        {"spaces belong to a quoted name",
         "“Summer in Lisbon with the whole family and friends (recovered)”",
         "“Summer in Lisbon wit…friends (recovered)”"},
        {"each folder of a path on its own",
         "“/home/" + e125 + "/Trip.qlbyprj”: its name",
         "“/home/" + QString(20, QChar(0xE9)) + "…" + QString(19, QChar(0xE9)) + "/Trip.qlbyprj”: its name"},
        {"a word outside quotes, its colon in it", "Cannot write " + e125 + ": no room",
         "Cannot write " + QString(20, QChar(0xE9)) + "…" + QString(18, QChar(0xE9)) + ": no room"},
        {"words with spaces between stay", QString(30, 'a') + " " + QString(30, 'b'),
         QString(30, 'a') + " " + QString(30, 'b')},
        {"lines stay", "first line\n\nsecond “x”", "first line\n\nsecond “x”"},
        {"a character of several code units is never split",
         "“" + QString(20, 'a') + accent + e39 + "”", "“" + QString(20, 'a') + "…" + e39.first(19) + "”"},
        {"one of two is counted once", "“" + QString(19, 'a') + face + face + e39 + "”",
         "“" + QString(19, 'a') + face + "…" + e39.first(19) + "”"},
        {"an unclosed quote runs to the end of its line", "“" + e125 + " and more\nthe next line stays whole",
         "“" + QString(20, QChar(0xE9)) + "…" + QString(10, QChar(0xE9)) + " and more\nthe next line stays whole"},
        {"a long line after an unclosed quote is words, not a name",
         "“Holiday\nthe line after a quote left open keeps every one of its words",
         "“Holiday\nthe line after a quote left open keeps every one of its words"},
    };
    // Worked cuts: "Summer in Lisbon wit" is the first 20 and "friends (recovered)" the last 19 of
    // that 62-character name. Outside quotes, the colon is one of the last 19, leaving 18 é. After
    // the unclosed quote, " and more" takes 9 of the last 19, leaving 10 é.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hlShortNames(c.message).toStdString(), c.shown.toStdString());
    }
}

} // namespace

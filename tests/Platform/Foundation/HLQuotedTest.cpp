/*
 * Tests hlQuoted. Text of at most 80 characters passes through, and longer text keeps its first 80
 * and gains U+2026. Controls, line breaks and lone surrogates become U+FFFD. Characters, not
 * UTF-16 units, are counted.
 */
#include "Platform/Foundation/HLQuoted.h"

#include <gtest/gtest.h>

namespace {

TEST(HLQuoted, QuotesAtMostEightyPrintableCharacters)
{
    const QString eighty(80, QLatin1Char('a'));
    // A character beyond 16 bits, two UTF-16 units that count as one of the 80.
    const QString face = QString::fromUcs4(U"\U0001F600");
    const struct
    {
        const char *name;
        QString text;
        QString quoted;
    } cases[] = {
        {"short", "Holiday", "Holiday"},
        {"empty", "", ""},
        {"eighty", eighty, eighty},
        {"one past", eighty + "b", eighty + QChar(0x2026)},
        {"millions", QString(2'000'000, QLatin1Char('a')), eighty + QChar(0x2026)},
        {"line breaks and controls", "a\rb\nc\x01", QStringLiteral("a\uFFFDb\uFFFDc\uFFFD")},
        {"a character beyond 16 bits counts once", QString(79, QLatin1Char('a')) + face + "b",
         QString(79, QLatin1Char('a')) + face + QChar(0x2026)},
        {"a lone surrogate", QString(QChar(0xD800)) + "x", QStringLiteral("\uFFFDx")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hlQuoted(c.text).toStdString(), c.quoted.toStdString());
    }
}

} // namespace

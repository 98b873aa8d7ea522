/*
 * Checks that hlReasonOfFile takes a file's own path out of an error message about it. A leading
 * "Cannot read <path>: " is dropped, and a mention of the path, quoted or plain, becomes "the
 * file". A message that names another file, or no file, comes back unchanged.
 * hlReasonOfFileSentence does the same, then starts with a capital and ends with a single full
 * stop, and it leaves an empty reason empty.
 */
#include "Platform/Foundation/HLFileReason.h"

#include <gtest/gtest.h>

namespace {

TEST(HLFileReason, TheFileIsNotNamedAgain)
{
    const QString path = QStringLiteral("/home/u/Trips/cut.png");
    const struct
    {
        const char *name;
        QString reason;
        QString said;
    } cases[] = {
        {"a reader's refusal", "Cannot read " + path + ": the file is cut short or damaged (its index is missing)",
         "the file is cut short or damaged (its index is missing)"},
        {"quoted", "Cannot read “" + path + "”: Permission denied", "Permission denied"},
        {"a quoted mention", "“" + path + "” is cut short: only 1.5 s could be read",
         "the file is cut short: only 1.5 s could be read"},
        {"a plain mention", path + " is cut short: its picture may show less detail",
         "the file is cut short: its picture may show less detail"},
        {"another file stays", "Cannot read /home/u/other.png: gone", "Cannot read /home/u/other.png: gone"},
        {"no mention", "not a photo or a video", "not a photo or a video"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hlReasonOfFile(c.reason, path).toStdString(), c.said.toStdString());
    }
}

TEST(HLFileReason, AsASentenceItStartsUpperAndEndsWithAFullStop)
{
    const QString path = QStringLiteral("/home/u/Trips/cut.png");
    EXPECT_EQ(hlReasonOfFileSentence("Cannot read " + path + ": the file is cut short", path).toStdString(),
              "The file is cut short.");
    EXPECT_EQ(hlReasonOfFileSentence("Cannot read " + path + ": Permission denied.", path).toStdString(),
              "Permission denied.");
    EXPECT_EQ(hlReasonOfFileSentence(QString(), path).toStdString(), "");
}

} // namespace

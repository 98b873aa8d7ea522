#include "Platform/Imaging/CancellableFile.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <limits>

// A reader asks for a whole strip of a TIFF in one read, which may be the whole photo: the
// file reads it in parts, asking for cancel before each, and stops at the first yes.
TEST(CancellableFile, ALargeReadAsksForCancelAlongTheWay)
{
    TestFolder folder;
    const QString path = folder.file("large.bin");
    QByteArray bytes(5 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    ASSERT_TRUE(MediaFixtures::writeBytes(path, bytes));
    for (const int from : {std::numeric_limits<int>::max(), 3}) {
        SCOPED_TRACE(from);
        int asks = 0;
        CancellableFile file(path, [&asks, from] { return ++asks >= from; });
        ASSERT_TRUE(file.open()) << file.errorString().toStdString();
        const QByteArray read = file.read(bytes.size());
        if (from == 3) {
            EXPECT_TRUE(read.isEmpty());
            EXPECT_TRUE(file.wasCancelled());
            EXPECT_EQ(asks, 3) << "it stopped at the first yes";
            continue;
        }
        EXPECT_EQ(read, bytes);
        EXPECT_FALSE(file.wasCancelled());
        EXPECT_GE(asks, 5) << "asked along the read, not once for it";
    }
}

#include "Platform/Imaging/PhotoCache.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct stat statusOf(const QString &path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Puts bytes at path in place of the file there, written over in place or renamed over it, and
// gives it back the modification time it had, as a restore or `touch -r` does. Its status change
// time moves on, once the clock's tick has passed the old one's.
void replaceKeepingTimes(const QString &path, const QByteArray &bytes, bool inPlace)
{
    const struct stat before = statusOf(path);
    if (inPlace) {
        ASSERT_TRUE(MediaFixtures::writeBytes(path, bytes));
    } else {
        const QString beside = path + QStringLiteral(".new");
        ASSERT_TRUE(MediaFixtures::writeBytes(beside, bytes));
        ASSERT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0);
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    struct stat after = {};
    do {
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        after = statusOf(path);
    } while (inPlace && after.st_ctim.tv_sec == before.st_ctim.tv_sec
             && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

QByteArray bmpOf(const QColor &colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QString writePhoto(const TestFolder &folder, const QString &name, const QColor &colour, QSize size = {64, 48})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.file(name);
    image.save(path, "PNG");
    return path;
}

} // namespace

// The parallel copies of an export ask for the same photo at once: one decode, one picture.
TEST(PhotoCache, OnePictureForEveryoneAskingTheSame)
{
    TestFolder folder;
    const QString path = writePhoto(folder, "a.png", Qt::red);
    PhotoCache cache(qint64(64) << 20);
    std::vector<qint64> keys(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < keys.size(); ++i)
        threads.emplace_back([&, i] { keys[i] = cache.photo(path, QRect(), QSize(32, 24)).cacheKey(); });
    for (auto &thread : threads)
        thread.join();
    for (qint64 key : keys)
        EXPECT_EQ(key, keys.front());
    // Another part or size is another picture.
    const QImage half = cache.photo(path, QRect(0, 0, 32, 48), QSize(32, 24));
    EXPECT_EQ(half.size(), QSize(16, 24));
    EXPECT_NE(half.cacheKey(), keys.front());
    EXPECT_EQ(cache.photo(path, QRect(), QSize(32, 24)).cacheKey(), keys.front());
}

TEST(PhotoCache, ChangedFilesAreReadAfreshAndFailuresAreNotKept)
{
    TestFolder folder;
    const QString path = writePhoto(folder, "a.png", Qt::red);
    PhotoCache cache(qint64(64) << 20);
    EXPECT_EQ(cache.photo(path, QRect(), QSize()).pixelColor(1, 1), QColor(Qt::red));
    writePhoto(folder, "a.png", Qt::blue, QSize(80, 60));
    EXPECT_EQ(cache.photo(path, QRect(), QSize()).pixelColor(1, 1), QColor(Qt::blue));

    const QString later = folder.file("later.png");
    QString error;
    EXPECT_TRUE(cache.photo(later, QRect(), QSize(), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    writePhoto(folder, "later.png", Qt::green);
    EXPECT_EQ(cache.photo(later, QRect(), QSize()).pixelColor(1, 1), QColor(Qt::green));
}

// What was found of a JPEG's data holds only while the file stays as it was: once cut short,
// a part of it that is missing is refused, not drawn in the decoder's grey.
TEST(PhotoCache, AJpegChangedOnDiskIsJudgedAfresh)
{
    TestFolder folder;
    const QString path = folder.file("photo.jpg");
    const QByteArray whole = MediaFixtures::jpegWithOrientation(MediaFixtures::texturedPhoto(320, 240), 0);
    ASSERT_TRUE(MediaFixtures::writeBytes(path, whole));
    PhotoCache cache(qint64(64) << 20);
    QString error;
    EXPECT_FALSE(cache.photo(path, QRect(0, 0, 160, 120), QSize(), &error).isNull()) << error.toStdString();
    ASSERT_TRUE(MediaFixtures::writeBytes(path, whole.left(whole.size() / 2)));
    EXPECT_TRUE(cache.photo(path, QRect(0, 120, 160, 120), QSize(), &error).isNull());
    EXPECT_TRUE(error.contains("cut short")) << error.toStdString();
}

// A file written over with its size and modification time given back is another picture, whether
// written in place or put there by a rename.
TEST(PhotoCache, AFileReplacedWithItsSizeAndTimeKeptIsReadAfresh)
{
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "renamed over");
        TestFolder folder;
        const QString path = folder.file("a.bmp");
        ASSERT_TRUE(MediaFixtures::writeBytes(path, bmpOf(Qt::red)));
        PhotoCache cache(qint64(64) << 20);
        EXPECT_EQ(cache.photo(path, QRect(), QSize()).pixelColor(1, 1), QColor(Qt::red));
        replaceKeepingTimes(path, bmpOf(Qt::blue), inPlace);
        EXPECT_EQ(cache.photo(path, QRect(), QSize()).pixelColor(1, 1), QColor(Qt::blue));
    }
}

// What a JPEG's walk found is of the file as it was: one written over in place, its size and
// modification time given back, is walked again.
TEST(PhotoCache, AJpegWrittenOverWithItsSizeAndTimeKeptIsWalkedAgain)
{
    TestFolder folder;
    const QString path = folder.file("photo.jpg");
    // A header that claims far more than its data, then a whole photo of the same length: both
    // end at their end-of-image marker, whatever follows.
    QByteArray claiming = MediaFixtures::jpegClaiming(640, 480);
    QByteArray whole = MediaFixtures::flatJpeg(QSize(16, 16), Qt::red);
    const qsizetype length = std::max(claiming.size(), whole.size());
    claiming.append(length - claiming.size(), '\0');
    whole.append(length - whole.size(), '\0');
    ASSERT_TRUE(MediaFixtures::writeBytes(path, claiming));
    PhotoCache cache(qint64(64) << 20);
    QString error;
    ASSERT_TRUE(cache.photo(path, QRect(), QSize(), &error).isNull());
    ASSERT_TRUE(error.contains("cut short")) << error.toStdString();
    replaceKeepingTimes(path, whole, true);
    const QImage read = cache.photo(path, QRect(), QSize(), &error);
    ASSERT_FALSE(read.isNull()) << error.toStdString();
    EXPECT_EQ(read.size(), QSize(16, 16));
}

TEST(PhotoCache, KeepsTheMostRecentWithinItsBound)
{
    TestFolder folder;
    const QString a = writePhoto(folder, "a.png", Qt::red);
    const QString b = writePhoto(folder, "b.png", Qt::blue);
    PhotoCache cache(64 * 48 * 4); // room for one picture
    const qint64 first = cache.photo(a, QRect(), QSize()).cacheKey();
    EXPECT_EQ(cache.photo(a, QRect(), QSize()).cacheKey(), first);
    const qint64 second = cache.photo(b, QRect(), QSize()).cacheKey();
    EXPECT_EQ(cache.photo(b, QRect(), QSize()).cacheKey(), second);
    EXPECT_NE(cache.photo(a, QRect(), QSize()).cacheKey(), first); // let go, read again
}

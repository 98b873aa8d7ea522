// Importing one photo whose header claims a size its data does not hold, as the media store
// imports it, against importing the same 16 × 16 pixels under an honest header. With no
// argument the photo is a 50000 × 50000 progressive JPEG header over 16 × 16 pixels of data;
// else the file given is imported (against the same honest photo). Each import runs in a process
// of its own that does nothing else, whose high-water mark of resident memory is its peak; the
// best of kRuns of each, taken in turn. Prints each outcome, wall time and peak memory, then
// "ratio photo header memory <peak ÷ the honest photo's>" and, last,
// "ratio photo header <wall time ÷ the honest photo's>".
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ProcStatus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 3;

// The child's part: imports path into a media store of its own and prints
// "import <seconds> <peak KiB> <KiB before the import> <outcome>".
int importInChild(const QString &path)
{
    QTemporaryDir work;
    HLResourceItem::configureForImage();
    HLResourcePool::update(QDir(work.path()).filePath("Images"), HLResourceSourceTemp, HLResourceTypeImage);
    const auto pool = HLResourcePool::resourcePoolOfSource(HLResourceSourceTemp, HLResourceTypeImage);
    const long long before = procStatusKib("VmHWM");
    QElapsedTimer timer;
    timer.start();
    QString reason;
    const auto item = pool->addResourceFrom(
        path,
        [](HLResourceType type, const QString &identifier, const QString &hash, const QString &placed,
           QString *why) { return HLResourceItem::itemOf(type, identifier, hash, placed, why); },
        &reason);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The process's own high-water mark, which exec starts afresh (getrusage's ru_maxrss keeps
    // the parent's size at the fork).
    std::printf("import %.6f %lld %lld %s\n", seconds, procStatusKib("VmHWM"), before,
                item ? "imported" : qPrintable(QStringLiteral("refused: ") + reason));
    return 0;
}

struct Import
{
    bool ended = false; // the child printed its figures
    QString outcome;
    double seconds = 0;
    long long peakKib = 0;
    long long beforeKib = 0;
};

Import importOnce(const QString &path)
{
    const ChildProcess child =
        ChildProcess::run(QCoreApplication::applicationFilePath(), {QStringLiteral("--import"), path}, true);
    // The last line is the child's answer (Qt may say things before it).
    const QByteArray answer = child.output.trimmed().split('\n').last();
    const QList<QByteArray> words = answer.split(' ');
    if (child.exitCode != 0 || words.size() < 5 || words[0] != "import")
        return {};
    const qsizetype figures = words[0].size() + words[1].size() + words[2].size() + words[3].size() + 4;
    return {true, QString::fromUtf8(answer.mid(figures)), words[1].toDouble(), words[2].toLongLong(),
            words[3].toLongLong()};
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

void print(const char *what, const QString &path, const Import &import)
{
    std::printf("%s %s: %s\n", what, qPrintable(QDir(path).dirName()), qPrintable(import.outcome));
    std::printf("  import %.4f s, peak memory %lld MB (%lld MB before the import)\n", import.seconds,
                import.peakKib >> 10, import.beforeKib >> 10);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QStringLiteral("--import"))
        return importInChild(args[1]);

    QTemporaryDir work;
    const QDir dir(work.path());
    const QString forged = args.isEmpty() ? dir.filePath("50000 x 50000.jpg") : QFileInfo(args[0]).absoluteFilePath();
    const QString honest = dir.filePath("16 x 16.jpg");
    if ((args.isEmpty() && !write(forged, MediaFixtures::jpegClaiming(50000, 50000, true)))
        || !write(honest, MediaFixtures::flatJpeg(QSize(16, 16), QColor(40, 160, 90), true)))
        return 2;

    Import forgedBest, honestBest;
    for (int run = 0; run < kRuns; ++run) {
        for (auto [path, best] : {std::pair{&forged, &forgedBest}, std::pair{&honest, &honestBest}}) {
            const Import import = importOnce(*path);
            if (!import.ended) {
                std::fprintf(stderr, "the import of %s did not end normally\n", qPrintable(*path));
                return 1;
            }
            if (!best->ended)
                *best = import;
            best->seconds = std::min(best->seconds, import.seconds);
            best->peakKib = std::min(best->peakKib, import.peakKib);
            best->beforeKib = std::min(best->beforeKib, import.beforeKib);
        }
    }
    print("forged", forged, forgedBest);
    print("honest", honest, honestBest);
    std::printf("ratio photo header memory %.3f\n", double(forgedBest.peakKib) / double(honestBest.peakKib));
    std::printf("ratio photo header %.3f\n", forgedBest.seconds / honestBest.seconds);
    return 0;
}

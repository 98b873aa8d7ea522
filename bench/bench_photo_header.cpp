// Importing one photo whose header claims a size its data does not hold, as the media store
// imports it: prints the outcome, the wall time and the peak memory of the process. With no
// argument the photo is a 50000 × 50000 progressive JPEG header over 16 × 16 pixels of data;
// else the file given is imported. Run under /usr/bin/time -v for the kernel's own figures.
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "tests/support/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir work;
    const QDir dir(work.path());
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("50000 x 50000.jpg");
    if (argc <= 1) {
        QFile file(path);
        const QByteArray header = MediaFixtures::jpegClaiming(50000, 50000, true);
        if (header.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(header) != header.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 2;
        }
    }
    HLResourceItem::configureForImage();
    HLResourcePool::update(dir.filePath("Images"), HLResourceSourceTemp, HLResourceTypeImage);
    const auto pool = HLResourcePool::resourcePoolOfSource(HLResourceSourceTemp, HLResourceTypeImage);
    const long before = peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    QString reason;
    const auto item = pool->addResourceFrom(
        path,
        [](HLResourceType type, const QString &identifier, const QString &hash, const QString &placed,
           QString *why) { return HLResourceItem::itemOf(type, identifier, hash, placed, why); },
        &reason);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%s: %s\n", qPrintable(QDir(path).dirName()),
                item ? "imported" : qPrintable(QStringLiteral("refused: ") + reason));
    std::printf("import %.3f s, peak memory %ld MB (%ld MB before the import)\n", seconds, peakKilobytes() >> 10,
                before >> 10);
    return 0;
}

// package_open_child PACKAGE [MEGABYTES [SECONDS [CAP=VALUE ...]]]: reads the package with at
// most MEGABYTES of address space beyond what the program has mapped before the read (its
// libraries alone map some 270 MB), and SECONDS of processor time (0: no limit), under the
// program's caps or those given (PackageOpenLimits). Prints "opened CPU" (exit 0) or "refused CPU
// REASON" (exit 3), CPU the processor seconds of the read alone; a read the limits end exits
// otherwise, or dies. Each note of the read is printed first, "note: NOTE". With
// PACKAGE_OPEN_USER=UID in its environment it reads as that user (the tests run as root).
#include "PackageOpenLimits.h"

#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "tests/support/ProcStatus.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The address space mapped now (VmSize).
rlim_t mappedBytes()
{
    return rlim_t(procStatusKib("VmSize")) << 10;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    QCoreApplication app(argc, argv);
    HLProjectPackage::Limits limits;
    if (!PackageOpenLimits::parse(app.arguments().mid(4), &limits))
        return 2;
    HLResourceItem::configureForAudio();
    HLResourceItem::configureForVideo();
    HLResourceItem::configureForImage();
    HLProjectContents::registerCoding();
    if (argc > 2 && std::strtoull(argv[2], nullptr, 10) > 0) {
        const rlim_t bytes = mappedBytes() + (rlim_t(std::strtoull(argv[2], nullptr, 10)) << 20);
        const rlimit space{bytes, bytes};
        if (setrlimit(RLIMIT_AS, &space) != 0)
            return 2;
    }
    if (argc > 3 && std::strtoull(argv[3], nullptr, 10) > 0) {
        const rlim_t seconds = std::strtoull(argv[3], nullptr, 10);
        const rlimit cpu{seconds, seconds};
        if (setrlimit(RLIMIT_CPU, &cpu) != 0)
            return 2;
    }
    if (const char *user = std::getenv("PACKAGE_OPEN_USER")) {
        const auto id = uid_t(std::strtoul(user, nullptr, 10));
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
            return 2;
    }
    const double start = processorSeconds();
    QStringList notes;
    try {
        HLProjectPackage::read(QString::fromLocal8Bit(argv[1]), &notes, nullptr, limits);
    } catch (const HLPackageError &error) {
        std::printf("refused %.3f %s\n", processorSeconds() - start, error.what());
        return 3;
    }
    for (const QString &note : std::as_const(notes))
        std::printf("note: %s\n", qPrintable(note));
    std::printf("opened %.3f\n", processorSeconds() - start);
    return 0;
}

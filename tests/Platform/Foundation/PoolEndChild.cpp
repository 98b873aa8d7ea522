// pool_end_child: runs a job on the program's pool that keeps data of its own thread (as Qt
// keeps a font cache for each thread that draws text), ends the application, and prints how
// many threads' data were freed by then.
#include "Platform/Foundation/HLThreads.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QThreadStorage>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> freed{0};

struct ThreadData
{
    ~ThreadData() { ++freed; }
};

QThreadStorage<ThreadData *> perThread;

} // namespace

int main(int argc, char **argv)
{
    auto *app = new QCoreApplication(argc, argv);
    QSemaphore ran;
    HLThreads::pool()->start([&ran] {
        perThread.setLocalData(new ThreadData);
        ran.release();
    });
    ran.acquire();
    delete app;
    std::printf("freed %d\n", freed.load());
    return 0;
}

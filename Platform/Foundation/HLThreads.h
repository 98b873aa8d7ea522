#pragma once

#include <functional>
#include <optional>

class QThreadPool;

// How many threads parallel work may use: the processors the process may run on (all of the
// machine's, or those taskset leaves it), unless the environment variable HL_THREADS holds a
// positive number, which stands in for it (to run the program, its tests and its benchmarks as
// a machine with that many threads would). HL_THREADS is read once.
namespace HLThreads {

// HL_THREADS when it holds a positive number.
std::optional<int> forced();
// forced(), else the processors this process may run on; at least 1.
int count();
// The pool of the program's background work, count() threads. It is not Qt's global pool,
// which Qt's own drawing uses. Its threads end with the application that was running when it
// was first asked for.
QThreadPool *pool();
// Qt's global pool, with forced() threads when HL_THREADS is set (and one more for each loop
// that startPoolLoop runs).
QThreadPool *qtPool();
// Runs loop, which may last as long as it likes and must not throw, on a thread of Qt's
// global pool that the pool gains while loop runs. Qt hands a large fill's rows to that pool
// and waits for them, unless it draws on one of the pool's own threads: a loop there draws its
// rows itself, so the window's painting, which hands its rows over, never queues behind them,
// and the pool keeps its size for the window. The thread's scheduling policy is given back
// with it. ended, if given, is called on that thread once loop and what it holds are gone and
// the pool has its size again.
void startPoolLoop(std::function<void()> loop, std::function<void()> ended = {});
// The loops of startPoolLoop that have not yet given their thread back.
int poolLoops();
// Makes the calling thread background work: waking, it never takes the processor from a
// running thread, so a play tick is not cut off by renders, decoders or an export. Threads it
// starts (a library's own, too) inherit this.
void becomeBackground();

} // namespace HLThreads

/*
 * Times an uncontended lock and unlock of a plain and a recursive standard mutex, one pair per
 * iteration.
 */
#include <mutex>

#include <benchmark/benchmark.h>

namespace {

template <class Mutex>
void LockAndUnlock(benchmark::State& state) {
    Mutex mutex;
    for (auto _ : state) {
        const std::lock_guard lock(mutex);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(LockAndUnlock<std::mutex>)->Name("Mutex");
BENCHMARK(LockAndUnlock<std::recursive_mutex>)->Name("RecursiveMutex");

}  // namespace

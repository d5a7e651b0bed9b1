// Overhead of handing a short parallel loop to the editor's pool of 3 workers, against OpenMP
// (libgomp) with the same thread count and one-by-one scheduling.
#include "mivra/core/thread.h"

#include "bench/ratio.h"

#include <omp.h>

#include <atomic>

namespace {

constexpr int kWorkers = 3;

// A tiny body: the loop's own cost dominates.
struct alignas(64) Slot {
    long value;
};
Slot perThread[kWorkers + 1];

void parallelForMivra(benchmark::State& state) {
    mivra::ThreadPool pool(kWorkers, 0, 0);
    int count = int(state.range(0));
    auto body = [](int i, int thread) { perThread[thread].value += i; };
    for (auto _ : state) pool.parallelFor(count, body);
    state.SetItemsProcessed(state.iterations() * count);
}

void parallelForOpenMP(benchmark::State& state) {
    int count = int(state.range(0));
    for (auto _ : state) {
#pragma omp parallel for num_threads(kWorkers) schedule(dynamic, 1)
        for (int i = 0; i < count; ++i) perThread[omp_get_thread_num()].value += i;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(parallelForMivra)->Name("parallelFor/mivra")->Arg(2)->Arg(16)->Arg(64)->UseRealTime();
BENCHMARK(parallelForOpenMP)->Name("parallelFor/openmp")->Arg(2)->Arg(16)->Arg(64)->UseRealTime();

} // namespace

CORVANE_BENCH_MAIN("mivra", "openmp")

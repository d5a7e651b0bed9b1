#pragma once
// Work over a list of areas shared among the pool's workers in bands of rows, for drawing whose
// pixels do not depend on one another: each band is drawn by one thread, as one thread would
// draw it. Waking a worker takes tens of microseconds or more on a busy machine, so small areas
// are drawn on the caller, and the caller takes bands too: workers that wake late find fewer.
//
// Only for the thread that hands out the pool's loops (the window's thread, in a batch of its
// own): a pool task may not start a loop of its own.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>

#include "mivra/core/thread.h"
#include "mivra/core/vec.h"
#include "mivra/gui/boxlist.h"

namespace mivra {

// Bands per worker (rows differ in cost, so more bands than workers even the load out), the
// fewest rows worth a band and the fewest pixels worth waking the workers.
inline constexpr int kBandsPerWorker = 2;
inline constexpr int kMinBandRows = 8;
inline constexpr int64_t kMinSharedPixels = 32 * 1024;

// The pixels `areas` cover, counting overlaps twice.
inline int64_t pixelsOf(std::span<const box2i> areas) {
    int64_t pixels = 0;
    for (const box2i& a : areas)
        if (!coversNothing(a)) pixels += (int64_t(a.maxX) - a.minX) * (int64_t(a.maxY) - a.minY);
    return pixels;
}

// body(k) for every k in [0, count), taken in order by the caller and the pool's workers alike.
template <typename Body>
void shareWithWorkers(ThreadPool& pool, int count, Body body) {
    std::atomic<int> next{0};
    const auto take = [&] {
        for (int k = next.fetch_add(1, std::memory_order_relaxed); k < count;
             k = next.fetch_add(1, std::memory_order_relaxed))
            body(k);
    };
    const auto task = [&](int, int) { take(); }; // referred to by the pool until the wait
    pool.parallelForAsync(std::min(pool.numThreads(), count - 1), task);
    try {
        take();
    } catch (...) { // out of memory here: the workers still use this frame until they are done
        next.store(count, std::memory_order_relaxed);
        pool.waitForCompletion();
        throw;
    }
    pool.waitForCompletion();
}

// body(job, firstRow, endRow) for each of `jobs` pictures of `rows` rows (a resample, say), each
// cut into bands of at least `minRows` rows, at most `maxBands` a picture, taken by the caller
// and the pool's workers alike; on the caller alone without a pool or workers.
template <typename Body>
void forEachBandOfJobs(ThreadPool* pool, int jobs, int rows, int minRows, int maxBands, Body body) {
    const int bands = std::clamp(rows / std::max(minRows, 1), 1, std::max(maxBands, 1));
    const auto band = [&](int k) {
        const int job = k / bands, b = k % bands;
        body(job, int(int64_t(rows) * b / bands), int(int64_t(rows) * (b + 1) / bands));
    };
    if (pool == nullptr || pool->numThreads() == 0) {
        for (int k = 0; k < jobs * bands; ++k) band(k);
        return;
    }
    shareWithWorkers(*pool, jobs * bands, band);
}

// How the areas are cut and shared, for drawing whose rows differ more in cost than usual.
struct RowBandShape {
    int minRows = kMinBandRows;
    int bandsPerWorker = kBandsPerWorker; // the caller counts as a worker
    int64_t minSharedPixels = kMinSharedPixels;
};

// body(band) for every band of `areas` (cut into `bands`, cleared first): on `pool` when the
// areas are large enough and it has workers, else here, area by area.
template <typename Body>
void forEachRowBand(ThreadPool* pool, std::span<const box2i> areas, Vec<box2i>& bands, Body body,
                    RowBandShape shape = {}) {
    bands.clear();
    const int workers = pool != nullptr ? pool->numThreads() : 0;
    if (workers == 0 || pixelsOf(areas) < shape.minSharedPixels) {
        for (const box2i& a : areas)
            if (!coversNothing(a)) body(a);
        return;
    }
    rowBands(areas, shape.minRows, shape.bandsPerWorker * (workers + 1), bands);
    shareWithWorkers(*pool, int(bands.length()), [&](int k) { body(bands[size_t(k)]); });
}

} // namespace mivra

// Drawing benchmarks: ours against cairo 1.16 (and against plain per-pixel versions of our own
// formulas), medians of repeated runs, ratio ours / peer.
#include "bench/ratio.h"

CORVANE_BENCH_MAIN("ours", "peer")

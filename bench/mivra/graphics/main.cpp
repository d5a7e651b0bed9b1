// The graphics benchmarks compare our code ("ours") with stb_image_resize v1 ("peer").
#include "bench/ratio.h"

CORVANE_BENCH_MAIN("ours", "peer")

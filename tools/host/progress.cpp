/*
 * Rewrites one percentage line on standard error in place with a carriage return; the constructor
 * decides once whether it is shown, and the destructor blanks it only once something has been
 * drawn.
 */
#include "tools/host/progress.h"

#include <unistd.h>

#include <cstdio>

namespace host {
namespace {

// Redrawn at most this often, so that the terminal is not the bottleneck.
constexpr std::chrono::milliseconds kRedrawInterval{100};

} // namespace

ProgressLine::ProgressLine(bool wanted, double inputSeconds)
    : shown_(wanted && inputSeconds > kMinSeconds && isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    if (drawn_) std::fputs("\r                  \r", stderr);
}

void ProgressLine::update(int64_t done, int64_t total) {
    if (!shown_ || total <= 0) return;
    const int percent = int(100 * done / total);
    const auto now = std::chrono::steady_clock::now();
    // The first draw and 100% skip the interval check, so a finished render always shows its end.
    if (percent == percent_ || (drawn_ && percent < 100 && now - last_ < kRedrawInterval)) return;
    std::fprintf(stderr, "\rrendering %3d%%", percent);
    std::fflush(stderr);
    percent_ = percent;
    last_ = now;
    drawn_ = true;
}

} // namespace host

#pragma once
// The progress line of a long render: on standard error, only when that is a terminal, and
// only for inputs longer than a few seconds (short renders finish before a line would help).

#include <chrono>
#include <cstdint>

namespace host {

class ProgressLine {
public:
    // Inputs of more seconds than this get a progress line.
    static constexpr double kMinSeconds = 5.0;

    ProgressLine(bool wanted, double inputSeconds);
    ~ProgressLine(); // clears the line
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(int64_t done, int64_t total);

private:
    bool shown_;
    bool drawn_ = false;
    int percent_ = -1;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace host

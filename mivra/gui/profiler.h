#pragma once
// `IProfiler`: the interface through which the GUI core could record timing events, and
// `NullProfiler`, which records nothing. The UI context may own one (none in this system) and the
// compositor accepts one on every call without using it. Every operation returns the profiler so
// that calls chain.

#include <cstdint>
#include <span>
#include <string_view>

namespace mivra {

class IProfiler {
public:
    virtual ~IProfiler() = default;
    virtual IProfiler& category(std::string_view name) = 0;
    virtual IProfiler& instant(std::string_view name) = 0;
    virtual IProfiler& begin(std::string_view name) = 0;
    virtual IProfiler& end() = 0;
    // The recording in the profiler's own byte format.
    virtual std::span<const uint8_t> toBytes() = 0;
};

class NullProfiler final : public IProfiler {
public:
    IProfiler& category(std::string_view) override { return *this; }
    IProfiler& instant(std::string_view) override { return *this; }
    IProfiler& begin(std::string_view) override { return *this; }
    IProfiler& end() override { return *this; }
    std::span<const uint8_t> toBytes() override { return {}; }
};

} // namespace mivra

// The memory and processor time of corvane-host rendering long inputs: each length is generated
// as a stereo file, rendered through the installed plug-in by a child process, and measured by
// the child's resource usage (peak resident memory, processor time).
//
//   bench_host_stream [--minutes 10,60] [--rate 48000] [--work DIR] [--host PATH] [--peer PATH]
//                     [--plugin PATH] [--bypass]
//
// With --peer, another corvane-host (an older build) renders the same inputs: the table gets its
// figures and the ratios, and the two outputs are compared sample for sample. Both hosts play
// through the same plug-in library (by default the one of this tree), so only the hosts differ.
// --bypass renders with the plug-in bypassed: the hosts' own memory and time, without the
// shifter's work (hosts that trim the latency of a bypassed render differ by that shift).

#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Usage {
    bool ok = false;
    double peakMB = 0, cpuSeconds = 0, wallSeconds = 0;
};

std::string programFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string program = n > 0 ? std::string(path, size_t(n)) : std::string("./x");
    return program.substr(0, program.rfind('/'));
}

// A minute of a chord with a slow vibrato and some noise, repeated: a signal the shifter works on.
bool writeInput(const std::string& path, int minutes, int rate) {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return false;
    std::vector<float> block(2 * 4096);
    const long long total = (long long)minutes * 60 * rate;
    unsigned noise = 12345;
    for (long long at = 0; at < total; at += 4096) {
        const int n = int(std::min<long long>(4096, total - at));
        for (int i = 0; i < n; ++i) {
            const double t = double((at + i) % (60LL * rate)) / rate;
            const double vibrato = 1.0 + 0.004 * std::sin(2 * M_PI * 5.5 * t);
            double v = 0;
            for (double f0 : {220.0, 277.2, 329.6}) v += 0.2 * std::sin(2 * M_PI * f0 * vibrato * t);
            noise = noise * 1664525u + 1013904223u;
            v += 0.02 * (double(noise >> 8) / double(1 << 24) - 0.5);
            block[size_t(2 * i)] = float(v);
            block[size_t(2 * i + 1)] = float(0.8 * v);
        }
        if (sf_writef_float(f, block.data(), n) != n) return false;
    }
    return sf_close(f) == 0;
}

Usage render(const std::string& host, const std::string& plugin, bool bypass, const std::string& in,
             const std::string& out) {
    Usage u;
    const auto started = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        execl(host.c_str(), host.c_str(), "render", "--in", in.c_str(), "--out", out.c_str(), "--plugin", plugin.c_str(),
              bypass ? "--bypass" : (char*)nullptr, (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    rusage r{};
    if (wait4(child, &status, 0, &r) < 0) return u;
    u.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    u.peakMB = double(r.ru_maxrss) / 1024.0; // kilobytes on Linux
    u.cpuSeconds = double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + 1e-6 * double(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
    return u;
}

// The number of samples that differ between two files (-1 when they cannot be compared).
long long differingSamples(const std::string& a, const std::string& b) {
    SF_INFO ia{}, ib{};
    SNDFILE* fa = sf_open(a.c_str(), SFM_READ, &ia);
    SNDFILE* fb = sf_open(b.c_str(), SFM_READ, &ib);
    long long differ = -1;
    if (fa && fb && ia.frames == ib.frames && ia.channels == ib.channels) {
        differ = 0;
        std::vector<float> x(size_t(ia.channels) * 65536), y(x.size());
        for (sf_count_t n; (n = sf_readf_float(fa, x.data(), 65536)) > 0;) {
            if (sf_readf_float(fb, y.data(), n) != n) return -1;
            for (size_t i = 0; i < size_t(n) * size_t(ia.channels); ++i) differ += std::memcmp(&x[i], &y[i], 4) != 0;
        }
    }
    if (fa) sf_close(fa);
    if (fb) sf_close(fb);
    return differ;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> minutes{10, 60};
    int rate = 48000;
    std::string work = "/tmp", host = programFolder() + "/corvane-host", peer;
    std::string plugin = programFolder() + "/../lib/Corvane.so";
    bool bypass = false;
    for (int i = 1; i < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--bypass") {
            bypass = true;
            --i;
            continue;
        }
        if (i + 1 == argc) {
            std::fprintf(stderr, "%s needs a value\n", option.c_str());
            return 2;
        }
        std::string value = argv[i + 1];
        if (option == "--minutes") {
            minutes.clear();
            for (char* p = argv[i + 1]; *p;) {
                minutes.push_back(int(std::strtol(p, &p, 10)));
                if (*p == ',') ++p;
            }
        } else if (option == "--rate") {
            rate = std::atoi(value.c_str());
        } else if (option == "--work") {
            work = value;
        } else if (option == "--host") {
            host = value;
        } else if (option == "--peer") {
            peer = value;
        } else if (option == "--plugin") {
            plugin = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it is measured, also into a file
    std::printf("%-8s %-6s %10s %12s %10s\n", "minutes", "host", "peak MB", "CPU s/s", "wall s");
    for (int m : minutes) {
        const std::string in = work + "/stream-" + std::to_string(m) + ".wav";
        if (!writeInput(in, m, rate)) {
            std::fprintf(stderr, "cannot write %s\n", in.c_str());
            return 1;
        }
        const double seconds = 60.0 * m;
        const std::string out = work + "/stream-" + std::to_string(m) + "-ours.wav";
        Usage ours = render(host, plugin, bypass, in, out);
        std::printf("%-8d %-6s %10.1f %12.4f %10.1f%s\n", m, "ours", ours.peakMB, ours.cpuSeconds / seconds,
                    ours.wallSeconds, ours.ok ? "" : "  FAILED");
        if (!peer.empty()) {
            const std::string peerOut = work + "/stream-" + std::to_string(m) + "-peer.wav";
            Usage theirs = render(peer, plugin, bypass, in, peerOut);
            std::printf("%-8d %-6s %10.1f %12.4f %10.1f%s\n", m, "peer", theirs.peakMB, theirs.cpuSeconds / seconds,
                        theirs.wallSeconds, theirs.ok ? "" : "  FAILED");
            std::printf("%-8d ratio  %10.3f %12.3f    samples differing: %lld\n", m, ours.peakMB / theirs.peakMB,
                        ours.cpuSeconds / theirs.cpuSeconds, differingSamples(out, peerOut));
            std::remove(peerOut.c_str());
        }
        std::remove(out.c_str());
        std::remove(in.c_str());
    }
    return 0;
}

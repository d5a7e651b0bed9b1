// The test editor under anything a host and a user can do: events at any location (numbers that
// are not numbers included), any wheel deltas and keys, view frames of any size (NaN, negative,
// huge), parameter automation, ticks, closing and re-opening. Nothing may crash or write out of
// bounds, and the host window must keep showing a picture of the size it has.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "fuzz/hostcalls.h"
#include "tests/mivra/gui/testeditor/editorhost.h"

namespace {

using mivra::testutil::EditorHost;

void check(bool condition) {
    if (!condition) std::abort();
}

// A coordinate of the picture: mostly inside, sometimes just outside.
int point(corvane_fuzz::HostCallReader& in, int side) { return int(in.take<uint16_t>() % uint32_t(side + 8)) - 4; }

// A double as hosts may send it: ordinary values, or one of the troublesome ones.
double anyDouble(corvane_fuzz::HostCallReader& in) {
    static constexpr double kOdd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(), -5, 0, 1e9, 16385, 2.5e-300};
    const uint8_t kind = in.take<uint8_t>();
    if (kind < 32) return kOdd[kind % 8];
    return double(in.take<int16_t>()) / 8.0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EditorHost* h = [] {
        auto* host = new EditorHost;
        check(host->open());
        return host;
    }();
    static const char* const kTints[] = {"Red", "Green", "Blue"};
    corvane_fuzz::HostCallReader in{data, size};
    if (!h->session->isOpen()) check(h->open());
    for (int op = 0; op < 64 && in.size > 0; ++op) {
        const int w = h->session->width(), height = h->session->height();
        const bool open = h->session->isOpen();
        // Every value is taken in order before it is used, so an input means the same calls
        // whatever order the compiler evaluates arguments in.
        const int kind = in.take<uint8_t>() % 12;
        const int x = point(in, w), y = point(in, height);
        if (!open && kind <= 7) continue;
        switch (kind) {
        case 0: h->session->move(x, y); break;
        case 1: {
            const int button = in.take<uint8_t>() % 3;
            const unsigned modifiers = in.take<uint8_t>() & 7;
            const bool doubleClick = in.take<uint8_t>() & 1;
            h->session->down(x, y, button, modifiers, doubleClick);
            break;
        }
        case 2: h->session->drag(x, y); break;
        case 3: h->session->up(x, y); break;
        case 4: {
            const double dx = anyDouble(in), dy = anyDouble(in);
            h->session->wheel(dx, dy, x, y);
            break;
        }
        case 5: {
            const uint16_t code = in.take<uint16_t>();
            const std::string text = in.text(4);
            h->session->key(code, text, in.take<uint8_t>() & 7);
            break;
        }
        case 6: {
            const int width = 1 + in.take<uint16_t>() % 1500;
            h->session->resize(width, 1 + in.take<uint16_t>() % 1100);
            break;
        }
        case 7: {
            const double fw = anyDouble(in) * 64;
            h->session->setViewFrame(fw, anyDouble(in) * 64);
            break;
        }
        case 8: h->session->tick(1 + in.take<uint8_t>() % 4); break;
        case 9: {
            const uint8_t which = in.take<uint8_t>() % 3;
            const uint8_t pick = in.take<uint8_t>();
            const std::string value = which == 0 ? std::to_string(pick % 101) : which == 1 ? kTints[pick % 3]
                                                                              : (pick & 1 ? "yes" : "no");
            check(h->set(which == 0 ? "Level" : which == 1 ? "Tint" : "Outline", value.c_str()));
            break;
        }
        case 10: h->session->close(); break;
        default:
            if (!open) check(h->open());
            break;
        }
        if (h->session->isOpen()) {
            const host::Picture p = h->session->picture();
            check(p.width == h->session->width() && p.height == h->session->height());
        }
    }
    return 0;
}

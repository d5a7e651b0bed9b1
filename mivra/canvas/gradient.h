#pragma once
// `Gradient`: colour stops turned into a lookup table of packed RGBA8 colours (r in the lowest
// byte), rebuilt lazily after a change. The table has 32 to 1024 entries: enough that
// neighbouring entries of the steepest stop pair differ by about one code.
//
// `LinearBlit` and `EllipticalBlit` paint a scanline from the table: the table position of a
// pixel is linear in its device position (linear), or the length of a vector linear in it
// (elliptical), truncated and clamped to the table. They walk rows like the solid span; a pixel
// is drawn whenever its coverage is not zero, weighted by its own table alpha.

#include <cstdint>

#include "mivra/canvas/rasterizer.h"
#include "mivra/core/vec.h"
#include "mivra/graphics/pixels.h"

namespace mivra {

class Gradient {
public:
    struct Stop {
        uint32_t colour; // packed RGBA8
        float position;
    };

    static constexpr int kMinTable = 32;
    static constexpr int kMaxTable = 1024;

    Gradient() = default;
    Gradient(const Gradient&) = delete;
    Gradient& operator=(const Gradient&) = delete;
    virtual ~Gradient() = default;

    // Position clamped to [0, 1]; a NaN position adds no stop.
    virtual void addStop(float position, uint32_t colour);
    virtual void reset();
    virtual int length() const { return int(stops_.size()); }
    virtual int lutLength();
    virtual const uint32_t* getLookup(int* length);
    virtual bool hasChanged() const { return changed_; }

private:
    void initLookup();

    Vec<Stop> stops_;
    Vec<uint32_t> table_{16};
    int tableLength_ = 0;
    bool changed_ = true;
};

struct LinearBlit {
    Gradient* gradient = nullptr;
    float x0 = 0, y0 = 0; // device point of table position 0
    float sx = 0, sy = 0; // table positions per pixel
};

struct EllipticalBlit {
    Gradient* gradient = nullptr;
    float x0 = 0, y0 = 0;
    float ux = 0, uy = 0;
    float vx = 0, vy = 0;
};

void doBlit_LinearBlit_NonZero(void* user, const SpanRow& span);
void doBlit_LinearBlit_EvenOdd(void* user, const SpanRow& span);
void doBlit_EllipticalBlit_NonZero(void* user, const SpanRow& span);
void doBlit_EllipticalBlit_EvenOdd(void* user, const SpanRow& span);

} // namespace mivra

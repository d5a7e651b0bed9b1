// The compositor framework: passes in order per tile, tiles on the pool, nothing for no tiles.

#include "mivra/gui/compositor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"

namespace mivra {
namespace {

// It is shared by passes that may run on several pool threads. The mutex guards `lines`, and
// `resizes` is atomic because it is counted without the lock.
struct Trace {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::atomic<int> resizes{0};
};

// Writes its mark into the output at every pixel of the tile and records what it did.
class MarkingPass : public CompositorPass {
public:
    // `mark` is added to the red channel. Two passes marking 1 and 10 leave 11 where both ran, and
    // 10 where only the second ran.
    MarkingPass(Trace* trace, const char* label, uint8_t mark) : CompositorPass(1), trace_(trace), label_(label), mark_(mark) {}
    std::string_view name() const override { return "tests.MarkingPass"; }
    void resizeBuffers(int, int, int, int) override { ++trace_->resizes; }
    void render(int, box2i tile, const CompositorPassBuffers& buffers) override {
        {
            // Tiles may be rendered at the same time on different threads, so appending to the
            // shared log needs the lock.
            std::lock_guard lock(trace_->mutex);
            trace_->lines.push_back(std::string(label_) + " " + std::to_string(tile.minX));
        }
        for (int y = tile.minY; y < tile.maxY; ++y)
            for (int x = tile.minX; x < tile.maxX; ++x) buffers.output->pixel(x, y).r += mark_;
    }

private:
    Trace* trace_;
    const char* label_;
    uint8_t mark_;
};

struct Frame {
    OwnedImage<RGBA> output;
    Mipmap<RGBA> diffuse, material;
    Mipmap<L16> depth;
    Frame() {
        // A 64 by 8 output with red 0 everywhere, so red counts exactly what the passes added. The
        // mipmaps are left empty because MarkingPass never reads them.
        output.size(64, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 64; ++x) output.pixel(x, y) = RGBA{0, 7, 7, 7};
    }
    void composite(ICompositor& c, std::span<const box2i> tiles) {
        c.compositeTile(output.toRef(), tiles, diffuse, material, depth, nullptr);
    }
};

TEST(MultipassCompositor, PassesRunInOrderOnEveryTile) {
    ThreadPool pool(3);
    CompositorCreationContext context{&pool};
    MultipassCompositor compositor(&context);
    Trace trace;
    compositor.addPass(mallocNew<MarkingPass>(&trace, "first", 1));
    compositor.addPass(mallocNew<MarkingPass>(&trace, "second", 10));
    // Each pass must be resized once, which makes two in all.
    compositor.resizeBuffers(64, 8, 16, 8);
    EXPECT_EQ(trace.resizes, 2);
    EXPECT_EQ(compositor.threadPool(), &pool);

    Frame frame;
    const box2i tiles[] = {box2i(0, 0, 16, 8), box2i(16, 0, 32, 8), box2i(48, 0, 64, 8)};
    frame.composite(compositor, tiles);
    // x = 0, 20 and 63 lie in tiles and get 1 + 10. x = 40 falls between 32 and 48, outside every
    // tile.
    for (int x : {0, 20, 63}) EXPECT_EQ(frame.output.pixel(x, 3).r, 11) << x;
    EXPECT_EQ(frame.output.pixel(40, 3).r, 0) << "not in any tile";
    // Each tile's passes in order, whatever the interleaving of tiles.
    for (const char* tile : {"0", "16", "48"}) {
        int first = -1, second = -1;
        // The last occurrence of each line is kept, and every tile must log "first" before
        // "second".
        for (int i = 0; i < int(trace.lines.size()); ++i) {
            if (trace.lines[size_t(i)] == std::string("first ") + tile) first = i;
            if (trace.lines[size_t(i)] == std::string("second ") + tile) second = i;
        }
        EXPECT_GE(first, 0) << tile;
        EXPECT_GT(second, first) << tile;
    }
}

TEST(MultipassCompositor, ADisabledPassIsSkippedAndTheOthersStillRun) {
    ThreadPool pool(1);
    CompositorCreationContext context{&pool};
    MultipassCompositor compositor(&context);
    Trace trace;
    compositor.addPass(mallocNew<MarkingPass>(&trace, "off", 1));
    compositor.addPass(mallocNew<MarkingPass>(&trace, "on", 10));
    // With the first pass off, pixels get 10 alone, and only the enabled pass logs: one line for
    // each of the two tiles.
    compositor.passes()[0]->setEnabled(false);
    Frame frame;
    const box2i tiles[] = {box2i(0, 0, 8, 8), box2i(8, 0, 16, 8)};
    frame.composite(compositor, tiles);
    EXPECT_EQ(frame.output.pixel(3, 3).r, 10);
    EXPECT_EQ(trace.lines.size(), 2u);
}

TEST(MultipassCompositor, NoTilesOrNoPassesWriteNothing) {
    ThreadPool pool(1);
    CompositorCreationContext context{&pool};
    MultipassCompositor empty(&context), marking(&context);
    Trace trace;
    marking.addPass(mallocNew<MarkingPass>(&trace, "pass", 1));
    Frame frame;
    const box2i tiles[] = {box2i(0, 0, 8, 8)};
    // Once with tiles but no passes, once with a pass but no tiles; the output must keep its
    // starting colour and the log stay empty.
    frame.composite(empty, tiles);
    frame.composite(marking, {});
    EXPECT_EQ(frame.output.pixel(3, 3), (RGBA{0, 7, 7, 7}));
    EXPECT_TRUE(trace.lines.empty());
}

} // namespace
} // namespace mivra

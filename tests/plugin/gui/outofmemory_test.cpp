// The editor running out of memory, one allocation refused at a time through the allocator hook:
// opening it as a DAW does at 1x and at 3.5x (the view factory answers no view, or the view keeps
// the size it could have), one resize (the size is kept) and one frame (skipped, the next drawn
// whole). After each refusal nothing is left behind (the stand-ins' live objects; AddressSanitizer
// finds any leaked block), the plug-in renders as a fresh instance does, and a later open, resize
// or frame succeeds and shows what an editor that never ran out shows.
//
// The editor's pool starts no workers in the sweeps, so that the allocations come one after the
// other in one order every time; other tests refuse an allocation made on a worker, and the
// workers themselves.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mivra/au/entrypoints.h"
#include "mivra/core/outofmemory.h"
#include "mivra/core/thread.h"
#include "platform/standin/cocoa.h"
#include "platform/standin/corefoundation.h"
#include "platform/standin/coregraphics.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/corvanegui.h"
#include "tests/plugin/refusal.h"
#include "tools/host/auhost.h"
#include "tools/host/editorsession.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_do_recoverable_leak_check();
#endif

namespace {

using host::EditorSession;
using host::Picture;
using mivra::WindowPixelFormat;
using testutil::Refusing;

// Every refusal in the default run; every `stride`-th where a sweep would take too long.
int sweepStride(int defaultRun, int longRun) {
    const char* all = std::getenv("CORVANE_OOM_SWEEP_ALL");
    return all != nullptr && *all == '1' ? longRun : defaultRun;
}

// The ticks a window gets before its picture is taken: the first frames settle.
constexpr int kTicks = 2;
constexpr AudioUnitParameterID kPitch = 1;

host::PluginEntryPoints linkedPlugin() { return {mivraAUComponentFactoryFunction, mivraAUEntryPoint}; }

// Pools start no workers while one lives: their loops run on the caller, in one order.
class NoWorkers {
public:
    NoWorkers() { mivra::setThreadStartRefusal([](int) { return true; }); }
    ~NoWorkers() { mivra::setThreadStartRefusal(nullptr); }
    NoWorkers(const NoWorkers&) = delete;
    NoWorkers& operator=(const NoWorkers&) = delete;
};

struct Live {
    long objc, cf, cg;
    bool operator==(const Live&) const = default;
};

Live live() {
    StandinAutoreleaseDrain();
    return {StandinObjcLiveObjectCount(), long(StandinCFLiveObjectCount()), StandinCGLiveObjectCount()};
}

std::ostream& operator<<(std::ostream& out, const Live& l) {
    return out << "{objc " << l.objc << ", cf " << l.cf << ", cg " << l.cg << "}";
}

bool samePicture(const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

// A fresh instance as a DAW prepares it before showing its editor.
std::unique_ptr<host::AudioUnitInstance> preparedUnit() {
    auto unit = std::make_unique<host::AudioUnitInstance>(linkedPlugin(), host::EntryPath::audioComponent);
    EXPECT_EQ(testutil::configureForTone(*unit), 0);
    EXPECT_EQ(unit->initialize(), 0);
    return unit;
}

// What an editor that never ran out shows after opening at `scale` and kTicks ticks; the number
// of allocations the opening asks for, when `allocations` is given.
Picture openedPicture(double scale, int* allocations = nullptr) {
    auto unit = preparedUnit();
    EditorSession session(*unit);
    std::string error;
    {
        Refusing counting(0);
        EXPECT_TRUE(session.open(scale, error)) << error;
        if (allocations != nullptr) *allocations = Refusing::allocations();
    }
    session.tick(kTicks);
    return session.picture();
}

// Opening at `scale` with each allocation refused in turn (every `stride`-th).
void sweepOpening(double scale, int stride) {
    NoWorkers noWorkers;
    std::vector<float> tone;
    {
        auto unit = preparedUnit();
        tone = testutil::renderTone(*unit);
    }
    ASSERT_FALSE(tone.empty());
    int toOpen = 0;
    const Picture atScale = openedPicture(scale, &toOpen);
    const Picture atDefault = scale == 1.0 ? atScale : openedPicture(1.0);
    ASSERT_GT(toOpen, 100) << "the editor's pictures, widgets and script are made at the first open";
    std::printf("opening at %gx asks for %d allocations; every %d-th is refused in turn\n", scale, toOpen, stride);
    const Live before = live();
    int refused = 0, kept = 0;
    const char* firstText = std::getenv("DEBUG_OOM_FIRST");
    for (int which = firstText ? std::atoi(firstText) : 1; which <= toOpen; which += stride) {
        auto unit = preparedUnit();
        {
            EditorSession session(*unit);
            std::string error;
            bool opened = false;
            {
                Refusing refusing(which);
                opened = session.open(scale, error);
            }
            if (!opened) {
                ++refused;
                EXPECT_EQ(error, "the editor could not open: out of memory") << "allocation " << which;
                EXPECT_EQ(live(), before) << "allocation " << which << " refused: the window was not all taken down";
                // The plug-in goes on: it renders, and a host's parameter change (Pitch, there and
                // back) reaches no widget left behind.
                AudioUnitParameterValue pitch = 0;
                EXPECT_EQ(unit->getParameter(kPitch, &pitch), 0);
                EXPECT_EQ(unit->setParameter(kPitch, 1.0f - pitch), 0);
                EXPECT_EQ(unit->setParameter(kPitch, pitch), 0);
                EXPECT_EQ(testutil::renderTone(*unit), tone) << "allocation " << which;
                ASSERT_TRUE(session.open(scale, error)) << "allocation " << which << " refused, then memory: " << error;
            } else if (session.sizeKept()) {
                ++kept;
            }
            session.tick(kTicks);
            const Picture shown = session.picture();
            EXPECT_TRUE(samePicture(shown, shown.width == atScale.width ? atScale : atDefault))
                << "allocation " << which << ": a " << shown.width << " x " << shown.height << " picture";
            if (opened) {
                EXPECT_EQ(testutil::renderTone(*unit), tone) << "allocation " << which;
            }
        }
        unit.reset();
        EXPECT_EQ(live(), before) << "allocation " << which;
    }
    std::printf("%d refusals answered no view, %d kept the default size, the others were frames drawn later\n",
                refused, kept);
    EXPECT_GT(refused, 0);
    if (scale != 1.0) {
        EXPECT_GT(kept, 0) << "refusals in the resize keep the default size";
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "blocks leaked by a refused opening";
#endif
}

TEST(EditorOutOfMemory, EveryAllocationOfAnOpeningMayFail) { sweepOpening(1.0, 1); }

TEST(EditorOutOfMemory, EveryAllocationOfAnOpeningAt3_5xMayFail) { sweepOpening(3.5, sweepStride(7, 1)); }

// ---- The editor without a host window: its window's calls made directly ------------------------------

// A client of the plug-in and its editor, made as the view factory makes them.
struct EditorOfClient {
    mivra::Client* client = plugin::createCorvaneClient(plugin::createCorvaneEditor);
    plugin::CorvaneGUI* editor = dynamic_cast<plugin::CorvaneGUI*>(client->getOrCreateGraphics());
    ~EditorOfClient() { mivra::destroyClient(client); }
    mivra::IWindowListener& window() { return editor->windowListener(); }

    // A frame as the window asks for it after a tick.
    void frame() {
        window().recomputeDirtyAreas();
        window().onDraw(WindowPixelFormat::ARGB8);
    }
    // The window buffer's pixels.
    Picture shown() const {
        const mivra::ImageRef<mivra::RGBA> buffer = editor->windowBuffer();
        Picture p;
        p.width = buffer.w;
        p.height = buffer.h;
        for (int y = 0; y < buffer.h; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(buffer.scanline(y));
            p.rgba.insert(p.rgba.end(), row, row + size_t(buffer.w) * 4);
        }
        return p;
    }
};

constexpr int kDefaultWidth = 576, kDefaultHeight = 414;
constexpr int kLargerWidth = 1152, kLargerHeight = 828;

// The first frame of an editor that never ran out, at the default size and at the larger one.
struct Reference {
    Picture atDefault, atLarger;
    int resizeAllocations = 0, frameAllocations = 0;
};

Reference reference() {
    Reference r;
    EditorOfClient e;
    e.window().onResized(kDefaultWidth, kDefaultHeight);
    {
        Refusing counting(0);
        e.frame();
        r.frameAllocations = Refusing::allocations();
    }
    r.atDefault = e.shown();
    {
        Refusing counting(0);
        e.window().onResized(kLargerWidth, kLargerHeight);
        r.resizeAllocations = Refusing::allocations();
    }
    e.frame();
    r.atLarger = e.shown();
    return r;
}

TEST(EditorOutOfMemory, EveryAllocationOfAResizeMayFailAndTheSizeIsKept) {
    NoWorkers noWorkers;
    const Reference r = reference();
    ASSERT_GT(r.resizeAllocations, 10) << "a larger size takes new buffers";
    const int stride = sweepStride(3, 1);
    std::printf("a resize asks for %d allocations; every %d-th is refused in turn\n", r.resizeAllocations, stride);
    for (int which = 1; which <= r.resizeAllocations; which += stride) {
        EditorOfClient e;
        e.window().onResized(kDefaultWidth, kDefaultHeight);
        e.frame();
        mivra::ImageRef<mivra::RGBA> buffer;
        {
            Refusing refusing(which);
            buffer = e.window().onResized(kLargerWidth, kLargerHeight);
        }
        EXPECT_EQ(buffer.w, kDefaultWidth) << "allocation " << which;
        EXPECT_EQ(buffer.h, kDefaultHeight) << "allocation " << which;
        int w = 0, h = 0;
        e.editor->getGUISize(&w, &h);
        EXPECT_EQ(w, kDefaultWidth) << "allocation " << which;
        EXPECT_EQ(h, kDefaultHeight) << "allocation " << which;
        e.frame();
        EXPECT_TRUE(samePicture(e.shown(), r.atDefault)) << "allocation " << which << ": the kept size, drawn whole";
        e.window().onResized(kLargerWidth, kLargerHeight);
        e.frame();
        EXPECT_TRUE(samePicture(e.shown(), r.atLarger)) << "allocation " << which << ": a later resize";
    }
}

TEST(EditorOutOfMemory, EveryAllocationOfAFrameMayFailAndTheNextIsDrawnWhole) {
    NoWorkers noWorkers;
    const Reference r = reference();
    ASSERT_GT(r.frameAllocations, 10) << "a first frame makes the editor's caches";
    const int stride = sweepStride(2, 1);
    std::printf("a first frame asks for %d allocations; every %d-th is refused in turn\n", r.frameAllocations, stride);
    for (int which = 1; which <= r.frameAllocations; which += stride) {
        EditorOfClient e;
        e.window().onResized(kDefaultWidth, kDefaultHeight);
        {
            Refusing refusing(which);
            e.frame();
        }
        // Refused before the drawing began (the dirty areas), the frame was drawn whole at once.
        if (!samePicture(e.shown(), r.atDefault)) {
            EXPECT_EQ(e.window().getDirtyRectangle(), mivra::box2i(0, 0, kDefaultWidth, kDefaultHeight))
                << "allocation " << which << ": skipped, the window is asked to draw everything again";
        }
        e.frame();
        EXPECT_TRUE(samePicture(e.shown(), r.atDefault)) << "allocation " << which;
    }
}

// The same pictures with the pool's three workers, one of whose allocations is refused.
TEST(EditorOutOfMemory, AnAllocationRefusedOnAWorkerSkipsTheFrame) {
    Reference r;
    {
        NoWorkers noWorkers;
        r = reference();
    }
    static std::thread::id caller;
    static std::atomic<int> refusedOnWorkers{0};
    caller = std::this_thread::get_id();
    refusedOnWorkers = 0;
    EditorOfClient e;
    ASSERT_GT(e.editor->threadPool().numThreads(), 0);
    e.window().onResized(kDefaultWidth, kDefaultHeight);
    mivra::setAllocationRefusal([](size_t) {
        if (std::this_thread::get_id() == caller) return false;
        refusedOnWorkers.fetch_add(1);
        return true;
    });
    e.frame();
    mivra::setAllocationRefusal(nullptr);
    ASSERT_GT(refusedOnWorkers.load(), 0) << "the first frame allocates on the workers";
    e.frame();
    EXPECT_TRUE(samePicture(e.shown(), r.atDefault)) << "drawn whole, as without workers";
}

TEST(EditorOutOfMemory, WorkersThatCannotStartLeaveTheEditorDrawingWithTheOthers) {
    Reference r;
    {
        NoWorkers noWorkers;
        r = reference();
    }
    mivra::setThreadStartRefusal([](int worker) { return worker >= 1; });
    EditorOfClient e;
    mivra::setThreadStartRefusal(nullptr);
    EXPECT_EQ(e.editor->threadPool().numThreads(), 1);
    e.window().onResized(kDefaultWidth, kDefaultHeight);
    e.frame();
    EXPECT_TRUE(samePicture(e.shown(), r.atDefault));
}

} // namespace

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

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mivra/au/client.h"
#include "mivra/au/entrypoints.h"
#include "mivra/au/privateproperties.h"
#include "mivra/core/outofmemory.h"
#include "mivra/core/thread.h"
#include "platform/standin/cocoa.h"
#include "platform/standin/corefoundation.h"
#include "platform/standin/coregraphics.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/corvanegui.h"
#include "tests/plugin/refusal.h"
#include "tools/host/auhost.h"
#include "tools/host/cocoaview.h"
#include "tools/host/editorsession.h"
#include "tools/host/render.h"
#include "tools/host/snapshot.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_do_recoverable_leak_check();
#endif

namespace {

using host::EditorSession;
using host::Picture;
using mivra::WindowPixelFormat;
using testsupport::NoWorkers;
using testutil::Refusing;

// Every allocation is refused in turn in the long run (built with EDITOR_OOM_EVERY_ALLOCATION);
// the default run refuses a few, each refusal costing an editor made (a tenth of a second in the
// release tree, seconds under AddressSanitizer).
#if defined(EDITOR_OOM_EVERY_ALLOCATION)
constexpr bool kEveryAllocation = true;
#else
constexpr bool kEveryAllocation = false;
#endif

// Allocations `first` to `last`, to be refused in turn: all of them in the long run, else `few`
// spread evenly over them (the middle one for one, else the first and the last among them).
std::vector<int> inTurn(int first, int last, int few) {
    std::vector<int> which;
    if (kEveryAllocation || last - first < few) {
        for (int k = first; k <= last; ++k) which.push_back(k);
    } else if (few == 1) {
        which.push_back(first + (last - first) / 2);
    } else {
        for (int i = 0; i < few; ++i) which.push_back(first + int(long(last - first) * i / (few - 1)));
    }
    return which;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The ticks a window gets before its picture is taken: the first frames settle.
constexpr int kTicks = 2;
constexpr AudioUnitParameterID kPitch = 1;

host::PluginEntryPoints linkedPlugin() { return {mivraAUComponentFactoryFunction, mivraAUEntryPoint}; }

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

// The editor of the instance (made at the first view request).
mivra::GUIGraphics* editorOf(host::AudioUnitInstance& unit) {
    mivra::AUClient* adapter = nullptr;
    unit.get(mivra::kAdapterPointerProperty, kAudioUnitScope_Global, 0, adapter);
    return adapter != nullptr ? dynamic_cast<mivra::GUIGraphics*>(adapter->client().graphics()) : nullptr;
}

// What the host window shows once the editor has drawn everything again after kTicks ticks. A
// frame skipped for want of memory is drawn whole later; an editor that never ran out has
// recomposited only near what changed since its first frame (glows reaching further keep older
// pixels), so both are drawn whole for the comparison.
Picture settledPicture(host::AudioUnitInstance& unit, EditorSession& session) {
    session.tick(kTicks);
    if (mivra::GUIGraphics* editor = editorOf(unit)) editor->setDirtyWhole(mivra::UILayer::pbrAndRaw);
    session.tick(1);
    return session.picture();
}

// A fresh instance as a DAW prepares it before showing its editor.
std::unique_ptr<host::AudioUnitInstance> preparedUnit() {
    auto unit = std::make_unique<host::AudioUnitInstance>(linkedPlugin(), host::EntryPath::audioComponent);
    EXPECT_EQ(testutil::configureForTone(*unit), 0);
    EXPECT_EQ(unit->initialize(), 0);
    return unit;
}

// The first view request of a process binds the window system's functions, whose table is
// allocated: without memory for it the property is refused (the view with it), and a later
// request succeeds. First in this file, so that it also runs first when the whole program does.
TEST(EditorOutOfMemory, AViewPropertyWithoutMemoryIsRefused) {
    auto unit = preparedUnit();
    host::CocoaView view;
    std::string error;
    int asked = 0;
    {
        Refusing refusing(1);
        const bool answered = host::requestCocoaView(*unit, CGSize{0, 0}, view, error);
        asked = Refusing::allocations();
        if (asked == 0) GTEST_SKIP() << "an earlier test of this process bound the functions";
        EXPECT_FALSE(answered);
    }
    EXPECT_EQ(error, "the editor could not open: out of memory");
    EXPECT_EQ(view.view, nullptr);
    EditorSession session(*unit);
    EXPECT_TRUE(session.open(1.0, error)) << error;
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
    return settledPicture(*unit, session);
}

// Allocations that making the editor asks for; an opening's others are its window's, its first
// size's and its first frames'.
int allocationsToMakeTheEditor() {
    NoWorkers noWorkers;
    mivra::Client* client = plugin::createCorvaneClient(plugin::createCorvaneEditor);
    int made = 0;
    {
        Refusing counting(0);
        client->getOrCreateGraphics();
        made = Refusing::allocations();
    }
    mivra::destroyClient(client);
    return made;
}

// The allocations an opening asks for at the scale swept and at 1x (the first ones of an opening
// at 3.5x are those of one at 1x, in the same order).
struct OpeningAllocations {
    int atScale = 0, atDefault = 0;
};

// Opening at `scale` with the allocations `choose` picks refused in turn.
template <typename Choose>
void sweepOpening(double scale, Choose choose) {
    NoWorkers noWorkers;
    std::vector<float> tone;
    {
        auto unit = preparedUnit();
        tone = testutil::renderTone(*unit);
    }
    ASSERT_FALSE(tone.empty());
    OpeningAllocations counts;
    const Picture atScale = openedPicture(scale, &counts.atScale);
    const Picture atDefault = scale == 1.0 ? atScale : openedPicture(1.0, &counts.atDefault);
    if (scale == 1.0) counts.atDefault = counts.atScale;
    ASSERT_GT(counts.atDefault, 100) << "the editor's pictures, widgets and script are made at the first open";
    const std::vector<int> refusals = choose(counts);
    std::printf("opening at %gx asks for %d allocations; %zu of them are refused in turn\n", scale, counts.atScale,
                refusals.size());
    const Live before = live();
    int refused = 0, kept = 0;
    for (const int which : refusals) {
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
            const Picture shown = settledPicture(*unit, session);
            EXPECT_TRUE(samePicture(shown, shown.width == atScale.width ? atScale : atDefault))
                << "allocation " << which << ": a " << shown.width << " x " << shown.height << " picture";
            if (opened) {
                EXPECT_EQ(testutil::renderTone(*unit), tone) << "allocation " << which;
            }
        }
        unit.reset();
        EXPECT_EQ(live(), before) << "allocation " << which;
    }
    std::printf("%d refusals answered no view, %d kept the default size, the others were frames drawn later\n", refused,
                kept);
    if (scale == 1.0) {
        EXPECT_GT(refused, 0);
    }
    if (scale != 1.0) {
        EXPECT_GT(kept, 0) << "refusals in the resize keep the default size";
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "blocks leaked by a refused opening";
#endif
}

// The default run takes one of the allocations that make the editor (they all answer no view)
// and the first and last of the opening itself (its window, first size and first frames), where
// the fallbacks differ.
TEST(EditorOutOfMemory, AnOpeningMayRunOutAtAnyAllocation) {
    const int made = allocationsToMakeTheEditor();
    sweepOpening(1.0,
                 [made](const OpeningAllocations& n) { return inTurn(1, made, 1) + inTurn(made + 1, n.atScale, 2); });
}

// The default run takes the first and the last of what an opening at 3.5x asks for beyond one at
// 1x (the resize and its frames); the long run every allocation.
TEST(EditorOutOfMemory, AnOpeningAt3_5xMayRunOutAtAnyAllocation) {
    sweepOpening(
        3.5, [](const OpeningAllocations& n) { return inTurn(kEveryAllocation ? 1 : n.atDefault + 1, n.atScale, 2); });
}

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

// body(which) for the allocations inTurn picks of `count`: the first, the middle one and the last.
template <typename Body>
void refuseInTurn(const char* what, int count, Body body) {
    const std::vector<int> refusals = inTurn(1, count, 3);
    std::printf("%s asks for %d allocations; %zu of them are refused in turn\n", what, count, refusals.size());
    for (const int which : refusals) body(which);
}

// The sweeps of a resize and a frame: the pool without workers, and what an editor that never ran
// out shows.
class EditorWithoutHost : public ::testing::Test {
protected:
    NoWorkers noWorkers_;
    const Reference r = reference();
};

TEST_F(EditorWithoutHost, AResizeMayRunOutAtAnyAllocationAndTheSizeIsKept) {
    ASSERT_GT(r.resizeAllocations, 10) << "a larger size takes new buffers";
    refuseInTurn("a resize", r.resizeAllocations, [&](int which) {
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
    });
}

TEST_F(EditorWithoutHost, AFrameMayRunOutAtAnyAllocationAndTheNextIsDrawnWhole) {
    ASSERT_GT(r.frameAllocations, 10) << "a first frame makes the editor's caches";
    refuseInTurn("a first frame", r.frameAllocations, [&](int which) {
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
    });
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

// ---- corvane-host's snapshot -------------------------------------------------------------------------

// A scratch folder of the test's own, removed with what is in it, and the allocations a snapshot
// run asks for before its editor opens, before its script and before its resize at 3.5x.
class SnapshotRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "corvane-editor-oom-" + std::to_string(getpid()) + "/";
        ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
        // As runSnapshot prepares the instance and opens the editor before the script.
        host::AudioUnitInstance unit(linkedPlugin(), host::EntryPath::audioComponent);
        std::string error;
        Refusing counting(0);
        ASSERT_TRUE(host::prepare(unit, int(testutil::kToneChannels), int(testutil::kToneRate),
                                  int(testutil::kToneBlock), error))
            << error;
        toPrepare_ = Refusing::allocations();
        EditorSession session(unit);
        ASSERT_TRUE(session.open(1.0, error)) << error;
        toOpen_ = Refusing::allocations();
        session.tick(1);
        beforeScript_ = Refusing::allocations();
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
    std::string path(const std::string& name) const { return dir_ + name; }

    // runSnapshot of `script` at `scale`, with the allocations of at least `bytes` refused once
    // `after` others have been asked for; what it wrote on standard error in `err`.
    bool snapshot(const std::string& script, double scale, int after, size_t bytes, std::string& error,
                  std::string& err) {
        std::ofstream(path("m.uiscript")) << script;
        host::SnapshotSettings settings;
        settings.out = path("x.png");
        settings.scale = scale;
        settings.script = path("m.uiscript");
        hook() = {0, after, bytes};
        mivra::setAllocationRefusal([](size_t asked) {
            Hook& h = hook();
            return ++h.asked > h.after && asked >= h.bytes;
        });
        ::testing::internal::CaptureStderr();
        const bool done = host::runSnapshot(*unit_, settings, error);
        err = ::testing::internal::GetCapturedStderr();
        mivra::setAllocationRefusal(nullptr);
        return done;
    }

    // The width and height a PNG file's header gives; 0 x 0 without a file.
    std::pair<int, int> pictureSize(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (bytes.size() < 24) return {0, 0};
        const auto word = [&](size_t at) {
            int v = 0;
            for (size_t i = at; i < at + 4; ++i) v = v << 8 | uint8_t(bytes[i]);
            return v;
        };
        return {word(16), word(20)};
    }

    // The hook's state (the pool starts no workers: one thread asks).
    struct Hook {
        int asked, after;
        size_t bytes;
    };
    static Hook& hook() {
        static Hook h{};
        return h;
    }

    NoWorkers noWorkers_;
    int toPrepare_ = 0, toOpen_ = 0, beforeScript_ = 0;
    // runSnapshot prepares it as a DAW does.
    std::unique_ptr<host::AudioUnitInstance> unit_ =
        std::make_unique<host::AudioUnitInstance>(linkedPlugin(), host::EntryPath::audioComponent);
    std::string dir_;
};

// A window buffer of twice the default size: no earlier allocation of the editor's after its
// opening at 1x is as large.
constexpr size_t kTwiceTheDefault = size_t(kLargerWidth) * kLargerHeight * 4;

// The view refused: one line (the caller adds the program's name and exits with status 1), no
// picture, and the plug-in goes on.
TEST_F(SnapshotRun, AnEditorThatCannotOpenIsOneLineAndNoPicture) {
    std::string error, err;
    EXPECT_FALSE(snapshot("tick 1\n", 1.0, toPrepare_, 0, error, err));
    EXPECT_EQ(error, "the editor could not open: out of memory");
    EXPECT_EQ(err, "");
    EXPECT_EQ(pictureSize("x.png"), std::make_pair(0, 0));
    EXPECT_FALSE(testutil::renderTone(*unit_).empty());
}

// A resize refused: the run goes on at the kept size, says so in one line once done, and a later
// resize to a size whose buffers can be had is made.
TEST_F(SnapshotRun, AScriptRunGoesOnAfterAKeptSize) {
    std::string error, err;
    const std::string script =
        "resize 1152 828\nkey a\ntick 2\nsnapshot " + path("kept.png") + "\nresize 864 621\ntick 2\n";
    ASSERT_TRUE(snapshot(script, 1.0, beforeScript_, kTwiceTheDefault, error, err)) << error;
    EXPECT_EQ(err,
              "corvane-host: " + path("m.uiscript") + ":1: the editor kept 576 x 414: out of memory for 1152 x 828\n");
    EXPECT_EQ(pictureSize("kept.png"), std::make_pair(kDefaultWidth, kDefaultHeight));
    EXPECT_EQ(pictureSize("x.png"), std::make_pair(864, 621));
}

// Opening at 3.5x, the size kept is the default one, said without a script's line.
TEST_F(SnapshotRun, AnOpeningAtAKeptSizeSaysSo) {
    std::string error, err;
    ASSERT_TRUE(snapshot("tick 1\n", 3.5, toOpen_, kTwiceTheDefault, error, err)) << error;
    EXPECT_EQ(err, "corvane-host: the editor kept 576 x 414: out of memory for 2016 x 1449\n");
    EXPECT_EQ(pictureSize("x.png"), std::make_pair(kDefaultWidth, kDefaultHeight));
}

} // namespace

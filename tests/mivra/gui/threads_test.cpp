// The GUI core across threads: dirtying from host threads while the window's thread moves
// elements and pulls the lists; buffered elements dirtied from host threads while pool workers
// draw them; the compositor on three workers; and an element that runs a loop of its own on the
// pool while it is drawn in a batch of one.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "mivra/core/thread.h"
#include "mivra/gui/boxlist.h"
#include "mivra/gui/bufferedelement.h"
#include "mivra/gui/legacypbr.h"
#include "tests/mivra/gui/boxcover.h"
#include "tests/mivra/gui/guifixture.h"
#include "tests/mivra/gui/pbrscene.h"

namespace mivra {
namespace {

using testutil::FakeRoot;
using testutil::RecordingElement;

TEST(GuiThreads, HostThreadsDirtyWhileTheWindowThreadMovesAndPulls) {
    FakeRoot f;
    // Each element jumps between two places; a dirtying reads one of them whole, never a mix.
    const box2i placeA(0, 0, 10, 10), placeB(100, 100, 120, 130);
    const box2i hostBox(40, 40, 60, 60);
    RecordingElement* pbr = f.add("pbr", placeA, UIElement::drawsPBR);
    RecordingElement* raw = f.add("raw", placeA, UIElement::drawsRaw);
    std::atomic<bool> stop{false};

    std::vector<std::thread> hosts;
    for (int t = 0; t < 3; ++t)
        hosts.emplace_back([&, t] {
            int i = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                pbr->setDirtyWhole(UILayer::byFlags);
                raw->setDirty(box2i(2, 2, 5, 5), UILayer::byFlags);
                f.context.dirtyListPBR.addRect(hostBox.translate(i % 7, t));
                ++i;
            }
        });

    auto insideAKnownPlace = [&](const box2i& r) {
        const box2i hosts(40, 40, 67, 63);
        return placeA.contains(r) || placeB.contains(r) || hosts.contains(r);
    };
    bool torn = false, overlapping = false;
    for (int frame = 0; frame < 2000; ++frame) {
        const box2i place = frame % 2 ? placeB : placeA;
        pbr->setPosition(place);
        raw->setPosition(place);
        Vec<box2i> pulledPBR, pulledRaw;
        f.pullDirty(&pulledPBR, &pulledRaw);
        for (const Vec<box2i>* list : {&pulledPBR, &pulledRaw}) {
            std::vector<box2i> v(list->begin(), list->end());
            overlapping |= !testutil::pairwiseDisjoint(v);
            for (const box2i& r : v) torn |= !insideAKnownPlace(r);
        }
    }
    stop = true;
    for (std::thread& t : hosts) t.join();
    EXPECT_FALSE(torn);
    EXPECT_FALSE(overlapping);
}

// Shows the value a host thread last published.
class ValueDisplay : public UIBufferedElementRaw {
public:
    ValueDisplay(UIContext* context, std::atomic<int>* value) : UIBufferedElementRaw(context, drawsRaw), value_(value) {}
    void onDrawBufferedRaw(ImageRef<RGBA> map, ImageRef<L8> opacity) override {
        const uint8_t v = uint8_t(value_->load());
        for (int y = 0; y < map.h; ++y)
            for (int x = 0; x < map.w; ++x) {
                map.pixel(x, y) = RGBA{v, v, v, 255};
                opacity.pixel(x, y).l = 255;
            }
    }

private:
    std::atomic<int>* value_;
};

TEST(GuiThreads, BufferedElementsDirtiedFromHostThreadsWhileWorkersDrawThem) {
    FakeRoot f;
    ThreadPool pool(3);
    std::atomic<int> value{0};
    ValueDisplay* displays[3];
    for (int k = 0; k < 3; ++k) {
        displays[k] = mallocNew<ValueDisplay>(&f.context, &value);
        f.root->attachChild(displays[k]);
        displays[k]->setPosition(box2i(k * 20, 0, k * 20 + 16, 16));
    }
    OwnedImage<RGBA> map;
    map.size(64, 16);
    const box2i everything[] = {box2i(0, 0, 64, 16)};
    std::atomic<bool> stop{false};
    std::thread host([&] {
        for (int i = 1; !stop.load(); i = i % 250 + 1) {
            value.store(i);
            for (ValueDisplay* d : displays) d->setDirtyWhole(UILayer::byFlags);
        }
    });
    for (int frame = 0; frame < 300; ++frame) {
        pool.parallelFor(3, [&](int k, int) { displays[k]->renderRaw(map.toRef(), everything); });
        f.pullDirty();
    }
    stop = true;
    host.join();
    pool.parallelFor(3, [&](int k, int) { displays[k]->renderRaw(map.toRef(), everything); });
    for (int k = 0; k < 3; ++k) EXPECT_EQ(map.pixel(k * 20 + 5, 5).r, uint8_t(value.load())) << k;
}

TEST(GuiThreads, TheCompositorOnThreeWorkersGivesOnePicture) {
    const testutil::PBRScene scene(96, 64);
    ThreadPool pool(3);
    CompositorCreationContext context{&pool};
    PBRCompositor compositor(&context);
    static_cast<PassSkyboxReflections*>(compositor.passes()[5])->setSkybox(scene.skyboxPicture());
    compositor.resizeBuffers(96, 64, 32, 32);
    Vec<box2i> tiles;
    const box2i whole[] = {box2i(0, 0, 96, 64)};
    tileAreas(whole, 32, 32, tiles);
    OwnedImage<RGBA> first, second;
    for (OwnedImage<RGBA>* picture : {&first, &second}) {
        picture->size(96, 64);
        compositor.compositeTile(picture->toRef(), std::span<const box2i>(tiles.data(), tiles.length()), scene.diffuse,
                                 scene.material, scene.depth, nullptr);
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) ASSERT_EQ(first.pixel(x, y), second.pixel(x, y)) << x << "," << y;
}

// An editor root drawn in a PBR batch of its own, which resamples its background with a loop of
// its own on the same pool.
class LoopingRoot : public UIElement {
public:
    LoopingRoot(UIContext* context, ThreadPool* pool) : UIElement(context, drawsPBR | aloneInPBRBatch), pool_(pool) {}
    std::atomic<int> tasks{0};
    void onDrawPBR(ImageRef<RGBA>, ImageRef<L16>, ImageRef<RGBA>, std::span<const box2i>) override {
        pool_->parallelFor(3, [&](int, int) { tasks.fetch_add(1); });
    }

private:
    ThreadPool* pool_;
};

TEST(GuiThreads, ALoopInsideABatchOfOneNeverDeadlocks) {
    for (int workers : {3, 1}) {
        FakeRoot f;
        ThreadPool pool(workers);
        auto* root = mallocNew<LoopingRoot>(&f.context, &pool);
        f.root->attachChild(root);
        root->setPosition(box2i(0, 0, 8, 8));
        OwnedImage<RGBA> diffuse, material;
        OwnedImage<L16> depth;
        diffuse.size(8, 8);
        material.size(8, 8);
        depth.size(8, 8);
        const box2i areas[] = {box2i(0, 0, 8, 8)};
        // The batch of one runs on the calling thread, which leaves every worker to the inner loop.
        for (int frame = 0; frame < 200; ++frame)
            pool.parallelFor(1, [&](int, int) { root->renderPBR(diffuse.toRef(), depth.toRef(), material.toRef(), areas); });
        EXPECT_EQ(root->tasks.load(), 600) << workers << " workers";
    }
}

} // namespace
} // namespace mivra

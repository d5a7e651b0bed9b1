#pragma once
// `PBRBackgroundGUI`: the base of an editor whose background is a set of pre-rendered pictures
// lit by the compositor. It decodes the base colour (emission in alpha), the material and the
// depth picture once, at construction, and hands the sky box to the compositor's sky-box passes.
// As the root element it draws first, alone in its PBR batch: it copies the background, resampled
// to the editor's size, into the bottom of the three PBR layers, rows only, nothing blended.
//
// Resampling happens only on a draw at a new size, always from the decoded pictures (never from
// the previous copies, so shrinking and growing back gives a direct resample), as tasks on the
// editor's pool, each a band of rows of one layer writing only those rows of its own copy. The
// loop is nested inside the root's draw task; that is safe because a batch of one runs on the
// window's thread and leaves every worker to the loop.
//
// The pictures are compiled into the product: a decoding error is a broken build and stops.

#include <atomic>
#include <cstdint>
#include <span>
#include <utility>

#include "mivra/graphics/image.h"
#include "mivra/gui/graphics.h"

namespace mivra {

class ICompositor;

// The encoded pictures an editor hands to its base. An empty emissive picture means none: the
// base colour's alpha (the emission) is then 0 everywhere.
struct BackgroundPictures {
    std::span<const uint8_t> baseColour; // RGB
    std::span<const uint8_t> emissive;   // grey, optional
    std::span<const uint8_t> material;   // RGB(A), 8-bit straight alpha
    std::span<const uint8_t> depth;      // grey or RGB, 8 to 16 bits
    std::span<const uint8_t> skybox;     // RGB
};

class PBRBackgroundGUI : public GUIGraphics {
public:
    // Drawn into the PBR layers, animated, alone in its PBR batch; never on the raw layer.
    static constexpr uint32_t kFlags = drawsPBR | animated | aloneInPBRBatch;

    // Decodes the pictures on the calling thread (the host's main thread).
    PBRBackgroundGUI(SizeConstraints constraints, const BackgroundPictures& pictures);
    ~PBRBackgroundGUI() override;
    PBRBackgroundGUI(const PBRBackgroundGUI&) = delete;
    PBRBackgroundGUI& operator=(const PBRBackgroundGUI&) = delete;

    // Decodes the three background pictures, replacing earlier ones; with a pool as the three
    // tasks of one loop (loadOneImage), else one after the other on the caller.
    void loadBackgroundImages(std::span<const uint8_t> baseColour, std::span<const uint8_t> emissive,
                              std::span<const uint8_t> material, std::span<const uint8_t> depth, ThreadPool* pool);
    // Task 0 base colour, 1 material, 2 depth, of the pictures loadBackgroundImages was given.
    void loadOneImage(int taskIndex, int threadIndex);
    // Decodes the sky box once for every sky-box pass of the compositor and hands it over.
    void loadSkybox(std::span<const uint8_t> bytes);
    void freeBackgroundImages();
    // Task 0 base colour, 1 material, 2 depth: the picture resampled (or copied, at its own size)
    // into its copy, which already has the editor's size. A draw at a new size runs the same work
    // as more tasks, each a band of one layer's rows (the same pixels).
    void resizeFun(int taskIndex, int threadIndex);

    void reflow() override {}
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override;

    // What tests and benchmarks look at.
    const OwnedImage<RGBA>* baseColourPicture() const { return baseColour_; }
    const OwnedImage<RGBA>* materialPicture() const { return material_; }
    const OwnedImage<L16>* depthPicture() const { return depth_; }
    const OwnedImage<RGBA>& resizedBaseColour() const { return resizedBaseColour_; }
    // Since construction: resizeFun calls, and those of them that resampled rather than copied.
    uint32_t resizeCalls() const { return resizeCalls_.load(); }
    uint32_t resampleCount() const { return resamples_.load(); }

private:
    // Band `band` of `bands` of layer `layer` (a resizeFun task index); returns its rows.
    std::pair<int, int> resizeLayerBand(int layer, int band, int bands);

    OwnedImage<RGBA>* baseColour_ = nullptr;
    OwnedImage<RGBA>* material_ = nullptr;
    OwnedImage<L16>* depth_ = nullptr;
    OwnedImage<RGBA> resizedBaseColour_;
    OwnedImage<RGBA> resizedMaterial_;
    OwnedImage<L16> resizedDepth_;
    // The three copies are whole at their size (a frame that ran out of memory may have left them
    // half made).
    bool copiesReady_ = false;
    // Bytes of the copies' buffers (base colour, material, depth), kept when the editor shrinks.
    size_t copyCapacity_[3] = {};
    Vec<box2i> copyBands_;
    // The encoded pictures while loadBackgroundImages runs.
    BackgroundPictures loading_;
    std::atomic<uint32_t> resizeCalls_{0};
    std::atomic<uint32_t> resamples_{0};
};

// Hands a sky box decoded from `bytes` to every sky-box pass of `compositor`, decoding once per
// pass; a compositor that is no multipass compositor, or has no such pass, leaves the bytes
// undecoded. Returns the number of passes served.
int loadSkyboxIntoPasses(ICompositor* compositor, std::span<const uint8_t> bytes);

} // namespace mivra

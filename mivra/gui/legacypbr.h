#pragma once
// `PBRCompositor`: the editor's compositor. Eight passes light the widgets' PBR layers into the
// 8-bit picture: a normal and a curvature from the depth layer, ambient light with occlusion, an
// oblique shadowed light, a diffuse directional light, a specular light, sky-box reflections,
// emission, then a tone map with luminance spill and the conversion to bytes.
//
// Each tile task clears its thread's accumulator, then the passes add light into it; the normal,
// curvature and accumulator images are per-thread scratch the size of the largest tile. All
// arithmetic is single precision, four pixels (or four channels) at a time, in the same
// operations whether a pixel falls in a full group or a partial one, so a pixel's value never
// depends on how the picture was tiled or on the number of workers. The approximations are
// chosen to be exact the same way on every processor: reciprocal square roots are 1 / sqrt, and
// ln and exp are polynomial (pbrmath.h).
//
// The depth layer's level 0 must carry a margin of one pixel on the left, top and bottom and two
// on the right, replicated from the edges: the normal pass reads one pixel beyond every edge.

#include <string_view>

#include "mivra/gui/compositor.h"
#include "mivra/math/vector.h"

namespace mivra {

class PBRCompositor : public MultipassCompositor {
public:
    explicit PBRCompositor(CompositorCreationContext* context);
    ~PBRCompositor() override;

    void resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) override;

    // The lights, each stored as given (directions are not normalised) in its pass.
    virtual void light1Color(vec3f color);
    virtual void light2Dir(vec3f direction);
    virtual void light2Color(vec3f color);
    virtual void light3Dir(vec3f direction);
    virtual void light3Color(vec3f color);
    virtual void skyboxAmount(float amount);
    virtual void ambientLight(float amount);
    virtual void tonemapThreshold(float threshold);
    virtual void tonemapRatio(float ratio);

protected:
    void attachScratch(CompositorPassBuffers& buffers) override;
    void beginTile(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) override;

private:
    template <typename Pass>
    Pass& pass(int position) const;
    void freeScratch();

    Vec<OwnedImage<RGBf>*> normals_;
    Vec<OwnedImage<RGBAf>*> accumulators_;
    Vec<OwnedImage<Lf>*> curvatures_;
};

// The passes, in the order the compositor runs them. Each keeps its per-thread working rows,
// sized in resizeBuffers.

class PassComputeNormal final : public CompositorPass {
public:
    explicit PassComputeNormal(int numThreads);
    std::string_view name() const override { return "mivra.gui.legacypbr.PassComputeNormal"; }
    void resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) override;
    void render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) override;

private:
    // Per thread, `stride_` floats apart: three rows of raw depth, a tile wide plus margins.
    Vec<float> depthRows_{16};
    size_t stride_ = 0;
};

class PassAmbientOcclusion final : public CompositorPass {
public:
    explicit PassAmbientOcclusion(int numThreads);
    std::string_view name() const override { return "mivra.gui.legacypbr.PassAmbientOcclusion"; }
    void resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) override;
    void render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) override;

    float amount = 0.08125f;

private:
    // Per thread, `stride_` bytes apart: the depth levels interpolated along the tile's columns.
    Vec<uint8_t> scratch_{64};
    size_t stride_ = 0;
};

class PassObliqueShadowLight final : public CompositorPass {
public:
    explicit PassObliqueShadowLight(int numThreads) : CompositorPass(numThreads) {}
    std::string_view name() const override { return "mivra.gui.legacypbr.PassObliqueShadowLight"; }
    void resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) override;
    void render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) override;

    vec3f color{0.325f, 0.325f, 0.325f};

private:
    // Per thread, `stride_` floats apart: the depth rows the shadow looks up to, as floats, a
    // tile wide plus the reach on both sides.
    Vec<float> depthRows_{16};
    size_t stride_ = 0;
};

// (0, 1, 0.1) normalised.
inline constexpr vec3f kDefaultLightDirection{0.0f, 0.995037198f, 0.0995037183f};

class PassDirectionalLight final : public CompositorPass {
public:
    explicit PassDirectionalLight(int numThreads) : CompositorPass(numThreads) {}
    std::string_view name() const override { return "mivra.gui.legacypbr.PassDirectionalLight"; }
    void render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) override;

    vec3f direction = kDefaultLightDirection;
    vec3f color{0.481f, 0.481f, 0.481f};
};

class PassSpecularLight final : public CompositorPass {
public:
    explicit PassSpecularLight(int numThreads);
    std::string_view name() const override { return "mivra.gui.legacypbr.PassSpecularLight"; }
    void resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) override;
    void render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) override;

    vec3f direction = kDefaultLightDirection;
    vec3f color{0.26f, 0.26f, 0.26f};

    // The specular exponent by roughness code: exp(5.5 x (1 - i / 255)) x 0.8 x 2.8.
    float exponentTable[256];

private:
    // Per thread, indexed by x over the whole UI width: normalisation, specular term and
    // exponent, `rowWidth_` floats each, three rows a thread.
    Vec<float> rows_{16};
    size_t rowWidth_ = 0;
};

class PassSkyboxReflections final : public CompositorPass {
public:
    explicit PassSkyboxReflections(int numThreads) : CompositorPass(numThreads) {}
    ~PassSkyboxReflections() override;
    std::string_view name() const override { return "mivra.gui.legacypbr.PassSkyboxReflections"; }
    void render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) override;

    // Takes ownership of `image` (made with mallocNew) and builds the sky-box mipmap from it;
    // an earlier sky box is destroyed.
    virtual void setSkybox(OwnedImage<RGBA>* image);

    float amount = 0.52f;

private:
    Mipmap<RGBA>* skybox_ = nullptr;
};

class PassEmissiveContribution final : public CompositorPass {
public:
    explicit PassEmissiveContribution(int numThreads);
    std::string_view name() const override { return "mivra.gui.legacypbr.PassEmissiveContribution"; }
    void resizeBuffers(int width, int height, int maxTileWidth, int maxTileHeight) override;
    void render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) override;

private:
    // Per thread, `stride_` bytes apart: the diffuse levels interpolated along the tile's columns.
    Vec<uint8_t> scratch_{64};
    size_t stride_ = 0;
};

class PassClampAndConvertTo8bit final : public CompositorPass {
public:
    explicit PassClampAndConvertTo8bit(int numThreads) : CompositorPass(numThreads) {}
    std::string_view name() const override { return "mivra.gui.legacypbr.PassClampAndConvertTo8bit"; }
    void render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) override;

    float threshold = 1.0f;
    float ratio = 0.3f;
};

} // namespace mivra

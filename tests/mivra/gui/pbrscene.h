#pragma once
// A synthetic editor surface for the compositor's tests and benchmarks, at any size: depth with
// slopes, domes, a raised panel and a pit; base colours with two emissive spots; materials from
// rough to mirror-like metal; and a sky box with a sun. The mipmaps are built the way the editor
// builds its own (depth level 0 with its margin, the emission level premultiplied), and the
// naive reference composites the same layers with the formulas written out pixel by pixel.

#include "mivra/graphics/mipmap.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/math/vector.h"

namespace mivra::testutil {

struct PBRScene {
    explicit PBRScene(int width, int height);
    PBRScene(const PBRScene&) = delete;
    PBRScene& operator=(const PBRScene&) = delete;

    // A new copy of the sky-box picture, for PassSkyboxReflections::setSkybox.
    OwnedImage<RGBA>* skyboxPicture() const;

    int width, height;
    Mipmap<RGBA> diffuse;
    Mipmap<RGBA> material;
    Mipmap<L16> depth;
    Mipmap<RGBA> skybox; // built from skyboxPicture() as the reflections pass builds its own
};

// The compositor's settings, at the defaults its passes are described with (not read from it:
// a test that leaves the compositor at its own defaults compares those with these).
struct PBRLighting {
    vec3f light1Color{0.325f, 0.325f, 0.325f};
    vec3f light2Dir{0.0f, 0.995037198f, 0.0995037183f}; // (0, 1, 0.1) normalised
    vec3f light2Color{0.481f, 0.481f, 0.481f};
    vec3f light3Dir{0.0f, 0.995037198f, 0.0995037183f};
    vec3f light3Color{0.26f, 0.26f, 0.26f};
    float skyboxAmount = 0.52f;
    float ambientLight = 0.08125f;
    float tonemapThreshold = 1.0f;
    float tonemapRatio = 0.3f;

    void applyTo(PBRCompositor& compositor) const;
};

// The eight passes over the whole picture, scalar, on the calling thread, straight from the
// formulas (library exp and log, 1 / sqrt, the mipmap's own samplers). `skybox` may be null.
void referenceComposite(const PBRScene& scene, const PBRLighting& lighting, bool withSkybox, ImageRef<RGBA> output);

} // namespace mivra::testutil

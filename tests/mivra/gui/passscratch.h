#pragma once
// What single PBR passes run on in tests: one thread's scratch and an output picture, wired with
// the layers into a CompositorPassBuffers; and the layers' mipmaps built as the editor builds them.

#include "mivra/graphics/mipmap.h"
#include "mivra/gui/compositor.h"

namespace mivra::testutil {

struct PassScratch {
    OwnedImage<RGBf> normal;
    OwnedImage<RGBAf> accumulator;
    OwnedImage<Lf> curvature;
    OwnedImage<RGBA> output;
    OwnedImage<RGBf>* normals[1] = {&normal};
    OwnedImage<RGBAf>* accumulators[1] = {&accumulator};
    OwnedImage<Lf>* curvatures[1] = {&curvature};
    ImageRef<RGBA> outputRef;
    CompositorPassBuffers buffers;

    PassScratch() = default;
    PassScratch(const PassScratch&) = delete;
    PassScratch& operator=(const PassScratch&) = delete;

    // Scratch and output of width x height, for tiles up to that size.
    void wire(const Mipmap<RGBA>& diffuse, const Mipmap<RGBA>& material, const Mipmap<L16>& depth, int width, int height) {
        normal.size(width, height);
        accumulator.size(width, height, 0, 0, 16);
        curvature.size(width, height);
        output.size(width, height);
        outputRef = output.toRef();
        buffers.output = &outputRef;
        buffers.diffuse = &diffuse;
        buffers.material = &material;
        buffers.depth = &depth;
        buffers.normals = normals;
        buffers.accumulators = accumulators;
        buffers.curvatures = curvatures;
    }
};

// Depth level 0's margin and every level above it, from level 0 of each layer.
inline void generatePassLevels(Mipmap<RGBA>& diffuse, Mipmap<L16>& depth) {
    const box2i all(0, 0, depth.level(0).width(), depth.level(0).height());
    depth.level(0).replicateBordersTouching(all);
    for (int i = 1; i < depth.numLevels(); ++i) depth.generateLevel(i, i <= 2 ? Mipmap<L16>::box : Mipmap<L16>::cubic, all);
    for (int i = 1; i < diffuse.numLevels(); ++i)
        diffuse.generateLevel(i, i == 1 ? Mipmap<RGBA>::boxAlphaCovIntoPremul : Mipmap<RGBA>::cubic, all);
}

} // namespace mivra::testutil

#pragma once
// The lights of the editor's lit background: three coloured lights and the sky box, set on a
// compositor from one brightness factor. The editor sets them once, at brightness 1.

namespace mivra {
class PBRCompositor;
}

namespace velmor {

// Sets the compositor's three lights and sky-box amount from one brightness factor b: the colours
// are scaled by k = b x 0.9 x 1.4 (1.26 for b = 1), the directions are fixed.
void corvaneV2LightingInitializeCompositor(mivra::PBRCompositor& compositor, float brightness);

} // namespace velmor

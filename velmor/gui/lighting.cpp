/*
 * Sets the editor background's lighting on a PBR compositor from one brightness factor. The
 * colours of lights 1 to 3 and the sky-box amount scale with that factor, the directions of lights
 * 2 and 3 are fixed, and light 1's direction is not set here.
 */
#include "velmor/gui/lighting.h"

#include "mivra/gui/legacypbr.h"

namespace velmor {

using namespace mivra;

void corvaneV2LightingInitializeCompositor(PBRCompositor& compositor, float brightness) {
    // Computed in double; for brightness 1, k = 0.9 × 1.4 = 1.26.
    const float k = float(double(brightness) * 0.9 * 1.4);
    compositor.light1Color(vec3f(0.241171f, 0.2273635f, 0.241171f) * k);
    compositor.light2Dir(vec3f(-0.1452699f, 0.9684663f, 0.2024095f));
    compositor.light2Color(vec3f(0.2952564f, 0.2822364f, 0.3116244f) * k);
    compositor.light3Dir(vec3f(0.0f, 0.9950371f, 0.09950372f));
    compositor.light3Color(vec3f(0.16074f, 0.14478f, 0.1368f) * k);
    // Zero times k, so the ambient light is zero at every brightness.
    compositor.ambientLight(0.0f * k);
    // The sky box gets 0.6 × k, which is 0.756 at brightness 1.
    compositor.skyboxAmount(float(double(k) * 0.6));
}

} // namespace velmor

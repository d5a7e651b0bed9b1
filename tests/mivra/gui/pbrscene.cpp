/*
 * Builds a synthetic scene for compositor tests and a scalar per-pixel reference of the PBR
 * passes. PBRScene's constructor draws level 0 of the base colour, material and depth from shapes
 * given in fractions of the size: flat ground, two slopes, a raised panel, a glowing pit, three
 * domes and a small light. It then fills depth's margin, builds the higher mip levels and makes a
 * 64 x 32 sky box mipmap. referenceComposite first works out a normal and a curvature for every
 * pixel, then adds each light term into a float accumulator per pixel and tone maps it to bytes.
 * PBRLighting::applyTo hands a PBRCompositor the same lighting values that referenceComposite
 * reads from its PBRLighting.
 */
#include "tests/mivra/gui/pbrscene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mivra/core/nogc.h"

namespace mivra::testutil {

namespace {

// One dome: where a pixel lies inside the circle, its height rises by height x sqrt(1 - q) and its
// colour and material are replaced.
struct Dome {
    float cx, cy, r; // centre in fractions of the size, radius in fractions of the smaller side
    RGBA colour;
    RGBA material;
    float height;
};

// Each base colour has alpha 0, so a dome that covers the pit or the light clears their alpha
// again.
constexpr Dome kDomes[] = {
    {0.40f, 0.50f, 0.12f, RGBA{200, 60, 40, 0}, RGBA{40, 200, 255, 255}, 25000},
    {0.65f, 0.45f, 0.08f, RGBA{40, 160, 200, 0}, RGBA{255, 0, 255, 255}, 18000},
    {0.80f, 0.75f, 0.10f, RGBA{220, 200, 60, 0}, RGBA{90, 120, 200, 255}, 30000},
};

// Rectangle in fractions of the size, holding x0 and y0 but not x1 and y1, so boxes that share an
// edge never both claim a pixel.
struct Box {
    float x0, y0, x1, y1;
    bool contains(float u, float v) const { return u >= x0 && u < x1 && v >= y0 && v < y1; }
};

constexpr Box kPanel{0.55f, 0.10f, 0.90f, 0.30f};
constexpr Box kPit{0.30f, 0.75f, 0.45f, 0.90f};
constexpr Box kHorizontalSlope{0.0f, 0.05f, 1.0f, 0.25f};
constexpr Box kVerticalSlope{0.05f, 0.30f, 0.20f, 0.95f};

// Later rules win: a slope adds to or sets the height, then the panel and the pit overwrite
// height, colour and material, then the domes add height, and the light sets the colour last.
// Example on 100 x 100 at pixel (40, 50): no slope or box matches, so the height stays 20000; dome
// 0's centre is that pixel, so q = 0 and the height becomes 45000.
void fillScene(int w, int h, OwnedImage<RGBA>& diffuse, OwnedImage<L16>& depth, OwnedImage<RGBA>& material) {
    const float side = float(std::min(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Boxes test the pixel's centre as a fraction, while the domes and the light below
            // measure from pixel corners in pixels.
            const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
            float height = 20000;
            RGBA colour{150, 140, 130, 0};
            RGBA surface{160, 20, 100, 255};
            // Adds up to 20000 from left to right across the band.
            if (kHorizontalSlope.contains(u, v)) height += 20000 * u;
            // Sets rather than adds, so where this band overlaps the horizontal one the added
            // slope is lost; the height runs from 10000 at the band's top to 40000 at its bottom.
            if (kVerticalSlope.contains(u, v)) height = 10000 + 30000 * (v - kVerticalSlope.y0) / (kVerticalSlope.y1 - kVerticalSlope.y0);
            if (kPanel.contains(u, v)) {
                height = 45000;
                colour = RGBA{90, 90, 100, 0};
                surface = RGBA{128, 255, 128, 255};
            }
            // The pit's alpha of 180 is one of only two places where the base colour's alpha is
            // not 0.
            if (kPit.contains(u, v)) {
                height = 5000;
                colour = RGBA{60, 255, 120, 180}; // glows
                surface = RGBA{200, 0, 50, 255};
            }
            for (const Dome& d : kDomes) {
                // The radius is scaled by the smaller side, so domes stay round on pictures that
                // are not square.
                const float dx = (float(x) - d.cx * float(w)) / (d.r * side), dy = (float(y) - d.cy * float(h)) / (d.r * side);
                const float q = dx * dx + dy * dy;
                if (q < 1) {
                    height += d.height * std::sqrt(1 - q);
                    colour = d.colour;
                    surface = d.material;
                }
            }
            // A small light.
            const float lx = (float(x) - 0.25f * float(w)) / (0.04f * side), ly = (float(y) - 0.15f * float(h)) / (0.04f * side);
            // Radius of 0.04 of the smaller side, centred at a quarter of the width and 0.15 of
            // the height; alpha 255.
            if (lx * lx + ly * ly < 1) colour = RGBA{255, 80, 20, 255};
            diffuse.pixel(x, y) = colour;
            material.pixel(x, y) = surface;
            // Sums can pass the 16-bit range, for example dome 2's 30000 on top of the panel's
            // 45000, so the height is clamped before it is stored.
            depth.pixel(x, y).l = uint16_t(std::clamp(height, 0.0f, 65535.0f));
        }
}

// Upper half grows brighter downwards, lower half grows darker; at 64 x 32 the red channel goes 90
// to 150 above and 110 to 80 below, so no channel wraps.
void fillSkybox(OwnedImage<RGBA>& sky) {
    const int w = sky.width(), h = sky.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA p;
            if (y < h / 2)
                p = RGBA{uint8_t(90 + y * 4), uint8_t(140 + y * 3), 230, 255};
            else
                p = RGBA{uint8_t(110 - (y - h / 2) * 2), uint8_t(80 - (y - h / 2)), 40, 255};
            // The sun is a disc of squared radius under 9 around (w/3, h/4), which is (21, 8) at
            // the sky box's size.
            const int sx = x - w / 3, sy = y - h / 4;
            if (sx * sx + sy * sy < 9) p = RGBA{255, 250, 220, 255}; // the sun
            sky.pixel(x, y) = p;
        }
}

constexpr int kSkyWidth = 64, kSkyHeight = 32;

} // namespace

// Depth's level 0 is resized with extra margin arguments so that neighbour reads one pixel outside
// the picture land on the margin filled below.
PBRScene::PBRScene(int w, int h) : width(w), height(h) {
    diffuse.size(5, w, h);
    material.size(0, w, h);
    depth.size(4, w, h);
    depth.level(0).size(w, h, 1, 2);
    fillScene(w, h, diffuse.level(0), depth.level(0), material.level(0));
    depth.level(0).replicateBordersTouching(box2i(0, 0, w, h));
    // Each level is built from the half-size box of the level above, with the same filter choice
    // as testutil::generatePassLevels: box with alpha coverage into premultiplied for level 1,
    // cubic above that.
    for (int i = 1; i < diffuse.numLevels(); ++i) {
        const OwnedImage<RGBA>& above = diffuse.level(i - 1);
        const box2i all(0, 0, above.width() / 2, above.height() / 2);
        diffuse.generateLevel(i, i == 1 ? Mipmap<RGBA>::boxAlphaCovIntoPremul : Mipmap<RGBA>::cubic, all);
    }
    // Depth levels 1 and 2 use a box filter and higher levels a cubic one.
    for (int i = 1; i < depth.numLevels(); ++i) {
        const OwnedImage<L16>& above = depth.level(i - 1);
        depth.generateLevel(i, i <= 2 ? Mipmap<L16>::box : Mipmap<L16>::cubic,
                            box2i(0, 0, above.width() / 2, above.height() / 2));
    }
    skybox.size(12, kSkyWidth, kSkyHeight);
    skybox.replaceLevel0(skyboxPicture());
    skybox.generateMipmaps(Mipmap<RGBA>::box);
}

// Each call allocates and fills a new picture with mallocNew; the constructor passes one to
// replaceLevel0.
OwnedImage<RGBA>* PBRScene::skyboxPicture() const {
    auto* sky = mallocNew<OwnedImage<RGBA>>();
    sky->size(kSkyWidth, kSkyHeight);
    fillSkybox(*sky);
    return sky;
}

// Light 1 gets only a colour here; in referenceComposite its direction is fixed by the shadow
// loop, which looks at the rows above and to both sides.
void PBRLighting::applyTo(PBRCompositor& c) const {
    c.light1Color(light1Color);
    c.light2Dir(light2Dir);
    c.light2Color(light2Color);
    c.light3Dir(light3Dir);
    c.light3Color(light3Color);
    c.skyboxAmount(skyboxAmount);
    c.ambientLight(ambientLight);
    c.tonemapThreshold(tonemapThreshold);
    c.tonemapRatio(tonemapRatio);
}

namespace {

// Gives infinity for 0, so normalise of a zero vector does not yield a unit vector.
float rsqrt(float v) { return 1.0f / std::sqrt(v); }

vec3f normalise(vec3f v) { return v * rsqrt(dot(v, v)); }

// Ordered dither of the widest emission level, row r holding entries r x 16 to r x 16 + 15.
const uint8_t kDitherTable[256] = {
    127, 194, 167, 79, 64, 173, 22, 83, 167, 105, 119, 250, 201, 34, 214, 145, 233, 56, 13, 251, 203, 124, 243, 42,
    216, 34, 73, 175, 133, 64, 185, 73, 93, 156, 109, 144, 34, 98, 153, 138, 187, 238, 155, 46, 13, 102, 247, 0,
    28, 180, 46, 218, 183, 13, 212, 69, 13, 92, 126, 228, 211, 161, 117, 197, 134, 240, 121, 75, 234, 88, 53, 170,
    109, 204, 59, 22, 86, 141, 38, 222, 81, 205, 13, 59, 160, 198, 129, 252, 0, 147, 176, 193, 244, 71, 173, 56,
    22, 168, 104, 139, 22, 114, 38, 220, 101, 231, 77, 34, 113, 13, 189, 96, 253, 148, 227, 190, 246, 174, 66, 155,
    28, 50, 164, 131, 217, 151, 232, 128, 115, 69, 34, 50, 93, 13, 209, 85, 192, 120, 248, 64, 90, 28, 208, 42,
    0, 200, 215, 79, 125, 148, 239, 136, 181, 22, 206, 13, 185, 108, 59, 179, 90, 130, 159, 182, 235, 42, 106, 0,
    56, 99, 226, 140, 157, 237, 77, 165, 249, 28, 105, 13, 61, 170, 224, 75, 202, 163, 114, 81, 46, 22, 137, 223,
    189, 53, 219, 142, 196, 28, 122, 154, 254, 42, 28, 242, 196, 210, 119, 38, 149, 86, 118, 245, 71, 96, 213, 13,
    88, 178, 66, 129, 171, 0, 99, 69, 178, 13, 207, 38, 159, 187, 50, 132, 236, 146, 191, 95, 53, 229, 163, 241,
    46, 225, 102, 135, 0, 230, 110, 199, 61, 0, 221, 22, 150, 83, 112, 22,
};

// Reads the float's bits: exponent - 128 + mantissa in [1, 2) equals the true exponent plus
// mantissa - 1, which is exact at powers of two and linear between them. Example: 1.0 gives -1 + 1
// = 0, and 3.0 gives 0 + 1.5 = 1.5 against a true 1.585. The sign bit is masked off, so a negative
// input gives the result for its magnitude.
float log2approx(float z) {
    uint32_t bits;
    std::memcpy(&bits, &z, 4);
    const int exponent = int((bits >> 23) & 0xFF);
    const uint32_t mantissaBits = (bits & 0x7FFFFF) | 0x3F800000;
    float mantissa;
    std::memcpy(&mantissa, &mantissaBits, 4);
    return float(exponent - 128) + mantissa;
}

} // namespace

// Each stage is numbered and adds into A in the order the passes run; every pixel reads only its
// own entries of A, N and C, and each output alpha is 255.
void referenceComposite(const PBRScene& s, const PBRLighting& l, bool withSkybox, ImageRef<RGBA> output) {
    const int W = s.width, H = s.height;
    const OwnedImage<L16>& D0 = s.depth.level(0);
    auto D = [&](int x, int y) { return float(D0.pixel(x, y).l); };
    auto diffuse = [&](int x, int y) { return s.diffuse.level(0).pixel(x, y); };
    auto material = [&](int x, int y) { return s.material.level(0).pixel(x, y); };
    std::vector<RGBAf> A(size_t(W * H));
    std::vector<vec3f> N(size_t(W * H));
    std::vector<float> C(size_t(W * H));
    auto at = [W](int x, int y) { return size_t(y * W + x); };

    // 1. Normal and curvature.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // d[i + 1][j + 1] holds the neighbour at offset (i, j). At the picture's edges these
            // reads fall one pixel outside level 0, on the margin replicateBordersTouching filled
            // in the constructor.
            float d[3][3];
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) d[i + 1][j + 1] = D(x + i, y + j) * 0.000214822765f;
            // The nine weights add up to 1, so m is a weighted mean of the neighbourhood.
            const float m = 0.381110102f * d[1][1] + 0.118115529f * (d[1][0] + d[0][1] + d[2][1] + d[1][2]) +
                            0.0366069488f * (d[0][0] + d[2][0] + d[0][2] + d[2][2]);
            auto e = [&](int i, int j) { return d[i + 1][j + 1] - m; };
            // Subtracting m from both sides of each difference cancels it, so gx is right minus
            // left and gy is bottom minus top, each weighted by the same kernel.
            const float gx = 0.118115529f * (e(1, 0) - e(-1, 0)) + 0.0366069488f * (e(1, -1) + e(1, 1) - e(-1, -1) - e(-1, 1));
            const float gy = 0.118115529f * (e(0, 1) - e(0, -1)) + 0.0366069488f * (e(-1, 1) + e(1, 1) - e(-1, -1) - e(1, -1));
            // The fixed z term keeps the vector from being zero, so a flat spot gets the normal
            // (0, 0, 1).
            const float r = rsqrt(gx * gx + gy * gy + 0.382658839f * 0.382658839f);
            N[at(x, y)] = vec3f(-gx * r, gy * r, 0.382658839f * r);
            float I = 0, J = 0;
            for (int i = -1; i <= 1; ++i) I += D(x + i, y - 1) + D(x + i, y + 1) - 2 * D(x + i, y);
            for (int j = -1; j <= 1; ++j) J += D(x - 1, y + j) - 2 * D(x, y + j) + D(x + 1, y + j);
            I /= 256;
            J /= 256;
            C[at(x, y)] = I * I + J * J;
        }

    auto addRGB = [&](int x, int y, vec3f v) {
        RGBAf& a = A[at(x, y)];
        a.r += v.x;
        a.g += v.y;
        a.b += v.z;
    };
    auto colour3 = [&](int x, int y) {
        const RGBA p = diffuse(x, y);
        return vec3f(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f);
    };
    const int depthLast = s.depth.numLevels() - 1, diffuseLast = s.diffuse.numLevels() - 1;
    float exponents[256];
    // The specular exponent falls from about 548 for roughness byte 0 to 2.24 for 255.
    for (int i = 0; i < 256; ++i) exponents[i] = std::exp(5.5f * (1 - i / 255.0f)) * 0.8f * 2.8f;

    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const vec3f n = N[at(x, y)];
            const float c = C[at(x, y)];
            const RGBA p = diffuse(x, y), mat = material(x, y);
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            RGBAf& a = A[at(x, y)];
            // 2. Ambient occlusion.
            float blurred = 0;
            // Mip levels past the last one are clamped to the last, so the mean of four samples
            // may count that level more than once.
            for (int k = 1; k <= 4; ++k) blurred += s.depth.linearSample(std::min(k, depthLast), px, py).x;
            // The factor is 1 / 23040, so o = 1 + (height - blurred mean) / 23040 clamped to [0,
            // 1]: a pixel level with its surroundings gets 1, one 23040 or more below them gets 0.
            const float o = std::clamp((D(x, y) - 0.25f * blurred + 23040) * 4.34027788e-05f, 0.0f, 1.0f);
            a.r += p.r / 255.0f * o * l.ambientLight;
            a.g += p.g / 255.0f * o * l.ambientLight;
            a.b += p.b / 255.0f * o * l.ambientLight;
            a.a += p.a / 255.0f * o * l.ambientLight;
            // 3. Oblique light and shadow.
            float shadow = 0;
            static const float weights[10] = {0.779999971f, 0.608399987f, 0.474552006f, 0.370150566f, 0.288717449f,
                                              0.225199595f, 0.175655693f, 0.137011439f, 0.106868923f, 0.0833577588f};
            // Samples k pixels right and left on the row k above, clamped at the picture's edges;
            // the weights fall by a factor of 0.78 per step.
            for (int k = 1; k <= 10; ++k) {
                const int row = std::max(y - k, 0);
                const float right = D(std::min(x + k, W - 1), row), left = D(std::max(x - k, 0), row);
                auto f = [&](float t) {
                    // Both forms equal clamp(1 + t / 15360); a neighbour that stands 15360 + k or
                    // more above the pixel shadows it fully for that step.
                    const float v = k <= 8 ? t * 6.51041628e-05f + 1 : (t + 15360) * 6.51041701e-05f;
                    return std::clamp(v, 0.0f, 1.0f);
                };
                // The left neighbour counts at 0.7 of the right one.
                shadow += weights[k - 1] * (f(D(x, y) + k - right) + 0.7f * f(D(x, y) + k - left));
            }
            shadow *= 0.181000292f;
            addRGB(x, y, l.light1Color * colour3(x, y) * shadow);
            // 4. Directional light.
            const float t0 = 0.24f - 0.5f * mat.r / 255.0f;
            const float lit = 0.5f * dot(n, l.light2Dir) + 0.5f;
            addRGB(x, y, l.light2Color * colour3(x, y) * ((lit - t0) / (1 - t0)));
            // 5. Specular light.
            const float b = exponents[mat.r];
            // Curvature divides the exponent: a flat spot (c = 0) keeps g = b, so norm = 1.
            const float g = b / (c * b * 0.00004f + 1);
            const float norm = (g + 1) / (b + 1);
            // At the picture's centre the view vector is (0, 0, 1); it leans further towards the
            // edges.
            const vec3f view = normalise(vec3f(0.5f - float(x) / float(W), float(y) / float(H) - 0.5f, 1));
            const vec3f half = normalise(view + l.light3Dir);
            // dot(half, n) raised to g through exp and log, with the dot kept at 0.001 or more so
            // the log stays finite.
            const float spec = std::exp(g * std::log(std::max(0.001f, dot(half, n))));
            const float rough = mat.r / 255.0f, metal = mat.g / 255.0f, intensity = mat.b / 255.0f;
            const float k = (1 - 0.5f * metal) * ((1 - rough) * 10) * spec * norm * intensity;
            addRGB(x, y, k * l.light3Color * colour3(x, y));
            // 6. Sky box.
            if (withSkybox) {
                const vec3f r = view - 2 * dot(view, n) * n;
                const int sw = s.skybox.level(0).width(), sh = s.skybox.level(0).height();
                // Roughness byte 255 adds 6 mip levels; curvature raises the level further through
                // the log2 approximation, whose argument here is at least 1.
                const float level = mat.r * 0.0235294122f + 0.5f * log2approx(1 + c * float(sw * sh) * 0.00001f);
                const vec4f sky = s.skybox.linearMipmapSample(level, (0.5f - 0.5f * r.x) * float(sw - 1) + 0.5f,
                                                              (0.5f + 0.5f * r.y) * float(sh - 1) + 0.5f);
                // Only metallic material reflects the sky: the weight is metal times skyboxAmount
                // / 255.
                const float wgt = mat.g / 255.0f * (l.skyboxAmount / 255.0f);
                a.r += wgt * (p.r / 255.0f) * sky.x;
                a.g += wgt * (p.g / 255.0f) * sky.y;
                a.b += wgt * (p.b / 255.0f) * sky.z;
                a.a += wgt * (p.a / 255.0f) * sky.w;
            }
            // 7. Emission.
            vec4f sum;
            // Levels 1 to 3 are sampled linearly and level 4 cubically; level 5 alone is scaled by
            // the dither below.
            for (int k = 1; k <= 3; ++k) sum = sum + s.diffuse.linearSample(std::min(k, diffuseLast), px, py);
            sum = sum + s.diffuse.cubicSample(4, px, py);
            // The table's row is picked by x % 16 and its column by y % 16; the factor ranges from
            // 0.6175 to 1.3825.
            const float dither = 1 + 0.003f * (float(kDitherTable[(x % 16) * 16 + (y % 16)]) - 127.5f);
            const vec4f emitted = 0.00134f * sum + 0.00134f * dither * s.diffuse.cubicSample(5, px, py);
            a.r += emitted.x;
            a.g += emitted.y;
            a.b += emitted.z;
            a.a += emitted.w;
            // 8. Tone map.
            const float spill = (l.tonemapRatio / 3) * (0.212654993f * std::max(0.0f, a.r - l.tonemapThreshold) +
                                                        0.715157986f * std::max(0.0f, a.g - l.tonemapThreshold) +
                                                        0.072186999f * std::max(0.0f, a.b - l.tonemapThreshold));
            // Spill is the weighted excess of red, green and blue above the threshold, times ratio
            // / 3, and it is added to every channel. Each channel is scaled by 255.99 and
            // truncated: 1.0 gives 255, 0.5 gives 127.
            auto byte = [&](float v) {
                const float scaled = (v + spill) * 255.990005f;
                return uint8_t(std::clamp(scaled, 0.0f, 255.0f));
            };
            output.pixel(x, y) = RGBA{byte(a.r), byte(a.g), byte(a.b), 255};
        }
}

} // namespace mivra::testutil

#include "tools/assets/art/emblems.h"

#include <cmath>

#include "tools/assets/art/style.h"
#include "tools/assets/art/surface.h"

namespace art {

namespace {

constexpr float kCx = 60, kCy = 52, kRing = 47, kRingWidth = 5.5f;

// The crow's head in logo pixels, facing left: skull, a heavy beak and the neck down to the ring.
float sdCrow(float x, float y) {
    static const float beak[] = {52, 35, 30, 40, 13, 47.5f, 30, 51, 52, 58};
    static const float neck[] = {50, 52, 84, 46, 100, 70, 104, 104, 58, 104, 56, 78};
    const float skull = sdCircle(x, y, 67, 45, 19);
    const float b = sdPolygon(x, y, beak, 5);
    const float n = sdPolygon(x, y, neck, 6);
    return smoothUnion(smoothUnion(skull, n, 6), b, 2.5f);
}

struct LogoPixel {
    RGB colour;
    float alpha = 0;
};

LogoPixel logoAt(float x, float y, float two) {
    LogoPixel p;
    const float r = std::hypot(x - kCx, y - kCy);
    const float pixel = 1.0f;
    auto cover = [pixel](float sd) { return clamp01(0.5f - sd / pixel); };
    // The disc behind the crow: deep red, darker towards the bottom.
    const float disc = cover(r - (kRing - kRingWidth));
    const RGB red = mix(RGB{196, 86, 110}, RGB{128, 48, 68}, clamp01((y - 10) / 90));
    p.colour = red;
    p.alpha = disc;
    // The ring.
    const float ring = cover(std::abs(r - (kRing - kRingWidth / 2)) - kRingWidth / 2);
    p.colour = mix(p.colour, RGB{238, 206, 216}, ring);
    p.alpha = std::max(p.alpha, ring);
    // The crow, cut to the disc except for its beak, which breaks through the ring.
    const float crowSd = sdCrow(x, y);
    const float inDisc = cover(r - (kRing - kRingWidth - 1.5f));
    const float crow = cover(crowSd) * (x < 40 ? 1.0f : inDisc);
    // A thin dark outline keeps the silhouette apart from the ring.
    const float outline = cover(std::abs(crowSd + 0.2f) - 1.3f) * (x < 40 ? 1.0f : inDisc) * (1 - cover(crowSd + 1.3f));
    p.colour = mix(p.colour, RGB{52, 30, 40}, outline * (1 - disc * 0) );
    p.alpha = std::max(p.alpha, outline);
    p.colour = mix(p.colour, RGB{34, 26, 34}, crow * (1 - outline));
    p.alpha = std::max(p.alpha, crow);
    // A sheen on the crow's head, and the eye.
    const float sheen = cover(sdCircle(x, y, 62, 36, 9)) * 0.35f * crow;
    p.colour = mix(p.colour, RGB{120, 96, 120}, sheen);
    const float eye = cover(sdCircle(x, y, 66.5f, 41, 4.2f));
    p.colour = mix(p.colour, RGB{246, 220, 230}, eye);
    const float pupil = cover(sdCircle(x, y, 65.6f, 40.6f, 2.1f));
    p.colour = mix(p.colour, RGB{20, 10, 16}, pupil);
    // The "2", pale, in the lower right of the disc.
    p.colour = mix(p.colour, RGB{246, 220, 230}, two);
    return p;
}

} // namespace

std::vector<uint8_t> renderLogo(const Lettering& lettering) {
    // The "2" as a coverage mask at logo pixels.
    const Mask two = lettering.render("2", plugin::design::Face::sansBold, 80, 87, 30, plugin::design::Align::center, 0, false, 1);
    std::vector<uint8_t> out(size_t(kLogoWidth) * kLogoHeight * 4);
    constexpr int kSub = 4;
    for (int py = 0; py < kLogoHeight; ++py)
        for (int px = 0; px < kLogoWidth; ++px) {
            const int mx = px - two.x, my = py - two.y;
            const float t = mx >= 0 && my >= 0 && mx < two.w && my < two.h ? two.at(mx, my) : 0;
            RGB sum;
            float alpha = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const LogoPixel p = logoAt(float(px) + (float(sx) + 0.5f) / kSub, float(py) + (float(sy) + 0.5f) / kSub, t);
                    sum = sum + p.colour * p.alpha;
                    alpha += p.alpha;
                }
            uint8_t* o = &out[(size_t(py) * kLogoWidth + size_t(px)) * 4];
            const float inv = alpha > 0 ? 1 / alpha : 0;
            o[0] = uint8_t(std::lround(std::min(255.0f, sum.r * inv)));
            o[1] = uint8_t(std::lround(std::min(255.0f, sum.g * inv)));
            o[2] = uint8_t(std::lround(std::min(255.0f, sum.b * inv)));
            o[3] = uint8_t(std::lround(255 * alpha / (kSub * kSub)));
            if (o[3] == 0) o[0] = o[1] = o[2] = 0;
        }
    return out;
}

std::vector<uint8_t> renderSkybox() {
    std::vector<uint8_t> out(size_t(kSkyboxWidth) * kSkyboxHeight * 3);
    auto soft = [](float sd, float blur) { return clamp01(0.5f - sd / blur); };
    for (int py = 0; py < kSkyboxHeight; ++py)
        for (int px = 0; px < kSkyboxWidth; ++px) {
            const float u = (float(px) + 0.5f) / kSkyboxWidth, v = (float(py) + 0.5f) / kSkyboxHeight;
            // The room: a warm grey ceiling fading to a dark floor below the horizon.
            RGB c = v < 0.55f ? mix(RGB{118, 110, 116}, RGB{70, 62, 68}, v / 0.55f)
                              : mix(RGB{44, 36, 42}, RGB{18, 14, 18}, (v - 0.55f) / 0.45f);
            // A large soft box overhead, and two tall strip lights, one warm, one cool.
            const float top = soft(sdBox(u, v, {0.22f, 0.03f, 0.78f, 0.2f}, 0.03f), 0.05f);
            const float left = soft(sdBox(u, v, {0.04f, 0.12f, 0.12f, 0.62f}, 0.02f), 0.04f);
            const float right = soft(sdBox(u, v, {0.88f, 0.12f, 0.96f, 0.62f}, 0.02f), 0.04f);
            c = mix(c, RGB{255, 250, 246}, top);
            c = mix(c, RGB{255, 214, 224}, left * 0.9f);
            c = mix(c, RGB{214, 222, 255}, right * 0.8f);
            // A faint reflector low on the floor, so that surfaces facing down are not black.
            const float bounce = soft(sdBox(u, v, {0.3f, 0.8f, 0.7f, 0.9f}, 0.05f), 0.1f);
            c = mix(c, RGB{96, 70, 84}, bounce * 0.6f);
            uint8_t* o = &out[(size_t(py) * kSkyboxWidth + size_t(px)) * 3];
            o[0] = uint8_t(std::lround(c.r)), o[1] = uint8_t(std::lround(c.g)), o[2] = uint8_t(std::lround(c.b));
        }
    return out;
}

} // namespace art

#pragma once
// `UILogo`: the plug-in's logo in the diffuse layer. It glows (emission in the diffuse alpha)
// while the mouse is over it or it is pressed, following an exponential approach that stops once
// a step would move less than 0.001, and opens its link on every click. The picture is resampled
// once per element size; at the picture's own size its rows are copied.

#include <string>

#include "mivra/graphics/image.h"
#include "mivra/gui/element.h"
#include "mivra/wren/scriptexport.h"

namespace mivra {

class UILogo : public UIElement {
public:
    // Takes ownership of `picture` (made with mallocNew; 8-bit straight-alpha RGBA).
    UILogo(UIContext* context, OwnedImage<RGBA>* picture);
    // mallocNew<UILogo>, and the picture freed when that runs out of memory (outOfMemory()).
    static UILogo* create(UIContext* context, OwnedImage<RGBA>* picture);
    ~UILogo() override;
    UILogo(const UILogo&) = delete;
    UILogo& operator=(const UILogo&) = delete;

    struct ScriptExports {
        using Class = UILogo;
        using Base = UIElement;
        static constexpr std::string_view fullName = "mivra.pbrwidgets.logo.UILogo";
        static void declare(ScriptPropertyList<UILogo>& list) {
            list.add<&UILogo::animationTimeConstant>("animationTimeConstant");
            list.add<&UILogo::defaultEmissive>("defaultEmissive");
            list.add<&UILogo::emissiveOn>("emissiveOn");
            list.add<&UILogo::emissiveOff>("emissiveOff");
        }
    };

    float animationTimeConstant = 30;
    uint8_t defaultEmissive = 0;
    uint8_t emissiveOn = 40;
    uint8_t emissiveOff = 0;
    std::string link = "https://example.invalid/";

    void reflow() override;
    void onAnimate(double dt, double time) override;
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override;

    float animation() const { return animation_; }
    // The emission level of the glow now, 0 to 255.
    int emission() const;
    const OwnedImage<RGBA>& resizedPicture() const { return resized_; }

private:
    OwnedImage<RGBA>* picture_; // owned
    OwnedImage<RGBA> resized_;
    float animation_ = 0;
};

} // namespace mivra

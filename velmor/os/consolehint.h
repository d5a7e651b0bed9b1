#pragma once
// UIVelmorConsoleHint: the small button that opens and closes the hidden console. It is drawn as
// a vector icon designed on a 24 x 24 grid and stretched over the button: a frame, and inside it
// a prompt with a cursor while the console is closed, a cross while it is open.

#include <atomic>
#include <string_view>

#include "mivra/canvas/canvas.h"
#include "mivra/gui/element.h"
#include "mivra/wren/scriptexport.h"

namespace velmor {

class UIVelmorConsole;

class UIVelmorConsoleHint : public mivra::UIElement {
public:
    struct ScriptExports {
        using Class = UIVelmorConsoleHint;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "velmor.os.console.UIVelmorConsoleHint";
        static void declare(mivra::ScriptPropertyList<Class>& list) {
            list.add<&Class::color>("color");
            list.add<&Class::colorBorder>("colorBorder");
            list.add<&Class::colorBackground>("colorBackground");
            list.add<&Class::colorHighlight>("colorHighlight");
        }
    };

    explicit UIVelmorConsoleHint(mivra::UIContext* context);

    mivra::RGBA color{180, 180, 180, 255};           // icon glyph
    mivra::RGBA colorBorder{180, 180, 180, 255};     // icon frame
    mivra::RGBA colorBackground{0, 0, 0, 255};       // icon inside
    mivra::RGBA colorHighlight{255, 255, 255, 255};  // glyph and frame under the pointer

    // The console it controls (set by the editor; not owned).
    void setConsole(UIVelmorConsole* console) { console_ = console; }
    bool isHovered() const { return hovered_.load(std::memory_order_relaxed); }

    void onMouseEnter() override;
    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onDrawRaw(mivra::ImageRef<mivra::RGBA> rawMap, std::span<const mivra::box2i> dirtyRects) override;

private:
    bool consoleFocused() const;

    mivra::Canvas canvas_;
    UIVelmorConsole* console_ = nullptr;
    std::atomic<bool> hovered_{false};
};

} // namespace velmor

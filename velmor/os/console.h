#pragma once
// UIVelmorConsole: the editor's hidden console. While it has the keyboard focus it covers the
// editor with a 32 x 20 text console running `VelmorOSLogic`: it feeds the program with time,
// keys, clicks, the wheel and pointer moves in cell coordinates, marks what changed for redisplay
// and renders the console into its private buffer, whose alpha becomes the buffer's opacity (the
// editor shows through the console's translucent background).
//
// Threads: animation, input and focus run on the editor's thread, `onDrawBufferedRaw` on a
// drawing worker. Everything that touches the program, the cells or the console's buffers holds
// the widget's recursive mutex (handlers nest through `updateLogicStuff`).

#include <cstdint>
#include <string>

#include "consolix/console.h"
#include "mivra/core/sync.h"
#include "mivra/gui/bufferedelement.h"
#include "mivra/wren/scriptexport.h"
#include "velmor/os/oslogic.h"

namespace mivra {
class Client;
}

namespace velmor {

class UIVelmorConsole : public mivra::UIBufferedElementRaw {
public:
    struct ScriptExports {
        using Class = UIVelmorConsole;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "velmor.os.console.UIVelmorConsole";
        static void declare(mivra::ScriptPropertyList<Class>& list) {
            list.add<&Class::predefinedPalette>("predefinedPalette");
        }
    };

    static constexpr int kColumns = 32;
    static constexpr int kRows = 20;
    // Seconds the program keeps running after the console closed, so that it settles.
    static constexpr double kSettleSeconds = 1.0;

    UIVelmorConsole(mivra::UIContext* context, mivra::Client& client);
    ~UIVelmorConsole() override;

    // Index 0-7 into the console palettes (others are clamped), read at every program frame.
    int32_t predefinedPalette = 7;
    // Shown by the main menu instead of the plug-in name when not empty.
    std::string title;

    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    bool onMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, mivra::MouseState state) override;
    void onMouseMove(int x, int y, int dx, int dy, mivra::MouseState state) override;
    void onFocusEnter() override;
    void onFocusExit() override;
    bool onKeyDown(mivra::Key key) override;
    void onAnimate(double dt, double time) override;
    void onDrawBufferedRaw(mivra::ImageRef<mivra::RGBA> rawMap, mivra::ImageRef<mivra::L8> opacity) override;

    // Covers the parent and shows the console when it is open; called by the editor's layout.
    void repositionSelf(float scale);
    // Marks what the next render changes; `*exit` tells whether the program left.
    void updateLogicStuff(bool* exit = nullptr);
    // The next render's rectangle, clipped to the widget; true when not empty.
    bool updateDirtyRect();

    bool isOpen() const { return logic_.isOpen(); }
    // For tests and the hint; lock the widget before using them from another thread.
    const VelmorOSLogic& logic() const { return logic_; }
    const consolix::CSX_Console& console() const { return console_; }
    int pointerColumn() const { return pointerColumn_; }
    int pointerRow() const { return pointerRow_; }
    double closedTime() const { return closedTime_; }
    mivra::box2i dirtyRect() const { return dirtyRect_; }
    mivra::UncheckedMutex& mutex() { return mutex_; }

private:
    // The cell under (x, y), widget coordinates; false outside the grid or before the layout.
    bool pointerToCell(int x, int y, int* column, int* row) const;
    // Closes the console after the program left, when it has the focus.
    void closeIfExited(bool exit);

    consolix::CSX_Console console_;
    mivra::box2i dirtyRect_{};
    float scale_;
    mivra::UncheckedMutex mutex_;
    int32_t pointerColumn_ = -1;
    int32_t pointerRow_ = -1;
    double closedTime_ = 10.0;
    // Last: destroyed first, as it refers to the fields above.
    VelmorOSLogic logic_;
};

} // namespace velmor

#pragma once
// VelmorOSLogic: the little text-mode program of the editor's hidden console.
//
// Immediate mode: every frame and every input event clears the 32 x 20 grid and redraws the
// whole scene (boot screen, main menu, preset browser) from the program's own fields and one
// input record (`SceneData`); the console's renderer then finds the cells that really changed.
// An input event draws twice, once with the event and once without it, so that the screen shows
// the state after the event. The console widget owns the program and calls it under its lock.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "mivra/window/window.h"

namespace mivra {
class Client;
class IUIContext;
} // namespace mivra

namespace consolix {
class CSX_Console;
}

namespace velmor {

class VelmorOSLogic {
public:
    enum class Scene : int32_t { boot = 0, mainMenu = 1, presets = 2, exit = 3 };

    // The input record of one drawing pass.
    struct SceneData {
        bool keyPressed = false;
        mivra::Key key = mivra::Key::unsupported;
        bool clicked = false;
        bool moved = false;
        int32_t pointerColumn = -1; // -1: the pointer is not over the grid
        int32_t pointerRow = -1;
        int32_t wheel = 0;
        double timeInScene = 0.0;
        double idleTime = 0.0;
        bool open = false;
    };

    struct ScrollBarResult {
        enum Kind : int32_t { nothing = 0, lineUp = 1, lineDown = 2, jump = 3 };
        Kind kind = nothing;
        float fraction = 0.0f; // for `jump`, 0 to 1
    };

    // Visible rows of the preset browser.
    static constexpr int kVisibleEntries = 6;
    // Seconds the background stays lighter after a preset was loaded.
    static constexpr double kFlashSeconds = 0.5;
    // Idle seconds after which the selection arrow blinks.
    static constexpr double kIdleBlinkSeconds = 1.0;

    // `title` and `palette` are the widget's fields, read at every drawing pass.
    VelmorOSLogic(mivra::Client& client, mivra::IUIContext* uiContext, const std::string& title,
                  const int32_t& palette);

    // ---- What the console widget calls ----
    void keypress(consolix::CSX_Console& console, mivra::Key key, int column, int row);
    void mouseExit(consolix::CSX_Console& console);
    void mouseMove(consolix::CSX_Console& console, int column, int row);
    void mouseWheel(consolix::CSX_Console& console, int wheel, int column, int row);
    bool click(consolix::CSX_Console& console, int column, int row);
    // A pass with an empty input record.
    void firstDraw(consolix::CSX_Console& console);
    // One animation frame of dt seconds.
    void update(consolix::CSX_Console& console, double dt, int column, int row);
    void draw(consolix::CSX_Console& console, const SceneData& record);

    void changeScene(Scene scene);
    Scene scene() const { return scene_; }
    bool isOpen() const { return open_; }
    void setOpen(bool open) { open_ = open; }
    mivra::IUIContext* uiContext() const { return uiContext_; }

    double timeInScene() const { return timeInScene_; }
    double idleTime() const { return idleTime_; }
    double flashTime() const { return flashTime_; }
    int mainMenuSelection() const { return mainMenuSelection_; }
    int presetSelection() const { return presetSelection_; }
    int presetScroll() const { return presetScroll_; }

    // ---- Drawing parts ----
    void hint(consolix::CSX_Console& console, std::string_view markup);
    void stdbox(consolix::CSX_Console& console, bool withLine);
    void showArrow(consolix::CSX_Console& console, const SceneData& record);
    // Draws a vertical menu at (x, y), one item every two rows; returns the activated item or -1.
    int menu(consolix::CSX_Console& console, const SceneData& record, int& selection, int x, int y,
             std::span<const std::string_view> items, std::span<const std::string_view> hints);
    ScrollBarResult vertScrollBar(consolix::CSX_Console& console, const SceneData& record, int x, int top, int bottom,
                                  float position);
    void mainmenu(consolix::CSX_Console& console, const SceneData& record);
    void boot(consolix::CSX_Console& console, const SceneData& record);
    void presets(consolix::CSX_Console& console, const SceneData& record);

private:
    SceneData recordNow(int column, int row) const;
    // Draws with the event, then once more without it.
    void drawEvent(consolix::CSX_Console& console, SceneData record);
    int lastScroll() const;
    void makeVisible(int first, int last);
    void loadPreset(int index);

    double timeInScene_ = 0.0;
    double idleTime_ = 0.0;
    Scene scene_ = Scene::boot;
    bool open_ = false;
    mivra::Client& client_;
    mivra::IUIContext* uiContext_;
    const std::string& title_;
    const int32_t& palette_;
    int32_t mainMenuSelection_ = 0;
    int32_t presetSelection_ = -1;
    int32_t presetScroll_ = 0;
    double flashTime_ = 0.0;
};

// `text` cut to at most `maxBytes` bytes, never inside a UTF-8 sequence.
std::string_view cutText(std::string_view text, size_t maxBytes);

} // namespace velmor

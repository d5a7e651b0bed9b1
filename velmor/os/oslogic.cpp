/*
 * Runs the console's small text-mode program: a boot animation, a main menu and a preset browser,
 * drawn on a 32 x 20 cell grid. Every entry point builds a SceneData from the pointer position and
 * the program's timers. draw then clears the grid, resets the palette and dispatches on scene_ to
 * one scene function, which both reacts to the record and paints. Scene functions change scene_,
 * selections and scroll positions as they go, so later parts of one pass see the new values. The
 * pointer cell is inverted last, over whatever the scene drew.
 */
#include "velmor/os/oslogic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "consolix/console.h"
#include "consolix/markup.h"
#include "consolix/palette.h"
#include "consolix/pictures.h"
#include "consolix/xp.h"
#include "mivra/client/client.h"
#include "mivra/client/preset.h"
#include "mivra/gui/context.h"

namespace velmor {

using consolix::CSX_Console;
using mivra::Key;

namespace {

// MAIN_MENU and MAIN_DESC are parallel: menu shows the hint at the selected item's index, so both
// need the same length.
constexpr std::array<std::string_view, 3> MAIN_MENU = {"Presets", "Reset UI Size", "Exit"};
constexpr std::array<std::string_view, 3> MAIN_DESC = {
    "<lblue>↑</lblue>Up <lblue>↓</lblue>Down <lblue>⏎</lblue>Browse presets",
    "<lblue>↑</lblue>Up <lblue>↓</lblue>Down <lblue>⏎</lblue>100% Size",
    "<lblue>↑</lblue>Up <lblue>↓</lblue>Down <lblue>⏎</lblue>Exit to plug-in"};

// Palette indices the program draws with.
enum Colour : int { kBackground = 0, kOrange = 3, kBlue = 4, kGrey = 8, kYellow = 11, kLightBlue = 12, kWhite = 15 };

// The grid size that stdbox frames; the separator row 17 and hint row 18 are placed inside it.
constexpr int kColumns = 32, kRows = 20;
// Room for the header at column 2 inside the 32-column frame.
constexpr size_t kHeaderBytes = 15;

void markup(CSX_Console& console, std::string_view text) { consolix::CCLInterpreter(console).interpret(text); }

// Either coordinate at -1 means the pointer is off the grid, as recordNow(-1, -1) from mouseExit
// produces.
bool pointerOn(const VelmorOSLogic::SceneData& r) { return r.pointerColumn != -1 && r.pointerRow != -1; }

bool hasKey(const VelmorOSLogic::SceneData& r, Key key) { return r.keyPressed && r.key == key; }

// Exchanges foreground and background of one cell.
void invertCell(CSX_Console& console, int x, int y) {
    // Coordinates outside the grid are ignored.
    if (x < 0 || x >= console.columns() || y < 0 || y >= console.rows()) return;
    const consolix::CSX_Cell cell = console.cell(x, y);
    // pushState and popState keep the console's drawing state around the rewrite of this one cell.
    console.pushState();
    // The packed colour holds the background in the high nibble and the foreground in the low one.
    // Writing them crossed inverts the cell while keeping its glyph and style.
    console.setForeground(cell.colour >> 4);
    console.setBackground(cell.colour & 15);
    console.setStyle(cell.style);
    console.writeCell(x, y, cell.glyph);
    console.popState();
}

} // namespace

std::string_view cutText(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Back off over continuation bytes to the start of the sequence that does not fit.
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

VelmorOSLogic::VelmorOSLogic(mivra::Client& client, mivra::IUIContext* uiContext, const std::string& title,
                             const int32_t& palette)
    : client_(client), uiContext_(uiContext), title_(title), palette_(palette) {}

// Copies the program's timers and open flag into a record with no event in it; callers set the
// event field they deliver.
VelmorOSLogic::SceneData VelmorOSLogic::recordNow(int column, int row) const {
    SceneData r;
    r.pointerColumn = column;
    r.pointerRow = row;
    r.timeInScene = timeInScene_;
    r.idleTime = idleTime_;
    r.open = open_;
    return r;
}

void VelmorOSLogic::drawEvent(CSX_Console& console, SceneData record) {
    // An event resets the idle timer, so the selection arrow stops blinking until
    // kIdleBlinkSeconds pass without input.
    idleTime_ = 0.0;
    record.idleTime = 0.0;
    // The first pass may change the scene and selections partway through drawing; the second
    // repaints everything from the settled fields. Clearing the event fields keeps the event from
    // acting twice.
    draw(console, record);
    record.keyPressed = false;
    record.key = Key::unsupported;
    record.clicked = false;
    record.moved = false;
    record.wheel = 0;
    draw(console, record);
}

void VelmorOSLogic::keypress(CSX_Console& console, Key key, int column, int row) {
    SceneData r = recordNow(column, row);
    r.keyPressed = true;
    r.key = key;
    drawEvent(console, r);
}

bool VelmorOSLogic::click(CSX_Console& console, int column, int row) {
    SceneData r = recordNow(column, row);
    r.clicked = true;
    drawEvent(console, r);
    // Always reports the click as handled.
    return true;
}

void VelmorOSLogic::mouseWheel(CSX_Console& console, int wheel, int column, int row) {
    SceneData r = recordNow(column, row);
    r.wheel = wheel;
    drawEvent(console, r);
}

void VelmorOSLogic::mouseMove(CSX_Console& console, int column, int row) {
    SceneData r = recordNow(column, row);
    r.moved = true;
    drawEvent(console, r);
}

// A pass with the pointer off the grid, so no cell is inverted; unlike events, it leaves the idle
// timer running.
void VelmorOSLogic::mouseExit(CSX_Console& console) { draw(console, recordNow(-1, -1)); }

// Unlike update, the record's times are zero and open is false, whatever the program's fields
// hold.
void VelmorOSLogic::firstDraw(CSX_Console& console) { draw(console, SceneData{}); }

void VelmorOSLogic::update(CSX_Console& console, double dt, int column, int row) {
    // The flash counts down to 0 and stops there.
    flashTime_ = std::max(0.0, flashTime_ - dt);
    // Scene time advances only while open, so the boot animation waits while the console is
    // closed; idle time always advances.
    if (open_) timeInScene_ += dt;
    idleTime_ += dt;
    console.advanceTime(dt);
    draw(console, recordNow(column, row));
}

void VelmorOSLogic::draw(CSX_Console& console, const SceneData& record) {
    // Each pass starts from an empty grid and a default drawing state, so nothing a scene set in
    // the previous pass carries over.
    console.clearCells();
    console.state() = consolix::CSX_State{};
    // palette_ refers to the widget's field and may hold any value; clamping keeps the lookup
    // within the predefined palettes.
    const int palette = std::clamp<int32_t>(palette_, 0, consolix::kPaletteCount - 1);
    for (int i = 0; i < consolix::kPaletteSize; ++i) console.setPaletteColor(i, consolix::predefinedColor(palette, i));
    // The background is almost opaque, and briefly lighter after a preset was loaded.
    mivra::RGBA background = consolix::predefinedColor(palette, kBackground);
    // For example, right after loadPreset flashTime_ is kFlashSeconds, so for the next half second
    // the background alpha is 200 instead of 245.
    background.a = flashTime_ > 0.0 ? 200 : 245;
    console.setPaletteColor(kBackground, background);

    switch (scene_) {
    case Scene::boot: boot(console, record); break;
    case Scene::mainMenu: mainmenu(console, record); break;
    case Scene::presets: presets(console, record); break;
    // The exit scene leaves the grid empty; only the pointer cell is still inverted.
    case Scene::exit: break;
    }
    // Done last, so the inversion applies to what the scene drew in this cell.
    if (pointerOn(record)) invertCell(console, record.pointerColumn, record.pointerRow);
}

void VelmorOSLogic::changeScene(Scene scene) {
    // Re-entering the current scene keeps its time running.
    if (scene == scene_) return;
    timeInScene_ = 0.0;
    scene_ = scene;
}

void VelmorOSLogic::hint(CSX_Console& console, std::string_view text) {
    if (text.empty()) return;
    console.setForeground(kBlue);
    console.setBackground(kBackground);
    // Row 18 lies just under the separator line that stdbox draws at row 17.
    console.setCursor(2, 18);
    markup(console, text);
}

void VelmorOSLogic::stdbox(CSX_Console& console, bool withLine) {
    console.setForeground(kWhite);
    console.setBackground(kBackground);
    console.box(0, 0, kColumns, kRows, {0x259B, 0x2580, 0x259C, 0x258C, 0x2590, 0x2599, 0x2584, 0x259F});
    if (!withLine) return;
    console.setCursor(1, 17);
    // 30 cells, columns 1 to 30, between the two side edges.
    for (int i = 0; i < kColumns - 2; ++i) console.putChar(0x2500);
}

void VelmorOSLogic::showArrow(CSX_Console& console, const SceneData& record) {
    // Blinks only when the record says the console is open and no event has come for more than
    // kIdleBlinkSeconds.
    const bool idle = record.idleTime > kIdleBlinkSeconds && record.open;
    console.setStyle(idle ? consolix::CSX_BLINK : 0);
    console.print("→ ");
    console.setStyle(0);
}

int VelmorOSLogic::menu(CSX_Console& console, const SceneData& record, int& selection, int x, int y,
                        std::span<const std::string_view> items, std::span<const std::string_view> hints) {
    const int n = int(items.size());
    // Adding n before subtracting keeps the result non-negative. With 3 items, Up from 0 gives (3
    // + 0 - 1) % 3 = 2, wrapping to the last item.
    if (hasKey(record, Key::upArrow)) selection = (n + selection - 1) % n;
    if (hasKey(record, Key::downArrow)) selection = (selection + 1) % n;

    // The hit area is 23 columns from x and both rows of each item, y + 2j and the row below.
    // Hovering only moves the selection; a click also returns the item at once, before anything is
    // drawn.
    if ((record.clicked || record.moved) && x <= record.pointerColumn && record.pointerColumn < x + 23) {
        for (int j = 0; j < n; ++j) {
            const int row = y + 2 * j;
            if (record.pointerRow != row && record.pointerRow != row + 1) continue;
            selection = j;
            if (record.clicked) return j;
        }
    }

    console.pushState();
    for (int j = 0; j < n; ++j) {
        console.setCursor(x, y + 2 * j);
        console.setForeground(j == selection ? kYellow : kOrange);
        if (j == selection) {
            showArrow(console, record);
        } else {
            console.setStyle(0);
            console.print("  ");
        }
        console.setBackground(kBackground);
        console.print(items[size_t(j)]);
    }
    console.popState();
    // hints needs at least as many entries as items, since it is indexed by the selection.
    hint(console, hints[size_t(selection)]);
    // Enter activates the selection as it stands after this pass's arrow keys and pointer.
    return hasKey(record, Key::enter) ? selection : -1;
}

VelmorOSLogic::ScrollBarResult VelmorOSLogic::vertScrollBar(CSX_Console& console, const SceneData& record, int x,
                                                            int top, int bottom, float position) {
    ScrollBarResult result;
    // Parts under the pointer are drawn yellow. A click on one of them sets the result, which the
    // caller applies after drawing.
    int upColour = kWhite, downColour = kWhite, thumbColour = kWhite;
    if (record.pointerColumn == x) {
        const int row = record.pointerRow;
        if (row == top) {
            upColour = kYellow;
            if (record.clicked) result.kind = ScrollBarResult::lineUp;
        } else if (row == bottom - 1) {
            downColour = kYellow;
            if (record.clicked) result.kind = ScrollBarResult::lineDown;
        } else if (row >= top + 1 && row <= bottom - 2) {
            thumbColour = kYellow;
            if (record.clicked) {
                result.kind = ScrollBarResult::jump;
                const int span = (bottom - 2) - (top + 1);
                // For example, with top 3 and bottom 17, span is 15 - 4 = 11, and a click on row
                // 10 gives 6/11, about 0.55.
                result.fraction = span > 0 ? float(row - (top + 1)) / float(span) : 0.0f;
            }
        }
    }

    console.pushState();
    console.setBackground(kBackground);
    auto put = [&](int row, int colour, uint32_t c) {
        console.setForeground(colour);
        console.setCursor(x, row);
        console.putChar(c);
    };
    // The arrows need two rows and the track a third. Shorter bars draw less but still report
    // clicks.
    if (bottom - top >= 2) {
        put(top, upColour, 0x25B2);
        put(bottom - 1, downColour, 0x25BC);
    }
    if (bottom - top >= 3) {
        for (int row = top + 1; row <= bottom - 2; ++row) put(row, kGrey, 0x2591);
        const double p = std::min(std::max(double(position), 0.0), 1.0);
        // Rounds to the nearest track row. With top 3, bottom 17 and position 0.5, 3 + 1 + 0.5 +
        // 11 * 0.5 = 10, so the thumb sits on row 10 of the track from 4 to 15.
        put(int(top + 1 + 0.5 + (bottom - top - 3) * p), thumbColour, 0x25A0);
    }
    console.popState();
    return result;
}

void VelmorOSLogic::boot(CSX_Console& console, const SceneData& record) {
    const double t = record.timeInScene;
    // Bit 0 is always drawn, bits 1 to 4 switch on one by one every 0.2 s, and bit 5 is the
    // blinking sparkle. At t = 0.5, bits 0 to 2 and 5 are set.
    uint32_t mask = 1;
    for (int layer = 1; layer <= 4; ++layer)
        if (t > 0.2 * layer) mask |= 1u << layer;
    if (std::fmod(t, 0.4) < 0.2) mask |= 1u << 5; // the sparkle blinks with a 0.4 s period
    consolix::XPInterpreter::draw(console, consolix::bootPicture(), mask);
    console.setCursor(9, 14);
    markup(console, "<yellow>VELMOR OS v0.1</yellow>");
    // A click, Escape or two seconds leave the boot screen; the rest of this pass still draws the
    // boot picture.
    if (record.clicked || t > 2.0 || hasKey(record, Key::escape)) changeScene(Scene::mainMenu);
    // The frame appears 1.5 s into the boot.
    if (t > 1.5) stdbox(console, false);
}

void VelmorOSLogic::mainmenu(CSX_Console& console, const SceneData& record) {
    consolix::XPInterpreter::draw(console, consolix::menuPicture(), ~0u);
    stdbox(console, true);

    std::string header;
    if (!title_.empty()) {
        // A set title is shown as given. Otherwise the plug-in name is used, cut to 15 bytes with
        // ASCII lowercase letters raised. Both go through markup, so tags in them are interpreted.
        header = cutText(title_, kHeaderBytes);
    } else {
        header = cutText(client_.pluginInfo().pluginName, kHeaderBytes);
        for (char& c : header)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    console.setForeground(kLightBlue);
    console.setCursor(2, 2);
    markup(console, header);

    const mivra::PluginInfo& info = client_.pluginInfo();
    char version[16];
    // snprintf truncates to the 16-byte buffer; the version then also passes through markup.
    std::snprintf(version, sizeof version, "%d.%d.%d", info.versionMajor, info.versionMinor, info.versionPatch);
    console.setForeground(kBlue);
    console.setCursor(2, 3);
    console.print("v");
    markup(console, version);

    // Menu at column 7 with items every two rows, on rows 8, 10 and 12.
    switch (menu(console, record, mainMenuSelection_, 7, 8, MAIN_MENU, MAIN_DESC)) {
    case 0: changeScene(Scene::presets); break;
    case 1:
        // A refused size leaves the editor as it is.
        if (uiContext_) uiContext_->requestUIResize(uiContext_->getDefaultUIWidth(), uiContext_->getDefaultUIHeight());
        break;
    case 2: changeScene(Scene::exit); break;
    default: break;
    }
    // Escape leaves the program even when the menu changed the scene earlier in this pass.
    if (hasKey(record, Key::escape)) changeScene(Scene::exit);
}

// For example, with 10 presets the entries run from 0 to 10, and the last scroll of 5 shows
// entries 5 to 10.
int VelmorOSLogic::lastScroll() const {
    // Entries 0 .. N (the presets and "Back to Menu"), six visible; never negative.
    return std::max(0, client_.presetBank().numPresets() - (kVisibleEntries - 1));
}

void VelmorOSLogic::makeVisible(int first, int last) {
    // Moves the window just enough to show first to last, then clamps it to 0..lastScroll. For
    // example, with scroll 0, showing entries 6 to 8 sets the scroll to 8 - 5 = 3.
    if (first < presetScroll_) presetScroll_ = first;
    if (last >= presetScroll_ + kVisibleEntries) presetScroll_ = last - (kVisibleEntries - 1);
    presetScroll_ = std::min(std::max(presetScroll_, 0), lastScroll());
}

void VelmorOSLogic::loadPreset(int index) {
    // Starts the lighter-background flash that update counts down.
    flashTime_ = kFlashSeconds;
    client_.presetBank().loadPresetFromHost(index);
}

void VelmorOSLogic::presets(CSX_Console& console, const SceneData& record) {
    mivra::PresetBank& bank = client_.presetBank();
    const int n = bank.numPresets();
    const int last = lastScroll();

    const int current = bank.currentPreset();
    const bool hasCurrent = current >= 0 && current < n;
    // -1 marks a first visit: start on the host's current preset, or on 0 if none is in range.
    if (presetSelection_ == -1) presetSelection_ = hasCurrent ? current : 0;
    // Index n is the Back to Menu entry, so the valid range is 0 to n; the clamp also absorbs a
    // bank that shrank.
    presetSelection_ = std::clamp(presetSelection_, 0, n);
    // Positive wheel values scroll toward the top, and the result is kept in 0..last.
    presetScroll_ = std::min(std::max(presetScroll_ - record.wheel, 0), last);

    stdbox(console, true);
    console.setCursor(2, 2);
    char header[64];
    std::snprintf(header, sizeof header, "<lblue>PRESETS</lblue> <blue>(%d found)</blue>", n);
    markup(console, header);

    if (hasKey(record, Key::upArrow)) {
        // Up and Down wrap between the first preset and Back to Menu, and scroll the new selection
        // into view.
        presetSelection_ = presetSelection_ == 0 ? n : presetSelection_ - 1;
        makeVisible(presetSelection_, presetSelection_);
    } else if (hasKey(record, Key::downArrow)) {
        presetSelection_ = presetSelection_ == n ? 0 : presetSelection_ + 1;
        makeVisible(presetSelection_, presetSelection_);
    } else if (hasKey(record, Key::enter)) {
        if (presetSelection_ < n) {
            loadPreset(presetSelection_);
            // After loading, the neighbours above and below are brought into view as well.
            makeVisible(presetSelection_ - 1, presetSelection_ + 1);
        } else {
            changeScene(Scene::mainMenu);
        }
    }

    // Entry j of the window covers rows 4 + 2j and 5 + 2j in columns 2 to 24; rows past Back to
    // Menu are not hit.
    if ((record.clicked || record.moved) && record.pointerColumn >= 2 && record.pointerColumn <= 24) {
        for (int j = 0; j < kVisibleEntries; ++j) {
            const int entry = presetScroll_ + j;
            if (entry > n) break;
            if (record.pointerRow != 4 + 2 * j && record.pointerRow != 5 + 2 * j) continue;
            presetSelection_ = entry;
            if (record.clicked) {
                if (entry < n) {
                    loadPreset(entry);
                    makeVisible(entry - 1, entry + 1);
                } else {
                    changeScene(Scene::mainMenu);
                }
                makeVisible(entry, entry);
            }
            break;
        }
    }

    // Read again after input handling, so a preset loaded in this pass is marked if the bank
    // already reports it.
    const int shownCurrent = bank.currentPreset();
    for (int j = 0; j < kVisibleEntries; ++j) {
        const int entry = presetScroll_ + j;
        if (entry > n) continue;
        const int row = 4 + 2 * j;
        console.setCursor(2, row);
        if (entry == presetSelection_) {
            console.setForeground(kYellow);
            console.setBackground(kBackground);
            showArrow(console, record);
        } else {
            console.setForeground(kOrange);
            console.setBackground(kBackground);
            console.setStyle(0);
            console.print("  ");
        }
        // The current preset's name is drawn on a blue background.
        console.setBackground(entry == shownCurrent ? kBlue : kBackground);
        console.setStyle(0);
        if (entry == n) {
            console.print("Back to Menu");
        } else {
            console.print(bank.preset(entry)->name());
            if (entry == shownCurrent) {
                // " CUR" goes at the fixed column 24, whatever the name's length.
                console.setCursor(24, row);
                console.setBackground(kBackground);
                console.setForeground(kBlue);
                console.print(" CUR");
            }
        }
    }

    // "..." on row 16 shows there are entries below the window.
    if (presetScroll_ < last) {
        console.setForeground(kOrange);
        console.setBackground(kBackground);
        console.setCursor(4, 16);
        console.print("...");
    }

    // The bar only appears once there are more presets than visible rows. Its clicks change
    // presetScroll_ after the list was drawn, so the second pass of drawEvent shows the result.
    if (n > kVisibleEntries) {
        const float position = last > 0 ? float(presetScroll_) / float(last) : 0.0f;
        const ScrollBarResult bar = vertScrollBar(console, record, 30, 3, 17, position);
        if (bar.kind == ScrollBarResult::lineUp) presetScroll_ -= 1;
        if (bar.kind == ScrollBarResult::lineDown) presetScroll_ += 1;
        // For example, with last 5 and a click at fraction 0.55, 5 * 0.55 + 0.5 = 3.25, giving
        // scroll 3.
        if (bar.kind == ScrollBarResult::jump) presetScroll_ = int(float(last) * bar.fraction + 0.5f);
        presetScroll_ = std::clamp(presetScroll_, 0, last);
    }

    if (presetSelection_ == n) {
        hint(console, "<lblue>↑</lblue>Up <lblue>↓</lblue>Down <lblue>⏎</lblue>Back to menu");
    } else {
        char text[128];
        // Shown 1-based, so selection 0 of 10 reads 1/10.
        std::snprintf(text, sizeof text, "<lblue>↑</lblue>Up <lblue>↓</lblue>Down <lblue>⏎</lblue>Load preset %d/%d",
                      presetSelection_ + 1, n);
        hint(console, text);
    }
    if (hasKey(record, Key::escape)) changeScene(Scene::mainMenu);
}

} // namespace velmor

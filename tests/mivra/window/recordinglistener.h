#pragma once
// A window listener that records every call as a line of text and owns a pixel buffer of the
// size it was last given, for the tests of the Cocoa window.

#include <cstdint>
#include <string>
#include <vector>

#include "mivra/core/fpcontrol.h"
#include "mivra/window/window.h"

namespace mivra::testutil {

class RecordingListener : public IWindowListener {
public:
    std::vector<std::string> calls;
    // What getDirtyRectangle answers, and whether the keys are handled.
    box2i dirty;
    bool handlesKeys = true;
    // Filled by onAnimate and onResized.
    std::vector<double> dts, times;
    uint32_t mxcsrInAnimate = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // ARGB, filled by onDraw with pixelAt
    int draws = 0;

    // The pixel the buffer holds at (x, y): a pattern that tells rows and columns apart.
    static void pixelAt(int x, int y, uint8_t out[4]) {
        out[0] = 0x77; // alpha, skipped by the blit
        out[1] = uint8_t(x * 7);
        out[2] = uint8_t(y * 5);
        out[3] = uint8_t(x + y);
    }

    bool has(const std::string& line) const {
        for (const std::string& c : calls)
            if (c == line) return true;
        return false;
    }
    // The calls that start with `prefix`.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
        return found;
    }

    bool onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override {
        calls.push_back("click " + point(x, y) + " " + name(button) + (isDoubleClick ? " double" : "") + flags(state));
        return true;
    }
    bool onMouseRelease(int x, int y, MouseButton button, MouseState state) override {
        calls.push_back("release " + point(x, y) + " " + name(button) + flags(state));
        return true;
    }
    bool onMouseWheel(int x, int y, int dx, int dy, MouseState state) override {
        calls.push_back("wheel " + point(x, y) + " " + std::to_string(dx) + " " + std::to_string(dy));
        return true;
    }
    void onMouseMove(int x, int y, int dx, int dy, MouseState state) override {
        calls.push_back("move " + point(x, y) + " " + std::to_string(dx) + " " + std::to_string(dy) + flags(state));
    }
    bool onKeyDown(Key key) override {
        calls.push_back("keyDown " + std::to_string(uint32_t(key)));
        return handlesKeys;
    }
    bool onKeyUp(Key key) override {
        calls.push_back("keyUp " + std::to_string(uint32_t(key)));
        return handlesKeys;
    }
    void onDraw(WindowPixelFormat pixelFormat) override {
        ++draws;
        calls.push_back("draw " + std::to_string(uint32_t(pixelFormat)));
    }
    ImageRef<RGBA> onResized(int w, int h) override {
        calls.push_back("resized " + point(w, h));
        width = w;
        height = h;
        pixels.assign(size_t(w) * size_t(h) * 4, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixelAt(x, y, &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4]);
        return ImageRef<RGBA>{w, h, ptrdiff_t(w) * 4, reinterpret_cast<RGBA*>(pixels.data())};
    }
    void recomputeDirtyAreas() override { calls.push_back("recompute"); }
    box2i getDirtyRectangle() override { return dirty; }
    void onMouseCaptureCancelled() override { calls.push_back("captureCancelled"); }
    void onMouseExitedWindow() override { calls.push_back("exited"); }
    void onAnimate(double dt, double time) override {
        calls.push_back("animate");
        dts.push_back(dt);
        times.push_back(time);
        mxcsrInAnimate = getSSEControlState();
    }
    MouseCursor getMouseCursor() override { return MouseCursor::arrow; }

private:
    static std::string point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    static std::string name(MouseButton b) {
        return b == MouseButton::left ? "left" : b == MouseButton::right ? "right" : "middle";
    }
    static std::string flags(MouseState s) {
        std::string f;
        if (s.leftButtonDown) f += " L";
        if (s.rightButtonDown) f += " R";
        if (s.middleButtonDown) f += " M";
        if (s.ctrlPressed) f += " ctrl";
        if (s.shiftPressed) f += " shift";
        if (s.altPressed) f += " alt";
        return f;
    }
};

} // namespace mivra::testutil

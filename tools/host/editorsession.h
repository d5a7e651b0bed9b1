#pragma once
// The plug-in's editor as a DAW shows it: the view the Cocoa-view property's factory makes,
// embedded in a window of the host, fed with the system's events and timer ticks, and seen as
// the pixels of that host window.
//
// Points are pixels of the host window's picture (top-left origin, y down). Each goes to the
// view at the pixel's centre in the view's own coordinates (origin bottom-left), as the system
// reports a pointer over that pixel, so the editor sees it with the offsets it applies under a
// real host.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cocoa/cocoaapi.h"
#include "tools/host/auhost.h"

namespace host {

// One picture: RGBA bytes, top row first, rows of width × 4 bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class EditorSession {
public:
    explicit EditorSession(AudioUnitInstance& unit);
    // Closes the host window; the instance closes the editor.
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // Asks for the editor's view and shows it in a new host window of the view's size, scaled by
    // `scale` (the view made that size) unless it is 1. False with the reason when the plug-in
    // offers no view, or its view factory gives none: a plug-in that offers a view refuses it only
    // when its editor could not get the memory to open ("the editor could not open: out of
    // memory"). A view that could not get the memory for the scaled size opens at the size it
    // keeps (sizeKept()).
    bool open(double scale, std::string& error);
    // The host closes its window: the view leaves it; the editor is not told otherwise. A button
    // held then is let go without a release event: the view is out of the window by then.
    void close();
    bool isOpen() const { return window_ != nullptr; }

    // The view and the host window become width × height pixels. False when the editor kept the
    // size it had (it could not get the memory for this one) and asked for it back: the host
    // window then follows the view, as a DAW's window does.
    bool resize(int width, int height);
    // Whether the last resize (also the one of open) was refused so.
    bool sizeKept() const { return sizeKept_; }
    // The host gives the view a frame of any size, sense or nonsense (NaN, negative, huge); its
    // own window keeps its size. The editor takes what it can show and refuses the rest.
    void setViewFrame(double width, double height);
    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Modifier keys held, a sum of these.
    static constexpr unsigned shift = 1, ctrl = 2, alt = 4;
    void move(int x, int y);
    // The pointer leaves the window, to just past its top-left corner: the view's tracking area
    // tells the editor.
    void leave();
    // `button` 0 left, 1 right, 2 middle.
    void down(int x, int y, int button, unsigned modifiers, bool doubleClick);
    // A move with the pressed button held.
    void drag(int x, int y);
    // The modifier keys held from now until the release (pressed or let go during a drag).
    void holdKeys(unsigned modifiers) { heldModifiers_ = modifiers; }
    void up(int x, int y);
    // Whether a button is pressed (down without up yet).
    bool buttonHeld() const { return heldButton_ >= 0; }
    void wheel(double dx, double dy, int x, int y);
    // A press and a release of the key, typing `characters` (UTF-8; empty for none).
    void key(uint16_t keyCode, const std::string& characters, unsigned modifiers);
    // The run loop runs for `count` periods of the editor's 60 Hz timer on the manual clock.
    void tick(int count);

    // What the host window shows now.
    Picture picture() const;

    // The view's size when the editor opens it.
    int defaultWidth() const { return defaultWidth_; }
    int defaultHeight() const { return defaultHeight_; }
    // The clock's time when the editor last opened.
    double openedAt() const { return openedAt_; }

private:
    void dispatchMouse(NSUInteger type, int x, int y, NSInteger button, NSInteger clicks, unsigned modifiers);
    // After anything the editor may answer by resizing its own view (a resize handle): the host
    // window takes the view's new size, keeping its top-left corner, as a DAW's window does.
    // Frames the host gave the view itself are left as they are.
    void followView();

    AudioUnitInstance& unit_;
    id window_ = nullptr; // the host window, owned
    id view_ = nullptr;   // the editor's view, owned by the editor
    int width_ = 0, height_ = 0;
    NSSize hostFrame_{0, 0}; // the view's size as the host last set it
    int defaultWidth_ = 0, defaultHeight_ = 0;
    double openedAt_ = 0;
    bool sizeKept_ = false;
    int heldButton_ = -1;
    unsigned heldModifiers_ = 0;
};

// The clock the editor's timer runs on while a session lives: stands still at this time
// (seconds since 2001; past 2^32 milliseconds, so the editor's clock wraps) unless ticks move it.
constexpr double kSessionClockStart = 7.6e8;

} // namespace host

#pragma once
// Interaction scripts: what a user does to an editor, one command a line, as `corvane-host
// snapshot --script` plays them through the host's window system.
//
//     move X Y                     the pointer moves to picture pixel (X, Y)
//     leave                        the pointer leaves the window (to just past its top-left corner)
//     down X Y [left|right|middle] [shift] [ctrl] [alt] [double]
//                                  a button goes down there (left unless named)
//     drag X Y [shift] [ctrl] [alt] [none]
//                                  the pointer moves with the button held; naming keys changes
//                                  the keys held from this move on (none: all let go), else
//                                  those of the press stay held
//     up X Y                       the button goes up
//     key NAME                     a key is pressed and released: a letter, a digit, space, enter,
//                                  backspace, escape, delete, up, down, left, right, keypad0-9
//     key code N [CHARACTER]       the same for a raw key code (0 to 65535), typing CHARACTER
//     wheel DX DY X Y              the wheel turns by DX, DY (any numbers) over (X, Y)
//     tick [N]                     the editor's timer fires N times (1), 1/60 s apart
//     set PARAM=VALUE              the host automates a parameter (a value in its own units)
//     expect-param PARAM VALUE     the parameter shows VALUE as the plug-in writes it
//     resize W H                   the host makes the editor's view W x H pixels (at most 10000 a side)
//     close                        the host closes its window
//     open                         the host asks for the editor again and shows it
//     snapshot F.png               the host window's picture is saved
//     mark TEXT                    the gesture log gets the line "-- TEXT" here, so a log shows
//                                  where a script step fell among the notifications
//     fresh-snapshot F.png [N]     a second instance, given this one's state as a DAW copies a
//                                  track, opens its editor in a new window of this window's size
//                                  at the time this window opened; after N ticks that window is
//                                  closed and opened again, and its first frame is saved
//
// Points are pixels of the picture, top-left origin, y down; the host puts each at the pixel's
// centre in view coordinates. '#' starts a comment; a word with spaces goes in double quotes
// (`expect-param "EQ High" 3`). Parsing checks every line before anything runs; the checks that
// need the window (a point inside it) come when the command runs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class ScriptVerb {
    move, leave, down, drag, up, key, wheel, tick, set, expectParam, resize, close, open, snapshot, freshSnapshot, play,
    mark
};

struct ScriptCommand {
    ScriptVerb verb = ScriptVerb::tick;
    int line = 0;        // 1-based line of the script
    int x = 0, y = 0;    // the point of move, down, drag, up and wheel; the size of resize
    int button = 0;      // down: 0 left, 1 right, 2 middle
    bool shift = false, ctrl = false, alt = false, doubleClick = false;
    bool keysChange = false; // drag: the keys above are held from this move on
    double dx = 0, dy = 0; // wheel
    int count = 1;         // tick; fresh-snapshot (0 unless given)
    uint16_t keyCode = 0;  // key
    std::string characters; // key: what the key types (UTF-8), possibly nothing
    std::string name, value; // set and expect-param
    std::string path;        // snapshot and fresh-snapshot
    std::string text;        // mark
    double hz = 0, seconds = 0; // play: a sine of that frequency for that long
};

// The most ticks one command may ask for (half an hour of the 60 Hz timer).
constexpr int kMaxScriptTicks = 108000;
// The longest sound one `play` may ask for, in seconds.
constexpr double kMaxScriptPlaySeconds = 60;
// The largest side of a view a script may ask for: no macOS window is larger than 10,000
// points either way (at 16384 x 16384 the host's window and the picture took 5.4 GB).
constexpr int kMaxScriptViewSide = 10000;

// Parses a whole script. On the first bad line returns false with "LINE: what is wrong" in
// `error` (the line is 1-based); `commands` then holds the lines before it.
bool parseScript(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error);

// The word that starts a command.
const char* verbName(ScriptVerb verb);

} // namespace host

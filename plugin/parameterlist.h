// The plug-in's 27 host parameters, one row each, in index order: the one list that the `param::`
// indices, the parameter objects, `ChainSettings` and the settings read of every slice come from.
// The index order is part of every saved project and of the factory bank, so it never changes.
//
// An includer defines CORVANE_PARAMETER and may define CORVANE_SHOWN_PARAMETER (for the
// parameters that are shown and saved but never read by the processing; by default the same
// macro with an empty field); both are undefined at the end. Columns:
//   id          the index's name in `param::`
//   kind        the parameter class, in `plugin::kind`
//   name, label as hosts show them
//   min, max    the range (Bool: 0 and 1; Enum: 0 and the last choice; Feedback: always from
//               minus infinity)
//   default     in the parameter's own units (Enum: the choice)
//   decimals    digits after the point in the text of a float parameter
//   choices     an Enum's value names
//   type, field the `ChainSettings` field that each slice reads the value into
// (No include guard: each includer expands the list its own way.)

#ifndef CORVANE_SHOWN_PARAMETER
#define CORVANE_SHOWN_PARAMETER(id, kind, name, label, min, max, def, decimals, choices) \
    CORVANE_PARAMETER(id, kind, name, label, min, max, def, decimals, choices, , )
#endif

// clang-format off
//                      id          kind         name           label    min    max      default  dec  choices        type     field
CORVANE_PARAMETER      (enabled,    Bool,        "Enabled",     "",      0,     1,       true,    0,   nullptr,       bool,    enabled)
CORVANE_PARAMETER      (pitch,      LinearFloat, "Pitch",       "st",    -24.0, 24.0,    0.0,     2,   nullptr,       float,   pitch)
CORVANE_PARAMETER      (formant,    LinearFloat, "Formant",     "st",    -24.0, 24.0,    0.0,     2,   nullptr,       float,   formant)
CORVANE_PARAMETER      (lrShift,    LinearFloat, "L/R Shift",   "cents", -50.0, 50.0,    0.0,     2,   nullptr,       float,   lrShift)
CORVANE_SHOWN_PARAMETER(quality,    Enum,        "Quality",     "",      0,     2,       1,       0,   kQualityNames)
CORVANE_SHOWN_PARAMETER(timeDiv,    Integer,     "Time Div",    "",      2,     6,       3,       0,   nullptr)
CORVANE_PARAMETER      (stereoLink, LinearFloat, "Stereo Link", "%",     0.0,   100.0,   100.0,   0,   nullptr,       float,   stereoLink)
CORVANE_PARAMETER      (tonalBoost, LinearFloat, "Tonal Boost", "",      -10.0, 10.0,    0.0,     0,   nullptr,       float,   tonalBoost)
CORVANE_PARAMETER      (outGain,    LinearFloat, "Out Gain",    "dB",    -18.0, 18.0,    0.0,     1,   nullptr,       float,   outGainDb)
CORVANE_PARAMETER      (wet,        LinearFloat, "Wet",         "%",     0.0,   100.0,   100.0,   0,   nullptr,       float,   wet)
CORVANE_PARAMETER      (rate,       Bool,        "Rate",        "",      0,     1,       false,   0,   nullptr,       bool,    rate)
CORVANE_PARAMETER      (game,       Bool,        "Game",        "",      0,     1,       false,   0,   nullptr,       bool,    game)
CORVANE_PARAMETER      (tube,       Bool,        "Tube",        "",      0,     1,       false,   0,   nullptr,       bool,    tube)
CORVANE_PARAMETER      (eqLow,      LinearFloat, "EQ Low",      "dB",    -24.0, 12.0,    0.0,     1,   nullptr,       float,   eqLowDb)
CORVANE_PARAMETER      (eqMid,      LinearFloat, "EQ Mid",      "dB",    -24.0, 12.0,    0.0,     1,   nullptr,       float,   eqMidDb)
CORVANE_PARAMETER      (eqHigh,     LinearFloat, "EQ High",     "dB",    -24.0, 12.0,    0.0,     1,   nullptr,       float,   eqHighDb)
CORVANE_PARAMETER      (eqCross1,   LogFloat,    "EQ Cross1",   "hz",    20.0,  20000.0, 200.0,   0,   nullptr,       float,   eqCross1Hz)
CORVANE_PARAMETER      (eqCross2,   LogFloat,    "EQ Cross2",   "hz",    20.0,  20000.0, 2000.0,  0,   nullptr,       float,   eqCross2Hz)
CORVANE_PARAMETER      (delay,      Bool,        "Delay",       "",      0,     1,       false,   0,   nullptr,       bool,    delay)
CORVANE_PARAMETER      (time,       LogFloat,    "Time",        "",      40.0,  1000.0,  200.0,   0,   nullptr,       double,  timeMs) // milliseconds
CORVANE_PARAMETER      (fdbk,       Feedback,    "Fdbk",        "",      -kInf, -1.0,    -9.9,    1,   nullptr,       float,   feedbackDb) // decibels; minus infinity: no feedback
CORVANE_PARAMETER      (pingPong,   Bool,        "Ping-Pong",   "",      0,     1,       false,   0,   nullptr,       bool,    pingPong)
CORVANE_PARAMETER      (delayPan,   LinearFloat, "Delay Pan",   "deg",   -90.0, 90.0,    0.0,     0,   nullptr,       float,   delayPan)
CORVANE_PARAMETER      (diffusion,  LinearFloat, "Diffusion",   "%",     0.0,   100.0,   0.0,     0,   nullptr,       float,   diffusion)
CORVANE_PARAMETER      (spectrum,   Bool,        "Spectrum",    "",      0,     1,       true,    0,   nullptr,       bool,    spectrum)
CORVANE_SHOWN_PARAMETER(robot,      Bool,        "Robot",       "",      0,     1,       false,   0,   nullptr) // the editor's mouth picture listens to it
CORVANE_PARAMETER      (engine,     Enum,        "Engine",      "",      0,     1,       1,       0,   kEngineNames,  int32_t, engine)
// clang-format on

#undef CORVANE_PARAMETER
#undef CORVANE_SHOWN_PARAMETER

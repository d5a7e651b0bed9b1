// The editor's widgets, one row each, in the order the editor makes them (which is also their
// order among its children): the one list that the editor's fields, their construction, their ids,
// the compiled placements' references, the art's design sheet and the tests' widget lists come
// from. Adding a widget is a row here, its class, its art and its style in the layout script.
//
// An includer defines CORVANE_WIDGET and/or CORVANE_WIDGET_CLASS (each is empty by default); both
// are undefined at the end. Class names are written bare: the includer brings them into scope.
// CORVANE_WIDGET columns:
//   field    the editor's member (with a trailing underscore) and the widget's name in code
//   class    the widget's class
//   bind     the parameter it shows (the first, when the class shows several), by its `param::`
//            name, or noParam
//   section  the switch of the section it belongs to: the widget is drawn disabled while the
//            parameter is off (noParam: always enabled)
//   value    what a hot spot sets its parameter to (0 for every other widget)
//   id       its id, by which the layout script and the tests find it (nullptr: unreachable)
//   z        its z-order as made (the script may change it)
//   placed   script: the layout script's reflow places it; compiled: the editor's own placements
//            (editorlayout.h) or the whole editor
// CORVANE_WIDGET_CLASS rows, one per class above; the exported ones in the order scripts number
// them (the mouth's last). Columns: class, namespace, exported (whether scripts can reach it).
// (No include guard: each includer expands the list its own way.)

#ifndef CORVANE_WIDGET
#define CORVANE_WIDGET(field, cls, bind, section, value, id, z, placed)
#endif
#ifndef CORVANE_WIDGET_CLASS
#define CORVANE_WIDGET_CLASS(cls, ns, exported)
#endif

// clang-format off
//             field            class                   bind               section            value  id                   z   placed
CORVANE_WIDGET(resizer,         UIWindowResizer,        noParam,           noParam,           0,     "_resizer",          0,  script)
CORVANE_WIDGET(switchEnabled,   UIOnOffSwitch,          param::enabled,    noParam,           0,     "_switchEnabled",    0,  script)
CORVANE_WIDGET(switchEnabled2,  UIOnOffSwitch,          param::enabled,    noParam,           0,     "_switchEnabled2",   0,  script)
CORVANE_WIDGET(switchOutput,    UIOnOffSwitch,          param::enabled,    noParam,           0,     "_switchOutput",     0,  script)
CORVANE_WIDGET(switchGame,      UICondSwitch,           param::game,       param::enabled,    0,     "_switchGame",       0,  script)
CORVANE_WIDGET(switchRate,      UICondSwitch,           param::rate,       param::enabled,    0,     "_switchRate",       0,  script)
CORVANE_WIDGET(switchTube,      UICondSwitch,           param::tube,       param::enabled,    0,     "_switchTube",       0,  script)
CORVANE_WIDGET(switchRobot,     UICondSwitch,           param::robot,      param::enabled,    0,     "_switchRobot",      0,  script)
CORVANE_WIDGET(revSelector,     UIRevSelector,          param::engine,     param::enabled,    0,     "_revSelector",      0,  script)
CORVANE_WIDGET(knobPitch,       CorvaneKnob,            param::pitch,      noParam,           0,     "_knobPitch",        0,  script)
CORVANE_WIDGET(knobFormant,     UIImageKnob,            param::formant,    noParam,           0,     "_knobFormant",      0,  script)
CORVANE_WIDGET(knobTransient,   UIImageKnob,            param::tonalBoost, noParam,           0,     "_knobTransient",    0,  script)
CORVANE_WIDGET(knobStereoLink,  UIImageKnob,            param::stereoLink, noParam,           0,     "_knobStereoLink",   0,  script)
CORVANE_WIDGET(knobLRShift,     UIKnob,                 param::lrShift,    noParam,           0,     "_knobLRShift",      0,  script)
CORVANE_WIDGET(knobRotate,      UICondKnob,             param::delayPan,   param::delay,      0,     "_knobRotate",       0,  script)
CORVANE_WIDGET(knobDiffusion,   UICondKnob,             param::diffusion,  param::delay,      0,     "_knobDiffusion",    0,  script)
CORVANE_WIDGET(sliderDryWet,    UIRawSlider,            param::wet,        noParam,           0,     "_sliderDryWet",     0,  script)
CORVANE_WIDGET(sliderOutGain,   UIRawSlider,            param::outGain,    noParam,           0,     "_sliderOutGain",    0,  script)
CORVANE_WIDGET(pushOverlap,     UIPushRadio,            param::timeDiv,    param::enabled,    0,     "_pushOverlap",      0,  compiled)
CORVANE_WIDGET(pushDetails,     UIPushRadio,            param::quality,    param::enabled,    0,     "_pushDetails",      0,  compiled)
CORVANE_WIDGET(globalHint,      UIGlobalHint,           noParam,           noParam,           0,     "_globalHint",       0,  script)
CORVANE_WIDGET(eqView,          UIEQView,               param::spectrum,   noParam,           0,     "_eqView",           0,  script)
CORVANE_WIDGET(xyController,    UIXYController,         param::time,       param::delay,      0,     "_xyController",     0,  script)
CORVANE_WIDGET(switchDelay,     UIOnOffSwitch,          param::delay,      noParam,           0,     "_switchDelay",      0,  script)
CORVANE_WIDGET(switchDisplay,   UIOnOffSwitch,          param::spectrum,   noParam,           0,     "_switchDisplay",    0,  script)
CORVANE_WIDGET(pingpongControl, UIPingPongPictoControl, param::pingPong,   param::delay,      0,     "_pingpongControl",  0,  script)
CORVANE_WIDGET(link0,           UIClickableValue,       param::stereoLink, noParam,           0,     "_link0",            0,  script)
CORVANE_WIDGET(link100,         UIClickableValue,       param::stereoLink, noParam,           100,   "_link100",          0,  script)
CORVANE_WIDGET(formant0,        UIClickableValue,       param::formant,    noParam,           0,     "_formant0",         0,  script)
CORVANE_WIDGET(pitch0,          UIClickableValue,       param::pitch,      noParam,           0,     "_pitch0",           0,  compiled)
CORVANE_WIDGET(pitch12,         UIClickableValue,       param::pitch,      noParam,           12,    "_pitch12",          0,  compiled)
CORVANE_WIDGET(pitchm12,        UIClickableValue,       param::pitch,      noParam,           -12,   "_pitchm12",         0,  compiled)
CORVANE_WIDGET(pitch24,         UIClickableValue,       param::pitch,      noParam,           24,    "_pitch24",          0,  compiled)
CORVANE_WIDGET(pitchm24,        UIClickableValue,       param::pitch,      noParam,           -24,   "_pitchm24",         0,  compiled)
CORVANE_WIDGET(pitch19,         UIClickableValue,       param::pitch,      noParam,           19,    "_pitch19",          0,  compiled)
CORVANE_WIDGET(pitchm19,        UIClickableValue,       param::pitch,      noParam,           -19,   "_pitchm19",         0,  compiled)
CORVANE_WIDGET(pitch10,         UIClickableValue,       param::pitch,      noParam,           10,    "_pitch10",          0,  compiled)
CORVANE_WIDGET(pitchm10,        UIClickableValue,       param::pitch,      noParam,           -10,   "_pitchm10",         0,  compiled)
CORVANE_WIDGET(pitch7,          UIClickableValue,       param::pitch,      noParam,           7,     "_pitch7",           0,  compiled)
CORVANE_WIDGET(pitchm7,         UIClickableValue,       param::pitch,      noParam,           -7,    "_pitchm7",          0,  compiled)
CORVANE_WIDGET(pitch3,          UIClickableValue,       param::pitch,      noParam,           3,     "_pitch3",           0,  compiled)
CORVANE_WIDGET(pitchm3,         UIClickableValue,       param::pitch,      noParam,           -3,    "_pitchm3",          0,  compiled)
CORVANE_WIDGET(pitch4,          UIClickableValue,       param::pitch,      noParam,           4,     "_pitch4",           0,  compiled)
CORVANE_WIDGET(pitchm4,         UIClickableValue,       param::pitch,      noParam,           -4,    "_pitchm4",          0,  compiled)
CORVANE_WIDGET(pitch5,          UIClickableValue,       param::pitch,      noParam,           5,     "_pitch5",           0,  compiled)
CORVANE_WIDGET(pitchm5,         UIClickableValue,       param::pitch,      noParam,           -5,    "_pitchm5",          0,  compiled)
CORVANE_WIDGET(pitch17,         UIClickableValue,       param::pitch,      noParam,           17,    "_pitch17",          0,  compiled)
CORVANE_WIDGET(pitchm17,        UIClickableValue,       param::pitch,      noParam,           -17,   "_pitchm17",         0,  compiled)
CORVANE_WIDGET(tapTempo,        UITapTempo,             param::time,       param::delay,      0,     "_tapTempo",         0,  script)
CORVANE_WIDGET(rawLayer,        UIRawLayer,             noParam,           noParam,           0,     "_rawLayer",         9,  compiled)
CORVANE_WIDGET(birdMouth,       UIBirdMouth,            param::robot,      noParam,           0,     "_birdMouth",        9,  script)
CORVANE_WIDGET(logo,            UILogo,                 noParam,           noParam,           0,     "_logo",             0,  script)
CORVANE_WIDGET(console,         UIVelmorConsole,        noParam,           noParam,           0,     "_console",          10, compiled)
CORVANE_WIDGET(consoleHint,     UIVelmorConsoleHint,    noParam,           noParam,           0,     "_consoleHint",      11, script)
CORVANE_WIDGET(colorCorrection, UIColorCorrection,      noParam,           noParam,           0,     nullptr,             12, compiled)

//                   class                   namespace exported
CORVANE_WIDGET_CLASS(UIWindowResizer,        mivra,  true)
CORVANE_WIDGET_CLASS(UIKnob,                 mivra,  true)
CORVANE_WIDGET_CLASS(UICondKnob,             velmor, true)
CORVANE_WIDGET_CLASS(CorvaneKnob,            plugin, true)
CORVANE_WIDGET_CLASS(UIImageKnob,            mivra,  true)
CORVANE_WIDGET_CLASS(UIRawSlider,            velmor, true)
CORVANE_WIDGET_CLASS(UIGlobalHint,           velmor, true)
CORVANE_WIDGET_CLASS(UIOnOffSwitch,          mivra,  true)
CORVANE_WIDGET_CLASS(UICondSwitch,           velmor, true)
CORVANE_WIDGET_CLASS(UIRevSelector,          plugin, true)
CORVANE_WIDGET_CLASS(UIPushRadio,            velmor, true)
CORVANE_WIDGET_CLASS(UIClickableValue,       velmor, true)
CORVANE_WIDGET_CLASS(UIEQView,               plugin, true)
CORVANE_WIDGET_CLASS(UIXYController,         velmor, true)
CORVANE_WIDGET_CLASS(UIRawLayer,             velmor, true)
CORVANE_WIDGET_CLASS(UIPingPongPictoControl, plugin, true)
CORVANE_WIDGET_CLASS(UITapTempo,             plugin, true)
CORVANE_WIDGET_CLASS(UILogo,                 mivra,  true)
CORVANE_WIDGET_CLASS(UIVelmorConsole,        velmor, true)
CORVANE_WIDGET_CLASS(UIVelmorConsoleHint,    velmor, true)
CORVANE_WIDGET_CLASS(UIBirdMouth,            plugin, true)
CORVANE_WIDGET_CLASS(UIColorCorrection,      mivra,  false)
// clang-format on

#undef CORVANE_WIDGET
#undef CORVANE_WIDGET_CLASS

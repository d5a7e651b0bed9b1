#pragma once
// Symbols of the stand-in libraries are visible to the programs and the plug-in that link them.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

#pragma once
// On Linux the stand-in libraries serve the platform's calls; their symbols are visible to the
// programs and the plug-in that link them.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

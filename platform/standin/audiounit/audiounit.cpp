// AudioUnitGetProperty and AudioUnitRender, routed per unit to what the host program registered.
// The route is copied out under the lock and called without it, so a unit may call into other
// units (or itself) while it answers.

#include <mutex>
#include <unordered_map>

#include "platform/standin/audiounit.h"

namespace {

std::mutex routeMutex;

std::unordered_map<AudioUnit, StandinAudioUnitRoute>& routes() {
    static auto* map = new std::unordered_map<AudioUnit, StandinAudioUnitRoute>; // lives until the process ends
    return *map;
}

bool findRoute(AudioUnit unit, StandinAudioUnitRoute& route) {
    std::lock_guard<std::mutex> lock(routeMutex);
    auto found = routes().find(unit);
    if (found == routes().end()) return false;
    route = found->second;
    return true;
}

} // namespace

void StandinAudioUnitRegister(AudioUnit unit, const StandinAudioUnitRoute* route) {
    std::lock_guard<std::mutex> lock(routeMutex);
    routes()[unit] = *route;
}

void StandinAudioUnitUnregister(AudioUnit unit) {
    std::lock_guard<std::mutex> lock(routeMutex);
    routes().erase(unit);
}

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
    if (ioDataSize == nullptr) return kAudio_ParamError;
    StandinAudioUnitRoute route;
    if (!findRoute(inUnit, route)) return badComponentInstance;
    if (route.getProperty == nullptr) return kAudioUnitErr_InvalidProperty;
    return route.getProperty(route.context, inID, inScope, inElement, outData, ioDataSize);
}

OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                         UInt32 inOutputBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData) {
    if (inTimeStamp == nullptr || ioData == nullptr) return kAudio_ParamError;
    StandinAudioUnitRoute route;
    if (!findRoute(inUnit, route)) return badComponentInstance;
    if (route.render == nullptr) return kAudioUnitErr_InvalidProperty;
    return route.render(route.context, ioActionFlags, inTimeStamp, inOutputBusNumber, inNumberFrames, ioData);
}

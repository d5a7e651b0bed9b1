#include "tools/host/auhost.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/standin/audiounit.h"
#include "platform/standin/coreservices.h"

namespace host {
namespace {

// A Component Manager parameter block with room for eight argument words.
struct ParameterBlock {
    UInt8 flags = 0;
    UInt8 paramSize = 0;
    SInt16 what = 0;
    UInt32 padding = 0;
    long words[8] = {};
    ComponentParameters* params() { return reinterpret_cast<ComponentParameters*>(this); }
};
// The cast in `params()` relies on the argument words sitting exactly where `ComponentParameters`
// keeps its arguments, and this check keeps that offset from drifting.
static_assert(offsetof(ParameterBlock, words) == offsetof(ComponentParameters, params));

// One argument as a 64-bit word: pointers and integers as they are, a float in the low half.
template <typename T>
long toWord(T value) {
    // Pointers and integers (enums such as scopes included) keep their value; only floating-point
    // arguments are passed by bit pattern.
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<long>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        // A double is first narrowed to float, and its four bytes go into the first bytes of a
        // zeroed word. So a parameter value of 0.5f reaches the plug-in as float bits, not as the
        // integer 0.
        float f = float(value);
        long word = 0;
        std::memcpy(&word, &f, sizeof f);
        return word;
    } else {
        return long(value);
    }
}

OSStatus routeGetProperty(void* context, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                          void* data, UInt32* size) {
    return static_cast<AudioUnitInstance*>(context)->getProperty(id, scope, element, data, size);
}

OSStatus routeRender(void* context, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timestamp, UInt32 bus,
                     UInt32 frames, AudioBufferList* data) {
    return static_cast<AudioUnitInstance*>(context)->render(flags, timestamp, bus, frames, data);
}

} // namespace

bool loadPluginLibrary(const char* path, PluginEntryPoints& out, std::string& error) {
    // RTLD_NOW makes an unresolved symbol fail here, with dlerror's reason, rather than at the
    // first call into the plug-in. RTLD_LOCAL keeps each library's exported names from colliding
    // with another plug-in's.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = std::string("cannot load the plug-in ") + path + ": " + (why ? why : "unknown error");
        return false;
    }
    out.factory = reinterpret_cast<AudioComponentFactoryFunction>(dlsym(library, "mivraAUComponentFactoryFunction"));
    out.entry = reinterpret_cast<ComponentEntryPoint>(dlsym(library, "mivraAUEntryPoint"));
    // Both symbols are required whichever path is used later, so one loaded library can open
    // instances either way.
    if (out.factory == nullptr || out.entry == nullptr) {
        error = std::string(path) + " is not an Audio Unit plug-in of this framework (its entry points are missing)";
        return false;
    }
    return true;
}

AudioUnitInstance::AudioUnitInstance(const PluginEntryPoints& plugin, EntryPath path) : path_(path), plugin_(plugin) {
    if (path_ == EntryPath::audioComponent) {
        AudioComponentDescription description{};
        // The factory gets a zeroed description, and the interface it returns is opened on this
        // instance's own record, which serves as the unit handle.
        component_ = plugin_.factory(&description);
        component_->Open(component_, unit());
    } else {
        // The open call's single argument is the unit handle, placed after the leading unused
        // word, which gives a count of 2 and a paramSize of 8.
        long words[2] = {0, toWord(unit())};
        callComponent(kComponentOpenSelect, words, 2);
    }
    StandinAudioUnitRoute route{this, routeGetProperty, routeRender};
    try {
        StandinAudioUnitRegister(unit(), &route);
    } catch (...) { // out of memory: the instance is closed again, as no destructor will run
        close();
        throw;
    }
}

AudioUnitInstance::~AudioUnitInstance() {
    // Unregistering first means calls made on the unit while it closes no longer route back into
    // this half-destroyed object.
    StandinAudioUnitUnregister(unit());
    close();
}

void AudioUnitInstance::close() {
    if (path_ == EntryPath::audioComponent) {
        component_->Close(component_);
    } else {
        // Close takes no argument words, so its paramSize is 0.
        callComponent(kComponentCloseSelect, nullptr, 0);
        SetComponentInstanceStorage(unit(), nullptr); // the instance is gone
    }
}

OSStatus AudioUnitInstance::callComponent(SInt16 selector, const long* words, int count) {
    // A raw call on the AudioComponent path is refused with badComponentSelector, because
    // `component_` is the only handle that path uses.
    if (path_ != EntryPath::componentManager) return badComponentSelector;
    ParameterBlock block;
    block.what = selector;
    // The leading word is not counted. Initialize has count 1 and paramSize 0, while getParameter
    // has four arguments, count 5 and paramSize 32. Words past the eighth are dropped.
    block.paramSize = UInt8(count > 0 ? 8 * (count - 1) : 0);
    for (int i = 0; i < count && i < 8; ++i) block.words[i] = words[i];
    // The storage is read from the record on every call rather than cached, and `close` clears it
    // afterwards.
    return plugin_.entry(block.params(), GetComponentInstanceStorage(unit()));
}

AudioComponentMethod AudioUnitInstance::lookup(SInt16 selector) {
    // On the Component Manager path `component_` stays null, so this always yields null there.
    return component_ ? component_->Lookup(selector) : nullptr;
}

// One call of the published signature `Function` (without the instance), by either path.
template <typename Function, typename... Args>
OSStatus AudioUnitInstance::call(SInt16 selector, Args... args) {
    if (path_ == EntryPath::audioComponent) {
        // A selector the table does not know yields badComponentSelector without calling anything.
        // Otherwise the method is cast to the published signature, whose first `void*` receives
        // `component_`.
        AudioComponentMethod method = component_->Lookup(selector);
        if (method == nullptr) return badComponentSelector;
        return reinterpret_cast<Function>(method)(component_, args...);
    }
    // The arguments follow a zero word. setParameter, for example, sends {0, id, global scope, 0,
    // value bits, 0}: count 6, paramSize 40. The fixed eight-word array limits any signature to
    // seven arguments.
    long words[8] = {0, toWord(args)...};
    return callComponent(selector, words, int(1 + sizeof...(args)));
}

OSStatus AudioUnitInstance::initialize() {
    return call<OSStatus (*)(void*)>(kAudioUnitInitializeSelect);
}

OSStatus AudioUnitInstance::uninitialize() {
    return call<OSStatus (*)(void*)>(kAudioUnitUninitializeSelect);
}

OSStatus AudioUnitInstance::getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                            UInt32* size, Boolean* writable) {
    return call<OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32*, Boolean*)>(
        kAudioUnitGetPropertyInfoSelect, id, scope, element, size, writable);
}

OSStatus AudioUnitInstance::getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                        void* data, UInt32* size) {
    return call<OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*, UInt32*)>(
        kAudioUnitGetPropertySelect, id, scope, element, data, size);
}

OSStatus AudioUnitInstance::setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                        const void* data, UInt32 size) {
    return call<OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, UInt32)>(
        kAudioUnitSetPropertySelect, id, scope, element, data, size);
}

OSStatus AudioUnitInstance::getParameter(AudioUnitParameterID id, AudioUnitParameterValue* value) {
    // Parameters are always addressed in the global scope on element 0.
    return call<OSStatus (*)(void*, AudioUnitParameterID, AudioUnitScope, AudioUnitElement, AudioUnitParameterValue*)>(
        kAudioUnitGetParameterSelect, id, kAudioUnitScope_Global, AudioUnitElement(0), value);
}

OSStatus AudioUnitInstance::setParameter(AudioUnitParameterID id, AudioUnitParameterValue value) {
    // The trailing 0 is the buffer offset, so the value applies from the start of the next render.
    return call<OSStatus (*)(void*, AudioUnitParameterID, AudioUnitScope, AudioUnitElement, AudioUnitParameterValue,
                             UInt32)>(kAudioUnitSetParameterSelect, id, kAudioUnitScope_Global, AudioUnitElement(0),
                                      value, UInt32(0));
}

OSStatus AudioUnitInstance::scheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) {
    return call<OSStatus (*)(void*, const AudioUnitParameterEvent*, UInt32)>(kAudioUnitScheduleParametersSelect,
                                                                              events, count);
}

OSStatus AudioUnitInstance::reset() {
    // Only the global scope, element 0, is reset.
    return call<OSStatus (*)(void*, AudioUnitScope, AudioUnitElement)>(kAudioUnitResetSelect, kAudioUnitScope_Global,
                                                                        AudioUnitElement(0));
}

OSStatus AudioUnitInstance::addPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                                void* userData) {
    return call<OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitPropertyListenerProc, void*)>(
        kAudioUnitAddPropertyListenerSelect, id, proc, userData);
}

OSStatus AudioUnitInstance::removePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc) {
    return call<OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitPropertyListenerProc)>(
        kAudioUnitRemovePropertyListenerSelect, id, proc);
}

OSStatus AudioUnitInstance::removePropertyListenerWithUserData(AudioUnitPropertyID id,
                                                               AudioUnitPropertyListenerProc proc, void* userData) {
    return call<OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitPropertyListenerProc, void*)>(
        kAudioUnitRemovePropertyListenerWithUserDataSelect, id, proc, userData);
}

OSStatus AudioUnitInstance::addRenderNotify(AURenderCallback proc, void* refCon) {
    return call<OSStatus (*)(void*, AURenderCallback, void*)>(kAudioUnitAddRenderNotifySelect, proc, refCon);
}

OSStatus AudioUnitInstance::removeRenderNotify(AURenderCallback proc, void* refCon) {
    return call<OSStatus (*)(void*, AURenderCallback, void*)>(kAudioUnitRemoveRenderNotifySelect, proc, refCon);
}

OSStatus AudioUnitInstance::render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timestamp, UInt32 bus,
                                   UInt32 frames, AudioBufferList* data) {
    return call<OSStatus (*)(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                             AudioBufferList*)>(kAudioUnitRenderSelect, flags, timestamp, bus, frames, data);
}

OSStatus AudioUnitInstance::midiEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) {
    return call<OSStatus (*)(void*, UInt32, UInt32, UInt32, UInt32)>(kMusicDeviceMIDIEventSelect, status, data1,
                                                                      data2, offset);
}

OSStatus AudioUnitInstance::sysEx(const UInt8* data, UInt32 length) {
    return call<OSStatus (*)(void*, const UInt8*, UInt32)>(kMusicDeviceSysExSelect, data, length);
}

OSStatus AudioUnitInstance::startNote(NoteInstanceID* outNote, UInt32 offset, const MusicDeviceNoteParams& params) {
    // Instrument and group are fixed at 0. The note parameters go by address, so on the Component
    // Manager path the word carries a pointer that must stay valid for the call.
    return call<OSStatus (*)(void*, MusicDeviceInstrumentID, MusicDeviceGroupID, NoteInstanceID*, UInt32,
                             const MusicDeviceNoteParams*)>(kMusicDeviceStartNoteSelect, MusicDeviceInstrumentID(0),
                                                            MusicDeviceGroupID(0), outNote, offset, &params);
}

OSStatus AudioUnitInstance::stopNote(NoteInstanceID note, UInt32 offset) {
    // Notes are stopped in group 0, the same group `startNote` uses.
    return call<OSStatus (*)(void*, MusicDeviceGroupID, NoteInstanceID, UInt32)>(kMusicDeviceStopNoteSelect,
                                                                                  MusicDeviceGroupID(0), note, offset);
}

} // namespace host

#pragma once
// The host side of the Audio Unit interface, as a DAW drives a plug-in: open an instance through
// one of the library's two entry points, then make every call through what that entry point
// handed back (the AudioComponent method table, or Component Manager parameter blocks). The
// instance is registered with the AudioUnit stand-in, so that calls the plug-in makes on its own
// unit, or on another instance it is connected to, reach it.
//
// corvane-host and the adapter's tests use it; it never reaches into the plug-in.

#include <cstdint>
#include <string>

#include "platform/carbon/audiounitapi.h"

namespace host {

// The two exported entry points of a plug-in library.
struct PluginEntryPoints {
    AudioComponentFactoryFunction factory = nullptr;
    ComponentEntryPoint entry = nullptr;
};

// Opens the library with dlopen and finds both entry points. On failure returns false and says
// why in `error`.
bool loadPluginLibrary(const char* path, PluginEntryPoints& out, std::string& error);

// The one sample format the adapter renders: 32-bit float, one buffer per channel.
inline AudioStreamBasicDescription floatFormat(UInt32 channels, double sampleRate = 0) {
    AudioStreamBasicDescription f{};
    f.mSampleRate = sampleRate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    f.mBytesPerPacket = f.mBytesPerFrame = 4;
    f.mFramesPerPacket = 1;
    f.mBitsPerChannel = 32;
    f.mChannelsPerFrame = channels;
    return f;
}

enum class EntryPath {
    audioComponent,   // mivraAUComponentFactoryFunction
    componentManager, // mivraAUEntryPoint
};

class AudioUnitInstance {
public:
    AudioUnitInstance(const PluginEntryPoints& plugin, EntryPath path);
    ~AudioUnitInstance();
    AudioUnitInstance(const AudioUnitInstance&) = delete;
    AudioUnitInstance& operator=(const AudioUnitInstance&) = delete;

    // The unit handle the plug-in knows this instance by.
    AudioUnit unit() { return &record_; }
    EntryPath path() const { return path_; }
    // The library's entry points this instance was opened through.
    const PluginEntryPoints& plugin() const { return plugin_; }

    OSStatus initialize();
    OSStatus uninitialize();
    OSStatus getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32* size,
                             Boolean* writable);
    OSStatus getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                         UInt32* size);
    OSStatus setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         UInt32 size);

    template <typename T>
    OSStatus get(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& out) {
        UInt32 size = sizeof out;
        return getProperty(id, scope, element, &out, &size);
    }
    template <typename T>
    OSStatus set(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const T& value) {
        return setProperty(id, scope, element, &value, sizeof value);
    }

    OSStatus getParameter(AudioUnitParameterID id, AudioUnitParameterValue* value);
    OSStatus setParameter(AudioUnitParameterID id, AudioUnitParameterValue value);
    OSStatus scheduleParameters(const AudioUnitParameterEvent* events, UInt32 count);
    OSStatus reset();
    OSStatus addPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* userData);
    OSStatus removePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc);
    OSStatus removePropertyListenerWithUserData(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                                void* userData);
    OSStatus addRenderNotify(AURenderCallback proc, void* refCon);
    OSStatus removeRenderNotify(AURenderCallback proc, void* refCon);
    OSStatus render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timestamp, UInt32 bus, UInt32 frames,
                    AudioBufferList* data);
    OSStatus midiEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset);
    OSStatus sysEx(const UInt8* data, UInt32 length);
    OSStatus startNote(NoteInstanceID* outNote, UInt32 offset, const MusicDeviceNoteParams& params);
    OSStatus stopNote(NoteInstanceID note, UInt32 offset);

    // The method table's entry for a selector (AudioComponent path only; null otherwise).
    AudioComponentMethod lookup(SInt16 selector);
    // A raw Component Manager call with argument words w0, w1, ... (Component Manager path only).
    OSStatus callComponent(SInt16 selector, const long* words, int count);

private:
    template <typename Function, typename... Args>
    OSStatus call(SInt16 selector, Args... args);
    void close();

    EntryPath path_;
    ComponentInstanceRecord record_{};
    const PluginEntryPoints plugin_;
    AudioComponentPlugInInterface* component_ = nullptr;
};

} // namespace host

/*
 * The AudioComponent entry of the Audio Unit adapter. `newPlugInInstance` makes a record from the
 * C allocator whose interface holds open, close and lookup, with the adapter pointer right after
 * it. Open builds an `AUClient` around a new plug-in client and stores it in the record, and Close
 * destroys that adapter if there is one, then frees the record. Lookup turns a selector into a
 * free function; each such function casts the record back, takes its adapter and passes the call's
 * arguments to the matching `AUClient` method. These functions reach the adapter without checking
 * it, so the host calls them only between Open and Close.
 */
#include "mivra/au/audiocomponentdispatch.h"

#include <cstdlib>

#include "mivra/au/client.h"
#include "mivra/au/pluginclient.h"
#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"

namespace mivra {
namespace {

// The host passes the record as the first argument of every looked-up method. This cast and
// dereference need Open to have stored an adapter.
AUClient& adapterOf(void* self) {
    return *static_cast<PlugInInstance*>(self)->adapter;
}

OSStatus AUMethodInitialize(void* self) {
    return adapterOf(self).DoInitialize();
}

OSStatus AUMethodUninitialize(void* self) {
    return adapterOf(self).DoUninitialize();
}

OSStatus AUMethodGetPropertyInfo(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 UInt32* outDataSize, Boolean* outWritable) {
    return adapterOf(self).getPropertyInfo(id, scope, element, outDataSize, outWritable);
}

OSStatus AUMethodGetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             void* outData, UInt32* ioDataSize) {
    return adapterOf(self).getPropertyChecked(id, scope, element, outData, ioDataSize);
}

OSStatus AUMethodSetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             const void* inData, UInt32 inDataSize) {
    return adapterOf(self).setProperty(id, scope, element, inData, inDataSize);
}

// Scope and element are dropped: parameters are addressed by id alone, and `AUClient` checks the
// id's range.
OSStatus AUMethodGetParameter(void* self, AudioUnitParameterID id, AudioUnitScope, AudioUnitElement,
                              AudioUnitParameterValue* outValue) {
    return adapterOf(self).getParameter(id, outValue);
}

// The buffer offset, the last argument, is dropped, so the value applies at once rather than at a
// sample offset within the next block.
OSStatus AUMethodSetParameter(void* self, AudioUnitParameterID id, AudioUnitScope, AudioUnitElement,
                              AudioUnitParameterValue value, UInt32) {
    return adapterOf(self).setParameter(id, value);
}

// Scope and element are ignored because `AUClient::reset` works on the whole unit.
OSStatus AUMethodReset(void* self, AudioUnitScope, AudioUnitElement) {
    return adapterOf(self).reset();
}

OSStatus AUMethodAddPropertyListener(void* self, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                     void* userData) {
    return adapterOf(self).DoAddPropertyListener(id, proc, userData);
}

OSStatus AUMethodRemovePropertyListener(void* self, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc) {
    return adapterOf(self).DoRemovePropertyListener(id, proc);
}

OSStatus AUMethodRemovePropertyListenerWithUserData(void* self, AudioUnitPropertyID id,
                                                    AudioUnitPropertyListenerProc proc, void* userData) {
    return adapterOf(self).DoRemovePropertyListenerWithUserData(id, proc, userData);
}

// The render action flags are not passed on; the adapter gets only the timestamp, the bus, the
// frame count and the buffers.
OSStatus AUMethodRender(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp,
                        UInt32 outputBusNumber, UInt32 numFrames, AudioBufferList* ioData) {
    return adapterOf(self).render(timestamp, outputBusNumber, numFrames, ioData);
}

OSStatus AUMethodAddRenderNotify(void* self, AURenderCallback proc, void* refCon) {
    return adapterOf(self).addRenderNotify(proc, refCon);
}

OSStatus AUMethodRemoveRenderNotify(void* self, AURenderCallback proc, void* refCon) {
    return adapterOf(self).removeRenderNotify(proc, refCon);
}

OSStatus AUMethodScheduleParameters(void* self, const AudioUnitParameterEvent* events, UInt32 count) {
    return adapterOf(self).scheduleParameters(events, count);
}

OSStatus AUMethodMIDIEvent(void* self, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame) {
    return adapterOf(self).midiEvent(status, data1, data2, offsetSampleFrame);
}

OSStatus AUMethodSysEx(void* self, const UInt8* data, UInt32 length) {
    return adapterOf(self).sysEx(data, length);
}

OSStatus AUMethodPrepareInstrument(void* self, MusicDeviceInstrumentID instrument) {
    return adapterOf(self).prepareInstrument(instrument);
}

OSStatus AUMethodReleaseInstrument(void* self, MusicDeviceInstrumentID instrument) {
    return adapterOf(self).releaseInstrument(instrument);
}

OSStatus AUMethodStartNote(void* self, MusicDeviceInstrumentID instrument, MusicDeviceGroupID group,
                           NoteInstanceID* outNoteInstanceID, UInt32 offsetSampleFrame,
                           const MusicDeviceNoteParams* params) {
    return adapterOf(self).startNote(instrument, group, outNoteInstanceID, offsetSampleFrame, params);
}

OSStatus AUMethodStopNote(void* self, MusicDeviceGroupID group, NoteInstanceID noteInstanceID,
                          UInt32 offsetSampleFrame) {
    return adapterOf(self).stopNote(group, noteInstanceID, offsetSampleFrame);
}

// Lookup must return one generic function type, while the host calls each pointer with the
// signature its selector publishes. Each forwarding function's parameter list must therefore match
// that call exactly, with the record first.
template <typename Method>
AudioComponentMethod method(Method m) {
    return reinterpret_cast<AudioComponentMethod>(m);
}

} // namespace

// `malloc` rather than `new`, like the runtime's other allocations. `fatalStop` ends the process
// on failure, so the result is never null.
PlugInInstance* newPlugInInstance() {
    auto* instance = static_cast<PlugInInstance*>(std::malloc(sizeof(PlugInInstance)));
    if (instance == nullptr) fatalStop("out of memory");
    instance->iface.Open = audioComponentOpen;
    instance->iface.Close = audioComponentClose;
    instance->iface.Lookup = audioComponentLookup;
    // The interface's reserved slot stays null.
    instance->iface.reserved = nullptr;
    instance->adapter = nullptr; // a Close without Open must find nothing to free
    return instance;
}

// The adapter gets a null Component Manager handle and this AudioComponent instance, so `unit()`
// names `instance` in every notification. The function returns 0 whatever the construction did.
OSStatus audioComponentOpen(void* self, AudioComponentInstance instance) {
    auto* record = static_cast<PlugInInstance*>(self);
    record->adapter = mallocNew<AUClient>(createPluginClient(), nullptr, instance);
    return 0;
}

// The record is reached through `self` until the end: the adapter goes first (its destructor also
// destroys the plug-in client), then the record itself. Neither may be used after Close.
OSStatus audioComponentClose(void* self) {
    auto* record = static_cast<PlugInInstance*>(self);
    if (record->adapter != nullptr) {
        destroyFree(record->adapter);
        record->adapter = nullptr;
    }
    std::free(record);
    return 0;
}

// A selector that is not listed gets null, which tells the host the unit lacks that method. Open,
// Close and the Component Manager's version and can-do selectors are not listed here.
AudioComponentMethod audioComponentLookup(SInt16 selector) {
    switch (selector) {
    case kAudioUnitInitializeSelect:
        return method(AUMethodInitialize);
    case kAudioUnitUninitializeSelect:
        return method(AUMethodUninitialize);
    case kAudioUnitGetPropertyInfoSelect:
        return method(AUMethodGetPropertyInfo);
    case kAudioUnitGetPropertySelect:
        return method(AUMethodGetProperty);
    case kAudioUnitSetPropertySelect:
        return method(AUMethodSetProperty);
    case kAudioUnitGetParameterSelect:
        return method(AUMethodGetParameter);
    case kAudioUnitSetParameterSelect:
        return method(AUMethodSetParameter);
    case kAudioUnitResetSelect:
        return method(AUMethodReset);
    case kAudioUnitAddPropertyListenerSelect:
        return method(AUMethodAddPropertyListener);
    case kAudioUnitRemovePropertyListenerSelect:
        return method(AUMethodRemovePropertyListener);
    case kAudioUnitRenderSelect:
        return method(AUMethodRender);
    case kAudioUnitAddRenderNotifySelect:
        return method(AUMethodAddRenderNotify);
    case kAudioUnitRemoveRenderNotifySelect:
        return method(AUMethodRemoveRenderNotify);
    case kAudioUnitScheduleParametersSelect:
        return method(AUMethodScheduleParameters);
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
        return method(AUMethodRemovePropertyListenerWithUserData);
    case kMusicDeviceMIDIEventSelect:
        return method(AUMethodMIDIEvent);
    case kMusicDeviceSysExSelect:
        return method(AUMethodSysEx);
    case kMusicDevicePrepareInstrumentSelect:
        return method(AUMethodPrepareInstrument);
    case kMusicDeviceReleaseInstrumentSelect:
        return method(AUMethodReleaseInstrument);
    case kMusicDeviceStartNoteSelect:
        return method(AUMethodStartNote);
    case kMusicDeviceStopNoteSelect:
        return method(AUMethodStopNote);
    default:
        return nullptr;
    }
}

} // namespace mivra

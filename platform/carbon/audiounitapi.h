/*
 * A host reaches the plug-in through AudioComponentPlugInInterface or ComponentEntryPoint and
 * picks a method by selector. The call then passes a property ID, scope and element together with
 * one of the records declared here. The records are plain structs read in place from host
 * pointers, so their layout is the contract, and the static_assert block turns any moved field
 * into a build error. The two X-macro lists at the end name the outgoing calls, which audiounit.h
 * and audiounit.cpp expand.
 */
#pragma once
// Our declarations of the Audio Unit (version 2) interface that this system speaks, from both
// sides: the records a host and a plug-in exchange, the selectors and property IDs, the status
// values, the host callbacks, and the few AudioUnit and AudioToolbox calls the plug-in makes.
// Everything is laid out as on x86-64; the static_asserts below pin each record a host reads
// byte by byte.

#include <cstddef>

#include "platform/carbon/corefoundationapi.h"
#include "platform/carbon/coreservicesapi.h"
#include "platform/carbon/mactypes.h"

// Both names are the same handle type, so an instance received through the AudioComponent path can
// be passed unchanged to AudioUnitRender or AudioUnitGetProperty.
typedef ComponentInstance AudioUnit;
typedef ComponentInstance AudioComponentInstance;

// These IDs, scopes, elements and flag words are plain 32-bit typedefs, so passing one where
// another is meant compiles without any warning.
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitParameterUnit;
typedef UInt32 AudioUnitParameterOptions;
typedef UInt32 AudioUnitRenderActionFlags;
typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;
typedef UInt32 AudioChannelLayoutTag;
typedef UInt32 AUParameterEventType;
typedef UInt32 AudioUnitEventType;
typedef UInt32 MusicDeviceInstrumentID;
typedef UInt32 MusicDeviceGroupID;
typedef UInt32 NoteInstanceID;
typedef UInt64 MIDITimeStamp;

// ---- Status values -------------------------------------------------------------------------

constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
constexpr OSStatus kAudioUnitErr_FailedInitialization = -10875;
constexpr OSStatus kAudioUnitErr_TooManyFramesToProcess = -10874;
constexpr OSStatus kAudioUnitErr_InvalidScope = -10866;
constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
constexpr OSStatus kAudioUnitErr_PropertyNotInUse = -10850;
constexpr OSStatus coreFoundationUnknownErr = -4960;
constexpr OSStatus kAudio_ParamError = -50;
constexpr OSStatus kAudio_MemFullError = -108;

// ---- Component types -----------------------------------------------------------------------

constexpr OSType kAudioUnitType_Effect = fourCharCode("aufx");
constexpr OSType kAudioUnitType_MusicEffect = fourCharCode("aumf");
constexpr OSType kAudioUnitType_MusicDevice = fourCharCode("aumu");

// ---- Selectors (the AudioComponent lookup and the Component Manager share them) -----------

constexpr SInt16 kAudioUnitInitializeSelect = 1;
constexpr SInt16 kAudioUnitUninitializeSelect = 2;
constexpr SInt16 kAudioUnitGetPropertyInfoSelect = 3;
constexpr SInt16 kAudioUnitGetPropertySelect = 4;
constexpr SInt16 kAudioUnitSetPropertySelect = 5;
constexpr SInt16 kAudioUnitGetParameterSelect = 6;
constexpr SInt16 kAudioUnitSetParameterSelect = 7;
constexpr SInt16 kAudioUnitResetSelect = 9;
constexpr SInt16 kAudioUnitAddPropertyListenerSelect = 10;
constexpr SInt16 kAudioUnitRemovePropertyListenerSelect = 11;
constexpr SInt16 kAudioUnitRenderSelect = 14;
constexpr SInt16 kAudioUnitAddRenderNotifySelect = 15;
constexpr SInt16 kAudioUnitRemoveRenderNotifySelect = 16;
constexpr SInt16 kAudioUnitScheduleParametersSelect = 17;
constexpr SInt16 kAudioUnitRemovePropertyListenerWithUserDataSelect = 18;
// MusicDevice selectors start at 0x0101, above every AudioUnit selector (1 to 18), so one Lookup
// can switch on both sets without a clash.
constexpr SInt16 kMusicDeviceMIDIEventSelect = 0x0101;
constexpr SInt16 kMusicDeviceSysExSelect = 0x0102;
constexpr SInt16 kMusicDevicePrepareInstrumentSelect = 0x0103;
constexpr SInt16 kMusicDeviceReleaseInstrumentSelect = 0x0104;
constexpr SInt16 kMusicDeviceStartNoteSelect = 0x0105;
constexpr SInt16 kMusicDeviceStopNoteSelect = 0x0106;

// ---- Scopes and property IDs ---------------------------------------------------------------

constexpr AudioUnitScope kAudioUnitScope_Global = 0;
// Scope and element together address one property or parameter: Global uses element 0, while Input
// and Output use the bus number, so StreamFormat on Output element 0 describes the first output
// bus.
constexpr AudioUnitScope kAudioUnitScope_Input = 1;
constexpr AudioUnitScope kAudioUnitScope_Output = 2;

// The property ID decides which record outData points at. MakeConnection carries an
// AudioUnitConnection, SetRenderCallback an AURenderCallbackStruct, HostCallbacks a
// HostCallbackInfo, ParameterInfo an AudioUnitParameterInfo, CocoaUI an AudioUnitCocoaViewInfo,
// and StreamFormat an AudioStreamBasicDescription.
constexpr AudioUnitPropertyID kAudioUnitProperty_ClassInfo = 0;
constexpr AudioUnitPropertyID kAudioUnitProperty_MakeConnection = 1;
constexpr AudioUnitPropertyID kAudioUnitProperty_SampleRate = 2;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterList = 3;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterInfo = 4;
constexpr AudioUnitPropertyID kAudioUnitProperty_FastDispatch = 5;
constexpr AudioUnitPropertyID kAudioUnitProperty_StreamFormat = 8;
constexpr AudioUnitPropertyID kAudioUnitProperty_ElementCount = 11;
constexpr AudioUnitPropertyID kAudioUnitProperty_Latency = 12;
constexpr AudioUnitPropertyID kAudioUnitProperty_SupportedNumChannels = 13;
constexpr AudioUnitPropertyID kAudioUnitProperty_MaximumFramesPerSlice = 14;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterValueStrings = 16;
constexpr AudioUnitPropertyID kAudioUnitProperty_TailTime = 20;
constexpr AudioUnitPropertyID kAudioUnitProperty_BypassEffect = 21;
constexpr AudioUnitPropertyID kAudioUnitProperty_LastRenderError = 22;
constexpr AudioUnitPropertyID kAudioUnitProperty_SetRenderCallback = 23;
constexpr AudioUnitPropertyID kAudioUnitProperty_FactoryPresets = 24;
constexpr AudioUnitPropertyID kAudioUnitProperty_HostCallbacks = 27;
constexpr AudioUnitPropertyID kAudioUnitProperty_CurrentPreset = 28;
constexpr AudioUnitPropertyID kAudioUnitProperty_ElementName = 30;
constexpr AudioUnitPropertyID kAudioUnitProperty_CocoaUI = 31;
constexpr AudioUnitPropertyID kAudioUnitProperty_SupportedChannelLayoutTags = 32;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterStringFromValue = 33;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterIDName = 34;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterClumpName = 35;
constexpr AudioUnitPropertyID kAudioUnitProperty_PresentPreset = 36;
constexpr AudioUnitPropertyID kAudioUnitProperty_OfflineRender = 37;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterValueFromString = 38;
constexpr AudioUnitPropertyID kAudioUnitProperty_AUHostIdentifier = 46;
constexpr AudioUnitPropertyID kAudioUnitProperty_MIDIOutputCallbackInfo = 47;
constexpr AudioUnitPropertyID kAudioUnitProperty_MIDIOutputCallback = 48;
constexpr AudioUnitPropertyID kMusicDeviceProperty_InstrumentCount = 1000;

// ---- Stream formats and channel layouts ----------------------------------------------------

constexpr AudioFormatID kAudioFormatLinearPCM = fourCharCode("lpcm");
// Format flags are OR'd bits, so a float, packed, non-interleaved stream has 1 | 8 | 32 = 41 in
// mFormatFlags. A clear IsBigEndian bit means native little-endian samples on x86-64.
constexpr AudioFormatFlags kAudioFormatFlagIsFloat = 1u << 0;
constexpr AudioFormatFlags kAudioFormatFlagIsBigEndian = 1u << 1;
constexpr AudioFormatFlags kAudioFormatFlagIsSignedInteger = 1u << 2;
constexpr AudioFormatFlags kAudioFormatFlagIsPacked = 1u << 3;
constexpr AudioFormatFlags kAudioFormatFlagIsNonInterleaved = 1u << 5;

// A layout tag keeps its channel count in the low 16 bits: Mono ends in 1 and Stereo in 2, and
// Unknown with six channels would be 0xFFFF0006.
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_Mono = (100u << 16) | 1;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_Stereo = (101u << 16) | 2;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_Unknown = 0xFFFF0000u; // | number of channels

// With the NonInterleaved flag, the byte counts describe one channel's buffer while
// mChannelsPerFrame still counts all channels; for 32-bit float non-interleaved stereo,
// mBytesPerFrame is 4 and mChannelsPerFrame is 2.
struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};

// ---- Time stamps and buffers ---------------------------------------------------------------

struct SMPTETime {
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};

// These bits in AudioTimeStamp.mFlags say which fields hold data. Read mSampleTime only when bit 0
// is set and mHostTime only when bit 1 is, since the other fields may hold any value.
constexpr UInt32 kAudioTimeStampSampleTimeValid = 1u << 0;
constexpr UInt32 kAudioTimeStampHostTimeValid = 1u << 1;

struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
};

// mDataByteSize counts bytes, not frames: 512 frames of one Float32 channel give 2048.
struct AudioBuffer {
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
};

// A variable-length record: `mNumberBuffers` entries follow, however many the array declares.
struct AudioBufferList {
    // The declared size holds only one buffer, so a list of n buffers needs 8 + 16 × n bytes,
    // which is 40 for two. Allocate it from offsetof(AudioBufferList, mBuffers), not from sizeof,
    // which gives 24.
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[1];
};

// These bits are set in ioActionFlags when a render-notify callback runs before (bit 2) or after
// (bit 3) the unit renders, so one notify function can tell the two calls apart.
constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PreRender = 1u << 2;
constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PostRender = 1u << 3;

// ---- Callbacks and the records that carry them ---------------------------------------------

typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                     AudioBufferList* ioData);

// inputProcRefCon is handed back as inRefCon on every call to inputProc, so whatever it points at
// must outlive the installed callback.
struct AURenderCallbackStruct {
    AURenderCallback inputProc;
    void* inputProcRefCon;
};

typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement);

// Tells the destination unit to pull its input bus destInputNumber from output sourceOutputNumber
// of sourceAudioUnit. The 8-byte pointer at offset 0 puts destInputNumber at 12.
struct AudioUnitConnection {
    AudioUnit sourceAudioUnit;
    UInt32 sourceOutputNumber;
    UInt32 destInputNumber;
};

// Fast dispatch: called with the component's instance storage in place of the unit.
typedef OSStatus (*AudioUnitGetParameterProc)(void* inComponentStorage, AudioUnitParameterID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              AudioUnitParameterValue* outValue);
// inBufferOffsetInFrames places the new value that many frames into the next render slice; 0
// applies it from the start of the slice.
typedef OSStatus (*AudioUnitSetParameterProc)(void* inComponentStorage, AudioUnitParameterID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              AudioUnitParameterValue inValue, UInt32 inBufferOffsetInFrames);
typedef OSStatus (*AudioUnitRenderProc)(void* inComponentStorage, AudioUnitRenderActionFlags* ioActionFlags,
                                        const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                                        UInt32 inNumberFrames, AudioBufferList* ioData);

// Transport callbacks a host may hand over (HostCallbacks property).
typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* inHostUserData, Float64* outCurrentBeat,
                                                 Float64* outCurrentTempo);
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* inHostUserData, UInt32* outDeltaSampleOffsetToNextBeat,
                                                        Float32* outTimeSig_Numerator, UInt32* outTimeSig_Denominator,
                                                        Float64* outCurrentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* inHostUserData, Boolean* outIsPlaying,
                                                   Boolean* outTransportStateChanged,
                                                   Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                   Float64* outCycleStartBeat, Float64* outCycleEndBeat);
typedef OSStatus (*HostCallback_GetTransportState2)(void* inHostUserData, Boolean* outIsPlaying,
                                                    Boolean* outIsRecording, Boolean* outTransportStateChanged,
                                                    Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                    Float64* outCycleStartBeat, Float64* outCycleEndBeat);

// hostUserData is passed back as the first argument of each of the four procs; transportStateProc2
// takes the same arguments as transportStateProc plus outIsRecording.
struct HostCallbackInfo {
    void* hostUserData;
    HostCallback_GetBeatAndTempo beatAndTempoProc;
    HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
    HostCallback_GetTransportState transportStateProc;
    HostCallback_GetTransportState2 transportStateProc2;
};

// ---- Parameters ----------------------------------------------------------------------------

constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_Generic = 0;

// With HasCFNameString, a host reads cfNameString instead of name. Adding CFNameRelease asks the
// host to release that string, so the plug-in hands over one reference for each request.
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_CFNameRelease = 1u << 4;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsHighResolution = 1u << 23;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_NonRealTime = 1u << 24;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_HasCFNameString = 1u << 27;
// Flag words combine by OR: a parameter that can be read and written carries 0x40000000 |
// 0x80000000 = 0xC0000000, and bit 31 needs the unsigned literal.
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsReadable = 1u << 30;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsWritable = 1u << 31;

// The 52-byte name ends at offset 52, so unitName is aligned up to 56. clumpID at 64 is followed
// by 4 bytes of padding before cfNameString at 72, and the 100 used bytes pad to 104.
struct AudioUnitParameterInfo {
    char name[52];
    CFStringRef unitName;
    UInt32 clumpID;
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
};

// One record carries both directions through GetProperty: the host fills inParamID and inValue,
// and the plug-in sets outString.
struct AudioUnitParameterStringFromValue {
    AudioUnitParameterID inParamID;
    const AudioUnitParameterValue* inValue;
    CFStringRef outString;
};

// The same exchange in reverse, with inString going in and outValue coming out. outValue sits at
// 16 after the pointer, and the record pads to 24.
struct AudioUnitParameterValueFromString {
    AudioUnitParameterID inParamID;
    CFStringRef inString;
    AudioUnitParameterValue outValue;
};

struct AudioUnitParameterIDName {
    AudioUnitParameterID inID;
    SInt32 inDesiredLength;
    CFStringRef outName;
};

// Names a clump of parameters (ParameterClumpName).
struct AudioUnitParameterNameInfo {
    UInt32 inID;
    SInt32 inDesiredLength;
    CFStringRef outName;
};

constexpr AUParameterEventType kParameterEvent_Immediate = 1;
constexpr AUParameterEventType kParameterEvent_Ramped = 2;

// eventType chooses the live union member: kParameterEvent_Immediate uses immediate and
// kParameterEvent_Ramped uses ramp. Reading the other member reads bytes that were not set for
// this event.
struct AudioUnitParameterEvent {
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID parameter;
    AUParameterEventType eventType;
    union {
        struct {
            SInt32 startBufferOffset;
            UInt32 durationInFrames;
            AudioUnitParameterValue startValue;
            AudioUnitParameterValue endValue;
        } ramp;
        struct {
            UInt32 bufferOffset;
            AudioUnitParameterValue value;
        } immediate;
    } eventValues;
};

// ---- Presets, channels, views, host identity -----------------------------------------------

struct AUPreset {
    SInt32 presetNumber;
    CFStringRef presetName;
};

struct AUChannelInfo {
    SInt16 inChannels;
    SInt16 outChannels;
};

// mCocoaAUViewClass is declared with one slot but may hold more, and n view classes take 8 + 8 × n
// bytes (16 for one). The property's reported size gives n.
struct AudioUnitCocoaViewInfo {
    CFURLRef mCocoaAUViewBundleLocation;
    CFStringRef mCocoaAUViewClass[1];
};

struct AUHostVersionIdentifier {
    CFStringRef hostName;
    UInt32 hostVersion;
};

// ---- MIDI ----------------------------------------------------------------------------------

struct NoteParamsControlValue {
    AudioUnitParameterID mID;
    AudioUnitParameterValue mValue;
};

// Variable length like AudioBufferList: mControls starts at 12 after mVelocity, so n control
// values take 12 + 8 × n bytes, 20 for one.
struct MusicDeviceNoteParams {
    UInt32 argCount;
    Float32 mPitch;
    Float32 mVelocity;
    NoteParamsControlValue mControls[1];
};

// MIDI packets are packed to 4 bytes on this platform.
#pragma pack(push, 4)
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    UInt16 length;
    Byte data[256];
};
struct MIDIPacketList {
    UInt32 numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)

typedef OSStatus (*AUMIDIOutputCallback)(void* userData, const AudioTimeStamp* timeStamp, UInt32 midiOutNum,
                                         const MIDIPacketList* pktlist);

// userData comes back as the first argument of midiOutputCallback, which also receives the MIDI
// output number and the packet list.
struct AUMIDIOutputCallbackStruct {
    AUMIDIOutputCallback midiOutputCallback;
    void* userData;
};

// ---- Events sent to the host's listeners (AudioToolbox) -------------------------------------

constexpr AudioUnitEventType kAudioUnitEvent_ParameterValueChange = 0;
constexpr AudioUnitEventType kAudioUnitEvent_BeginParameterChangeGesture = 1;
constexpr AudioUnitEventType kAudioUnitEvent_EndParameterChangeGesture = 2;
constexpr AudioUnitEventType kAudioUnitEvent_PropertyChange = 3;

struct AudioUnitParameter {
    AudioUnit mAudioUnit;
    AudioUnitParameterID mParameterID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

struct AudioUnitProperty {
    AudioUnit mAudioUnit;
    AudioUnitPropertyID mPropertyID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

// mEventType picks the union member: the value-change and gesture events fill mParameter, and
// kAudioUnitEvent_PropertyChange fills mProperty. Both start at offset 8 because of the AudioUnit
// pointer.
struct AudioUnitEvent {
    AudioUnitEventType mEventType;
    union {
        AudioUnitParameter mParameter;
        AudioUnitProperty mProperty;
    } mArgument;
};

// An incomplete struct type: the plug-in can pass the reference along but cannot look inside it.
typedef struct AUListenerObject* AUEventListenerRef;

// ---- The AudioComponent interface ----------------------------------------------------------

struct AudioComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

// Each method takes the instance record first, then the arguments of the published call.
typedef OSStatus (*AudioComponentMethod)(void* self, ...);

// What a component's factory returns for one instance; the host calls Open, Lookup and Close.
struct AudioComponentPlugInInterface {
    OSStatus (*Open)(void* self, AudioComponentInstance mInstance);
    OSStatus (*Close)(void* self);
    // Lookup takes no instance, so one selector mapping serves every instance; self arrives only
    // when the returned method is called.
    AudioComponentMethod (*Lookup)(SInt16 selector);
    void* reserved;
};

typedef AudioComponentPlugInInterface* (*AudioComponentFactoryFunction)(const AudioComponentDescription* inDesc);
// The Component Manager path: a single entry point takes each call as a ComponentParameters record
// plus the instance storage, whereas the factory path hands out one method per selector through
// Lookup.
typedef OSStatus (*ComponentEntryPoint)(ComponentParameters* params, void* storage);

// ---- Layout checks (x86-64) ----------------------------------------------------------------

static_assert(sizeof(AudioStreamBasicDescription) == 40 && offsetof(AudioStreamBasicDescription, mFormatID) == 8 &&
              offsetof(AudioStreamBasicDescription, mChannelsPerFrame) == 28);
// SMPTETime is 2 + 2 + 4 + 4 + 4 + 4 × 2 = 24 bytes with no padding, which puts mFlags in
// AudioTimeStamp at 32 + 24 = 56.
static_assert(sizeof(SMPTETime) == 24);
static_assert(sizeof(AudioTimeStamp) == 64 && offsetof(AudioTimeStamp, mSMPTETime) == 32 &&
              offsetof(AudioTimeStamp, mFlags) == 56);
static_assert(sizeof(AudioBuffer) == 16 && offsetof(AudioBuffer, mData) == 8);
static_assert(sizeof(AudioBufferList) == 24 && offsetof(AudioBufferList, mBuffers) == 8);
static_assert(sizeof(AURenderCallbackStruct) == 16);
static_assert(sizeof(AudioUnitConnection) == 16 && offsetof(AudioUnitConnection, destInputNumber) == 12);
static_assert(sizeof(HostCallbackInfo) == 40 && offsetof(HostCallbackInfo, transportStateProc2) == 32);
static_assert(sizeof(AudioUnitParameterInfo) == 104 && offsetof(AudioUnitParameterInfo, unitName) == 56 &&
              offsetof(AudioUnitParameterInfo, clumpID) == 64 && offsetof(AudioUnitParameterInfo, cfNameString) == 72 &&
              offsetof(AudioUnitParameterInfo, unit) == 80 && offsetof(AudioUnitParameterInfo, minValue) == 84 &&
              offsetof(AudioUnitParameterInfo, defaultValue) == 92 && offsetof(AudioUnitParameterInfo, flags) == 96);
static_assert(sizeof(AudioUnitParameterStringFromValue) == 24 &&
              offsetof(AudioUnitParameterStringFromValue, inValue) == 8 &&
              offsetof(AudioUnitParameterStringFromValue, outString) == 16);
static_assert(sizeof(AudioUnitParameterValueFromString) == 24 &&
              offsetof(AudioUnitParameterValueFromString, inString) == 8 &&
              offsetof(AudioUnitParameterValueFromString, outValue) == 16);
static_assert(sizeof(AudioUnitParameterIDName) == 16 && offsetof(AudioUnitParameterIDName, outName) == 8);
static_assert(sizeof(AudioUnitParameterNameInfo) == 16 && offsetof(AudioUnitParameterNameInfo, outName) == 8);
// The four UInt32 fields end at 16. The larger member, ramp, has four 4-byte fields, so the union
// is 16 bytes and the record 32.
static_assert(sizeof(AudioUnitParameterEvent) == 32 && offsetof(AudioUnitParameterEvent, eventValues) == 16);
static_assert(sizeof(AUPreset) == 16 && offsetof(AUPreset, presetName) == 8);
static_assert(sizeof(AUChannelInfo) == 4);
static_assert(sizeof(AudioUnitCocoaViewInfo) == 16);
static_assert(sizeof(AUHostVersionIdentifier) == 16);
static_assert(sizeof(MusicDeviceNoteParams) == 20 && offsetof(MusicDeviceNoteParams, mVelocity) == 8);
// data at 10 plus 256 bytes ends at 266, which rounds to 268 under 4-byte packing; natural 8-byte
// alignment would give 272 instead.
static_assert(sizeof(MIDIPacket) == 268 && offsetof(MIDIPacket, length) == 8 && offsetof(MIDIPacket, data) == 10);
// numPackets takes offset 0 and the packed first packet starts at 4, not 8, so 4 + 268 = 272.
static_assert(sizeof(MIDIPacketList) == 272 && offsetof(MIDIPacketList, packet) == 4);
static_assert(sizeof(AUMIDIOutputCallbackStruct) == 16);
// AudioUnitParameter is a pointer plus three UInt32 fields, 20 bytes padded to 24. The union after
// the 4-byte mEventType starts at 8, giving 32.
static_assert(sizeof(AudioUnitParameter) == 24 && sizeof(AudioUnitEvent) == 32 &&
              offsetof(AudioUnitEvent, mArgument) == 8);
static_assert(sizeof(AudioComponentDescription) == 20);
static_assert(sizeof(AudioComponentPlugInInterface) == 32 && offsetof(AudioComponentPlugInInterface, Lookup) == 16);

// ---- Calls ---------------------------------------------------------------------------------

#define PLATFORM_AUDIOUNIT_FUNCTIONS(X)                                                                            \
    X(OSStatus, AudioUnitGetProperty,                                                                              \
      (AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,            \
       void* outData, UInt32* ioDataSize))                                                                         \
    X(OSStatus, AudioUnitRender,                                                                                   \
      (AudioUnit inUnit, AudioUnitRenderActionFlags * ioActionFlags, const AudioTimeStamp* inTimeStamp,           \
       UInt32 inOutputBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData))

// Each entry has the form X(return type, name, parameter list), and the macro passed in decides
// whether the list declares, defines or binds. A call added here therefore reaches all three
// places through the loader files.
#define PLATFORM_AUDIOTOOLBOX_FUNCTIONS(X)                                                                         \
    X(OSStatus, AUEventListenerNotify,                                                                             \
      (AUEventListenerRef inSendingListener, void* inSendingObject, const AudioUnitEvent* inEvent))

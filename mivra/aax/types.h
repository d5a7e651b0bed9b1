#pragma once
// Values and records of the AAX plug-in interface, as this plug-in uses them. Written from what
// the adapter needs of the interface; nothing here is taken from the vendor's kit. Identifiers
// of interfaces the adapter never answers or asks for are not declared.
//
// Every call returns a 32-bit result: 0 for success, a negative code otherwise. Records that the
// host lays out byte by byte carry static_asserts on their x86-64 layout.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mivra {

using AAX_Result = int32_t;
// Four-character codes, the first character in the most significant byte.
using AAX_CTypeID = uint32_t;
// Parameter identifiers are zero-terminated strings.
using AAX_CParamID = const char*;

// ---- Result codes ---------------------------------------------------------------------------
constexpr AAX_Result kAAXSuccess = 0;
constexpr AAX_Result kAAXInvalidParameterID = -20001;
constexpr AAX_Result kAAXInvalidStringConversion = -20002;
constexpr AAX_Result kAAXNullObject = -20004;
constexpr AAX_Result kAAXInvalidChunkIndex = -20006;
constexpr AAX_Result kAAXInvalidChunkID = -20007;
// The host's chunk record is too small for the chunk: the host must ask for the size again.
constexpr AAX_Result kAAXInvalidChunkSize = -20008;
constexpr AAX_Result kAAXUnimplemented = -20009;
constexpr AAX_Result kAAXInvalidParameterIndex = -20010;
constexpr AAX_Result kAAXNotInitialized = -20011;
// The interface-query answer for an identifier the object does not implement.
constexpr AAX_Result kACFNoInterface = int32_t(0x80000004u);

// GetParameterType answers.
constexpr uint32_t kAAXParameterTypeDiscrete = 0;
constexpr uint32_t kAAXParameterTypeContinuous = 1;

// ---- Interface identifiers ------------------------------------------------------------------
// A 16-byte identifier: a 32-bit field and two 16-bit fields (little-endian in memory on this
// platform), then eight bytes.
struct acfUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    bool operator==(const acfUID& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};
static_assert(sizeof(acfUID) == 16);
using acfIID = acfUID;

// The base unknown of every interface.
constexpr acfIID IID_IACFUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// What the plug-in implements.
constexpr acfIID IID_IACFEffectParameters = {
    0x510314E7, 0xC527, 0x4111, {0x86, 0xA4, 0x65, 0xED, 0x6C, 0x87, 0xB0, 0xC6}};
constexpr acfIID IID_IACFEffectParameters_V2 = {
    0xE84FFD0B, 0x9BF0, 0x49C8, {0x98, 0xDB, 0xEA, 0x17, 0xDB, 0x74, 0x7D, 0x36}};
constexpr acfIID IID_IACFEffectParameters_V3 = {
    0xF0CBF483, 0xB710, 0x4FDB, {0x8E, 0x57, 0x76, 0x64, 0xAA, 0x3C, 0x70, 0xAE}};
constexpr acfIID IID_IACFEffectGUI = {0x65759E63, 0x49F7, 0x4C04, {0xA4, 0xEC, 0x1A, 0xE3, 0xC0, 0xC1, 0x54, 0x60}};
// What the host's context answers.
constexpr acfIID IID_IACFController = {0xFA9E05CA, 0x9240, 0x4443, {0xAF, 0x13, 0x59, 0xF4, 0x66, 0xA4, 0x5C, 0x9E}};
constexpr acfIID IID_IACFController_V2 = {
    0xD095486C, 0x8E78, 0x4342, {0x90, 0xA4, 0x38, 0x88, 0x1E, 0x7E, 0xB8, 0x06}};
constexpr acfIID IID_IACFController_V3 = {
    0xCAB429A2, 0x8B81, 0x45C1, {0x98, 0x4B, 0x04, 0x9C, 0xF4, 0x5D, 0xAF, 0xDB}};
constexpr acfIID IID_IACFAutomationDelegate = {
    0x897C546D, 0xE031, 0x4916, {0xAD, 0xF4, 0x1B, 0x18, 0x49, 0x42, 0x5B, 0x86}};
constexpr acfIID IID_IACFTransport = {0x5566DCFD, 0xB00B, 0x41A0, {0xA0, 0xF8, 0x4F, 0xD3, 0xB6, 0x54, 0x63, 0x82}};
constexpr acfIID IID_IACFTransport_V2 = {
    0x88489095, 0x427B, 0x4CDC, {0x9E, 0x27, 0x5A, 0xCC, 0x0D, 0x1A, 0x3E, 0x3B}};
constexpr acfIID IID_IACFViewContainer = {
    0x3FDCCC09, 0x8A48, 0x4D55, {0xB5, 0x0D, 0xF0, 0xB4, 0x5F, 0x7E, 0xA9, 0x35}};
constexpr acfIID IID_IACFViewContainer_V2 = {
    0xA265F0D8, 0xDA6B, 0x4DEB, {0xB9, 0xC6, 0xBC, 0x25, 0xC8, 0xF4, 0xCC, 0x02}};

// ---- Records --------------------------------------------------------------------------------
// A point of the host's view; vertical first.
struct AAX_Point {
    float vert;
    float horz;
};
static_assert(sizeof(AAX_Point) == 8);

struct AAX_Rect {
    float top;
    float left;
    float width;
    float height;
};

// One saved chunk as the host hands it over: six 32-bit header fields, a 32-byte name, then the
// data. The plug-in reads and writes only `size` and the data; the host owns the rest.
struct AAX_SPlugInChunk {
    uint32_t size; // bytes of data (on GetChunk: what the host's record has room for)
    int32_t version;
    AAX_CTypeID manufacturerID;
    AAX_CTypeID productID;
    AAX_CTypeID plugInID;
    AAX_CTypeID chunkID;
    uint8_t name[32];
    uint8_t data[1]; // `size` bytes
};
static_assert(offsetof(AAX_SPlugInChunk, size) == 0);
static_assert(offsetof(AAX_SPlugInChunk, chunkID) == 20);
static_assert(offsetof(AAX_SPlugInChunk, data) == 56);

// Records the plug-in only passes along.
struct AAX_SHybridRenderInfo;
struct AAX_CMidiPacket;

} // namespace mivra

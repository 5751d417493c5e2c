// Records that cross the host plug-in interface: pixel memory descriptions,
// scaling, the display pixel map, the filter record with its document
// description, and the messages of the entry points.
#pragma once

#include "platform/psapi/PSProcs.h"
#include "platform/psapi/PSTypes.h"

struct SPBasicSuite;

// Memory that a channel-port call reads into or writes from: rows of rowBits,
// columns of colBits, starting bitOffset bits into data, depth bits a sample.
struct PixelMemoryDesc
{
    void* data;
    int32_t rowBits;
    int32_t colBits;
    int32_t bitOffset;
    int32_t depth;
};
static_assert(sizeof(PixelMemoryDesc) == 24);
static_assert(offsetof(PixelMemoryDesc, rowBits) == 8 && offsetof(PixelMemoryDesc, depth) == 20);

// Scaled read: the source rectangle is resampled into the destination one.
struct PSScaling
{
    VRect sourceRect;
    VRect destinationRect;
};
static_assert(sizeof(PSScaling) == 32);

// ---- display pixel map ---------------------------------------------------------
struct PSPixelMask
{
    PSPixelMask* next;
    void* maskData;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t maskDescription; // 0: plain transparency mask
    int32_t reserved;
};
static_assert(sizeof(PSPixelMask) == 32);

constexpr int32_t kPixelMapVersion = 2;

// Pixels handed to the host's display procedure.
struct PSPixelMap
{
    int32_t version; // 2
    VRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    const PSPixelMask* mask; // null: opaque
    const void* overlays;    // always null here
    uint32_t colorManagementOptions;
    int32_t reserved;
};
static_assert(offsetof(PSPixelMap, bounds) == 4);
static_assert(offsetof(PSPixelMap, baseAddr) == 40);
static_assert(sizeof(PSPixelMap) == 72);

// Draws the source rectangle of a pixel map at (row, column) of a platform
// context (a cairo_t* on this system; null for the host's default).
using DisplayPixelsProc = PSErr (*)(const PSPixelMap* source, const VRect* sourceRect, int32_t destinationRow,
                                    int32_t destinationColumn, void* platformContext);

// ---- descriptor parameters of a filter call --------------------------------------
struct PIDescriptorParameters
{
    int16_t descriptorParametersVersion;
    int16_t playInfo;   // dialog option the filter is played with
    int16_t recordInfo; // dialog option to record with
    int16_t reserved;
    PSHandle descriptor; // descriptor as a handle (HandleToDescriptor / AsHandle)
};
static_assert(offsetof(PIDescriptorParameters, descriptor) == 8);
constexpr int16_t kDescriptorParametersVersion = 0;

// ---- property procedures ------------------------------------------------------------
// Simple properties travel in simpleProperty, complex ones as a new handle the
// caller disposes.
using GetPropertyProc = PSErr (*)(uint32_t signature, uint32_t key, int32_t index, intptr_t* simpleProperty,
                                  PSHandle* complexProperty);
using SetPropertyProc = PSErr (*)(uint32_t signature, uint32_t key, int32_t index, intptr_t simpleProperty,
                                  PSHandle complexProperty);

struct PropertyProcs
{
    int16_t propertyProcsVersion; // 1
    int16_t numPropertyProcs;     // 2
    GetPropertyProc getPropertyProc;
    SetPropertyProc setPropertyProc;
};
constexpr int16_t kPropertyProcsVersion = 1;
constexpr int16_t kPropertyProcsCount = 2;

// ---- document description of a filter call --------------------------------------------
struct ReadChannelDesc
{
    int32_t minVersion;
    int32_t maxVersion;
    ReadChannelDesc* next;
    PIChannelPort port; // read port
    VRect bounds;
    int32_t depth;
    VPoint tileSize;
    VPoint tileOrigin;
    int16_t target;
    int16_t shown;
    int16_t channelType; // host channel type
    int16_t reserved;
    const char* name;        // UTF-8, zero-terminated
    PIChannelPort writePort; // null: not writable
    uint32_t alphaID;        // identifier of an alpha channel
    int32_t reserved2;
};

struct ReadImageDocumentDesc
{
    int32_t minVersion;
    int32_t maxVersion;
    int32_t imageMode;
    int32_t depth;
    VRect bounds;
    double hResolution; // pixels per inch
    double vResolution;
    // The seven channel lists, each a chain through ReadChannelDesc::next.
    ReadChannelDesc* targetCompositeChannels;
    ReadChannelDesc* targetTransparency;
    ReadChannelDesc* targetLayerMask;
    ReadChannelDesc* mergedCompositeChannels;
    ReadChannelDesc* mergedTransparency;
    ReadChannelDesc* alphaChannels;
    ReadChannelDesc* selection;
};

// 32-bit coordinates of large documents.
struct BigDocumentData
{
    int32_t pluginUsing32BitCoordinates; // set by the plug-in
    VPoint imageSize32;
    VRect filterRect32;
    VPoint floatCoord32;
    VPoint wholeSize32;
};

using TestAbortProc = uint8_t (*)();
using ProgressProc = void (*)(int32_t done, int32_t total);

// The record a filter plug-in receives. Only the fields this system uses.
struct FilterRecord
{
    int32_t version;
    int16_t imageMode; // host image mode
    int16_t reserved;
    PSPoint16 imageSize;  // 16-bit size of the filtered area
    PSPoint16 floatCoord; // 16-bit position of the filtered area
    PSPoint16 wholeSize;  // 16-bit size of the whole document
    int32_t reserved2;
    TestAbortProc abortProc;
    ProgressProc progressProc;
    const HandleProcs* handleProcs;
    const PropertyProcs* propertyProcs;
    PIDescriptorParameters* descriptorParameters;
    SPBasicSuite* sSPBasic;
    BigDocumentData* bigDocumentData; // null when the host has none
    ReadImageDocumentDesc* documentInfo;
    PSHandle iCCprofileData; // document colour profile, or null
    int32_t iCCprofileSize;
    int32_t reserved3;
    DisplayPixelsProc displayPixels;
    void* plugInRef; // SPPlugin* of the called plug-in
};
constexpr int32_t kFilterRecordVersion = 1;

// Record of the about selector (0).
struct AboutRecord
{
    void* platformData;
    SPBasicSuite* sSPBasic;
    void* plugInRef;
};

// Filter selectors.
constexpr int16_t kFilterSelectorAbout = 0;
constexpr int16_t kFilterSelectorParameters = 1;
constexpr int16_t kFilterSelectorPrepare = 2;
constexpr int16_t kFilterSelectorStart = 3;
constexpr int16_t kFilterSelectorContinue = 4;
constexpr int16_t kFilterSelectorFinish = 5;

// ---- automation messages -------------------------------------------------------------
// The header of every message an automation plug-in receives.
struct SPMessageData
{
    int32_t SPCheck; // kSPValidSPMessageData
    int32_t reserved;
    SPPlugin* self; // the host's reference of the called plug-in
    void* globals;  // kept by the host for the plug-in between calls
    SPBasicSuite* basic;
};
constexpr int32_t kSPValidSPMessageData = static_cast<int32_t>(FourCC("SPCk"));
static_assert(offsetof(SPMessageData, self) == 8);
static_assert(offsetof(SPMessageData, basic) == 24);

// Action parameters of a "Do It" call: how the command is played and recorded,
// and its descriptor (the plug-in may replace it with the parameters to record).
struct PIActionParameters
{
    int32_t playInfo;   // dialog option
    int32_t recordInfo; // dialog option
    PIActionDescriptor descriptor;
};

struct PSActionsPlugInMessage
{
    SPMessageData d;
    PIActionParameters* actionParameters;
};

// Callers and selectors of AutoPluginMain.
constexpr const char* kSPAccessCaller = "SP Access";
constexpr const char* kSPAccessUnloadSelector = "Unload";
constexpr const char* kSPAccessReloadSelector = "Reload";
constexpr const char* kSPInterfaceCaller = "SP Interface";
constexpr const char* kSPInterfaceAboutSelector = "About";
constexpr const char* kSPInterfaceStartupSelector = "Startup";
constexpr const char* kSPInterfaceShutdownSelector = "Shutdown";
constexpr const char* kPSPhotoshopCaller = "PS Photoshop";
constexpr const char* kPSDoIt = "Do It";

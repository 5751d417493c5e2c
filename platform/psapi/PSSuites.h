// The suites of the host plug-in interface: tables of functions that the host
// hands out by name and version through its basic suite. Each suite is a
// struct of plain function pointers; its name and version constants sit above it.
#pragma once

#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSTypes.h"

// ---- basic suite (in every message) -----------------------------------------------
struct SPBasicSuite
{
    // Hands out the suite of that name and version in *suite; an unknown name or
    // version fails with psapi::kErrSuiteNotFound and leaves *suite null.
    SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, int32_t version);
    // Nonzero when both texts are equal.
    int32_t (*IsEqual)(const char* token1, const char* token2);
    SPErr (*AllocateBlock)(size_t size, void** block);
    SPErr (*FreeBlock)(void* block);
    SPErr (*ReallocateBlock)(void* block, size_t newSize, void** newBlock);
};

// ---- plug-ins suite --------------------------------------------------------------------
constexpr const char* kSPPluginsSuite = "SP Plug-ins Suite";
constexpr int32_t kSPPluginsSuiteVersion = 5;
struct SPPluginsSuite5
{
    SPErr (*GetPluginFileSpecification)(SPPlugin* plugin, SPPlatformFileSpecification* file);
};

// ---- channel ports --------------------------------------------------------------------
constexpr const char* kPSChannelPortsSuite = "Photoshop ChannelPorts Suite for Plug-ins";
constexpr int32_t kPSChannelPortsSuiteVersion = 3;
struct PSChannelPortsSuite3
{
    // A new port of depth bits over rect; global ports outlive the call.
    SPErr (*New)(PIChannelPort* port, const VRect* rect, int32_t depth, uint8_t globalScope);
    SPErr (*Dispose)(PIChannelPort* port);
    SPErr (*GetDepth)(PIChannelPort port, int32_t* depth);
    SPErr (*GetTilingGrid)(PIChannelPort port, int32_t level, VPoint* tileOrigin, VPoint* tileSize);
    SPErr (*CanWrite)(PIChannelPort port, uint8_t* canWrite);
    // Reads rect of the level into memory; 0 means the whole rectangle arrived.
    SPErr (*ReadPixelsFromLevel)(PIChannelPort port, int32_t level, VRect* rect,
                                 const PixelMemoryDesc* destination);
    SPErr (*WritePixelsToBaseLevel)(PIChannelPort port, VRect* rect, const PixelMemoryDesc* source);
    SPErr (*ReadScaledPixels)(PIChannelPort port, VRect* rect, const PSScaling* scaling,
                              const PixelMemoryDesc* destination);
    // This host's own addition, null in a table without it: the samples of sourceRect
    // into destinationRect (the same size) of a port of the same depth (the same port
    // too), as a read of the source followed by a write of the destination gives them,
    // without passing through memory of the caller's. The codes are those of that read,
    // then that write.
    SPErr (*CopyPixels)(PIChannelPort source, const VRect* sourceRect, PIChannelPort destination,
                        const VRect* destinationRect);
};

// ---- action control -------------------------------------------------------------------
constexpr const char* kPSActionControlSuite = "Tvrk Action Control Suite";
constexpr int32_t kPSActionControlSuiteVersion = 6;
struct PSActionControlSuite6
{
    // Plays an event; *result receives the result descriptor (caller frees) or
    // stays null. An event played with its dialog (option 1) that returns no
    // result descriptor was cancelled.
    SPErr (*Play)(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
                  int32_t dialogOptions);
    // The descriptor of the referenced object, or null when it does not exist.
    SPErr (*Get)(PIActionDescriptor* result, PIActionReference reference);
    SPErr (*StringIDToTypeID)(const char* stringID, DescriptorTypeID* typeID);
    SPErr (*TypeIDToStringID)(DescriptorTypeID typeID, char* stringID, uint32_t stringLength);
    // Runs callback(parameter) so that everything it changes in the referenced
    // document forms one history state named name; answers the callback's result.
    SPErr (*SuspendHistory)(PIActionReference reference, SPErr (*callback)(void* parameter), void* parameter,
                            ASZString name);
    // Registers notifier to be called after every played event ('All ') or after
    // events of one ID, with the event's ID and descriptor (the descriptor belongs
    // to the host and lives for the call only). One notifier per plug-in and event.
    SPErr (*AddNotify)(SPPlugin* plugin, DescriptorEventID event,
                       void (*notifier)(DescriptorEventID event, PIActionDescriptor descriptor,
                                        int32_t playMode, void* data),
                       void* data);
    SPErr (*RemoveNotify)(SPPlugin* plugin, DescriptorEventID event);
};

// ---- action descriptor -------------------------------------------------------------------
constexpr const char* kPSActionDescriptorSuite = "df135115-c769-11d0-8079-00c04fd7ec47";
constexpr int32_t kPSActionDescriptorSuiteVersion = 5;
struct PSActionDescriptorSuite5
{
    SPErr (*Make)(PIActionDescriptor* descriptor);
    SPErr (*Free)(PIActionDescriptor descriptor);
    SPErr (*GetType)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorTypeID* type);
    // The key at a 0-based position, in the order the keys were first put.
    SPErr (*GetKey)(PIActionDescriptor descriptor, uint32_t index, DescriptorKeyID* key);
    SPErr (*HasKey)(PIActionDescriptor descriptor, DescriptorKeyID key, uint8_t* hasKey);
    SPErr (*GetCount)(PIActionDescriptor descriptor, uint32_t* count);
    SPErr (*IsEqual)(PIActionDescriptor descriptor, PIActionDescriptor other, uint8_t* isEqual);
    SPErr (*Erase)(PIActionDescriptor descriptor, DescriptorKeyID key);
    SPErr (*Clear)(PIActionDescriptor descriptor);

    SPErr (*PutInteger)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t value);
    SPErr (*PutFloat)(PIActionDescriptor descriptor, DescriptorKeyID key, double value);
    SPErr (*PutUnitFloat)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorUnitID unit,
                          double value);
    SPErr (*PutString)(PIActionDescriptor descriptor, DescriptorKeyID key, const char* cstr);
    SPErr (*PutBoolean)(PIActionDescriptor descriptor, DescriptorKeyID key, uint8_t value);
    SPErr (*PutList)(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionList list);
    SPErr (*PutObject)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID type,
                       PIActionDescriptor value);
    SPErr (*PutGlobalObject)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID type,
                             PIActionDescriptor value);
    SPErr (*PutEnumerated)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorEnumTypeID type,
                           DescriptorEnumID value);
    SPErr (*PutReference)(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionReference value);
    SPErr (*PutClass)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID value);
    SPErr (*PutGlobalClass)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID value);
    // Stores a copy of the alias handle's bytes; the caller keeps its handle.
    SPErr (*PutAlias)(PIActionDescriptor descriptor, DescriptorKeyID key, PSHandle value);
    SPErr (*PutPath)(PIActionDescriptor descriptor, DescriptorKeyID key, PSHandle value);
    SPErr (*PutInteger64)(PIActionDescriptor descriptor, DescriptorKeyID key, int64_t value);
    SPErr (*PutData)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t length, const void* value);
    SPErr (*PutZString)(PIActionDescriptor descriptor, DescriptorKeyID key, ASZString zstring);

    SPErr (*GetInteger)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t* value);
    SPErr (*GetFloat)(PIActionDescriptor descriptor, DescriptorKeyID key, double* value);
    SPErr (*GetUnitFloat)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorUnitID* unit,
                          double* value);
    // Length in bytes of the UTF-8 text, without its terminator.
    SPErr (*GetStringLength)(PIActionDescriptor descriptor, DescriptorKeyID key, uint32_t* length);
    // Copies at most maxLength - 1 bytes and a terminator.
    SPErr (*GetString)(PIActionDescriptor descriptor, DescriptorKeyID key, char* cstr, uint32_t maxLength);
    SPErr (*GetBoolean)(PIActionDescriptor descriptor, DescriptorKeyID key, uint8_t* value);
    SPErr (*GetList)(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionList* list);
    SPErr (*GetObject)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* type,
                       PIActionDescriptor* value);
    SPErr (*GetGlobalObject)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* type,
                             PIActionDescriptor* value);
    SPErr (*GetEnumerated)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorEnumTypeID* type,
                           DescriptorEnumID* value);
    SPErr (*GetReference)(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionReference* value);
    SPErr (*GetClass)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* value);
    SPErr (*GetGlobalClass)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* value);
    // A new handle with the alias bytes ('alis' or 'Pth '); the caller disposes it.
    SPErr (*GetAlias)(PIActionDescriptor descriptor, DescriptorKeyID key, PSHandle* value);
    SPErr (*GetPath)(PIActionDescriptor descriptor, DescriptorKeyID key, PSHandle* value);
    SPErr (*GetInteger64)(PIActionDescriptor descriptor, DescriptorKeyID key, int64_t* value);
    SPErr (*GetDataLength)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t* length);
    SPErr (*GetData)(PIActionDescriptor descriptor, DescriptorKeyID key, void* value);
    SPErr (*GetZString)(PIActionDescriptor descriptor, DescriptorKeyID key, ASZString* zstring);

    // Flattened form: a new handle the caller disposes, and back.
    SPErr (*AsHandle)(PIActionDescriptor descriptor, PSHandle* value);
    SPErr (*HandleToDescriptor)(PSHandle value, PIActionDescriptor* descriptor);
};

// ---- action reference -------------------------------------------------------------------
constexpr const char* kPSActionReferenceSuite = "Tvrk Action Reference Suite";
constexpr int32_t kPSActionReferenceSuiteVersion = 3;
struct PSActionReferenceSuite3
{
    SPErr (*Make)(PIActionReference* reference);
    SPErr (*Free)(PIActionReference reference);
    // Form and class of the innermost part (the one put first names the object
    // itself; later puts name its containers).
    SPErr (*GetForm)(PIActionReference reference, DescriptorFormID* form);
    SPErr (*GetDesiredClass)(PIActionReference reference, DescriptorClassID* desiredClass);

    SPErr (*PutName)(PIActionReference reference, DescriptorClassID desiredClass, const char* cstrValue);
    SPErr (*PutNameZString)(PIActionReference reference, DescriptorClassID desiredClass, ASZString value);
    SPErr (*PutIndex)(PIActionReference reference, DescriptorClassID desiredClass, uint32_t value);
    SPErr (*PutIdentifier)(PIActionReference reference, DescriptorClassID desiredClass, uint32_t value);
    SPErr (*PutOffset)(PIActionReference reference, DescriptorClassID desiredClass, int32_t value);
    SPErr (*PutEnumerated)(PIActionReference reference, DescriptorClassID desiredClass,
                           DescriptorEnumTypeID type, DescriptorEnumID value);
    SPErr (*PutProperty)(PIActionReference reference, DescriptorClassID desiredClass, DescriptorKeyID value);
    SPErr (*PutClass)(PIActionReference reference, DescriptorClassID desiredClass);

    SPErr (*GetNameLength)(PIActionReference reference, uint32_t* stringLength);
    SPErr (*GetName)(PIActionReference reference, char* name, uint32_t maxLength);
    SPErr (*GetNameZString)(PIActionReference reference, ASZString* value);
    SPErr (*GetIndex)(PIActionReference reference, uint32_t* value);
    SPErr (*GetIdentifier)(PIActionReference reference, uint32_t* identifier);
    SPErr (*GetOffset)(PIActionReference reference, int32_t* value);
    SPErr (*GetEnumerated)(PIActionReference reference, DescriptorEnumTypeID* type,
                           DescriptorEnumID* enumValue);
    SPErr (*GetProperty)(PIActionReference reference, DescriptorKeyID* value);
    // A new reference to the container of the innermost part, or null when the
    // reference has no further part (the caller frees it).
    SPErr (*GetContainer)(PIActionReference reference, PIActionReference* value);
};

// ---- action list ----------------------------------------------------------------------------
constexpr const char* kPSActionListSuite = "Tvrk Action List Suite";
constexpr int32_t kPSActionListSuiteVersion = 3;
struct PSActionListSuite3
{
    SPErr (*Make)(PIActionList* list);
    SPErr (*Free)(PIActionList list);
    SPErr (*GetType)(PIActionList list, uint32_t index, DescriptorTypeID* value);
    SPErr (*GetCount)(PIActionList list, uint32_t* value);
    SPErr (*Clear)(PIActionList list);

    SPErr (*PutInteger)(PIActionList list, int32_t value);
    SPErr (*PutFloat)(PIActionList list, double value);
    SPErr (*PutUnitFloat)(PIActionList list, DescriptorUnitID unit, double value);
    SPErr (*PutString)(PIActionList list, const char* cstr);
    SPErr (*PutBoolean)(PIActionList list, uint8_t value);
    SPErr (*PutList)(PIActionList list, PIActionList value);
    SPErr (*PutObject)(PIActionList list, DescriptorClassID type, PIActionDescriptor value);
    SPErr (*PutEnumerated)(PIActionList list, DescriptorEnumTypeID type, DescriptorEnumID value);
    SPErr (*PutReference)(PIActionList list, PIActionReference value);
    SPErr (*PutClass)(PIActionList list, DescriptorClassID value);
    SPErr (*PutAlias)(PIActionList list, PSHandle value);
    SPErr (*PutInteger64)(PIActionList list, int64_t value);
    SPErr (*PutData)(PIActionList list, int32_t length, const void* data);
    SPErr (*PutZString)(PIActionList list, ASZString zstring);

    SPErr (*GetInteger)(PIActionList list, uint32_t index, int32_t* value);
    SPErr (*GetFloat)(PIActionList list, uint32_t index, double* value);
    SPErr (*GetUnitFloat)(PIActionList list, uint32_t index, DescriptorUnitID* unit, double* value);
    SPErr (*GetStringLength)(PIActionList list, uint32_t index, uint32_t* length);
    SPErr (*GetString)(PIActionList list, uint32_t index, char* cstr, uint32_t maxLength);
    SPErr (*GetBoolean)(PIActionList list, uint32_t index, uint8_t* value);
    SPErr (*GetList)(PIActionList list, uint32_t index, PIActionList* value);
    SPErr (*GetObject)(PIActionList list, uint32_t index, DescriptorClassID* type, PIActionDescriptor* value);
    SPErr (*GetEnumerated)(PIActionList list, uint32_t index, DescriptorEnumTypeID* type,
                           DescriptorEnumID* value);
    SPErr (*GetReference)(PIActionList list, uint32_t index, PIActionReference* value);
    SPErr (*GetClass)(PIActionList list, uint32_t index, DescriptorClassID* value);
    SPErr (*GetAlias)(PIActionList list, uint32_t index, PSHandle* value);
    SPErr (*GetInteger64)(PIActionList list, uint32_t index, int64_t* value);
    SPErr (*GetDataLength)(PIActionList list, uint32_t index, int32_t* length);
    SPErr (*GetData)(PIActionList list, uint32_t index, void* value);
    SPErr (*GetZString)(PIActionList list, uint32_t index, ASZString* zstring);
};

// ---- Unicode strings ------------------------------------------------------------------------
constexpr const char* kASZStringSuite = "AS ZString Suite";
constexpr int32_t kASZStringSuiteVersion = 1;
struct ASZStringSuite1
{
    // length in UTF-16 code units (or bytes of UTF-8), without a terminator.
    SPErr (*MakeFromUnicode)(const char16_t* src, size_t length, ASZString* newZString);
    SPErr (*MakeFromCString)(const char* src, size_t length, ASZString* newZString);
    SPErr (*AddRef)(ASZString zstring);
    SPErr (*Release)(ASZString zstring);
    // Length in UTF-16 code units, without the terminator.
    SPErr (*LengthAsUnicodeCString)(ASZString zstring, size_t* length);
    // Writes the text and a zero terminator: at most dstLength code units of text
    // into a buffer of dstLength + 1. With checkDstLength a longer text fails
    // (kErrParm) and writes nothing; without it the text is cut.
    SPErr (*AsUnicodeCString)(ASZString zstring, char16_t* dst, size_t dstLength, uint8_t checkDstLength);
    // Length in bytes of the UTF-8 form, without the terminator.
    SPErr (*LengthAsCString)(ASZString zstring, size_t* length);
    // As AsUnicodeCString, in UTF-8 bytes (a cut never splits a character).
    SPErr (*AsCString)(ASZString zstring, char* dst, size_t dstLength, uint8_t checkDstLength);
};

// ---- handles ------------------------------------------------------------------------------------
constexpr const char* kPSHandleSuite = "Photoshop Handle Suite for Plug-ins";
constexpr int32_t kPSHandleSuiteVersion = 2;
struct PSHandleSuite2
{
    PSHandle (*New)(int32_t size);
    void (*Dispose)(PSHandle handle);
    void (*DisposeRegularHandle)(PSHandle handle);
    // Sets the lock state: true locks and gives the data address, false unlocks
    // (address null). *oldLock receives whether the handle was locked before, so
    // SetLock(h, oldLock, ...) restores the earlier state.
    void (*SetLock)(PSHandle handle, uint8_t lock, void** address, uint8_t* oldLock);
    int32_t (*GetSize)(PSHandle handle);
    SPErr (*SetSize)(PSHandle handle, int32_t newSize);
    void (*RecoverSpace)(int32_t size);
};

// ---- colour spaces ---------------------------------------------------------------------------------
// Colour-service space codes.
constexpr int16_t kColorServicesRGB = 0;
constexpr int16_t kColorServicesHSB = 1;
constexpr int16_t kColorServicesCMYK = 2;
constexpr int16_t kColorServicesLab = 3;
constexpr int16_t kColorServicesGray = 4;
constexpr int16_t kColorServicesHSL = 5;
constexpr int16_t kColorServicesXYZ = 6;

// Four bytes of a colour: CMYK in order; gray in the last byte; three-component
// spaces in the last three.
struct PSColor8
{
    uint8_t c[4];
};
struct PSColor16
{
    uint16_t c[4];
};

constexpr const char* kPSColorSpaceSuite = "Photoshop ColorSpace Suite for Plug-ins";
constexpr int32_t kPSColorSpaceSuiteVersion = 1;
struct PSColorSpaceSuite1
{
    SPErr (*Make)(PSColorID* colorID);
    SPErr (*Delete)(PSColorID* colorID);
    SPErr (*StuffComponents)(PSColorID colorID, int16_t colorSpace, uint8_t c0, uint8_t c1, uint8_t c2,
                             uint8_t c3);
    SPErr (*ExtractComponents)(PSColorID colorID, int16_t colorSpace, uint8_t* c0, uint8_t* c1, uint8_t* c2,
                               uint8_t* c3, uint8_t* gamutFlag);
    SPErr (*GetNativeSpace)(PSColorID colorID, int16_t* colorSpace);
    SPErr (*PickColor)(PSColorID colorID, const char* prompt);
    SPErr (*Convert8to16)(const PSColor8* in, PSColor16* out, int16_t count);
    SPErr (*Convert16to8)(const PSColor16* in, PSColor8* out, int16_t count);
    SPErr (*Convert8)(int16_t inputSpace, int16_t outputSpace, PSColor8* colors, int16_t count);
};

// ---- suites acquired without calls ---------------------------------------------------------------
constexpr const char* kPSBufferSuite = "Photoshop Buffer Suite for Plug-ins";
constexpr int32_t kPSBufferSuiteVersion = 1;
struct PSBufferSuite1
{
    // A block of at least minSize and at most *size bytes; *size gets its size.
    void* (*New)(uint32_t* size, uint32_t minSize);
    void (*Dispose)(void** buffer);
    uint32_t (*GetSize)(void* buffer);
    uint32_t (*GetSpace)();
};

constexpr const char* kPSGetFileListSuite = "Photoshop GetFileList Suite for Plug-ins";
constexpr int32_t kPSGetFileListSuiteVersion = 4;
struct PSGetFileListSuite4
{
    // The plug-ins acquire and release this suite with their suite table and call
    // nothing in it; the entry is a placeholder so that the host can hand one out.
    void* reserved;
};

// ---- alias utility ----------------------------------------------------------------------------------------
constexpr const char* kPSAliasSuite = "Photoshop Alias Utility Suite";
constexpr int32_t kPSAliasSuiteVersion = 1;
struct PSAliasSuite1
{
    // A new alias handle (layout in psapi/AliasHandle.h) for a zero-terminated
    // UTF-16 path; the caller disposes it with the handle suite.
    SPErr (*NewAliasFromWidePath)(const char16_t* path, PSHandle* alias);
};

// ---- user-interface hooks -------------------------------------------------------------------------
constexpr const char* kPSUIHooksSuite = "Photoshop UIHooks Suite for Plug-ins";
constexpr int32_t kPSUIHooksSuiteVersion = 1;
struct PSUIHooksSuite1
{
    // Nonzero when the user asked to cancel.
    uint8_t (*TestAbort)();
    // Ticks of 1/60 second since an arbitrary start.
    uint32_t (*TickCount)();
    PSErr (*DisplayPixels)(const PSPixelMap* source, const VRect* sourceRect, int32_t destinationRow,
                           int32_t destinationColumn, void* platformContext);
    // Shows one of the host's named cursors ("Photoshop Cursor Arrow", ...).
    SPErr (*SetCursor)(const char* cursorName);
    // The plug-in's name from its property list, as a new string the caller releases.
    SPErr (*GetPluginName)(SPPlugin* plugin, ASZString* name);
};

// ---- progress of a long command ----------------------------------------------------------------
// Where the host shows a plug-in's progress to its user beside the plug-in's own windows
// (tvrk: one line on a terminal). Texts are UTF-8 and zero-terminated; null is empty.
constexpr const char* kTvrkProgressSuite = "Tvrk Progress Suite for Plug-ins";
constexpr int32_t kTvrkProgressSuiteVersion = 1;
struct TvrkProgressSuite1
{
    // The step now running; its amount starts again at 0.
    SPErr (*SetStep)(const char* text);
    // How far the step is: done of total (a total of 0 or less shows no amount).
    SPErr (*SetAmount)(double done, double total);
    // The command's work is over: whatever shows its progress goes away.
    SPErr (*End)();
};

// ---- host properties ------------------------------------------------------------------------------
// The filter record's property procedures, offered to every kind of plug-in.
constexpr const char* kPSPropertySuite = "Photoshop Property Suite for Plug-ins";
constexpr int32_t kPSPropertySuiteVersion = 1;
struct PSPropertySuite1
{
    GetPropertyProc getPropertyProc;
    SetPropertyProc setPropertyProc;
};

// ---- document resources ---------------------------------------------------------------------------
constexpr const char* kPSResourceSuite = "Photoshop Resource Suite for Plug-ins";
constexpr int32_t kPSResourceSuiteVersion = 3;
struct PSResourceSuite3
{
    int16_t (*Count)(ResType type);
    // A new handle with the data of the index-th (from 1) resource of the type,
    // or null; the caller disposes it.
    PSHandle (*Get)(ResType type, int16_t index);
    void (*Delete)(ResType type, int16_t index);
    SPErr (*Add)(ResType type, PSHandle data);
};

// Basic types of the host plug-in interface: result codes, four-character codes,
// the host's rectangle and point records, opaque object handles and the plug-in
// file specification. Every integer has an exact width; no record uses wchar_t.
#pragma once

#include <cstddef>
#include <cstdint>

// 32-bit result of a suite call or an entry point: 0 is success. Suites return
// host codes in the 16-bit range, widened with their sign.
using SPErr = int32_t;
// 16-bit host result of the procedure tables and pixel calls.
using PSErr = int16_t;

// Four-character codes: the bytes of the text, most significant first.
using FourCharCode = uint32_t;
using DescriptorKeyID = uint32_t;
using DescriptorTypeID = uint32_t;
using DescriptorClassID = uint32_t;
using DescriptorEventID = uint32_t;
using DescriptorEnumTypeID = uint32_t;
using DescriptorEnumID = uint32_t;
using DescriptorUnitID = uint32_t;
using DescriptorFormID = uint32_t;
using ResType = uint32_t;

// 'DocI' -> 0x446F6349. Usable in constant expressions and case labels.
constexpr FourCharCode FourCC(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

// The host's point: vertical, then horizontal.
struct VPoint
{
    int32_t v;
    int32_t h;
};
static_assert(sizeof(VPoint) == 8);
static_assert(offsetof(VPoint, v) == 0 && offsetof(VPoint, h) == 4);

// The host's 16-bit point of the filter record's small-document fields.
struct PSPoint16
{
    int16_t v;
    int16_t h;
};
static_assert(sizeof(PSPoint16) == 4);

// The host's rectangle; empty unless top < bottom and left < right.
struct VRect
{
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};
static_assert(sizeof(VRect) == 16);
static_assert(offsetof(VRect, top) == 0 && offsetof(VRect, left) == 4 && offsetof(VRect, bottom) == 8 &&
              offsetof(VRect, right) == 12);

constexpr bool VRectIsEmpty(const VRect& r)
{
    return !(r.top < r.bottom && r.left < r.right);
}
constexpr bool VRectEquals(const VRect& a, const VRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The host's reference of a loaded plug-in. Opaque: plug-ins and the dialog
// manager only store and compare it; the host defines it.
struct SPPlugin;

// The host's file specification of a plug-in file: the full path as narrow
// (UTF-8) text terminated by a zero byte, in a fixed 300-byte array.
struct SPPlatformFileSpecification
{
    char path[300];
};
static_assert(sizeof(SPPlatformFileSpecification) == 300);

// Objects made and freed through the suites. The descriptor, reference, list,
// Unicode string and handle objects are host-independent and implemented by
// the psapi library; channel ports belong to the host.
namespace psapi {
class ActionDescriptor;
class ActionReference;
class ActionList;
class ZString;
class HostHandle;
} // namespace psapi

using PIActionDescriptor = psapi::ActionDescriptor*;
using PIActionReference = psapi::ActionReference*;
using PIActionList = psapi::ActionList*;
using ASZString = psapi::ZString*;
// A host handle: a resizable, lockable block of memory.
using PSHandle = psapi::HostHandle*;

// A host channel port (pixel storage of one channel), defined by the host.
struct PIChannelPortRec;
using PIChannelPort = PIChannelPortRec*;

// A block of the buffer procedures, defined by whoever fills the table.
struct PSBufferRec;
using PSBufferID = PSBufferRec*;

// A colour object of the colour-space suite, defined by the host.
struct PSColorRec;
using PSColorID = PSColorRec*;

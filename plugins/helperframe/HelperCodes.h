#pragma once
// The codes of the hidden helpers' protocol: commands arrive under 'Cmd ' (type 'TCmd'),
// the answer is 'Rslt' (type 'TRsl') and the integer 'Errr'.
//
// 'Rslt' says whether the request was understood: 'OK  ' when it was read and its
// command run, a missing-key code when a required key is absent (or holds a value of
// another type), 'Unkn' for a command the helper does not have. 'Errr' carries the first
// error of the command's work (a host code, -128 for a cancel), 0 when there was none;
// an answer without it reads as 0.

#include "platform/psapi/PSTypes.h"

namespace helper {

constexpr DescriptorKeyID kKeyCommand = FourCC("Cmd ");
constexpr DescriptorKeyID kKeyResult = FourCC("Rslt");
constexpr DescriptorKeyID kKeyError = FourCC("Errr");
constexpr DescriptorEnumTypeID kTypeResult = FourCC("TRsl");

constexpr DescriptorEnumID kResultOK = FourCC("OK  ");
constexpr DescriptorEnumID kResultNoCommand = FourCC("NoCd");
constexpr DescriptorEnumID kResultNoPointer = FourCC("NoPt");
constexpr DescriptorEnumID kResultNoRepeat = FourCC("NoRp");
constexpr DescriptorEnumID kResultNoGeometry = FourCC("NoTo");
constexpr DescriptorEnumID kResultNoOffset = FourCC("NoOf");
constexpr DescriptorEnumID kResultNoChannels = FourCC("NoTC");
constexpr DescriptorEnumID kResultUnknown = FourCC("Unkn");

} // namespace helper

#pragma once
// The repeat plug-in's parameters in the host's action descriptors, in two forms:
//  - the command form, played by scripts and panels: 'Cmd ' = 'Aply' or 'Save' with the
//    parameter objects 'XRap', 'XFsz', 'XOff', 'XPsz' (plugins/repeatfamily), answered
//    with 'Rslt' and, on success, the result object 'XFph';
//  - the classic form of the plug-in's terminology, recorded and replayed by actions:
//    'Drop', 'Md  ', 'ROrH' ... 'MkRp', each group only when its "given" flag is set.

#include "platform/psapi/PSSuites.h"
#include "plugins/repeatfamily/DescriptorCalls.h"
#include "plugins/repeatfamily/OndavelParameters.h"

#include <cstdint>
#include <string>

constexpr uint32_t kCommandClassic = FourCC("PSAc");
constexpr uint32_t kCommandApply = FourCC("Aply");
constexpr uint32_t kCommandSave = FourCC("Save");
constexpr int32_t kResultOK = int32_t(FourCC("OK  "));
constexpr int32_t kResultUnknownCommand = int32_t(FourCC("Unkn"));

// What one run reads and answers.
struct OndavelRunState
{
    uint32_t command = kCommandClassic;
    int32_t result = kResultOK;
    std::string resultObject;
    OndavelParameters parameters;
};

// Reads the descriptor into state after resetting the command and the parameters to their
// defaults (result is left to the caller). 0, or the first failing host call's code.
// A colour value part that is no integer throws.
int32_t ReadOndavelDescriptor(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor,
                              OndavelRunState& state);
// Puts the answer (command form) or the given groups (classic form) into descriptor. An
// unknown command sets result to 'Unkn' and puts nothing. 0, or the first failing call's code.
int32_t WriteOndavelDescriptor(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor,
                               OndavelRunState& state);

// The gap colour space's name ("RGB" .. "XYZ"), or empty for a code outside 0 to 6.
std::string DistanceColorSpaceName(uint16_t space);

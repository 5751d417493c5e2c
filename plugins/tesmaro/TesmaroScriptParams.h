#pragma once
// The rapport plug-in's parameters in the host's action descriptors, in two forms:
//  - the host form of the plug-in's terminology, recorded and replayed by actions: 'Drop',
//    'Md  ', 'OfsH', 'OfsV', 'StOr', 'ROrH' .. 'RHgt', 'MnRp', 'RaRp', 'PrRp', each group
//    written only when its "given" flag is set;
//  - the command form other plug-ins play: 'Cmd ' = 'Read', 'RpAt', 'RpNO' or 'RpYO' with
//    the parameter objects 'XRap', 'XFsz', 'XOff', 'XARp' (read by plugins/repeatfamily's
//    reader), answered with 'Rslt' and, on success, the rapport object 'XRap'.

#include "plugins/repeatfamily/OndavelParameters.h"
#include "plugins/repeatfamily/RepeatParameterObject.h"

#include "platform/psapi/PSSuites.h"

#include <cstdint>
#include <string>

namespace tvrk::framework {
struct AutoRapport;
}

constexpr uint32_t kTesmaroHostForm = FourCC("PSAc");
constexpr uint32_t kTesmaroRead = FourCC("Read");
constexpr uint32_t kTesmaroAuto = FourCC("RpAt");
constexpr uint32_t kTesmaroMoveNoOutside = FourCC("RpNO");
constexpr uint32_t kTesmaroMoveOutside = FourCC("RpYO");
constexpr int32_t kTesmaroOK = int32_t(FourCC("OK  "));
constexpr int32_t kTesmaroNoRapport = int32_t(FourCC("NoRr"));
constexpr int32_t kTesmaroUnknown = int32_t(FourCC("Unkn"));

// What one run reads and answers.
struct TesmaroRunState
{
    uint32_t command = kTesmaroHostForm;
    int32_t result = kTesmaroOK;
    std::string resultObject;
    OndavelParameters parameters;
};

bool IsTesmaroCommandForm(uint32_t command);

// Resets the command and the parameters to their defaults, then reads the descriptor. A
// command-form 'RpNO' or 'RpYO' without 'XRap' or 'XOff' answers 'NoRr' (the run changes
// nothing); another command answers 'Unkn'. 0, or the first failing host call's code.
int32_t ReadTesmaroDescriptor(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor,
                              TesmaroRunState& state);
// Puts the answer (command form) or the given groups (host form) into descriptor; any
// other command puts nothing. 0, or the first failing call's code.
int32_t WriteTesmaroDescriptor(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor,
                               const TesmaroRunState& state);

// What the rapport answer is built from.
struct TesmaroObjectSource
{
    const VRapport* repeat = nullptr;
    const tvrk::framework::AutoRapport* autoRapport = nullptr;
    double width = 0, height = 0, resolution = 72;
    bool autoRapportEnabled = true;
};
// The repeat plug-in's full object without its preview keys, in the units the request
// named; repeats (9 as the dialog stores them, and 8) as "rep", code 4 as pixels.
std::string BuildTesmaroResultObject(const TesmaroObjectSource& source, const TesmaroRunState& state);

struct Repeat;

// The two resolution percentages applied to the repeat display record: the repeat and
// the preview resolution as percentages of the document's (pixels per inch).
void ApplyScriptResolutions(const OndavelParameters& p, double documentResolution, Repeat& display);

// The final size applied to the repeat description. With the minimum rapport and a ratio
// drop: origin 0, one tile across the drop and numerator x denominator tiles along it.
// Otherwise left, top, width and height each by its unit: pixels as given, repeats (8)
// of the document's width or height, lengths converted at the resolution; an edge in
// another unit (4, 9) is left, and the old width and height are kept when only the
// origin moves, so the area shifts rather than shrinks.
void ApplyScriptFinalSize(const OndavelParameters& p, bool minimumRapport, double width, double height,
                          double resolution, VRapport& repeat);

/*
 * Reads properties of the host application and plays two application-wide commands. The name,
 * version and ruler readers share one helper, which fetches the application object and hands it to
 * a callback that picks out a single value. The signature is then derived from the name, and the
 * framework's ruler code from the host's enumeration value. The colour settings instead fetch one
 * property object and take two profile names from it; they and the two commands receive suite
 * pointers from the caller.
 */
#include "framework/host/docport/PSApplicationProperties.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSHeld.h"
#include "libs/utilities/Boundary.h"
#include "platform/base/Utf.h"
#include "platform/cmm/jovCMM.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace {

using ReadApp = std::function<SPErr(const PSActionDescriptorSuite5&, PIActionDescriptor)>;

// Reads from the whole application object. Unlike the document reads, a failing Get is
// the result.
SPErr ReadApplication(const ReadApp& read)
{
    // Raises the host's code when the suite is missing, so the readers built on this helper can
    // raise as well as return a code.
    const PSActionDescriptorSuite5& descriptors = RequireDescriptorSuite();
    PSHeldDescriptor application(descriptors);
    SPErr getResult = psapi::kNoErr;
    SPErr err = PSGetReferencedObject(
        [](const PSActionReferenceSuite3& r, PIActionReference reference) {
            return r.PutEnumerated(reference, FourCC("capp"), FourCC("Ordn"), FourCC("Trgt"));
        },
        application.Out(), getResult);
    if (!err)
        err = getResult;
    // No error but no object gives 0 without running the callback. The caller's output then keeps
    // its earlier value, which is why a reader that relies on the output presets it.
    if (err || !application)
        return err;
    return read(descriptors, application.Get());
}

// One row pairs the host's two ways of naming a unit with the framework's code. A code of 0 marks
// a row that can be found only by its string ID.
struct RulerUnit
{
    DescriptorEnumID code;
    const char* stringID;
    int32_t unit;
};

// Millimetres have no four-character value: the host names them by their string ID.
constexpr RulerUnit kRulerUnits[] = {
    {FourCC("RrPx"), "rulerPixels", 0},  {FourCC("RrPt"), "rulerPoints", 1},
    {FourCC("RrIn"), "rulerInches", 2},  {0, "rulerMm", 3},
    {FourCC("RrCm"), "rulerCm", 4},      {FourCC("RrPi"), "rulerPicas", 5},
    {FourCC("RrPr"), "rulerPercent", 6},
};

} // namespace

SPErr PSGetHostName(char* buffer, int32_t size)
{
    if (!buffer || size < 0)
        return psapi::kErrParm;
    return ReadApplication([&](const PSActionDescriptorSuite5&, PIActionDescriptor application) {
        // The reader gets the address of a local copy, so a length it writes back does not reach
        // the caller.
        uint32_t length = static_cast<uint32_t>(size);
        return PSGetSampleDescriptorItem(application, FourCC("HstN"), buffer, &length);
    });
}

SPErr PSGetHostSignature(int32_t* signature)
{
    if (!signature)
        return psapi::kErrParm;
    *signature = static_cast<int32_t>(FourCC("8BIM"));
    // One byte less than the array is passed, because the size of PSGetHostName leaves out the
    // terminator. The zero fill makes the name an empty string if nothing is written.
    char name[256] = {};
    if (const SPErr err = PSGetHostName(name, sizeof name - 1))
        return err;
    // The search is case-sensitive and matches anywhere in the name: "Elements" matches,
    // "elements" does not.
    if (std::strlen(name) >= 3 && std::strstr(name, "Ele"))
        *signature = static_cast<int32_t>(FourCC("8ELE"));
    return psapi::kNoErr;
}

SPErr PSGetHostVersion(int32_t* version)
{
    if (!version)
        return psapi::kErrParm;
    return ReadApplication([&](const PSActionDescriptorSuite5& d, PIActionDescriptor application) {
        // The version is a nested object with three integers, so it needs a holder of its own
        // inside the callback.
        PSHeldDescriptor numbers(d);
        DescriptorClassID cls = 0;
        SPErr err = PSGetDescriptorItem(application, FourCC("HstV"), numbers.Out(), &cls);
        if (err || !numbers)
            return err;
        int32_t major = 0, minor = 0, fix = 0;
        err = d.GetInteger(numbers.Get(), FourCC("VrsM"), &major);
        if (!err)
            err = d.GetInteger(numbers.Get(), FourCC("VrsN"), &minor);
        if (!err)
            err = d.GetInteger(numbers.Get(), FourCC("VrsF"), &fix);
        // Written only after all three reads succeed, so a failed one leaves the caller's value
        // alone. For example 25, 3 and 1 give 1638400 + 768 + 1 = 1639169. Minor and fix must stay
        // below 256 for the parts to remain separable.
        if (!err)
            *version = major * 65536 + minor * 256 + fix;
        return err;
    });
}

SPErr PSGetRulerUnitsEnum(int32_t* unit)
{
    if (!unit)
        return psapi::kErrParm;
    return ReadApplication([&](const PSActionDescriptorSuite5& d, PIActionDescriptor application) {
        DescriptorEnumTypeID type = 0;
        DescriptorEnumID value = 0;
        const SPErr err = d.GetEnumerated(application, FourCC("RlrU"), &type, &value);
        if (!err)
            *unit = static_cast<int32_t>(value);
        return err;
    });
}

int32_t PSGetRulerUnits()
{
    // The preset 0 is what the lookup sees when the read reports success without an application
    // object.
    int32_t value = 0;
    if (PSGetRulerUnitsEnum(&value) != 0)
        return 0;
    const auto code = static_cast<DescriptorEnumID>(value);
    // First pass, by number. Rows with code 0 are skipped, otherwise a value of 0 would be taken
    // for millimetres.
    for (const RulerUnit& r : kRulerUnits)
        if (r.code != 0 && r.code == code)
            return r.unit;
    // Second pass, by string ID, for a value that matched no number: "rulerMm" gives 3 here.
    char text[256] = {};
    if (RequireActionControlSuite().TypeIDToStringID(code, text, sizeof text) != 0)
        return 0;
    text[sizeof text - 1] = 0;
    for (const RulerUnit& r : kRulerUnits)
        if (std::strcmp(text, r.stringID) == 0)
            return r.unit;
    // The same 0 stands for pixels, so a caller cannot tell an unknown unit from pixels.
    return 0;
}

bool PSGetSettingsProfileName(const PSActionDescriptorSuite5* descriptors, const ASZStringSuite1* strings,
                              std::string& name, PIActionDescriptor settings, DescriptorKeyID key,
                              DescriptorEnumID monitorID)
{
    if (!descriptors || !strings || !settings)
        return false;
    PSHeldZString text(strings);
    if (descriptors->GetZString(settings, key, text.Out()) != 0) {
        // Empties the holder after the failed read, so that only the monitor branch below can fill
        // it. If that branch yields nothing, the test after it returns false.
        text.Reset();
        DescriptorEnumTypeID type = 0;
        DescriptorEnumID value = 0;
        if (descriptors->GetEnumerated(settings, key, &type, &value) == 0 && value == monitorID) {
            jovCMMProfile monitor = jovCMM_LoadMonitorProfile();
            if (monitor) {
                char description[256] = {};
                if (jovCMM_GetProfileInformation(monitor, kJovCMMInfoDescription, description,
                                                 sizeof description) == 0) {
                    // Ends the text even if the description filled the whole array; the strlen
                    // below depends on it.
                    description[sizeof description - 1] = 0;
                    strings->MakeFromCString(description, std::strlen(description), text.Out());
                }
                // Runs whether or not the description could be read, so the opened profile is
                // closed on both paths.
                jovCMM_CloseProfile(&monitor);
            }
        }
    }
    if (!text)
        return false;
    size_t length = 0;
    if (strings->LengthAsUnicodeCString(text.Get(), &length) != 0)
        return false;
    std::vector<char16_t> units(length + 1, u'\0');
    if (strings->AsUnicodeCString(text.Get(), units.data(), length, 1) != 0)
        return false;
    const std::string utf8 = tvrk::base::Utf::Utf16ToUtf8(std::u16string_view(units.data(), length));
    // An empty text is refused before the mark is added; otherwise the name would become a bare
    // three-byte mark that looks like a result.
    if (utf8.empty())
        return false;
    name = "\xEF\xBB\xBF" + utf8;
    return true;
}

SPErr PSGetColorSettings(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                         const ASZStringSuite1* strings, std::string& rgbName, std::string& cmykName)
{
    if (!control || !descriptors || !strings)
        return psapi::kErrParm;
    // Declared outside the try block, so after a raise the function returns the code of the last
    // step that finished.
    SPErr err = psapi::kNoErr;
    try {
        DescriptorTypeID settingsKey = 0;
        err = control->StringIDToTypeID("colorSettings", &settingsKey);
        PSHeldDescriptor settings(descriptors);
        DescriptorClassID cls = 0;
        if (!err)
            err = PSGetPropertyByOrdinal(FourCC("capp"), settingsKey, FourCC("Trgt"), settings.Out(), &cls);
        if (err || !settings)
            return err;
        DescriptorTypeID monitor = 0;
        // This code is not kept: the monitor value matters only for a profile stored as an
        // enumeration, and a name stored as text can be read without it.
        control->StringIDToTypeID("monitorRGB", &monitor);
        DescriptorTypeID rgbKey = 0;
        err = control->StringIDToTypeID("workingRGB", &rgbKey);
        // The answer is ignored on purpose of the contract: an unreadable RGB name stays as it was
        // and does not stop the CMYK read or change the returned code.
        if (!err)
            PSGetSettingsProfileName(descriptors, strings, rgbName, settings.Get(), rgbKey, monitor);
        DescriptorTypeID cmykKey = 0;
        if (!err)
            err = control->StringIDToTypeID("workingCMYK", &cmykKey);
        if (!err)
            PSGetSettingsProfileName(descriptors, strings, cmykName, settings.Get(), cmykKey, monitor);
    } catch (...) {
        // A suite the host cannot hand out ends the reads; the names keep what they held.
        tvrk::LogBoundaryReason(tvrk::ReasonOf(std::current_exception(), "PSGetColorSettings"));
    }
    return err;
}

SPErr PSPurgeAll(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors)
{
    if (!control || !descriptors)
        return psapi::kErrParm;
    PSHeldDescriptor descriptor(descriptors);
    PSHeldDescriptor result(descriptors);
    SPErr err = descriptors->Make(descriptor.Out());
    if (!err)
        err = descriptors->PutEnumerated(descriptor.Get(), FourCC("null"), FourCC("PrgI"), FourCC("Al  "));
    // Played only when the descriptor was made and filled. The host's reply goes into a separate
    // holder and is not read.
    if (!err)
        err = PSPlayEvent(control, FourCC("Prge"), descriptor.Get(), psapi::kDialogSilent, result.Out());
    return err;
}

SPErr PSResetColors(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                    const PSActionReferenceSuite3* references)
{
    return PSPlayOnReference(
        control, descriptors, references, FourCC("Rset"),
        [](const PSActionReferenceSuite3& r, PIActionReference reference) {
            // Only the target is filled in here, as a property reference; PSPlayOnReference plays
            // the event on it.
            return r.PutProperty(reference, FourCC("Clr "), FourCC("Clrs"));
        },
        {}, psapi::kDialogSilent);
}

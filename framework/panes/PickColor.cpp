/*
 * Lets the user choose a colour, in the host's picker or in the framework's two dialogs, and hands
 * it back in the caller's form. PickColor reads the preference first; with the framework's dialogs
 * it keeps a working copy of the colour and goes back and forth between colour dialog and ink
 * dialog until one ends with OK or cancel. There the caller's components and space are written
 * only on OK. The 8-bit, 16-bit and channel entries wrap PickColor, which itself works on floats.
 */
#include "framework/panes/PickColor.h"

#include "framework/cms/CPSConvertColor.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "framework/host/AutomationWXPlugin.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ColorInkDialog.h"
#include "framework/panes/ColorPickerDialog.h"
#include "framework/panes/HostColorPicker.h"
#include "framework/panes/InkLevelEngine.h"
#include "framework/panes/PickerPreferenceKeys.h"

#include <cstring>
#include <wx/app.h>
#include <wx/dialog.h>

namespace {

// What a modal run answers when its dialog could not be made.
constexpr int32_t kNotShown = 0;

// The plug-in the shared dialogs are made for: the running plug-in's, none outside one.
SPPlugin* PickerPlugin()
{
    auto* app = dynamic_cast<AutomationWXPlugin*>(wxTheApp);
    return app ? app->PluginRef() : nullptr;
}

bool ConvertFloat(float color[4], int16_t from, int16_t to)
{
    return StConvertColorFloat(color, ColorConversionArgs(from, to));
}

// Dialogs are switched through the dialog manager, other windows through the toolkit. A null
// window is ignored, so PickWithHost can pass on the active window unchecked.
void EnableWindow(wxWindow* window, bool enable)
{
    if (auto* dialog = dynamic_cast<wxDialog*>(window))
        sADMDialog.Enable(dialog, enable ? 1 : 0);
    else if (window)
        window->Enable(enable);
}

// The colour goes to the host and comes back as four bytes, so components have 8-bit precision
// afterwards. The active window is disabled while the picker is up and enabled again whatever the
// result. The host call both reads and writes *space, hence the copy in callerSpace. The answer is
// the host's own result, cut to 16 bits.
int16_t PickWithHost(float components[4], int16_t* space, uint8_t* gamut)
{
    const int16_t callerSpace = *space;
    uint8_t bytes[4] = {};
    ColorFloatToBytes(components, bytes, callerSpace);
    wxWindow* window = sADMBasic.GetActiveWindow();
    EnableWindow(window, false);
    uint8_t hostGamut = 0;
    const int32_t result = HostPickColorNative8(bytes, space, &hostGamut);
    EnableWindow(window, true);
    if (result == 0 && *space != callerSpace) {
        // The user switched models in the host's picker: back to the caller's space
        // through the host's own colour services, for this one conversion.
        CStConvertColor* previous = CStConvertColor::GetCurrent();
        {
            // The previous converter is put back while host still exists, so the current one does
            // not refer to host once the block has ended.
            CPSConvertColor host(sPSColorSpace);
            StConvertColor8(bytes, ColorConversionArgs(*space, callerSpace));
            CStConvertColor::SetCurrent(previous);
        }
        *space = callerSpace;
    }
    Color8ToComponents(bytes, components, callerSpace);
    if (gamut)
        *gamut = hostGamut;
    return static_cast<int16_t>(result);
}

// The representation of the colour picker's result space; RGB and Lab with a fourth
// value of 1.
void PickedColor(const ColorPickerDialog& dialog, int16_t space, float color[4])
{
    const float* source = space == 1   ? dialog.GetHSB()
                          : space == 2 ? dialog.GetCMYK()
                          : space == 3 ? dialog.GetLab()
                                       : dialog.GetRGB();
    std::memcpy(color, source, 4 * sizeof(float));
    if (space == 0 || space == 3)
        color[3] = 1.0f;
}

// The ink picker's colour as components of the space the dialogs work in. The mix may
// be in another space than that one (a scheme without the colour's profile mixes in
// RGB): it is converted rather than read in the wrong space.
void InkColor(const ColorInkDialog& dialog, int16_t dialogSpace, float color[4])
{
    Color8ToComponents(dialog.GetColor(), color, dialog.GetColorSpace());
    if (dialog.GetColorSpace() != dialogSpace)
        ConvertFloat(color, dialog.GetColorSpace(), dialogSpace);
}

} // namespace

// With the framework's dialogs the answer is 0 for OK and 1 for cancel; the host path passes on
// the host's answer. If given, *inkPicker chooses the first dialog and afterwards tells which was
// opened last, 1 for the ink dialog, even after a cancel; the host path leaves it alone.
int16_t PickColor(float components[4], int16_t* space, const char* profileName, uint8_t* gamut,
                  CListener* listener, CProfileInfo* colorSettings, CProofingInfo* proofingSettings,
                  uint8_t* inkPicker, const InkSchemeTable* inkTable, InkLevelTable* inkLevels,
                  int32_t engineKind, int16_t /*reserved*/, const char* engineText1, const char* engineText2)
{
    // Zero means the framework's dialogs and stays in force if the lookup writes nothing. Any
    // other value goes to the host before the profile, listener, settings or ink arguments are
    // looked at.
    int32_t pickerType = 0;
    PrefGetLong(kColorPickerTypeKey, &pickerType);
    if (pickerType != 0)
        return PickWithHost(components, space, gamut);

    bool spaceKept = true;
    int16_t dialogSpace = *space;
    float working[4];
    std::memcpy(working, components, sizeof working);
    char profile[257] = {};
    // The buffer holds 256 bytes and the terminator. A longer name is dropped whole, leaving the
    // profile empty, rather than cut to a different name.
    if (profileName && std::strlen(profileName) <= 256)
        std::strcpy(profile, profileName);
    InkLevelEngine engine(engineKind, engineText1, engineText2);
    // A colour in space 1 is worked on in space 0. On OK the choice is converted from dialogSpace
    // back to 1 and *space stays 1, even if a dialog set dialogSpace to 2 meanwhile. A colour that
    // needs no such detour leaves spaceKept true, and the caller then receives the dialog's space
    // along with the colour.
    if (*space == 1 || *space >= 4) {
        // The dialogs show RGB, CMYK and Lab: the colour goes to them as RGB.
        spaceKept = false;
        dialogSpace = 0;
        profile[0] = '\0';
        colorSettings = nullptr;
        proofingSettings = nullptr;
        ConvertFloat(working, *space, 0);
    }
    bool inkStep = inkPicker && *inkPicker != 0;
    int16_t result = 0;
    uint8_t bytes[4] = {};
    SPPlugin* plugin = PickerPlugin();
    // Each pass builds one dialog from working and destroys it at the end of the pass, so the
    // colour has to be read out before that. The local variables working and dialogSpace carry it
    // to the next dialog.
    for (;;) {
        if (!inkStep) {
            ColorPickerDialog dialog(working, &dialogSpace, profile, listener, colorSettings,
                                     proofingSettings, inkTable != nullptr);
            if (inkPicker)
                *inkPicker = 0;
            const int32_t end = dialog.Modal(plugin, nullptr, kColorPickerDialogID, 0, 0, nullptr);
            if (end == kColorPickerOk) {
                float chosen[4];
                PickedColor(dialog, dialogSpace, chosen);
                if (spaceKept) {
                    *space = dialogSpace;
                } else {
                    ConvertFloat(chosen, dialogSpace, *space);
                }
                std::memcpy(components, chosen, sizeof chosen);
                break;
            }
            // A dialog that could not be shown ends the routine as a cancel would, rather
            // than handing over to the ink picker again and again.
            if (end == kColorPickerCancel || end == kNotShown) {
                result = 1;
                break;
            }
            // Any other ending is the change to the ink picker, which starts from the colour as it
            // stood in this dialog.
            PickedColor(dialog, dialogSpace, working);
            uint8_t rgb[4] = {};
            uint8_t cmyk[4] = {};
            ColorFloatToBytes(dialog.GetRGB(), rgb, 0);
            ColorFloatToBytes(dialog.GetCMYK(), cmyk, 2);
            // The levels are computed from the colour just left, in RGB and CMYK bytes alike, and
            // reach the ink dialog through inkLevels. This needs both tables; without one of them
            // the ink dialog still opens, with the levels not refreshed.
            if (inkLevels && inkTable)
                engine.FillInkLevels(rgb, cmyk, *inkTable, *inkLevels);
            inkStep = true;
        } else {
            // Packed anew in each pass, since the colour dialog may have changed both working and
            // dialogSpace.
            ColorFloatToBytes(working, bytes, dialogSpace);
            ColorInkDialog dialog(bytes, &dialogSpace, profile, listener, colorSettings, proofingSettings,
                                  inkTable, inkLevels, true, true);
            if (inkPicker)
                *inkPicker = 1;
            const int32_t end = dialog.Modal(plugin, nullptr, ColorInkDialog::kResourceID, 0, 0, nullptr);
            if (end == ColorInkDialog::kOk) {
                float chosen[4] = {working[0], working[1], working[2], working[3]};
                InkColor(dialog, dialogSpace, chosen);
                if (spaceKept)
                    *space = dialogSpace;
                else
                    ConvertFloat(chosen, dialogSpace, *space);
                std::memcpy(components, chosen, sizeof chosen);
                break;
            }
            // Taken before the ending is examined: a cancel discards this local copy, any other
            // ending opens the colour dialog with the mix.
            InkColor(dialog, dialogSpace, working);
            if (end == ColorInkDialog::kCancel || end == kNotShown) {
                result = 1;
                break;
            }
            inkStep = false;
        }
    }
    // The framework's dialogs report 1 here on OK and on cancel alike.
    if (gamut)
        *gamut = 1;
    return result;
}

namespace {

// The routine on packed values: unpacked by the caller's space, packed back by the
// space the routine left, whatever it answered.
template <typename Value, typename Unpack, typename Pack, typename... Rest>
int16_t PickPacked(Value color[4], int16_t* space, Unpack unpack, Pack pack, Rest... rest)
{
    float components[4] = {};
    unpack(color, components, *space);
    // rest is forwarded in the order given, so callers must list the arguments after space just as
    // PickColor declares them; two swapped arguments of the same type would still compile.
    const int16_t result = PickColor(components, space, rest...);
    // *space may differ from the one used for unpacking: a colour that came in as 0 is packed as 2
    // if the user chose it in CMYK.
    pack(components, color, *space);
    return result;
}

} // namespace

int16_t PickColor16(uint16_t color[4], int16_t* space, const char* profileName, uint8_t* gamut,
                    CListener* listener, CProfileInfo* colorSettings, CProofingInfo* proofingSettings,
                    uint8_t* inkPicker, const InkSchemeTable* inkTable, InkLevelTable* inkLevels,
                    int32_t engineKind, int16_t reserved, const char* engineText1, const char* engineText2)
{
    return PickPacked(color, space, Color16ToComponents, ComponentsToColor16, profileName, gamut, listener,
                      colorSettings, proofingSettings, inkPicker, inkTable, inkLevels, engineKind, reserved,
                      engineText1, engineText2);
}

int16_t PickColor8(uint8_t color[4], int16_t* space, const char* profileName, uint8_t* gamut,
                   CListener* listener, CProfileInfo* colorSettings, CProofingInfo* proofingSettings,
                   uint8_t* inkPicker, const InkSchemeTable* inkTable, InkLevelTable* inkLevels,
                   int32_t engineKind, int16_t reserved, const char* engineText1, const char* engineText2)
{
    // The same pair of conversions as in PickWithHost, so bytes are read and written alike on both
    // paths.
    return PickPacked(color, space, Color8ToComponents, ColorFloatToBytes, profileName, gamut, listener,
                      colorSettings, proofingSettings, inkPicker, inkTable, inkLevels, engineKind, reserved,
                      engineText1, engineText2);
}

int16_t PickChannelColor(float components[4], int16_t* mode, const char* profileName, uint8_t* hasLevels,
                         CListener* listener, CProfileInfo* colorSettings, CProofingInfo* proofingSettings,
                         const InkSchemeTable* inkTable, InkLevelTable* inkLevels, int32_t configVersion,
                         int16_t inputMode, const char* configText1, const char* configText2)
{
    // Starting in the ink dialog takes a set flag and both tables; if one is missing, the colour
    // dialog comes first.
    uint8_t inkPicker = hasLevels && *hasLevels && inkTable && inkLevels ? 1 : 0;
    const int16_t result =
        PickColor(components, mode, profileName, nullptr, listener, colorSettings, proofingSettings,
                  &inkPicker, inkTable, inkLevels, configVersion, inputMode, configText1, configText2);
    // After OK in the framework's dialogs the flag tells whether the colour was chosen in the ink
    // dialog. After a cancel it keeps the caller's value, although inkPicker may have changed on
    // the way.
    if (hasLevels && result == 0)
        *hasLevels = inkPicker;
    return result;
}

/*
 * Reads a coloration channel's colour into a request, lets a picker or an instrument replace it,
 * and writes the answer back when it differs. ChannelColorContext fills the request and owns the
 * settings and ink table the request points at, so it has to live as long as the picker runs.
 * ChannelChangeColor::Run copies the channel before anything touches it; its final colour and the
 * live colours that reach ListenToMessage both go through Take and ApplyChannelColor. The channel
 * options dialog uses the same free functions with its own handling around them.
 */
#include "plugins/colorations/dialogs/ChannelChangeColor.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/colorfilters/ColorationInkSchemes.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/extensions/ColorationProfileInfo.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/PickColor.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "libs/color/NChromuxCfg.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kLab = 3;
constexpr int32_t kPickerCancelled = 1;

// The static is built on first use, so SetProcessPicker and Run reach the same object at any time.
// It starts empty, which Run takes as leave to use the standard colour pickers.
ChannelChangeColor::Picker& ProcessPicker()
{
    static ChannelChangeColor::Picker picker;
    return picker;
}

// A missing key and an empty value both come back as an empty string.
std::string Value(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetUtf8() : std::string();
}

// A file of the engine configuration beside the scheme's own file.
std::string BesideScheme(const NInkScheme& scheme, const std::string& name)
{
    const NPath file = scheme.GetPath();
    // A scheme without a path has no folder to join, so the name goes through unchanged.
    if (file.IsEmpty())
        return name;
    NPath joined = file.GetParent();
    joined.Append(NString(name, NString::kEncodingUTF8));
    return joined.GetUtf8();
}

} // namespace

ChannelColorContext::ChannelColorContext(NColoration* coloration, NColorationItem& channel,
                                         NColoration* profileColoration, ChannelColorRequest& request)
{
    NColoration* profileOf = profileColoration ? profileColoration : coloration;
    // This converts the channel itself, not a copy. A caller that may have to cancel must save the
    // channel before it builds the context. A negative intent is passed on as 0.
    if (profileOf)
        ConvertItemGradientToProfile(channel, profileOf->GetProfile(),
                                     std::max(0, profileOf->GetProfile().GetIntent()));
    bool inks = false;
    // Read after the conversion, so that the components, mode and profile name describe the
    // converted colour. The final false asks for the full colour, without the channel's opacity.
    GetColorationItemColorFloatForProfile(coloration, channel, profileOf, request.components, request.mode,
                                          request.profileName, inks, false);
    request.hasLevels = inks ? 1 : 0;
    request.levels = {};
    if (inks)
        channel.GetInkLevels().GetTable(request.levels);
    if (!coloration)
        return;
    // The request only borrows the pointers set from here on: they lead into m_settings and m_inks
    // and are invalid once this context is gone.
    m_settings = std::make_unique<ColorationChipSettings>(*coloration);
    request.colorSettings = &m_settings->profile;
    request.proofing = &m_settings->proofing;
    const NInkScheme* scheme = GetColorationInkScheme(*coloration);
    if (!scheme)
        return;
    scheme->GetInkTable(m_inks);
    request.inkTable = &m_inks;
    const NChromuxCfg config = scheme->GetChromuxCfg();
    request.configVersion = config.GetVersion();
    // The input mode starts as the colour's own mode and stays so if the call below leaves it
    // alone.
    request.inputMode = request.mode;
    std::string outputProfile;
    GetInkSchemeInputModeAndProfile(*scheme, request.inputMode, outputProfile, 0);
    // For other versions both texts stay empty.
    if (request.configVersion == 1) {
        request.configText1 = Value(config, "BaseConfig");
        request.configText2 = Value(config, "ExtraParams");
    } else if (request.configVersion == 2) {
        request.configText1 = BesideScheme(*scheme, Value(config, "Configuration"));
        request.configText2 = BesideScheme(*scheme, Value(config, "Variables"));
    }
    if (!inks) {
        // A channel without levels starts from none of every ink of the scheme.
        request.levels.count = uint16_t(std::clamp<int>(m_inks.count, 0, InkLevelTable::kMaxInks));
        // Only the ids are copied, and the amounts keep the values of the reset above. The clamped
        // count keeps the copy inside the fixed array: a table count of -1 gives 0, and one above
        // kMaxInks gives kMaxInks.
        std::copy(m_inks.ids, m_inks.ids + request.levels.UsedCount(), request.levels.ids);
    }
    int opacity = 0;
    channel.GetInt("Opacity", opacity);
    ScaleInkLevelsByOpacity(request.levels, opacity);
}

ChannelColorContext::~ChannelColorContext() = default;

bool ChannelColorFromSpec(const ColorSpec& spec, ChannelColorRequest& out)
{
    if (!ColorSpecToComponents(spec, out.components))
        return false;
    out.mode = spec.space;
    // The name is a fixed array that may fill up without a terminator, so the search stops at its
    // size.
    const size_t length = strnlen(spec.profileName, sizeof spec.profileName);
    out.profileName = length <= 256 ? std::string(spec.profileName, length) : std::string();
    // The test relies on the forms with ink levels being numbered from kColorSpecBytesWithInks
    // upwards; a new form without levels has to stay below it.
    const bool withInks = spec.kind >= kColorSpecBytesWithInks;
    out.hasLevels = withInks && spec.inkLevelsValid ? 1 : 0;
    out.levels = withInks ? spec.inkLevels : InkLevelTable{};
    return true;
}

int16_t PickChannelColorRequest(ChannelColorRequest& request, CListener* listener)
{
    // The components, mode, ink flag and levels are passed by address, so the picker's answer
    // lands in the same request. Without an ink table no levels are handed over, and
    // request.levels keeps what it held.
    return PickChannelColor(request.components, &request.mode, request.profileName.c_str(),
                            &request.hasLevels, listener, request.colorSettings, request.proofing,
                            request.inkTable, request.inkTable ? &request.levels : nullptr,
                            request.configVersion, request.inputMode, request.configText1.c_str(),
                            request.configText2.c_str());
}

int16_t MeasureChannelColor(SPPlugin* plugin, bool atOnceWhenReady, ChannelColorRequest& request)
{
    // Calibration is the fallback for a failed mode switch. If it returns a result other than 0,
    // the function ends before the request has been changed.
    const bool switched = StSpectrometerSetMode(GetSpectrometerMeasuringMode(), 0);
    if (!switched)
        if (const int16_t calibrated = CalibrateSpectrometer(plugin))
            return calibrated;
    int32_t readings = 1;
    // A failed query may have left anything in the variable, so it is put back to one reading.
    if (StSpectrometerGetParameter(4, &readings) != 0)
        readings = 1;
    // Set before the measurement, so a failed one also leaves the request marked as Lab. Callers
    // must not use the request after a result other than 0.
    request.mode = kLab;
    request.profileName.clear();
    request.hasLevels = 0;
    return MeasureSpotColors(plugin, request.components, 32, 1, kLab, readings, switched && atOnceWhenReady);
}

bool ApplyChannelColor(NColoration& coloration, NColorationItem& channel, const float components[4],
                       int16_t mode, const std::string& profileName, const InkLevelTable* levels,
                       bool hasLevels)
{
    float current[4] = {};
    int16_t currentMode = 0;
    std::string currentProfile;
    bool currentInks = false;
    // The full colour, as the picker was given it (named by the coloration's profile when
    // that is of its mode): a colour accepted unchanged changes nothing, whatever the
    // channel's opacity.
    GetColorationItemColorFloatForProfile(&coloration, channel, &coloration, current, currentMode,
                                          currentProfile, currentInks, false);
    // The number of components that count in a comparison: mode 2 compares four, mode 4 one, other
    // modes up to 6 three. A mode above 6 is treated as changed by the next line, so its 0 never
    // makes two colours equal.
    const int used = mode == 2 ? 4 : mode == 4 ? 1 : mode <= 6 ? 3 : 0;
    bool same = mode == currentMode && mode <= 6 && profileName == currentProfile && hasLevels == currentInks;
    for (int i = 0; same && i < used; ++i)
        same = components[i] == current[i];
    if (same && hasLevels && levels) {
        // The tables are compared byte for byte, entries beyond the used count included. The held
        // table is cleared first so that entries GetTable does not fill have a fixed value.
        InkLevelTable held{};
        channel.GetInkLevels().GetTable(held);
        same = std::memcmp(&held, levels, sizeof held) == 0;
    }
    if (same)
        return false;
    int16_t colorationMode = 0;
    std::string colorationProfile;
    GetColorationProfileMode(coloration, colorationMode, colorationProfile);
    int intent = 0;
    // Read before the colour is written, because the value is put back after the write when the
    // mode stays the same.
    const bool hadIntent = channel.GetGradient().GetInt("Intent", intent);
    // A colour of the channel's own mode keeps the channel's profile and intent.
    const std::string& written = mode == currentMode ? currentProfile : profileName;
    SetColorationItemColorFloat(channel, components, mode, written, false, false);
    // The order decides the outcome: a changed mode takes the coloration's intent, an unchanged
    // one gets its own back, and the test after these sets 0 over either when mode and profile are
    // the coloration's own.
    if (mode != currentMode)
        channel.GetGradient().SetInt("Intent", std::max(0, coloration.GetProfile().GetIntent()));
    else if (hadIntent)
        channel.GetGradient().SetInt("Intent", intent);
    // A colour in the coloration's own mode and profile needs no intent.
    if (mode == colorationMode && written == colorationProfile)
        channel.GetGradient().SetInt("Intent", 0);
    // A colour without levels stores an empty NInkLevels, so the amounts of an earlier ink colour
    // do not stay behind.
    channel.SetInkLevels(hasLevels && levels ? NInkLevels(*levels) : NInkLevels());
    // The colour no longer carries a library's name.
    channel.GetColorLibData().Clear();
    return true;
}

// Both pointers are kept as given and not owned, so the coloration and the channel must outlive
// this object.
ChannelChangeColor::ChannelChangeColor(NColoration* coloration, NColorationItem* channel)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()), coloration(coloration),
      channel(channel)
{
}

ChannelChangeColor::~ChannelChangeColor() = default;

void ChannelChangeColor::SetProcessPicker(Picker picker)
{
    ProcessPicker() = std::move(picker);
}

int32_t ChannelChangeColor::Run(SPPlugin* plugin, int32_t modifiers)
{
    if (!coloration || !channel)
        return -1;
    // Copied before the context exists, because building the context already converts the
    // channel's gradient.
    const NColorationItem saved(*channel);
    ChannelColorRequest request;
    int16_t result = 0;
    {
        // The inner scope ends the context before the result is used. After it only the request's
        // own values are read, not its pointers.
        const ChannelColorContext context(coloration, *channel, nullptr, request);
        if ((modifiers & kAltModifier) && StSpectrometerGetState() == 1) {
            result = m_measure ? m_measure(plugin, request) : MeasureChannelColor(plugin, true, request);
        } else {
            // The picker set on this object goes first, then the process-wide one, then the
            // standard pickers.
            const Picker& picker = m_picker ? m_picker : ProcessPicker();
            result = picker ? picker(request, this) : PickChannelColorRequest(request, this);
            if (result == kPickerCancelled)
                result = -128;
        }
    }
    if (result != 0) {
        // Live colours may already have changed the channel and been announced, so listeners are
        // told again once the old state is back.
        channel->CopyFrom(saved);
        BroadcastChange();
        return result;
    }
    Take(request.components, request.mode, request.profileName, &request.levels, request.hasLevels != 0);
    return 0;
}

void ChannelChangeColor::Take(const float components[4], int16_t mode, const std::string& profileName,
                              const InkLevelTable* levels, bool hasLevels)
{
    if (!ApplyChannelColor(*coloration, *channel, components, mode, profileName, levels, hasLevels))
        return;
    // The opacity is set after the colour and before the broadcast, so listeners see both
    // together. A colour that changed nothing returned above and leaves the opacity as it was.
    channel->SetInt("Opacity", 255);
    BroadcastChange();
}

void ChannelChangeColor::BroadcastChange()
{
    BroadcastMessage(kChanged, coloration);
}

void ChannelChangeColor::ListenToMessage(int32_t message, void* parameter)
{
    // These messages come in while Run is still waiting for its picker; each colour goes through
    // the same Take as the final one.
    if (message != kPickedColorMessage || !parameter || !coloration || !channel)
        return;
    const auto& spec = *static_cast<const ColorSpec*>(parameter);
    ChannelColorRequest picked;
    if (ChannelColorFromSpec(spec, picked))
        Take(picked.components, picked.mode, picked.profileName, picked.hasLevels ? &picked.levels : nullptr,
             picked.hasLevels != 0);
}

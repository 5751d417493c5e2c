/*
 * Changes the base colour of a separation item, either through a picker or by measurement.
 * ChooseColor saves the item's colour block, runs one of the two and then stores the result with
 * SetColor or puts the saved block back. While the picker is open its live messages arrive in
 * ListenToMessage and go through the same SetColor, so the item may already have changed when the
 * choice is cancelled. The picker procedure is static and therefore shared by all instances.
 */
#include "plugins/kalidor/ChannelChangeColor.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/ColorPickerDialog.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "plugins/kalidor/SepItemValues.h"

#include <cstring>

namespace {

constexpr int16_t kLab = 3;
constexpr int32_t kSpotParameter = 4;
constexpr int32_t kReady = 1;

ChannelChangeColor::PickerProc sPicker = nullptr;

// The bytes a colour type uses: four for CMYK, one for grey, three for the others.
int32_t BytesOfType(int16_t type)
{
    return type == 2 ? 4 : type == 4 ? 1 : 3;
}

// Converts the bytes in place; a caller that still needs the original passes a copy.
void ConvertColor(uint8_t color[4], int16_t from, int16_t to, const char* fromProfile, const char* toProfile)
{
    ColorConversionArgs args(from, to);
    args.m_sourceProfile = fromProfile;
    args.m_destinationProfile = toProfile;
    StConvertColor8(color, args);
}

} // namespace

ChannelChangeColor::ChannelChangeColor(CSeparation* separation, CSeparationItem* item)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()), m_separation(separation),
      m_item(item)
{
}

ChannelChangeColor::~ChannelChangeColor() = default;

void ChannelChangeColor::SetPicker(PickerProc picker)
{
    sPicker = picker;
}

int32_t ChannelChangeColor::RunColorPickerDialog(SPPlugin* plugin, uint8_t color[4], int16_t* type,
                                                 char profile[256], CListener* listener)
{
    float components[4] = {};
    Color8ToComponents(color, components, *type);
    int16_t space = *type;
    ColorPickerDialog picker(components, &space, profile, listener, nullptr, nullptr, false);
    const int32_t answer = picker.Modal(plugin, nullptr, kColorPickerDialogID, 0, 0, nullptr);
    // Zero means success to the callers, so a dialog answer of 0 is turned into -128 and cannot be
    // taken for a chosen colour.
    if (answer != kColorPickerOk)
        return answer == 0 ? -128 : answer;
    ColorSpec spec;
    float chosen[4] = {};
    spec.kind = kColorSpecDepth;
    spec.depth = 32;
    spec.data = chosen;
    picker.GetColorSpec(spec);
    // A colour that cannot be turned into bytes ends the run before type and profile are written.
    if (!PickedColorToBytes(spec, color))
        return -1;
    *type = spec.space;
    // Copies the full 256 bytes, then forces a terminator into the last one in case the name fills
    // the buffer.
    std::memcpy(profile, PickedColorProfileName(spec), kProfileLength);
    profile[kProfileLength - 1] = '\0';
    return 0;
}

// Gives the colour in the form SetColor compares and stores. Without a separation it stays in the
// item's own type with an empty profile name.
void ChannelChangeColor::CurrentColor(uint8_t color[4], int16_t& type, char profile[kProfileLength]) const
{
    m_item->GetColor(color);
    type = m_item->GetColorType();
    profile[0] = '\0';
    if (!m_separation)
        return;
    m_separation->GetProfileName(profile, kProfileLength);
    const int16_t target = m_separation->GetColorSpaceType();
    // A colour already in the separation's type is passed on unconverted, which avoids a rounding
    // loss.
    if (target != type) {
        ConvertColor(color, type, target, nullptr, profile);
        type = target;
    }
}

int32_t ChannelChangeColor::MeasureColor(SPPlugin* plugin, uint8_t color[4])
{
    // An uncalibrated instrument is calibrated first; a non-zero result there ends the measurement
    // and becomes the result of the whole choice.
    if (!StSpectrometerIsCalibrated(GetSpectrometerMeasuringMode(), 0)) {
        if (const int16_t calibrated = CalibrateSpectrometer(plugin))
            return calibrated;
    }
    int32_t mode = 1;
    // The mode is set again on failure, because the call may have written to it.
    if (StSpectrometerGetParameter(kSpotParameter, &mode) != 0)
        mode = 1;
    return MeasureSpotColors(plugin, color, 8, 1, kLab, mode, false);
}

int32_t ChannelChangeColor::ChooseColor(SPPlugin* plugin, int32_t modifiers)
{
    if (!m_item)
        return -1;
    // Saved before the picker opens, since live changes overwrite the item while it runs.
    std::memcpy(m_savedBlock, m_item->GetColorData(), sizeof m_savedBlock);
    m_savedType = m_item->GetColorType();
    uint8_t color[4];
    int16_t type = 0;
    char profile[kProfileLength] = {};
    CurrentColor(color, type, profile);

    int32_t result;
    if ((modifiers & kAltModifier) && StSpectrometerGetState() == kReady) {
        result = MeasureColor(plugin, color);
        // A measured colour is Lab and has no profile, so the separation's name must not stay
        // attached to it.
        type = kLab;
        profile[0] = '\0';
    } else {
        result = (sPicker ? sPicker : &RunColorPickerDialog)(plugin, color, &type, profile, this);
    }
    if (result != 0) {
        m_item->SetColorData(m_savedBlock, m_savedType);
        BroadcastChanged();
        return result;
    }
    // If the last live change already stored this colour, SetColor finds it equal and does
    // nothing; the result is still 0.
    SetColor(color, type, profile);
    return 0;
}

void ChannelChangeColor::BroadcastChanged()
{
    BroadcastMessage(kChangedMessage, m_item);
}

void ChannelChangeColor::SetColor(const uint8_t color[4], int16_t type, const char* name)
{
    if (!m_item || type < 0 || type > 6)
        return;
    uint8_t current[4];
    int16_t currentType = 0;
    char target[kProfileLength] = {};
    CurrentColor(current, currentType, target);
    const char* given = name ? name : "";
    // Compares only the bytes the type uses: for grey the first byte decides, and leftovers in the
    // other three do not count as a change.
    if (type == currentType && std::memcmp(color, current, size_t(BytesOfType(type))) == 0 &&
        std::strcmp(given, target) == 0)
        return;
    uint8_t converted[4];
    std::memcpy(converted, color, 4);
    ConvertColor(converted, type, currentType, given, target);
    // Stored in the type CurrentColor reported, which is the separation's when there is one, even
    // if the item held another type before.
    m_item->SetColor(converted, currentType);
    BroadcastChanged();
}

void ChannelChangeColor::ListenToMessage(int32_t message, void* parameter)
{
    if (message != kPickedColorMessage || !parameter)
        return;
    const auto& spec = *static_cast<const ColorSpec*>(parameter);
    uint8_t color[4];
    if (PickedColorToBytes(spec, color))
        SetColor(color, spec.space, PickedColorProfileName(spec));
}

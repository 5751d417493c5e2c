/*
 * Lets a colour cell of a layout be filled by measuring instead of picking. ListenToMessage takes
 * an edit request that carries the instrument modifier, copies the cell into the editor's own
 * record and calls Measure; other messages go to the base class. Measure reads the stored colour,
 * calibrates if needed, measures, writes the result back in the cell's own depth and colour space,
 * and broadcasts the edit. On failure the stored colour stays as it was and changeFlags is 0.
 */
#include "plugins/colorations/instruments/EditLayoutColorSpectrometerPro.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorRamp.h"
#include "framework/layout/LayoutFieldTypes.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/SpectrometerDialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kLevels = 256;
constexpr uint16_t kInstrumentModifier = 0x80;
constexpr uint16_t kRampModifier = 0x20;
constexpr int32_t kRGB = 0;
constexpr int32_t kHSB = 1;

// "Error <code>", a line break and the instrument's message for the code.
std::string ErrorText(int16_t code)
{
    // The message is a Pascal string: byte 0 holds the length, at most 255, which is why 256 bytes
    // are enough.
    unsigned char message[256] = {};
    StSpectrometerGetMessage(code, message);
    return "Error " + std::to_string(code) + "\r\n" +
           std::string(reinterpret_cast<const char*>(message + 1), message[0]);
}

} // namespace

EditLayoutColorSpectrometerPro::EditLayoutColorSpectrometerPro(SPPlugin* plugin) : m_plugin(plugin) {}

EditLayoutColorSpectrometerPro::~EditLayoutColorSpectrometerPro() = default;

EditLayoutColor* EditLayoutColorSpectrometerPro::Clone()
{
    auto* editor = new EditLayoutColorSpectrometerPro(m_plugin);
    editor->CopyFrom(*this);
    return editor;
}

void EditLayoutColorSpectrometerPro::CopyFrom(const EditLayoutColor& other)
{
    EditLayoutColor::CopyFrom(other);
    // An editor of another kind has no plugin to give, so the current one is kept.
    if (const auto* measuring = dynamic_cast<const EditLayoutColorSpectrometerPro*>(&other))
        m_plugin = measuring->m_plugin;
}

void EditLayoutColorSpectrometerPro::ListenToMessage(int32_t message, void* parameter)
{
    if (message == EditRequestMessage() && parameter != nullptr) {
        const auto& cell = *static_cast<const ViewCellRecord*>(parameter);
        const bool measurable =
            cell.element.kind == kLayoutKindFilterColor || cell.element.kind == kLayoutKindGradient;
        // Nothing is measured into a cell that is no colour or gradient: it goes to the
        // picker like any other.
        if ((cell.modifiers & kInstrumentModifier) != 0 && measurable && StSpectrometerGetState() == 1) {
            // Measure works on Record() and not on the message's cell, so the copy must come
            // first.
            Record() = cell;
            Measure(cell.element.kind == kLayoutKindGradient);
            return;
        }
    }
    EditLayoutColor::ListenToMessage(message, parameter);
}

void EditLayoutColorSpectrometerPro::Measure(bool gradient)
{
    ViewCellRecord& cell = Record();
    LayoutChildValue& value = cell.value;
    const int32_t type = cell.element.fieldType;
    const int32_t mode = FieldTypeSpaceIndex(type);
    const int32_t depth = FieldTypeDepth(type);
    if (depth < 0 || mode < 0) {
        cell.changeFlags = 0;
        return;
    }
    // Clamped because it becomes an offset into the table: a column of 300 is treated as 255.
    const int32_t level = std::clamp<int32_t>(cell.element.gradientColumn, 0, kLevels - 1);
    uint8_t* stored =
        gradient ? value.gradient + static_cast<size_t>(level) * EntryBytes(depth) : value.color;
    float components[4];
    ReadColor(stored, depth, mode, components);
    // A gradient has no HSB model: the level is measured as RGB and converted.
    const bool viaRGB = gradient && mode == kHSB;
    if (viaRGB)
        StConvertColorFloat(components, ColorConversionArgs(kHSB, kRGB));

    int16_t code = 0;
    // A failed or cancelled calibration leaves code nonzero, which skips the measurement and ends
    // in the same error branch.
    if (!StSpectrometerIsCalibrated(GetSpectrometerMeasuringMode(), 0))
        code = CalibrateSpectrometer(m_plugin);
    if (code == 0) {
        int32_t readings = 1;
        if (StSpectrometerGetParameter(4, &readings) != 0)
            readings = 1;
        code = MeasureSpotColors(m_plugin, components, 32, 1, static_cast<int16_t>(viaRGB ? kRGB : mode),
                                 readings, false);
    }
    if (code != 0) {
        // Cancelling is the user's own choice, so it shows no alert.
        if (code != kSpectrometerCancelled)
            ShowErrorAlert(ErrorText(code).c_str(), nullptr);
        cell.changeFlags = 0;
        return;
    }
    // Back to HSB before writing, since the table's entries are stored in the cell's own space.
    if (viaRGB)
        StConvertColorFloat(components, ColorConversionArgs(kRGB, kHSB));

    WriteColor(stored, depth, mode, components);
    if (gradient) {
        // One mark byte per level follows the 256 entries; with entries of 4 bytes the marks would
        // begin at byte 1024.
        uint8_t* marks = value.gradient + kLevels * EntryBytes(depth);
        marks[level] = 255;
        // Covers the measured level up to the last one: level 200 passes 56 marks.
        if ((cell.modifiers & kRampModifier) != 0)
            InitRampMarks(marks + level, kLevels - level);
        // The length is bounded because the name may fill its array without a closing NUL.
        const std::string profile(value.colorName, ::strnlen(value.colorName, sizeof value.colorName));
        RebuildGradientTable(value.gradient, depth, mode, profile.c_str(), GradientTables::Library);
    }
    value.extraPresent = 0;
    // Set before the broadcast, so whoever receives it finds the record already marked as changed.
    cell.changeFlags = 1;
    BroadcastEdited();
}

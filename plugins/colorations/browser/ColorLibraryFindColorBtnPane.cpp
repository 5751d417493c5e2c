/*
 * Holds the colour criterion of a search as Lab, draws it and reports its changes. A colour from a
 * drop, a dialog or a measurement passes through SetColor, which converts it to Lab, and then
 * ColorChanged, which broadcasts it. m_color has a value at all times; m_colorSet tells whether it
 * counts as a criterion, pointing at m_color or being null. Record sets arrive by message and
 * supply the table that SetField needs to decide whether the swatch is shown, and the selected
 * record that UpdateDistance compares with the colour.
 */
#include "plugins/colorations/browser/ColorLibraryFindColorBtnPane.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorDrawing.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/PickColor.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/CDataContainer.h"
#include "plugins/colorations/browser/ColorLibrarySearchFields.h"
#include "plugins/colorations/browser/ColorLibrarySearchGroup.h"
#include "plugins/colorations/browser/ColorLibraryTextRules.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryTransfer.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/panes/ColorDrop.h"
#include "plugins/colorations/panes/ColorPaneDD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int16_t kLab = 3, kGray = 4;
constexpr uint32_t kProfileNameType = LayoutKind('f', 'v', 'P', 'f');

// A colour dialog opened from this swatch is running.
bool sDialogRunning = false;

// Holds the flag up while a dialog runs and lowers it on every way out, exceptions included. It
// does not restore an earlier value, so scopes must not nest; Track tests the flag before it opens
// one.
class DialogScope
{
public:
    DialogScope() { sDialogRunning = true; }
    ~DialogScope() { sDialogRunning = false; }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;
};

} // namespace

ColorLibraryFindColorBtnPane::ColorLibraryFindColorBtnPane(wxControl* item, void* userData)
    : DragAndDropADMPane(item, userData)
{
    InitComponents(m_color, kLab);
    // The Lab start value is white, L 100; the swatch begins at a middle grey instead. m_colorSet
    // stays null, so this grey is shown but is not a criterion.
    m_color[0] = 50.0f;
}

ColorLibraryFindColorBtnPane::~ColorLibraryFindColorBtnPane() = default;

int32_t ColorLibraryFindColorBtnPane::Init()
{
    return 0;
}

void ColorLibraryFindColorBtnPane::InitComponents(float components[4], int16_t space)
{
    // The rows are indexed by the colour space code, so their order is fixed: row 3 is Lab, row 4
    // is grey.
    static const float kInitial[7][4] = {
        {1, 1, 1, 0}, {0, 0, 1, 0}, {1, 1, 1, 1}, {100, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0},
    };
    if (space >= 0 && space < 7)
        std::copy(kInitial[space], kInitial[space] + 4, components);
}

void ColorLibraryFindColorBtnPane::Draw(NDrawer* drawer)
{
    if (!m_colorSearchEnabled || !sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 draw;
    const _t_ADMRect local = LocalRect();
    draw.SetRGBColor(drawer, GetPanelColor(11));
    draw.DrawRect(drawer, &local, 1.0f, 0);
    // Lab is packed into bytes: L from 0..100 to 0..255, a and b shifted by 128, each rounded and
    // clamped. The initial L 50, a 0, b 0 becomes 127.5 rounded to 128, then 128 and 128.
    const uint8_t lab[4] = {uint8_t(std::clamp(std::lround(m_color[0] * 255.0f / 100.0f), 0L, 255L)),
                            uint8_t(std::clamp(std::lround(m_color[1] + 128.0f), 0L, 255L)),
                            uint8_t(std::clamp(std::lround(m_color[2] + 128.0f), 0L, 255L)), 0};
    // One pixel is left on each side for the frame drawn above. Rect16 takes top before left,
    // unlike the ADM rectangle.
    const Rect16 inner{int16_t(local.top + 1), int16_t(local.left + 1), int16_t(local.bottom - 1),
                       int16_t(local.right - 1)};
    StDrawColor(lab, kLab, inner, draw.GetPortRef(drawer), nullptr);
    if (!m_hasDistance)
        return;
    static const _t_ADMRGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF}, kBlack{0, 0, 0};
    draw.SetRGBColor(drawer, LabelIsWhite() ? &kWhite : &kBlack);
    draw.SetFontName(drawer, "Arial", 9);
    ADMFontInfo font{};
    draw.GetFontInfo(drawer, &font);
    // Places the text near the middle from the font's ascent: in a swatch 20 high with an ascent
    // of 9 the offset is 10 - 9 + 1 = 2.
    const int32_t y0 = local.top + int32_t(std::trunc((local.bottom - local.top) / 2.0 - font.ascent + 1.0));
    const _t_ADMRect text{local.left + 2, y0 + 2, local.right - 2, y0 + font.height + font.descent + 2};
    draw.DrawTextRight(drawer, m_distanceLabel.c_str(), &text);
}

// Returns true only when a colour was obtained. A replacement set with SetColorRequest answers
// both kinds of request, and the device and the picker are then left alone.
bool ColorLibraryFindColorBtnPane::RequestColor(bool measure, float components[4], int16_t& space)
{
    if (m_request)
        return m_request(measure, components, space);
    SPPlugin* plugin = sADMItem.GetPluginRef(m_item);
    if (measure) {
        // Calibration is tried only when the measuring mode could not be set; if it fails as well,
        // the measurement is given up.
        if (!StSpectrometerSetMode(GetSpectrometerMeasuringMode(), 0) && CalibrateSpectrometer(plugin) != 0)
            return false;
        int32_t parameter = 1;
        if (StSpectrometerGetParameter(4, &parameter) == 0)
            parameter = 1;
        space = kLab;
        return MeasureSpotColors(plugin, components, 32, 1, kLab, parameter, true) == 0;
    }
    return PickColor(components, &space, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, 0, 0, nullptr, nullptr) == 0;
}

bool ColorLibraryFindColorBtnPane::Track(jovADMTracker* tracker)
{
    if (!m_colorSearchEnabled)
        return true;
    // A drag is tried first, so that dragging the colour away does not also open a dialog on
    // release.
    if (TrackDrag(tracker))
        return false;
    jovADMTrackerSuite trackers;
    // The dialog opens on button up, and not while this swatch or a colour pane already has one
    // running.
    if (trackers.GetAction(tracker) == kADMButtonUpAction && !sDialogRunning &&
        !ColorPaneDD::IsPickerRunning()) {
        trackers.Abort(tracker);
        // The dialog works on a copy, so a cancelled one leaves the criterion as it was.
        float copy[4] = {m_color[0], m_color[1], m_color[2], m_color[3]};
        int16_t space = kLab;
        // An Alt-click without the spectrophotometer in state 1 falls back to the picker.
        const bool measure =
            (trackers.GetModifiers(tracker) & kADMAltKeyModifier) != 0 && StSpectrometerGetState() == 1;
        bool taken = false;
        {
            // The inner block ends the scope before the new colour is broadcast, so listeners no
            // longer find the dialog marked as running.
            const DialogScope running;
            taken = RequestColor(measure, copy, space);
        }
        if (taken) {
            SetColor(copy, space, "");
            ColorChanged();
        }
    }
    return DragAndDropADMPane::Track(tracker);
}

// Adds the colour as Lab floats and then a 256-byte profile name record. The name is added only if
// the colour went in, and the result is the first nonzero code, or 0.
int16_t ColorLibraryFindColorBtnPane::GetDragData(CDataContainer* data)
{
    int16_t result = data->AddRecord(LayoutColorDataType('f', kLab), 0, "Color", m_color, sizeof m_color);
    if (result == 0) {
        const char empty[256] = {};
        result = data->AddRecord(kProfileNameType, 0, "Color", empty, sizeof empty);
    }
    return result;
}

bool ColorLibraryFindColorBtnPane::CanAcceptDrop(DragAndDropADMPane* source, CDataContainer* data)
{
    // Refusing itself as the source keeps the swatch's own drag from setting the colour again.
    return source != this && data != nullptr && HasColorFlavour(*data);
}

int16_t ColorLibraryFindColorBtnPane::ReceiveDropData(DragAndDropADMPane* source, CDataContainer* data,
                                                      int32_t modifiers)
{
    const ColorDrop drop = ReadColorDropOn(this, source, data, modifiers);
    // A drop without a readable colour changes nothing and sends no message.
    if (!drop.hasColor)
        return 0;
    SetColor(drop.components, drop.space, drop.profileName);
    ColorChanged();
    return 1;
}

int16_t ColorLibraryFindColorBtnPane::AddItemData(CDataContainer* item, int32_t, int32_t, void*, int32_t,
                                                  int32_t)
{
    // The item methods hand over to the drag data methods, so both routes carry and accept the
    // same data.
    return GetDragData(item);
}

bool ColorLibraryFindColorBtnPane::CanAcceptItem(DragAndDropADMPane* source, CDataContainer* item, int32_t,
                                                 int32_t)
{
    return CanAcceptDrop(source, item);
}

int16_t ColorLibraryFindColorBtnPane::ReceiveItem(DragAndDropADMPane* source, CDataContainer* item,
                                                  int32_t modifiers, int32_t)
{
    ReceiveDropData(source, item, modifiers);
    return 1;
}

void ColorLibraryFindColorBtnPane::ColorChanged()
{
    // Sends m_colorSet itself: null after ClearColor, otherwise the address of the live m_color,
    // which later changes overwrite.
    BroadcastQuietly(kColorChanged, m_colorSet);
}

// Resets the criterion without telling anyone; a caller that wants listeners to know calls
// ColorChanged afterwards, as ListenToMessage does.
void ColorLibraryFindColorBtnPane::ClearColor()
{
    InitComponents(m_color, kLab);
    m_color[0] = 50.0f;
    m_colorSet = nullptr;
    m_hasDistance = 0;
    sADMItem.Invalidate(m_item);
}

void ColorLibraryFindColorBtnPane::SetColor(const float components[4], int16_t space, const char* profileName)
{
    std::copy(components, components + 4, m_color);
    if (space != kLab) {
        ColorConversionArgs args(space, kLab);
        args.m_sourceProfile = profileName;
        StConvertColorFloat(m_color, args);
    }
    // From here on the colour counts as a criterion, for HasColor, for ColorChanged and for the
    // distance.
    m_colorSet = m_color;
    // The label's colour: the grey of the search colour, or its lightness when there is
    // no converter.
    std::copy(m_color, m_color + 4, m_grayColor);
    // Without a converter, L 40 gives 0.4. LabelIsWhite takes 0.5 and below as dark, so the label
    // is then white.
    if (!StConvertColorFloat(m_grayColor, ColorConversionArgs(kLab, kGray)))
        m_grayColor[0] = m_color[0] / 100.0f;
    sADMItem.Invalidate(m_item);
}

// Gives the colour as Lab whatever space it was set in, with the profile name emptied. It also
// answers when no criterion is set; HasColor tells the two cases apart.
int16_t ColorLibraryFindColorBtnPane::GetColor(float components[4], int16_t& space,
                                               std::string& profileName) const
{
    std::copy(m_color, m_color + 4, components);
    space = kLab;
    profileName.clear();
    return kLab;
}

void ColorLibraryFindColorBtnPane::SetField(const char* name)
{
    m_fieldName = colorlib::CutUtf8(name ? name : "", 255);
    // The swatch stays hidden unless the table is known, has the field (index 0 means not found)
    // and the field is a colour or gradient. The table must therefore have arrived before the
    // field is chosen.
    m_colorSearchEnabled = 0;
    if (m_table) {
        const uint16_t index = FindSearchField(m_table, m_fieldName.c_str());
        m_colorSearchEnabled = index != 0 && IsColorOrGradientType(VDBGetFieldType(m_table, index));
    }
    Show(m_colorSearchEnabled != 0);
    sADMItem.Invalidate(m_item);
    sADMBasic.YieldInstance();
}

void ColorLibraryFindColorBtnPane::TakeTable(const CVDBMarked* records)
{
    // The record set is kept as a plain pointer and not owned, so it must stay alive until another
    // one or null is taken.
    m_recordSet = records;
    m_table = records ? records->GetColorTable() : VDBTableRef();
    if (m_colorSearchEnabled)
        UpdateDistance();
}

void ColorLibraryFindColorBtnPane::UpdateDistance()
{
    // Cleared first, so that each way of failing below leaves the swatch without a label.
    m_hasDistance = 0;
    const int32_t formula = ColorationsProcessSettings::Module().GetColorDeltaFormula();
    fbl::REC_ID record = 0;
    if (m_table && m_colorSet && m_recordSet) {
        const CVDBMarked* records = m_recordSet;
        // The first selected swatch in the grid's order.
        for (int32_t row = 1; records->GetMarkedSet() && row <= records->GetCount() && record == 0; ++row) {
            // Rows count from 1. Record id 0 stands for none, and the loop ends as soon as a
            // marked record has been found.
            const fbl::REC_ID id = records->RecordIdAt(row);
            if (records->IsRecordMarked(id))
                record = id;
        }
    }
    // A missing record gives index 0, and that gives type 0, so the one test below covers all the
    // cases.
    const uint16_t index = record != 0 ? FindSearchField(m_table, m_fieldName.c_str()) : 0;
    const int32_t type = index != 0 ? VDBGetFieldType(m_table, index) : 0;
    if (index != 0 && IsColorOrGradientType(type)) {
        try {
            NColor colour;
            bool read = false;
            // The table has to be moved to the record before its fields can be read.
            if (m_table->put_RecID(record)) {
                if (ColorTypeSpaceIndex(type) >= 0) {
                    read = VDBReadColor(m_table, index, colour);
                } else {
                    NGradient gradient;
                    if (VDBReadGradient(m_table, index, gradient)) {
                        // A gradient is compared by its colour at position 0.
                        colour = gradient.GetColorAt(0);
                        read = true;
                    }
                }
            }
            if (read) {
                const NColor search(kSpaceLab, 3, m_color);
                m_distanceLabel = ColorDistanceLabel(formula, search.DeltaE(colour, formula));
                m_hasDistance = 1;
            }
        } catch (const std::exception&) {
            // An exception while reading or comparing just leaves the label off.
            m_hasDistance = 0;
        }
    }
    sADMItem.Invalidate(m_item);
}

void ColorLibraryFindColorBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case ColorLibrarySearchGroup::kFieldChosen:
        SetField(static_cast<const char*>(parameter));
        return;
    case ColorLibrarySearchGroup::kCurrentLibrary:
    case ColorLibrarySearchGroup::kCurrentViewInAll:
        TakeTable(static_cast<const CVDBMarked*>(parameter));
        return;
    case ColorLibrarySearchGroup::kLibrariesInAll:
    case ColorLibrarySearchGroup::kLibrariesInAllToo: {
        const auto* list = static_cast<const ColorLibrarySearchGroup::RecordSets*>(parameter);
        TakeTable(list && !list->empty() ? list->front() : nullptr);
        return;
    }
    case ColorLibrarySearchGroup::kSendAgain:
        // A hidden swatch stays silent, so its colour does not enter a search on a text field.
        if (m_colorSearchEnabled)
            ColorChanged();
        return;
    case ColorLibrarySearchGroup::kReset:
    case ColorLibrarySearchGroup::kClearCriterion:
        // The colour is cleared before it is reported, so listeners receive null.
        if (m_colorSearchEnabled) {
            ClearColor();
            ColorChanged();
        }
        return;
    case kSelectionChanged:
        if (m_colorSearchEnabled)
            UpdateDistance();
        return;
    default:
        DragAndDropADMPane::ListenToMessage(message, parameter);
        return;
    }
}

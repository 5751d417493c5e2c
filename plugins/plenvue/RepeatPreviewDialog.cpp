/*
 * Shows the settings of a repeat preview and lets the user change them part by part. The dialog
 * works directly on the RepeatPreviewValues of its caller: Notify opens an editor on copies, takes
 * the result back only when the editor answers 1, and then calls the Show methods for the texts
 * that changed. Those methods only read m_values and derive pitches and scales afresh each time.
 * Init builds the panes and fills every text once. Make and cancel merely end the dialog with
 * their item ID; no preview is built here.
 */
#include "plugins/plenvue/RepeatPreviewDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/ColorProfilePane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/IconPushButtonPane.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "plugins/repeatfamily/RatioText.h"

#include <wx/dialog.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kRepeatsUnit = 6;
constexpr int32_t kDropHorizontalText = 17015;
constexpr int32_t kDropVerticalText = 17016;
// First of four consecutive texts; ShowDistance adds a direction from 0 to 3, which reaches up to
// 17023.
constexpr int32_t kDirectionTexts = 17020;
constexpr int32_t kMethodNormalText = 17030;
constexpr int32_t kMethodMultiplyText = 17031;
constexpr int32_t kRelativeText = 17040;
constexpr int32_t kAbsoluteText = 17041;
constexpr int32_t kYesText = 17045;
constexpr int32_t kNoText = 17046;
// Compared with the blendMode of the display; any other value is shown with the normal text.
constexpr int32_t kMultiply = 0x4D6C7470; // 'Mltp'

} // namespace

// Keeps a reference, so the values must outlive the dialog. The units are copied because the Show
// methods and the editors take them from the dialog's own fields.
RepeatPreviewDialog::RepeatPreviewDialog(RepeatPreviewValues& values) : m_values(values)
{
    docResolution = values.documentResolution;
    rulerUnits = values.rulerUnit;
    resolutionUnit = values.resolutionUnit;
}

RepeatPreviewDialog::~RepeatPreviewDialog() = default;

// Matches "B0" anywhere in the name and in this case only.
int32_t RepeatPreviewDialog::BannerPicture(const std::string& moduleFileName)
{
    return moduleFileName.find("B0") != std::string::npos ? 16003 : 16001;
}

// The states are consecutive pictures in two sets: state 2 gives 16223 at brightness 2 or 3, and
// 16123 at any other.
int32_t RepeatPreviewDialog::DetectionPicture(int32_t state, int32_t brightness)
{
    const bool dark = brightness == 2 || brightness == 3;
    return (dark ? 16221 : 16121) + state;
}

// A length1 of zero or less means the repeat has no resolution of its own and uses the document's.
double RepeatPreviewDialog::RepeatResolution() const
{
    return m_values.display.length1 > 0 ? m_values.display.length1 : Resolution();
}

// Percent of the document's resolution, which must not be zero: a repeat at 150 in a document of
// 300 gives 50.
double RepeatPreviewDialog::RepeatScale() const
{
    return RepeatResolution() / Resolution() * 100.0;
}

// Same rule as RepeatScale but from length2, so the preview's scale and the repeat's scale vary
// independently.
double RepeatPreviewDialog::PreviewScale() const
{
    const double preview = m_values.display.length2 > 0 ? m_values.display.length2 : Resolution();
    return preview / Resolution() * 100.0;
}

// Distance from one repeat to the next: tile width plus gap. A tile from 100 to 500 with a value2
// of 20 gives 420; scaled to a repeat resolution of 150 in a document of 300 it is 210. Converting
// to double first keeps the subtraction from overflowing.
double RepeatPreviewDialog::PitchH(bool scaled) const
{
    const VRapport& r = m_values.repeat;
    const double pitch = double(r.tileRight) - r.tileLeft + m_values.display.value2;
    return scaled ? pitch * RepeatResolution() / Resolution() : pitch;
}

// The vertical gap is value1 and the horizontal one value2, so the two are easily swapped when
// editing.
double RepeatPreviewDialog::PitchV(bool scaled) const
{
    const VRapport& r = m_values.repeat;
    const double pitch = double(r.tileBottom) - r.tileTop + m_values.display.value1;
    return scaled ? pitch * RepeatResolution() / Resolution() : pitch;
}

int32_t RepeatPreviewDialog::Init()
{
    SetUpLook({25, 26, 27, 28, 29, 30, 31, 32, 33, 41, 42, 54, 55, 56, 57, 58, 59},
              {{34, 35}, {43, 44}, {60, 61}, {63, 64}}, {62});
    sADMDialog.SetText(m_dialog, MarkedText("Cv Plenvue").c_str());
    const std::string suffix;
    SetLogoAndVersionText(m_dialog, kBanner, kVersionText, (std::string("v") + kVersion).c_str(),
                          suffix.c_str(), BannerPicture(m_values.moduleFileName), 0);
    if (wxControl* version = Item(kVersionText))
        SetItemTextUTF8(version, std::string("v") + kVersion);

    ShowRapport();
    if (wxControl* detect = Item(kDetect)) {
        const int32_t brightness = GetPanelBrightness();
        m_detectPane = Keep(
            new IconPushButtonPane(detect, DetectionPicture(0, brightness), DetectionPicture(1, brightness),
                                   DetectionPicture(2, brightness), nullptr, DetectionAllowed(), false));
    }
    // Called after the pane exists, because it also closes the rapport editor, which the pane's
    // own enabled state does not cover.
    UpdateDetection();
    if (wxControl* swatch = Item(kFill)) {
        auto* pane = Keep(new ColorProfilePane(swatch, nullptr));
        // A profile name longer than 256 bytes is shown as none; the distance editor gets the same
        // treatment in Notify.
        const char* profile = m_values.profileName.size() <= 256 ? m_values.profileName.c_str() : "";
        pane->SetColor8(m_values.display.color, m_values.display.colorSpace, profile, nullptr, nullptr);
        // The swatch only displays the color. It belongs to the display values, which the distance
        // editor hands back.
        sADMItem.Enable(swatch, false);
    }
    ShowRepeat();
    ShowDistance();
    if (wxControl* curve = Item(kCurve)) {
        // Keeps the rule that the curve is on only when there is a path. Notify holds to it too,
        // turning the flag on only with a path present or just chosen.
        m_values.curve = m_values.curve && !m_values.curvePath.empty();
        m_curvePane = Keep(new CheckBoxPane(curve, m_values.curve, nullptr));
        sADMItem.SetBooleanValue(curve, m_values.curve);
    }
    // The item's initial text is the wording for no curve. It has to be saved before ShowCurve,
    // which may replace it with a path.
    if (wxControl* name = Item(kCurveName))
        m_noneText = GetItemTextUTF8(name, 1024);
    ShowCurve();
    for (int32_t id : {kEditRapport, kEditRepeat, kEditDistance, kChangeCurve})
        if (wxControl* button = Item(id))
            Keep(new PushButtonPane(button, nullptr));
    return FinishSetUp({});
}

// Detection needs a repeat whose origin is zero in both directions and a detect function supplied
// by the caller.
bool RepeatPreviewDialog::DetectionAllowed() const
{
    const VRapport& r = m_values.repeat;
    return r.originH == 0 && r.originV == 0 && bool(m_values.detect);
}

void RepeatPreviewDialog::UpdateDetection()
{
    const VRapport& r = m_values.repeat;
    if (wxControl* detect = Item(kDetect))
        sADMItem.Enable(detect, DetectionAllowed());
    // A horizontal origin also closes the rapport editor. A vertical one alone, say originH 0 and
    // originV 5, disables detection but leaves the editor open.
    if (r.originH != 0)
        for (int32_t id : {kEditRapport, kDetect})
            if (wxControl* item = Item(id))
                sADMItem.Enable(item, false);
}

void RepeatPreviewDialog::ShowRapport()
{
    const VRapport& r = m_values.repeat;
    if (wxControl* drop = Item(kDrop)) {
        // The denominator tells two kinds of drop apart. With 1 and 2 the text is the ratio of 1
        // to 2; with a denominator of 0 the numerator is a length at the document's resolution,
        // shown against the unscaled pitch in the drop's direction.
        if (r.offsetDen != 0) {
            SetItemTextUTF8(drop, FormatRatioText(r.offsetNum, r.offsetDen));
        } else {
            const double reference = r.tileType ? PitchH(false) : PitchV(false);
            SetItemTextInUnit(drop, double(r.offsetNum), Resolution(), reference, rulerUnits, 3);
        }
    }
    if (wxControl* mode = Item(kDropMode))
        SetItemTextUTF8(mode,
                        GetPluginString(m_plugin, r.tileType ? kDropHorizontalText : kDropVerticalText));
}

// These lengths are measured at the repeat's resolution, so they are paired with the scaled pitch.
// Mixing in the unscaled one would give wrong repeat counts whenever the two resolutions differ.
void RepeatPreviewDialog::ShowRepeat()
{
    const VRapport& r = m_values.repeat;
    const double repeatResolution = RepeatResolution();
    if (wxControl* item = Item(kOriginH))
        SetItemTextInUnit(item, double(r.secondRight), repeatResolution, PitchH(true), rulerUnits, 3);
    if (wxControl* item = Item(kOriginV))
        SetItemTextInUnit(item, double(r.secondBottom), repeatResolution, PitchV(true), rulerUnits, 3);
    // The size is the extent less its start: an extentH of 900 and a secondRight of 100 give 800,
    // which is 4 repeats at a scaled pitch of 200.
    if (wxControl* item = Item(kSizeH))
        SetItemTextInUnitAndRepeats(item, double(r.extentH) - r.secondRight, repeatResolution, PitchH(true),
                                    rulerUnits, 3, 2);
    if (wxControl* item = Item(kSizeV))
        SetItemTextInUnitAndRepeats(item, double(r.extentV) - r.secondBottom, repeatResolution, PitchV(true),
                                    rulerUnits, 3, 2);
    if (wxControl* item = Item(kRepeatResolution))
        SetItemTextValueWithUnit(item, repeatResolution, resolutionUnit, 3);
    if (wxControl* item = Item(kPreviewResolution))
        SetItemTextValueWithUnit(item, m_values.display.length2 > 0 ? m_values.display.length2 : Resolution(),
                                 resolutionUnit, 3);
    if (wxControl* item = Item(kRepeatScale))
        SetItemTextPercent(item, RepeatScale(), 2);
    if (wxControl* item = Item(kPreviewScale))
        SetItemTextPercent(item, PreviewScale(), 2);
    // Only the top bit of the byte stands for the guides, so 0x81 shows yes and 0x01 shows no.
    if (wxControl* item = Item(kGuides))
        SetItemTextUTF8(item, GetPluginString(m_plugin, (r.extraByte1 & 0x80) ? kYesText : kNoText));
}

void RepeatPreviewDialog::ShowDistance()
{
    const Repeat& d = m_values.display;
    const VRapport& r = m_values.repeat;
    // Relative shows just the gap, absolute the gap plus the tile: with a tile 400 wide and a
    // value2 of 20 the text stands for 20 or 420. The stored value is the gap in both cases.
    const bool relative = d.enabled != 0;
    const double h = relative ? d.value2 : double(r.tileRight) - r.tileLeft + d.value2;
    const double v = relative ? d.value1 : double(r.tileBottom) - r.tileTop + d.value1;
    if (wxControl* item = Item(kDistanceH))
        SetItemTextInUnit(item, h, Resolution(), PitchH(false), rulerUnits, 3);
    if (wxControl* item = Item(kDistanceV))
        SetItemTextInUnit(item, v, Resolution(), PitchV(false), rulerUnits, 3);
    if (wxControl* item = Item(kDistanceMode))
        SetItemTextUTF8(item, GetPluginString(m_plugin, relative ? kRelativeText : kAbsoluteText));
    if (wxControl* item = Item(kDirection)) {
        // A direction outside 0 to 3 is shown as 0, which keeps the text ID within its four
        // entries.
        const int32_t direction = d.value3 >= 0 && d.value3 <= 3 ? d.value3 : 0;
        SetItemTextUTF8(item, GetPluginString(m_plugin, kDirectionTexts + direction));
    }
    if (wxControl* item = Item(kMethod))
        SetItemTextUTF8(item, GetPluginString(m_plugin, d.blendMode == kMultiply ? kMethodMultiplyText
                                                                                 : kMethodNormalText));
    // The swatch shows a color from the display values and has no text to set, so it is asked to
    // repaint.
    if (wxControl* swatch = Item(kFill))
        sADMItem.Invalidate(swatch);
}

void RepeatPreviewDialog::ShowCurve()
{
    if (wxControl* name = Item(kCurveName)) {
        if (m_values.curvePath.empty())
            SetItemTextUTF8(name, m_noneText);
        else
            SetItemTextEllipsized(name, m_values.curvePath.c_str());
    }
}

// Puts the stored flag back into the check box, which matters when a click led to a file choice
// the user gave up.
void RepeatPreviewDialog::ShowCurveFlag()
{
    if (wxControl* curve = Item(kCurve))
        sADMItem.SetBooleanValue(curve, m_values.curve);
}

// Answers true only with a new path stored. A cancelled or failed dialog and an empty choice leave
// the old path alone, and setting the curve flag is left to the caller.
bool RepeatPreviewDialog::ChooseCurveFile()
{
    FileDialogFilter filters[3] = {};
    const std::pair<const char*, const char*> kinds[] = {{"amp", "amp"}, {"acv", "acv"}, {"*.*", "*"}};
    for (int i = 0; i < 3; ++i) {
        // snprintf cuts an overlong text to the field and still ends it with a zero.
        std::snprintf(filters[i].description, sizeof filters[i].description, "%s", kinds[i].first);
        std::snprintf(filters[i].extension, sizeof filters[i].extension, "%s", kinds[i].second);
    }
    const std::string title = GetPluginString(m_plugin, kCurveDialogTitle);
    std::string chosen;
    if (RunOpenFileDialog(m_dialog, nullptr, chosen, filters, 3, 1, title.c_str()) != 0 || chosen.empty())
        return false;
    m_values.curvePath = UnmarkedText(chosen.c_str());
    return true;
}

// A template because it relies only on the editors having fields of these names. They receive
// copies, so a cancelled editor leaves m_values as it was.
template <class Editor> void RepeatPreviewDialog::PrepareEditor(Editor& dialog) const
{
    dialog.repeat = m_values.repeat;
    dialog.options = m_values.display;
    dialog.docResolution = Resolution();
    dialog.rulerUnits = rulerUnits;
    dialog.resolutionUnit = resolutionUnit;
}

void RepeatPreviewDialog::Notify(jovADMNotifier* notifier)
{
    wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
    // Once m_ended is set, further user changes are ignored here, though the base class still
    // receives them.
    if (item && !m_ended && jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kMake:
            End(kMake);
            break;
        case kCancelItem:
            End(kCancelItem);
            break;
        case kEditRepeat: {
            FinalSizeDialog dialog;
            PrepareEditor(dialog);
            // An answer of 1 means accepted. This editor hands back both the repeat and the
            // display, and changed records that they were replaced.
            if (dialog.Run(m_plugin, kFinalSizeDialogID) == 1) {
                m_values.repeat = dialog.repeat;
                m_values.display = dialog.options;
                ShowRepeat();
                m_values.changed = true;
            }
            break;
        }
        case kEditRapport: {
            RapportDialog dialog;
            // Filled by hand rather than through PrepareEditor, as this editor is given no display
            // options and has a size limit besides.
            dialog.repeat = m_values.repeat;
            dialog.docResolution = Resolution();
            dialog.rulerUnits = rulerUnits;
            dialog.resolutionUnit = resolutionUnit;
            // The limit can only be lowered: the editor's own default holds when maximumDimension
            // is larger.
            dialog.limit = std::min(m_values.maximumDimension, dialog.limit);
            if (dialog.Run(m_plugin, kRapportDialogID) == 1) {
                m_values.repeat = dialog.repeat;
                ShowRapport();
                m_values.changed = true;
            }
            break;
        }
        case kEditDistance: {
            DistanceDialog dialog;
            PrepareEditor(dialog);
            dialog.profileName = m_values.profileName.size() <= 256 ? m_values.profileName : std::string();
            if (dialog.Run(m_plugin, kDistanceDialogID) == 1) {
                // Only the display is taken back. Its gaps enter the pitch, so the repeat counts
                // have to be refreshed along with the distances.
                m_values.display = dialog.options;
                ShowRepeat();
                ShowDistance();
                m_values.changed = true;
            }
            break;
        }
        case kCurve:
            // Turning the curve off keeps its path, so the next click turns it on again without
            // asking. A file is requested only when there is no path, and giving up then leaves
            // the flag off.
            if (m_values.curve)
                m_values.curve = false;
            else if (!m_values.curvePath.empty())
                m_values.curve = true;
            else if (ChooseCurveFile()) {
                m_values.curve = true;
                ShowCurve();
            }
            ShowCurveFlag();
            break;
        case kChangeCurve:
            // Choosing a new file also turns the curve on; cancelling changes neither path nor
            // flag.
            if (ChooseCurveFile()) {
                m_values.curve = true;
                ShowCurve();
            }
            ShowCurveFlag();
            break;
        case kDetect: {
            // The detector works on a copy, and only the drop and its direction are taken over on
            // success. Whatever else it writes into the copy is discarded.
            VRapport detected = m_values.repeat;
            if (m_values.detect && m_values.detect(detected)) {
                m_values.repeat.offsetNum = detected.offsetNum;
                m_values.repeat.offsetDen = detected.offsetDen;
                m_values.repeat.tileType = detected.tileType;
                ShowRapport();
                m_values.changed = true;
            }
            break;
        }
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

// Both panes were handed to Keep, so the pointers are only forgotten here, not deleted.
void RepeatPreviewDialog::OnDestroy()
{
    m_curvePane = nullptr;
    m_detectPane = nullptr;
    RepeatFamilyDialog::OnDestroy();
}

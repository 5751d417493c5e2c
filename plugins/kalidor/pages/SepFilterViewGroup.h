#pragma once
// What the pages of the filter editor share. A page is a group of dialog items of the main
// dialog: a hidden frame item that stands for the page's extent, the panes the page
// creates (and owns), and captions and unit labels it only moves and shows. The options
// tab moves a page under its strip with MoveTo and switches it with Show and Hide; the
// page keeps the resource's layout relative to its frame wherever it is put.
//
// A page renumbers its panes' outgoing codes to codes of its own, so that the listeners
// of one page never take another page's curve or read-out for theirs, and carries out
// the entries of its page menu (18201 from the tab menu button).

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GroupPane.h"
#include "framework/panes/PaneMessages.h"
#include "libs/geometric/CCurveBezier.h"
#include "libs/utilities/gui/NDrawerState.h"

#include <cstdint>
#include <vector>

class BaseADMDialog;
class CurvePane;
class EditTextIntValuePane;
class ItemADMPane;
class StaticTextIntValuePane;
class wxControl;
struct THistogramHSLB;

// What the main run hands the curve pages: the image's histograms and the padlock pictures
// of the bars under the curves (both borrowed).
struct SepFilterPageData
{
    const THistogramHSLB* histograms = nullptr;
    NNativeBitmap padlockClosed = nullptr;
    NNativeBitmap padlockOpen = nullptr;

    // The count that heads the histograms and each table (null without histograms: the
    // curves then draw a grid).
    int32_t Count() const;
    const double* Hue() const;
    const double* Lightness() const;
    const double* Brightness() const;
    const double* Saturation() const;
};

class SepFilterViewGroup : public GroupPane
{
public:
    // Read-out units of the dialog manager.
    static constexpr int32_t kPercent = 6;
    static constexpr int32_t kDegrees = 7;
    // Table entries a curve preset rebuilds: the hue curves wrap round one entry more.
    static constexpr int32_t kHueTableEntries = CCurveBezier::kTableSize;
    static constexpr int32_t kToneTableEntries = 256;

    // A tone curve over its ramp bar, with the curve's caption, input read-out, output
    // caption and output read-out, and the first of the curve's three codes.
    struct ToneRow
    {
        int32_t curve, bar, caption, input, outputCaption, output, codes;
    };

    // The frame item is hidden at once and never shown again.
    SepFilterViewGroup(BaseADMDialog* dialog, int32_t frameID);
    ~SepFilterViewGroup() override;

    // Pages are made once by the main dialog; they are not copied.
    ItemPane* Clone() override;
    // The frame item's move decides the offset every pane and plain item takes.
    void MoveTo(int32_t h, int32_t v) override;
    // Pages keep their size.
    void ResizeBy(int32_t dw, int32_t dh) override;
    void SizeTo(int32_t width, int32_t height) override;
    // 18201 runs a page menu entry; 18101 and 18102 move and resize; nothing else is taken.
    void ListenToMessage(int32_t message, void* parameter) override;
    // An entry of the page menu; entries without a command do nothing.
    virtual void RunMenuEntry(int32_t entry);

    wxControl* Item(int32_t id) const;
    int32_t GetFrameID() const { return m_frameID; }

    // A page menu's curve preset on a curve pane of the filter editor: one undo step on the
    // filter's separation when the curve changes (none otherwise); a free-hand curve goes
    // back to points first; tableEntries > 0 rebuilds the curve's table over that many
    // entries. Without a curve only the redraw and the curve-changed code remain, so the
    // preview is asked again either way.
    template <class Pane>
    static void RunCurvePreset(Pane* pane, int32_t preset, int32_t presetValue, int32_t tableEntries,
                               bool leaveFreeHand);
    // The hue a hue curve pane reports (-128..126, -129 for no marker) as the 0..254 a
    // preset takes: a negative hue goes round once.
    static int32_t PresetHue(int32_t reportedHue);
    // The curve's table rebuilt from its points over the filters' range.
    static void RebuildTable(CCurveBezier& curve, int32_t entries);

protected:
    template <class Curve, class Bar>
    Curve* AddToneRow(const ToneRow& row, const double* histogram, const SepFilterPageData& data, Bar*& bar)
    {
        auto* curve = Own(new Curve(Item(row.curve), data.Count(), histogram));
        bar = Own(new Bar(Item(row.bar), data.padlockClosed, data.padlockOpen));
        WireCurve(curve, row.codes, row.input, row.output, kPercent);
        AddCaption(row.caption);
        AddCaption(row.outputCaption);
        return curve;
    }

    // The group owns the pane from now on; it is moved, shown and hidden with the page.
    template <class Pane> Pane* Own(Pane* pane)
    {
        AddPane(pane);
        m_owned.push_back(pane);
        return pane;
    }
    // A curve's three outgoing codes (curve changed, input and output read-out) become
    // first, first + 1 and first + 2.
    static void RenumberCurve(CurvePane* curve, int32_t firstCode);
    // A read-out of the curve's input (the curve's first code + 1) or output (+ 2) in
    // the units given, always shown.
    StaticTextIntValuePane* AddReadout(int32_t id, CurvePane* curve, int32_t code, int32_t units);
    // A curve of the page with its two read-outs: the curve's codes become firstCode and
    // the two after it, the input read-out shows inputUnits, the output one percent.
    void WireCurve(CurvePane* curve, int32_t firstCode, int32_t inputID, int32_t outputID,
                   int32_t inputUnits);
    // A plain number field in the range that answers and reports code in place of 18053.
    EditTextIntValuePane* AddNumberField(int32_t id, int32_t minimum, int32_t maximum, int32_t code);
    // Captions are right-justified; unit labels keep their own justification.
    void AddCaption(int32_t id);
    void AddUnitLabel(int32_t id);
    // Each hears the other.
    static void Pair(ItemPane* a, ItemPane* b);
    // A page popup back to its first entry, chosen as the user would (the popup writes
    // the filter and records its own undo state when that changes it), then redrawn.
    static void ResetPopup(ItemADMPane* popup);

private:
    BaseADMDialog* m_dialog;
    int32_t m_frameID;
    std::vector<ItemPane*> m_owned;
};

template <class Pane>
void SepFilterViewGroup::RunCurvePreset(Pane* pane, int32_t preset, int32_t presetValue, int32_t tableEntries,
                                        bool leaveFreeHand)
{
    if (CCurveBezier* curve = pane->GetCurve()) {
        // The pane's own undo forwarders: the separation that owns the bound filter. A state
        // that could not be saved is not dropped below: that would drop an earlier step.
        const bool saved = pane->BeginChange(false) == 0;
        const CCurveBezier before(*curve);
        if (leaveFreeHand && curve->GetMode() == 1)
            curve->SetMode(0);
        CurvePresetParameters parameters;
        parameters.p0 = presetValue;
        curve->SetPreset(preset, parameters);
        if (tableEntries > 0)
            RebuildTable(*curve, tableEntries);
        // The table is derived from the points and not kept with the separation: a
        // preset that leaves points and mode as they were is no change.
        if (curve->CList::IsEqual(before) && curve->GetMode() == before.GetMode()) {
            if (saved)
                pane->CancelChange();
        } else {
            pane->CommitChange();
        }
    }
    if (wxControl* item = pane->GetItem())
        sADMItem.Invalidate(item);
    pane->BroadcastCurve();
}

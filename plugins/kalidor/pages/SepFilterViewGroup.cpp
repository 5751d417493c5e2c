/*
 * Carries a page from construction through moves and menu messages to teardown. Page constructors
 * find dialog items by id, hand their panes to Own and register captions by id; MoveTo later
 * shifts both groups by the offset the frame took. Wiring a curve gives it and its two read-outs
 * matching message codes, so each value it sends lands in the right read-out. The histogram
 * accessors answer null or 0 when there are no histograms.
 */
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

#include "framework/filters/THistogramHSLB.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/CurvePane.h"
#include "framework/panes/EditTextIntValuePane.h"
#include "framework/panes/ItemADMPane.h"
#include "framework/panes/StaticTextIntValuePane.h"
#include "libs/adm/ADMTypes.h"
#include "plugins/kalidor/KalidorMessages.h"

#include <algorithm>

int32_t SepFilterPageData::Count() const
{
    return histograms ? histograms->count : 0;
}

const double* SepFilterPageData::Hue() const
{
    return histograms ? histograms->hue : nullptr;
}

const double* SepFilterPageData::Lightness() const
{
    return histograms ? histograms->lightness : nullptr;
}

const double* SepFilterPageData::Brightness() const
{
    return histograms ? histograms->brightness : nullptr;
}

const double* SepFilterPageData::Saturation() const
{
    return histograms ? histograms->saturation : nullptr;
}

SepFilterViewGroup::SepFilterViewGroup(BaseADMDialog* dialog, int32_t frameID)
    : GroupPane(dialog, frameID), m_dialog(dialog), m_frameID(frameID)
{
}

// Deletes just the panes given to Own; plain items known by id are left alone.
SepFilterViewGroup::~SepFilterViewGroup()
{
    // Last made, first gone: a field goes before the slider it hears.
    for (auto pane = m_owned.rbegin(); pane != m_owned.rend(); ++pane)
        delete *pane;
}

ItemPane* SepFilterViewGroup::Clone()
{
    return nullptr;
}

// Null when the page has no dialog; MoveTo then finds no frame and does nothing.
wxControl* SepFilterViewGroup::Item(int32_t id) const
{
    wxDialog* dialog = m_dialog ? m_dialog->GetDialog() : nullptr;
    return dialog ? sADMDialog.GetItem(dialog, id) : nullptr;
}

void SepFilterViewGroup::MoveTo(int32_t h, int32_t v)
{
    wxControl* frame = Item(m_frameID);
    if (!frame)
        return;
    // The offset is measured, not taken from h and v. A frame at left 20 that lands at 100 gives
    // dh 80, and a caption at 35 then goes to 115.
    _t_ADMRect before{};
    sADMItem.GetBoundsRect(frame, &before);
    sADMItem.Move(frame, h, v);
    _t_ADMRect after{};
    sADMItem.GetBoundsRect(frame, &after);
    // The rest follows the move the frame actually made.
    const int32_t dh = after.left - before.left, dv = after.top - before.top;
    if (dh == 0 && dv == 0)
        return;
    for (int32_t i = 0; i < CountPanes(); ++i)
        if (ItemPane* pane = GetPane(i))
            pane->MoveBy(dh, dv);
    for (int32_t i = 0; i < CountItemIDs(); ++i) {
        const int32_t id = GetItemID(i);
        // The frame has moved already, so shifting it here would apply the offset twice. Ids
        // without an item are skipped.
        wxControl* item = id == m_frameID ? nullptr : Item(id);
        if (!item)
            continue;
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        sADMItem.Move(item, r.left + dh, r.top + dv);
    }
}

void SepFilterViewGroup::ResizeBy(int32_t, int32_t) {}

void SepFilterViewGroup::SizeTo(int32_t, int32_t) {}

void SepFilterViewGroup::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kPaneEntryChosen) {
        // A page menu message without a parameter is still consumed, but runs no entry.
        if (parameter)
            RunMenuEntry(*static_cast<const int32_t*>(parameter));
        return;
    }
    // ItemPane is named directly, so any message handling in GroupPane is bypassed.
    ItemPane::ListenToMessage(message, parameter);
}

void SepFilterViewGroup::RunMenuEntry(int32_t) {}

int32_t SepFilterViewGroup::PresetHue(int32_t reportedHue)
{
    // -128 becomes 127 and -1 becomes 254, while 0 to 126 stay, so the reported hues fill 0..254
    // without overlap.
    return reportedHue < 0 ? reportedHue + 255 : reportedHue;
}

void SepFilterViewGroup::RebuildTable(CCurveBezier& curve, int32_t entries)
{
    // Over the range the filters read their curves in (positions 0..256, values in
    // percent): the table then holds what the filter will compute from the points.
    CurveSample out[CCurveBezier::kTableSize] = {};
    // The samples in out are dropped; the call is made for the table it leaves in the curve. The
    // minimum keeps entries within the buffer.
    curve.RasterPoints(out, std::min(entries, CCurveBezier::kTableSize), true, VRect{0, 0, 256, 100}, 1.0f,
                       1.0f);
}

void SepFilterViewGroup::RenumberCurve(CurvePane* curve, int32_t firstCode)
{
    // With firstCode 16401 the curve sends its change as 16401, its input as 16402 and its output
    // as 16403.
    curve->ChangeMessage(kPaneCurve, firstCode);
    curve->ChangeMessage(kPaneCurveInput, firstCode + 1);
    curve->ChangeMessage(kPaneCurveOutput, firstCode + 2);
}

StaticTextIntValuePane* SepFilterViewGroup::AddReadout(int32_t id, CurvePane* curve, int32_t code,
                                                       int32_t units)
{
    auto* readout = Own(new StaticTextIntValuePane(Item(id), ADMFont(2), ADMJustify(0), false, nullptr));
    // The read-out takes this code as its set-value message, so it must equal the one the curve
    // sends for that value.
    readout->ChangeMessage(kPaneSetValueQuietly, code);
    readout->SetUnits(units);
    curve->AddListener(readout);
    return readout;
}

void SepFilterViewGroup::WireCurve(CurvePane* curve, int32_t firstCode, int32_t inputID, int32_t outputID,
                                   int32_t inputUnits)
{
    // One firstCode feeds the renumbering and both read-outs; changing it in one place alone would
    // leave a read-out deaf.
    RenumberCurve(curve, firstCode);
    AddReadout(inputID, curve, firstCode + 1, inputUnits);
    AddReadout(outputID, curve, firstCode + 2, kPercent);
}

EditTextIntValuePane* SepFilterViewGroup::AddNumberField(int32_t id, int32_t minimum, int32_t maximum,
                                                         int32_t code)
{
    auto* field = Own(new EditTextIntValuePane(Item(id), nullptr));
    field->ChangeMessage(kPaneValueChanged, code);
    sADMItem.SetMinIntValue(field->GetItem(), minimum);
    sADMItem.SetMaxIntValue(field->GetItem(), maximum);
    return field;
}

void SepFilterViewGroup::AddCaption(int32_t id)
{
    if (wxControl* item = Item(id))
        sADMItem.SetJustify(item, ADMJustify(2));
    // The id is registered even when the item is missing; MoveTo passes over it then.
    AddItemID(id);
}

void SepFilterViewGroup::AddUnitLabel(int32_t id)
{
    AddItemID(id);
}

void SepFilterViewGroup::ResetPopup(ItemADMPane* popup)
{
    // The message carries the address of this local, so the popup has to read it before the call
    // returns.
    int32_t first = 0;
    popup->ListenToMessage(kPaneSelectEntryQuietly, &first);
    sADMItem.Invalidate(popup->GetItem());
}

void SepFilterViewGroup::Pair(ItemPane* a, ItemPane* b)
{
    a->AddListener(b);
    b->AddListener(a);
}

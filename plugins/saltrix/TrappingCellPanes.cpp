/*
 * Implements the live controls of one cell of the trapping matrix and the pane that paints a whole
 * row of cells as a still picture of them. SetElement points a control at the element it edits; a
 * user's change is written into that element and broadcast as kElementChanged, on which the other
 * controls and the row read it again. The fill menu copies one element's settings along its row or
 * column and broadcasts the wider kItemChanged or kSetChanged. Sizes are kept in whole pixels and
 * converted only for showing and typing. The panes hold plain pointers to the set and its
 * elements, which must outlive their use here.
 */
#include "plugins/saltrix/TrappingCellPanes.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/ADMNumberText.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/LengthUnits.h"
#include "plugins/saltrix/CTrapping.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace msg = trapping_messages;

namespace {

// The hardness text and slider show a unit.
constexpr ADMUnits kPercentUnits = ADMUnits(6);

// Called by the hardness slider, the hardness text and the shape and method buttons. The size
// field and the fill menu do not call it, so a size can still be entered in a cell whose size is
// 0.
void ShowForSize(wxControl* item, const CTrappingItemElement& element)
{
    sADMItem.Show(item, element.GetSize() != 0 ? 1 : 0);
}

// A name as a 256-byte buffer holds it.
template <class Named> std::string NameOf(const Named& named)
{
    char name[256] = {};
    named.GetName(name, int32_t(sizeof name));
    return name;
}

// Copies the four settings but not the channel or the owner, so the target keeps its place in the
// matrix. Copying an element onto itself just writes back its own values.
void CopySettings(const CTrappingItemElement& from, CTrappingItemElement& to)
{
    to.SetSize(from.GetSize());
    to.SetHardness(from.GetHardness());
    to.SetShape(from.GetShape());
    to.SetMethod(from.GetMethod());
}

// A 1-pixel frame in panel colour 11 on the item's local rectangle and, with a colour,
// the rectangle inside it filled.
void DrawFramed(NDrawer* drawer, wxControl* item, const _t_ADMRGBColor* fill)
{
    if (!drawer || !sADMItem.IsVisible(item))
        return;
    jovADMDrawerSuite5 draw;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    draw.SetRGBColor(drawer, GetPanelColor(11));
    draw.DrawRect(drawer, &local, 1.0f, 0);
    if (!fill)
        return;
    // One pixel smaller on each side, so the fill does not paint over the frame.
    const _t_ADMRect inside{local.left + 1, local.top + 1, local.right - 1, local.bottom - 1};
    draw.SetRGBColor(drawer, fill);
    draw.FillRect(drawer, &inside);
}

// The messages the fill menu sends after copying settings. kElementChanged is not among them,
// because the size field must not reread on it; panes that need it test for it separately.
bool RereadsElement(int32_t message)
{
    return message == msg::kSetChanged || message == msg::kItemChanged;
}

} // namespace

ChannelColorPane::ChannelColorPane(wxControl* item) : ItemADMPane(item, nullptr) {}

void ChannelColorPane::SetColor(const _t_ADMRGBColor& color)
{
    m_color = color;
    UpdateAndInvalidate();
}

void ChannelColorPane::Draw(NDrawer* drawer)
{
    DrawFramed(drawer, m_item, &m_color);
}

UserFramePane::UserFramePane(wxControl* item) : ItemADMPane(item, nullptr) {}

void UserFramePane::SetState(int32_t state)
{
    m_state = state;
    UpdateAndInvalidate();
}

// States 0 and -1 draw the frame alone; any other state is used as the panel colour number of the
// fill.
void UserFramePane::Draw(NDrawer* drawer)
{
    DrawFramed(drawer, m_item, m_state == 0 || m_state == -1 ? nullptr : GetPanelColor(m_state));
}

ChannelSizeETextPane::ChannelSizeETextPane(wxControl* item, int32_t units, double resolution)
    : ItemADMPane(item, nullptr), m_units(units), m_resolution(resolution)
{
    sADMItem.ShowUnits(m_item, 0);
}

double ChannelSizeETextPane::ToUnits(double pixels, int32_t units) const
{
    return ConvertUnitValue(pixels, m_resolution, 0.0, kLengthPixels, units);
}

// The limits are set in the unit being shown, so this has to run again after each change of
// m_units and before a value in the new unit is set.
void ChannelSizeETextPane::SetLimits()
{
    sADMItem.SetMinFloatValue(m_item, 0.0f);
    sADMItem.SetMaxFloatValue(m_item, float(ToUnits(kLargestSize, m_units)));
}

// Also serves to reread the same element after a change. With null the field keeps its last number
// and is only redrawn.
void ChannelSizeETextPane::SetElement(CTrappingItemElement* element)
{
    m_element = element;
    if (m_element) {
        sADMItem.ShowUnits(m_item, 0);
        SetLimits();
        sADMItem.SetFloatValue(m_item, float(ToUnits(m_element->GetSize(), m_units)));
    }
    UpdateAndInvalidate();
}

void ChannelSizeETextPane::Notify(jovADMNotifier* notifier)
{
    if (m_element && IsUserChanged(notifier)) {
        const double typed = sADMItem.GetFloatValue(m_item);
        // What was typed is in the shown unit, while the element stores whole pixels.
        const double pixels = ConvertUnitValue(typed, m_resolution, 0.0, m_units, kLengthPixels);
        // The field keeps no limits of its own: what lies past one is stored and shown as it.
        const int32_t size = int32_t(std::clamp(std::lround(pixels), 0L, long(kLargestSize)));
        // Compares with the rounded value before clamping, so only a number past a limit is
        // rewritten. With pixels shown, -3 becomes 0 and the field is set to 0, while 2.4 is
        // stored as 2 and the field is left alone.
        if (size != std::lround(pixels))
            sADMItem.SetFloatValue(m_item, float(ToUnits(size, m_units)));
        // Tests the stored pixels rather than the typed text, so an entry that rounds to the
        // present size sends no message.
        if (size != m_element->GetSize()) {
            m_element->SetSize(size);
            BroadcastQuietly(msg::kElementChanged, m_element);
        }
    }
    ItemADMPane::Notify(notifier);
}

void ChannelSizeETextPane::ListenToMessage(int32_t message, void* parameter)
{
    if (RereadsElement(message)) {
        SetElement(m_element);
        return;
    }
    // The parameter points to the new unit. The number in the field is converted, not the
    // element's size, so this also works while no element is set.
    if (message == msg::kSizeUnitChanged && parameter) {
        const int32_t units = *static_cast<const int32_t*>(parameter);
        // The new unit's limits first: the old ones would clamp the converted value (a
        // size shown in cm, back in pixels, is ten times past the cm maximum).
        const double value = sADMItem.GetFloatValue(m_item);
        // The number just read is still in the old unit, but SetLimits works from m_units, so the
        // old unit is kept aside for the conversion below.
        const int32_t from = m_units;
        m_units = units;
        SetLimits();
        sADMItem.SetFloatValue(m_item, float(ConvertUnitValue(value, m_resolution, 0.0, from, units)));
        return;
    }
    ItemADMPane::ListenToMessage(message, parameter);
}

ChannelHardnessSliderPane::ChannelHardnessSliderPane(wxControl* item) : SliderPane(item, nullptr)
{
    sADMItem.SetMinIntValue(m_item, 0);
    sADMItem.SetMaxIntValue(m_item, 100);
}

// Besides setting the slider, this broadcasts the hardness, because the text pane does not read
// the number from the element itself.
void ChannelHardnessSliderPane::SetElement(CTrappingItemElement* element)
{
    m_element = element;
    if (m_element) {
        sADMItem.SetUnits(m_item, kPercentUnits);
        sADMItem.ShowUnits(m_item, 1);
        int32_t hardness = m_element->GetHardness();
        sADMItem.SetIntValue(m_item, hardness);
        ShowForSize(m_item, *m_element);
        // The message carries the address of a local variable, so a receiver must copy the number
        // while it handles the message and not keep the pointer.
        BroadcastQuietly(msg::kHardnessValue, &hardness);
    }
    UpdateAndInvalidate();
}

void ChannelHardnessSliderPane::Notify(jovADMNotifier* notifier)
{
    int32_t value = sADMItem.GetIntValue(m_item);
    // While the slider is being dragged only the number is sent out for the text. The element
    // changes, and kElementChanged follows, once the final change arrives.
    if (jovADMNotifierSuite2().IsNotifierType(notifier, kADMIntermediateChangedNotifier)) {
        BroadcastQuietly(msg::kHardnessValue, &value);
        return;
    }
    if (IsUserChanged(notifier)) {
        if (m_element && value != m_element->GetHardness()) {
            m_element->SetHardness(value);
            BroadcastQuietly(msg::kElementChanged, m_element);
        }
        // Sent even if the hardness is the same as before, so the text ends on the slider's final
        // value.
        BroadcastQuietly(msg::kHardnessValue, &value);
    }
}

void ChannelHardnessSliderPane::ListenToMessage(int32_t message, void* parameter)
{
    // kElementChanged counts here too, since a size changed to or from 0 in the size field has to
    // hide or show the slider.
    if (RereadsElement(message) || message == msg::kElementChanged) {
        SetElement(m_element);
        return;
    }
    SliderPane::ListenToMessage(message, parameter);
}

ChannelHardnessSTextPane::ChannelHardnessSTextPane(wxControl* item)
    : StaticTextPane(item, ADMFont(0), ADMJustify(2), false, nullptr)
{
}

// Settles only whether the text is visible. The number comes separately with kHardnessValue, which
// the slider sends when it is given an element or moved.
void ChannelHardnessSTextPane::SetElement(CTrappingItemElement* element)
{
    m_element = element;
    if (m_element)
        ShowForSize(m_item, *m_element);
    UpdateAndInvalidate();
}

void ChannelHardnessSTextPane::ListenToMessage(int32_t message, void* parameter)
{
    if (RereadsElement(message) || message == msg::kElementChanged) {
        SetElement(m_element);
        return;
    }
    if (message == msg::kHardnessValue && parameter) {
        sADMItem.SetText(m_item, std::to_string(*static_cast<const int32_t*>(parameter)).c_str());
        UpdateAndInvalidate();
        return;
    }
    StaticTextPane::ListenToMessage(message, parameter);
}

// The three pictures are consecutive resources for the normal, pressed and disabled button; the
// offset moves all three to another set.
ChannelFillMenuButtonPane::ChannelFillMenuButtonPane(wxControl* item, SPPlugin* plugin, int32_t pictureOffset)
    : PictureMenuButtonPane(item, kPicture + pictureOffset, kPicture + 1 + pictureOffset,
                            kPicture + 2 + pictureOffset, nullptr, true, false),
      m_plugin(plugin)
{
}

// The row's name goes before its text and the column's name after its own. With owner "Cyan",
// element "Black" and the texts "row" and "column" the entries are 'Cyan' row and column 'Black';
// without an element or owner they are "... row" and "column ...".
std::pair<std::string, std::string> ChannelFillMenuButtonPane::MenuTexts(const CTrappingItemElement* element,
                                                                         const std::string& alongRow,
                                                                         const std::string& alongColumn)
{
    if (!element || !element->GetOwner())
        return {"... " + alongRow, alongColumn + " ..."};
    return {"'" + NameOf(*element->GetOwner()) + "' " + alongRow,
            alongColumn + " '" + NameOf(*element) + "'"};
}

void ChannelFillMenuButtonPane::SetElement(CTrappingItemElement* element)
{
    m_element = element;
    BuildMenu();
}

// Rebuilt for each element because the entries contain its names; without the clearing the old
// entries would stay in front. The numbers 0 and 1 given here are the ones ChooseEntry tests.
void ChannelFillMenuButtonPane::BuildMenu()
{
    ClearPopupEntries(m_item);
    const auto [row, column] = MenuTexts(m_element, GetPluginString(m_plugin, kAlongRowText),
                                         GetPluginString(m_plugin, kAlongColumnText));
    AppendPopupEntryText(m_item, row.c_str(), 0, nullptr, 0);
    AppendPopupEntryText(m_item, column.c_str(), 1, nullptr, 0);
}

// Entry 0 copies this element's settings to its whole row, entry 1 to the elements of the same
// channel in the rows of the set. Without an element that has an owner there is nothing to copy
// from and the choice is ignored.
void ChannelFillMenuButtonPane::ChooseEntry(int32_t entry)
{
    CTrappingItem* row = m_element ? m_element->GetOwner() : nullptr;
    if (!row)
        return;
    if (entry == 0) {
        for (int32_t i = 0; i < row->GetElementCount(); ++i)
            if (CTrappingItemElement* other = row->GetElement(i))
                CopySettings(*m_element, *other);
        BroadcastQuietly(msg::kItemChanged, row);
        return;
    }
    CTrapping* set = row->GetOwner();
    if (entry != 1 || !set)
        return;
    for (int32_t i = 0; i < set->GetItemCount(); ++i) {
        CTrappingItem* item = set->GetItem(i);
        if (!item)
            continue;
        for (int32_t j = 0; j < item->GetElementCount(); ++j) {
            CTrappingItemElement* other = item->GetElement(j);
            // Matched by channel, not by index: a row has no element for its own channel, so a
            // column's index differs between rows. Column 2 is index 1 in row 0 but index 2 in row
            // 3.
            if (other && other->GetChannel() == m_element->GetChannel())
                CopySettings(*m_element, *other);
        }
        BroadcastQuietly(msg::kSetChanged, set);
    }
}

void ChannelFillMenuButtonPane::ListenToMessage(int32_t message, void* parameter)
{
    if (RereadsElement(message)) {
        SetElement(m_element);
        return;
    }
    PictureMenuButtonPane::ListenToMessage(message, parameter);
}

namespace {

// Normal pictures in the order of the stored values, shapes counting from 1 and methods from 0.
// The buttons and the painted row both use these tables, so a cell looks the same with and without
// its live controls.
constexpr int32_t kShapePictures[] = {16110, 16115};
constexpr int32_t kMethodPictures[] = {16120, 16125, 16130};

} // namespace

ChannelChoiceMenuButtonPane::ChannelChoiceMenuButtonPane(wxControl* item, Choices choices,
                                                         int32_t pictureOffset)
    : PictureMenuButtonPane(item, 0, 0, 0, nullptr, true, false), m_choices(choices), m_offset(pictureOffset)
{
    // Possible in the base constructor because BuildMenu reads only m_choices. ValueOf and Store
    // of the derived class cannot be reached yet, so pictures and check mark wait for SetElement.
    BuildMenu();
}

void ChannelChoiceMenuButtonPane::BuildMenu()
{
    ClearPopupEntries(m_item);
    for (int32_t entry = 0; entry < m_choices.entryCount; ++entry)
        InsertPopupEntryFromResource(m_item, m_choices.firstText + entry, entry, nullptr, 0);
    // The new entries carry no check mark, so there is none to remove at the next SetElement.
    m_checked = -1;
}

// A negative entry means none, which lets callers pass m_checked without testing it. Checking also
// selects the entry; unchecking leaves the selection alone.
void ChannelChoiceMenuButtonPane::CheckEntry(int32_t entry, bool check)
{
    if (entry < 0)
        return;
    jovADMList* list = sADMItem.GetList(m_item);
    jovADMEntry* item = list ? jovADMListSuite().IndexEntry(list, entry) : nullptr;
    if (!item)
        return;
    jovADMEntrySuite entries;
    entries.Check(item, check ? 1 : 0);
    if (check)
        entries.Select(item, 1);
}

void ChannelChoiceMenuButtonPane::UpdatePictures()
{
    if (!m_element)
        return;
    // Turns the stored value into a menu index. Shape 2, with values starting at 1, gives entry 1
    // and picture 16115, so pressed is 16116 and disabled 16117 before the offset. A value outside
    // the menu leaves the previous pictures in place.
    const int32_t entry = ValueOf(*m_element) - m_choices.firstValue;
    if (entry >= 0 && entry < m_choices.entryCount) {
        m_normalPicture = m_choices.pictures[entry] + m_offset;
        m_pressedPicture = m_normalPicture + 1;
        m_disabledPicture = m_normalPicture + 2;
    }
    UpdateAndInvalidate();
}

void ChannelChoiceMenuButtonPane::SetElement(CTrappingItemElement* element)
{
    m_element = element;
    if (!m_element)
        return;
    // The old mark has to go first, while m_checked still names it; otherwise two entries would
    // show as checked.
    CheckEntry(m_checked, false);
    const int32_t entry = ValueOf(*m_element) - m_choices.firstValue;
    m_checked = entry >= 0 && entry < m_choices.entryCount ? entry : -1;
    CheckEntry(m_checked, true);
    UpdatePictures();
    ShowForSize(m_item, *m_element);
}

// Stores the value, then brings the check mark and pictures up to date before broadcasting. If the
// message comes back to this button, SetElement finds the same value and changes nothing more.
void ChannelChoiceMenuButtonPane::ChooseEntry(int32_t entry)
{
    if (!m_element || entry < 0 || entry >= m_choices.entryCount)
        return;
    Store(*m_element, m_choices.firstValue + entry);
    CheckEntry(m_checked, false);
    m_checked = entry;
    CheckEntry(m_checked, true);
    UpdatePictures();
    BroadcastQuietly(msg::kElementChanged, m_element);
}

void ChannelChoiceMenuButtonPane::ListenToMessage(int32_t message, void* parameter)
{
    if (RereadsElement(message) || message == msg::kElementChanged) {
        SetElement(m_element);
        return;
    }
    PictureMenuButtonPane::ListenToMessage(message, parameter);
}

// Two entries with texts from 16111 on, standing for the stored values 1 and 2.
ChannelShapeMenuButtonPane::ChannelShapeMenuButtonPane(wxControl* item, int32_t pictureOffset)
    : ChannelChoiceMenuButtonPane(item, {16111, 2, 1, kShapePictures}, pictureOffset)
{
}

int32_t ChannelShapeMenuButtonPane::ValueOf(const CTrappingItemElement& element) const
{
    return element.GetShape();
}

void ChannelShapeMenuButtonPane::Store(CTrappingItemElement& element, int32_t value) const
{
    element.SetShape(value);
}

// Three entries with texts from 16121 on, standing for the stored values 0 to 2.
ChannelMethodMenuButtonPane::ChannelMethodMenuButtonPane(wxControl* item, int32_t pictureOffset)
    : ChannelChoiceMenuButtonPane(item, {16121, 3, 0, kMethodPictures}, pictureOffset)
{
}

int32_t ChannelMethodMenuButtonPane::ValueOf(const CTrappingItemElement& element) const
{
    return element.GetMethod();
}

void ChannelMethodMenuButtonPane::Store(CTrappingItemElement& element, int32_t value) const
{
    element.SetMethod(int16_t(value));
}

namespace {

// The layout gives its rectangles for column 0; moving them sideways by a multiple of the column
// step places them in another cell.
_t_ADMRect Shifted(const _t_ADMRect& r, int32_t dh)
{
    return {r.left + dh, r.top, r.right + dh, r.bottom};
}

} // namespace

TrappingMatrixRowPane::TrappingMatrixRowPane(wxControl* item, CTrapping* set, int32_t row, int32_t columns,
                                             const Layout& layout, int32_t units, double resolution,
                                             int32_t pictureOffset)
    : ItemADMPane(item, nullptr), m_set(set), m_row(row), m_columns(columns), m_layout(layout),
      m_units(units), m_resolution(resolution), m_pictureOffset(pictureOffset)
{
}

// The covered column is the one under the live controls. Draw leaves its contents out, so a change
// needs a redraw of both the cell uncovered and the one now covered.
void TrappingMatrixRowPane::SetCovered(int32_t column)
{
    if (column == m_covered)
        return;
    m_covered = column;
    UpdateAndInvalidate();
}

// Maps a matrix column to an element index, skipping the diagonal, where a channel would meet
// itself. In row 2, columns 0 and 1 are indexes 0 and 1, column 2 has no element and column 3 is
// index 2. Null also covers columns outside the matrix and rows or elements the set lacks.
CTrappingItemElement* TrappingMatrixRowPane::ElementAt(int32_t column) const
{
    if (!m_set || column < 0 || column >= m_columns || column == m_row)
        return nullptr;
    CTrappingItem* item = m_set->GetItem(m_row);
    const int32_t index = column < m_row ? column : column - 1;
    return item && index < item->GetElementCount() ? item->GetElement(index) : nullptr;
}

// Gives the panel colour number of the cell's background: 18 on the diagonal, 1 elsewhere in the
// row, 0 outside it.
int32_t TrappingMatrixRowPane::CellState(int32_t column) const
{
    if (column < 0 || column >= m_columns)
        return 0;
    return column == m_row ? 18 : 1;
}

int32_t TrappingMatrixRowPane::ColumnAt(int32_t h) const
{
    // Integer division rounds towards zero, so without this test a point just left of the row
    // would count as column 0. A step of 0 would divide by zero.
    if (h < 0 || m_layout.columnStep <= 0)
        return -1;
    // With a step of 50, h 120 gives column 2. Space between a cell's frame and the next step
    // counts with the cell to its left.
    const int32_t column = h / m_layout.columnStep;
    return column < m_columns ? column : -1;
}

std::string TrappingMatrixRowPane::SizeText(int32_t column) const
{
    const CTrappingItemElement* element = ElementAt(column);
    if (!element)
        return {};
    const double shown = ConvertUnitValue(element->GetSize(), m_resolution, 0.0, kLengthPixels, m_units);
    return FormatNumberText(shown, m_layout.sizePrecision, false).utf8_string();
}

// Empty for a size of 0, whereas SizeText still gives the 0, matching the live controls, of which
// only the size field and fill button remain.
std::string TrappingMatrixRowPane::HardnessText(int32_t column) const
{
    const CTrappingItemElement* element = ElementAt(column);
    if (!element || element->GetSize() == 0)
        return {};
    return std::to_string(element->GetHardness()) + "%";
}

// Paints frame and background for each column first, then the contents of cells that have an
// element and are not covered. The contents imitate the live controls at the same layout
// rectangles, so moving the controls to another cell does not change the row's look.
void TrappingMatrixRowPane::Draw(NDrawer* drawer)
{
    if (!drawer || !sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 draw;
    SPPlugin* plugin = sADMItem.GetPluginRef(m_item);
    const _t_ADMRGBColor white{65535, 65535, 65535};
    const _t_ADMRGBColor black{0, 0, 0};
    draw.SetFont(drawer, ADMFont(2));
    for (int32_t column = 0; column < m_columns; ++column) {
        const int32_t dh = column * m_layout.columnStep;
        const _t_ADMRect frame{dh, 0, dh + m_layout.frameWidth, m_layout.frameHeight};
        draw.SetRGBColor(drawer, GetPanelColor(11));
        draw.DrawRect(drawer, &frame, 1.0f, 0);
        const _t_ADMRect inside{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
        draw.SetRGBColor(drawer, GetPanelColor(CellState(column)));
        draw.FillRect(drawer, &inside);
        const CTrappingItemElement* element = ElementAt(column);
        // The live controls stand over the covered cell.
        if (!element || column == m_covered)
            continue;

        const _t_ADMRect size = Shifted(m_layout.size, dh);
        draw.SetRGBColor(drawer, &white);
        draw.FillRect(drawer, &size);
        draw.DrawSunkenRect(drawer, &size);
        const _t_ADMRect sizeText{size.left + 3, size.top, size.right - 3, size.bottom};
        draw.SetRGBColor(drawer, &black);
        draw.DrawTextLeft(drawer, SizeText(column).c_str(), &sizeText);

        const _t_ADMRect fill = Shifted(m_layout.fill, dh);
        draw.DrawResPictureCentered(drawer, plugin, ChannelFillMenuButtonPane::kPicture + m_pictureOffset,
                                    &fill);
        // Hardness, shape and method mean nothing while the size is 0: their controls hide.
        if (element->GetSize() == 0)
            continue;
        const _t_ADMRect slider = Shifted(m_layout.hardness, dh);
        const int32_t middle = (slider.top + slider.bottom) / 2;
        const _t_ADMRect track{slider.left + 2, middle - 1, slider.right - 2, middle + 1};
        draw.SetRGBColor(drawer, GetPanelColor(11));
        draw.FillRect(drawer, &track);
        // The thumb is 4 wide, so its left edge may travel the track's width less 4. A slider from
        // 0 to 104 has its track from 2 to 102 and a span of 96: hardness 50 puts the thumb at 50,
        // and 100 puts it at 98, ending exactly at the track's end. Multiplying before dividing by
        // 100 keeps the integer result from dropping to 0.
        const int32_t span = std::max(0, int32_t(track.right - track.left) - 4);
        const int32_t at = track.left + span * std::clamp<int32_t>(element->GetHardness(), 0, 100) / 100;
        const _t_ADMRect thumb{at, slider.top, at + 4, slider.bottom};
        draw.SetRGBColor(drawer, &black);
        draw.FillRect(drawer, &thumb);

        const _t_ADMRect hardnessText = Shifted(m_layout.hardnessText, dh);
        draw.SetRGBColor(drawer, GetPanelColor(29));
        draw.DrawTextRight(drawer, HardnessText(column).c_str(), &hardnessText);

        // Shapes are stored from 1, the table starts at 0; a value outside the table draws no
        // picture.
        const int32_t shape = element->GetShape() - 1;
        if (shape >= 0 && shape < int32_t(std::size(kShapePictures))) {
            const _t_ADMRect r = Shifted(m_layout.shape, dh);
            draw.DrawResPictureCentered(drawer, plugin, kShapePictures[shape] + m_pictureOffset, &r);
        }
        const int32_t method = element->GetMethod();
        if (method >= 0 && method < int32_t(std::size(kMethodPictures))) {
            const _t_ADMRect r = Shifted(m_layout.method, dh);
            draw.DrawResPictureCentered(drawer, plugin, kMethodPictures[method] + m_pictureOffset, &r);
        }
    }
}

bool TrappingMatrixRowPane::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    if (trackers.GetAction(tracker) == kADMButtonDownAction && m_pick) {
        _t_ADMPoint point{};
        trackers.GetPoint(tracker, &point);
        const int32_t column = ColumnAt(point.h);
        // ElementAt returns null for column -1 and for the diagonal, so neither is picked. The
        // point is passed on relative to its cell: with a step of 50, h 120 becomes 20 in column
        // 2.
        if (ElementAt(column))
            m_pick(m_row, column, _t_ADMPoint{point.h - column * m_layout.columnStep, point.v});
    }
    return BaseADMItem::Track(tracker);
}

void TrappingMatrixRowPane::ListenToMessage(int32_t message, void* parameter)
{
    // Redrawing is enough, because Draw reads sizes, hardness, shapes and methods from the set
    // each time. Only the unit is kept here and has to be replaced when it changes.
    if (RereadsElement(message) || message == msg::kElementChanged) {
        UpdateAndInvalidate();
        return;
    }
    if (message == msg::kSizeUnitChanged && parameter) {
        m_units = *static_cast<const int32_t*>(parameter);
        UpdateAndInvalidate();
        return;
    }
    ItemADMPane::ListenToMessage(message, parameter);
}

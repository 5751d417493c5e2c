// The separation editor's dialog (16000) as the module's resource holds it: every item
// with its kind, the sizes, labels and tips the panes and groups rely on, and the places
// of the filter pages (outside the left column and the previews, each inside its own
// frame and small enough for the tab control's page area).
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "plugins/kalidor/tests/EditorDialog.h"

#include <gtest/gtest.h>

#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace panetest;

// How a row of the table expects its item to be built. Several meanings may share one control
// class: the two scroll bar kinds differ only in orientation, which the test checks separately.
enum class Kind {
    User,    // drawn by its pane
    Tabs,    // the tab strip control
    Picture, // a picture the dialog sets
    Clear,   // transparent text, right aligned
    Text,    // static text: labels, read-outs and the frames of groups
    Button,
    VScroll,
    HScroll,
    Field,
    Slider,
    Popup,
    Line,
};

// Gives the run-time class name that the test compares with the control's own. The comparison is
// exact, so a control of a derived class does not pass for its base.
const char* ClassOf(Kind kind)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points at a
    // kind added without a class name. The return after the switch is reached only by a value that
    // has no case.
    switch (kind) {
    case Kind::User:
        return "jovCustomCtrl";
    case Kind::Tabs:
        return "jovTabCtrl";
    case Kind::Picture:
        return "wxStaticBitmap";
    case Kind::Clear:
        return "jovTransparentText";
    case Kind::Text:
        return "wxStaticText";
    case Kind::Button:
        return "wxButton";
    case Kind::VScroll:
    case Kind::HScroll:
        return "wxScrollBar";
    case Kind::Field:
        return "wxTextCtrl";
    case Kind::Slider:
        return "wxSlider";
    case Kind::Popup:
        return "jovComboCtrl";
    case Kind::Line:
        return "wxStaticLine";
    }
    return "";
}

// One row of the table, filled by position, so the order of the fields matters. A row gives only
// what it wants checked: {21, VScroll} asks for class and orientation, and the remaining fields
// keep their defaults.
struct Expected
{
    int32_t id;
    Kind kind;
    int width = 0; // 0: the size is the layout's
    int height = 0;
    // Null means the label is not compared, as for the read-outs whose rows give no text.
    const char* label = nullptr;
    // Unlike the label, null is a demand: the item must then have no tooltip at all.
    const char* tip = nullptr;
};

// Builds the whole table anew for each call: the rows written out first, then eight for each
// preview. The test compares its length with the number of controls in the dialog, so an item
// added to the resource needs exactly one row here, and an id listed twice would upset the count.
std::vector<Expected> Items()
{
    using K = Kind;
    std::vector<Expected> items = {
        {0, K::User, 1, 1},
        {3, K::Picture, 278, 52},
        {4, K::Clear},
        {1, K::Button, 0, 0, "Ok", "Exit and keep modification"},
        {2, K::Button, 0, 0, "Cancel", "Exit"},
        {36, K::Button, 0, 0, "Make", "Generate separation file"},
        {20, K::User, 0, 0, nullptr, "List of separations. Select one for modification"},
        {21, K::VScroll},
        {98, K::Field, 16, 16},
        {23, K::User, 0, 0, nullptr, "Create, load, save and export separation"},
        {24, K::User, 0, 0, nullptr, "Adjust contrast"},
        {119, K::User, 0, 0, nullptr, "Open Preferences"},
        {26, K::User, 0, 0, nullptr, "List of filters. Select one for modification"},
        {27, K::VScroll},
        {99, K::Field, 16, 16},
        {29, K::User, 0, 0, nullptr, "Filters options"},
        {72, K::Line},
        {73, K::Line},
        {30, K::User, 40, 20},
        {25, K::Text, 0, 0, "R:255  G:255  B:255"},
        {81, K::Text, 0, 0, "K:255"},
        {115, K::Text},
        {52, K::Slider, 0, 0, nullptr, "Gray intensity value of the filter separation"},
        {53, K::Field},
        {54, K::Text, 0, 0, "Intensity:"},
        {55, K::Text, 0, 0, "%"},
        {80, K::Text, 0, 0, "Mode:"},
        {114, K::Popup, 0, 0, nullptr, "Modes for different image types"},
        {140, K::Tabs, 268, 306},
        {139, K::User, 16, 16, nullptr, "Restore curves and levels"},
        {141, K::Text, 275, 625},
        // HSL page
        {69, K::Text},
        {31, K::User},
        {32, K::User},
        {33, K::User},
        {34, K::User},
        {57, K::Text, 0, 0, "Hue:"},
        {58, K::Text, 0, 0, "Output:"},
        {59, K::Text},
        {60, K::Text},
        {61, K::Text, 0, 0, "Lightness:"},
        {62, K::Text, 0, 0, "Output:"},
        {63, K::Text},
        {64, K::Text},
        // HSB page
        {113, K::Text},
        {101, K::User},
        {102, K::User},
        {103, K::User},
        {104, K::User},
        {105, K::Text, 0, 0, "Hue:"},
        {106, K::Text, 0, 0, "Output:"},
        {107, K::Text},
        {108, K::Text},
        {109, K::Text, 0, 0, "Brightness:"},
        {110, K::Text, 0, 0, "Output:"},
        {111, K::Text},
        {112, K::Text},
        // CMY page
        {71, K::Text},
        {40, K::Slider},
        {41, K::Slider},
        {42, K::Slider},
        {43, K::Text, 0, 0, "Cyan:"},
        {44, K::Text, 0, 0, "Magenta:"},
        {45, K::Text, 0, 0, "Yellow:"},
        {46, K::Field},
        {47, K::Field},
        {48, K::Field},
        {49, K::Text, 0, 0, "%"},
        {50, K::Text, 0, 0, "%"},
        {51, K::Text, 0, 0, "%"},
        // black page
        {88, K::Text},
        {74, K::User},
        {75, K::User},
        {82, K::User},
        {83, K::User},
        {79, K::Text, 0, 0, "Lightness:"},
        {78, K::Text, 0, 0, "Output:"},
        {77, K::Text},
        {76, K::Text},
        {87, K::Text, 0, 0, "Saturation:"},
        {86, K::Text, 0, 0, "Output:"},
        {85, K::Text},
        {84, K::Text},
        // white page
        {95, K::Text},
        {89, K::User},
        {90, K::User},
        {94, K::Text, 0, 0, "Lightness:"},
        {93, K::Text, 0, 0, "Output:"},
        {92, K::Text},
        {91, K::Text},
        // channel and separation pages
        {100, K::Text},
        {96, K::Popup},
        {97, K::Text, 0, 0, "Channel:"},
        {118, K::Text},
        {116, K::Popup},
        {117, K::Text, 0, 0, "Separation:"},
        // saturation page
        {126, K::Text},
        {120, K::User},
        {121, K::User},
        {125, K::Text, 0, 0, "Saturation:"},
        {124, K::Text, 0, 0, "Output:"},
        {123, K::Text},
        {122, K::Text},
        // levels page
        {70, K::Text},
        {37, K::User},
        {38, K::User},
        {39, K::User},
        {65, K::Text, 0, 0, "Input:"},
        {66, K::Text, 0, 0, "Output:"},
        {67, K::Text},
        {68, K::Text},
        // palette and intensities pages
        {128, K::Text},
        {127, K::User},
        {134, K::Text},
        {129, K::User},
        {130, K::Slider},
        {131, K::Field},
        {132, K::Text, 0, 0, "Level:"},
        {133, K::Text, 0, 0, "%"},
        // median page
        {138, K::Text},
        {135, K::Text, 0, 0, "Radius:"},
        {136, K::Slider},
        {137, K::Field},
        // Lab page
        {147, K::Text},
        {142, K::Text, 0, 0, "Tolerance:"},
        {143, K::Slider, 0, 0, nullptr, "Tolerance of the color 0% - 400%"},
        {144, K::Field},
        {145, K::Text, 0, 0, "Color:"},
        {146, K::User, 0, 0, nullptr, "Selected color in the channel from image with color picker"},
    };
    // Both previews: preview, scroll bars, zoom field, rulers, ruler origin, options button.
    for (const int32_t first : {5, 12}) {
        // Seven ids of a preview follow each other, 5 to 11 and 12 to 18, but its options button
        // lies apart: 56 for the preview at 5, 35 for the one at 12.
        const int32_t options = first == 5 ? 56 : 35;
        // With first at 12 the rows are the preview 12, the horizontal bar 13, the vertical bar
        // 14, the field 15, the user items 16 to 18 and the button 35.
        for (const Expected& e : std::vector<Expected>{{first, K::User},
                                                       {first + 1, K::HScroll},
                                                       {first + 2, K::VScroll},
                                                       {first + 3, K::Field},
                                                       {first + 4, K::User},
                                                       {first + 5, K::User},
                                                       {first + 6, K::User},
                                                       {options, K::User}})
            items.push_back(e);
    }
    return items;
}

// The pages of the filter editor: frame first, then the items the page's group places.
const std::map<int32_t, std::vector<int32_t>>& Pages()
{
    // Made on first use and then shared by reference. The frame is the key and is not repeated
    // among its members. The map walks by ascending frame id, so 69 is followed by 70 and 71,
    // whatever the order written here.
    static const std::map<int32_t, std::vector<int32_t>> pages = {
        {69, {31, 32, 33, 34, 57, 58, 59, 60, 61, 62, 63, 64}},
        {113, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}},
        {71, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51}},
        {88, {74, 75, 76, 77, 78, 79, 82, 83, 84, 85, 86, 87}},
        {95, {89, 90, 91, 92, 93, 94}},
        {100, {96, 97}},
        {118, {116, 117}},
        {126, {120, 121, 122, 123, 124, 125}},
        {70, {37, 38, 39, 65, 66, 67, 68}},
        {128, {127}},
        {134, {129, 130, 131, 132, 133}},
        {138, {135, 136, 137}},
        {147, {142, 143, 144, 145, 146}},
    };
    return pages;
}

// Adds a lookup of rectangles to the base fixture, through which both tests reach the dialog as
// main.
class MainDialogResource : public kalidortest::EditorDialogTest
{
protected:
    // GetRect measures from the parent window, so two results can be compared only for items with
    // the same parent. An id the dialog lacks gives an empty rectangle and no failure here; the
    // test of the table is the one that names a missing item.
    wxRect Bounds(int32_t id) const
    {
        wxControl* item = main->Item(id);
        return item ? item->GetRect() : wxRect();
    }
};

// Walks the table and checks each item against its row, then counts the dialog's controls to find
// any that the table lacks. Together the two steps make the table and the resource match in both
// directions.
TEST_F(MainDialogResource, EveryItemHasItsKindSizeLabelAndTip)
{
    const wxDialog* d = main->GetDialog();
    EXPECT_EQ(d->GetSize(), wxSize(1524, 952));
    EXPECT_TRUE(d->HasFlag(wxBORDER_NONE)) << "the editor fills the workspace without a frame";

    const std::vector<Expected> items = Items();
    for (const Expected& e : items) {
        // Adds the id to each failure message inside the loop, since the checks themselves do not
        // show which row they belong to.
        SCOPED_TRACE("item " + std::to_string(e.id));
        wxControl* item = main->Item(e.id);
        // A missing item ends the test here, because the checks below dereference the pointer.
        // Later rows and the final count are then not reached.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetClassInfo()->GetClassName(), wxString(ClassOf(e.kind)));
        // Both kinds passed the class check with the same wxScrollBar name, so a bar turned the
        // wrong way would show up only here.
        if (e.kind == Kind::VScroll || e.kind == Kind::HScroll) {
            auto* bar = dynamic_cast<wxScrollBar*>(item);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->IsVertical(), e.kind == Kind::VScroll);
        }
        if (e.kind == Kind::Clear) {
            EXPECT_TRUE(item->HasFlag(wxALIGN_RIGHT));
        }
        // The width alone decides whether the size is compared; a height given with width 0 would
        // be ignored. Item 140 must measure exactly 268 by 306, while item 4 may have the size the
        // layout gives it.
        if (e.width > 0) {
            EXPECT_EQ(item->GetSize(), wxSize(e.width, e.height));
        }
        if (e.label) {
            EXPECT_EQ(item->GetLabel().ToStdString(wxConvUTF8), e.label);
        }
        // Runs for each row, so a tooltip added to an item whose row has none, such as scroll bar
        // 21, fails as well as a changed one.
        EXPECT_EQ(item->GetToolTipText().ToStdString(wxConvUTF8), e.tip ? e.tip : "");
    }

    // Nothing beyond the table: every item of the dialog is one of it (the dialog
    // manager's hidden panel aside).
    size_t controls = 0;
    // GetChildren lists direct children only. The comparison yields 1 for a control and 0 for any
    // other window, so windows that are not controls do not count.
    for (wxWindow* child : d->GetChildren())
        controls += dynamic_cast<wxControl*>(child) != nullptr;
    // Each row has found its item by now, so with no id listed twice, equal numbers mean that no
    // control is left without a row. A larger number of controls points to an item added to the
    // resource but not to Items.
    EXPECT_EQ(controls, items.size());
}

// Compares rectangles only: the frames against the column, the previews and the page area, then
// the members against their frames, and last the column's own items.
TEST_F(MainDialogResource, FilterPagesLieOutsideTheColumnAndPreviewsEachInsideItsFrame)
{
    // Item 141, a static text of 275 by 625, is the frame that stands for the whole left column.
    const wxRect column = Bounds(141);
    // Grows into one rectangle around both previews with their bars, rulers and buttons. It also
    // covers any gap between them, so a page frame placed in such a gap would fail too.
    wxRect previews = Bounds(5);
    for (const int32_t id : {6, 7, 8, 9, 10, 11, 56, 12, 13, 14, 15, 16, 17, 18, 35})
        previews.Union(Bounds(id));
    // The tab control shows a page under its 20-pixel strip.
    const wxRect tabs = Bounds(140);
    // With the tab control at 268 by 306, a page may be at most 268 wide and 306 - 20 = 286 high.
    // A wxSize keeps these as x and y.
    const wxSize pageArea(tabs.width, tabs.height - 20);

    for (const auto& [frameID, members] : Pages()) {
        SCOPED_TRACE("page " + std::to_string(frameID));
        const wxRect frame = Bounds(frameID);
        EXPECT_LE(frame.width, pageArea.x);
        EXPECT_LE(frame.height, pageArea.y);
        // Intersects needs a shared area, so a frame may touch the column or the previews edge to
        // edge but not overlap them.
        EXPECT_FALSE(frame.Intersects(column));
        EXPECT_FALSE(frame.Intersects(previews));
        for (const int32_t id : members) {
            SCOPED_TRACE("item " + std::to_string(id));
            // Contains takes the whole rectangle, so an item that starts inside the frame and runs
            // past its right or bottom edge fails.
            EXPECT_TRUE(frame.Contains(Bounds(id)))
                << "a page moves by its frame, so its items stay inside it";
        }
    }

    // The left column holds its own items (the in-place name editors wait off the dialog;
    // the logo is a few pixels wider than the column).
    for (const int32_t id : {0,  4,  1,  2,  36, 20,  21, 23, 24, 119, 26, 27,  29,
                             72, 73, 30, 25, 81, 115, 52, 53, 54, 55,  80, 114, 139})
        EXPECT_TRUE(column.Contains(Bounds(id))) << "item " << id;
    EXPECT_FALSE(column.Intersects(previews));
    // A rectangle made from a size alone starts at 0, 0, the origin of the client area, so this
    // also rejects previews with negative positions.
    EXPECT_TRUE(wxRect(main->GetDialog()->GetClientSize()).Contains(previews));
    // The page under the intensity strip: the tab area starts below the strip.
    EXPECT_GE(tabs.GetTop(), Bounds(115).GetBottom());
    // The tab control lies in the column although the page frames, as checked above, are laid out
    // beside it.
    EXPECT_TRUE(column.Contains(tabs));
}

} // namespace

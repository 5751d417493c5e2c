// Coloration cards: templates and their spans, the items linked by index, the card's
// extent and hit test, the render order and its statuses, the title, the flags of the
// colorations while each view draws; envelopes: their keys and paths, grid and element
// count, the renderer's messages and the placeholder chip; the fillers' mode and
// location maps.
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/cards/CLayoutEnvelopItem.h"
#include "plugins/colorations/cards/CLayoutFillFromNColorations.h"
#include "plugins/colorations/cards/CLayoutFillFromVDB.h"
#include "plugins/colorations/cards/CardFillers.h"

#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/ItemRenderers.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/InkLevelTable.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CListener.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The macro must be a string literal given by the build, with the test data's folder and no slash
// at its end.
const std::string kData = std::string(TVRK_TEST_DATA) + "/cards";

class Cards : public ::testing::Test
{
protected:
    // Shared by the cards and items that the tests make as locals, which are gone before the
    // fixture and its controller are destroyed.
    CNewDataController m_memory;
};

// A coloration of n items behind a marked view.
struct Element
{
    // Adds the items after the view was made, so the view's counts have to come from the
    // coloration as it stands and not from a state copied at construction.
    explicit Element(int items) : coloration(kSpaceRGB, nullptr), marked(&coloration)
    {
        for (int i = 0; i < items; ++i)
            coloration.AddItem(new NColorationItem(kSpaceRGB, &coloration), false);
    }
    // The coloration is declared before the view because the view is built on its address. A
    // copied Element would have a view that still points into the one it was copied from.
    NColoration coloration;
    NColorationMarked marked;
};

// Keeps the codes in the order of arrival and leaves the accompanying data aside, so a test can
// compare the whole sequence at once.
class Recorder : public CListener
{
public:
    explicit Recorder(CMemoryController* memory) : CListener(memory) {}
    void ListenToMessage(int32_t message, void*) override { messages.push_back(message); }
    std::vector<int32_t> messages;
};

} // namespace

TEST_F(Cards, TemplateSpansMakeItemsInOrder)
{
    struct Case
    {
        const char* what;
        std::string text;
        size_t filters, envelopes;
        std::string title;
    };
    // Only text between angle brackets counts, so the first case yields nothing although it has
    // all three keywords. In the fourth, the string of the unknown span must not end up in the
    // title that follows. In the last, the closed filter is kept and the open envelope dropped.
    // Loading returns 0 in each case, so a caller learns from the items, not from the status, what
    // was found.
    const Case cases[] = {
        {"no span at all", "TITLE STRING=\"x\" FILTER LFILE", 0, 0, ""},
        {"title and filter in one span: the title", "<TITLE FILTER STRING=\"Both\">", 0, 0, "Both"},
        {"filter before envelope", "<FILTER INDEX=\"0\"><LFILE INDEX=\"0\"><TITLE STRING=\"T\">", 1, 1, "T"},
        {"a span with no keyword is only blanked", "<SOMETHING STRING=\"no\"><TITLE>", 0, 0, ""},
        {"an unclosed span ends the scan", "<FILTER INDEX=\"0\"><LFILE INDEX=\"0\"", 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCard card(&m_memory, nullptr);
        EXPECT_EQ(card.LoadTemplateText(c.text), 0);
        EXPECT_EQ(card.GetFilterItems().size(), c.filters);
        EXPECT_EQ(card.GetEnvelopeItems().size(), c.envelopes);
        EXPECT_EQ(card.GetTitleText(), c.title);
    }
}

TEST_F(Cards, CellsAreLinkedByIndexAndLoadedFromFiles)
{
    CCard card(&m_memory, nullptr);
    ASSERT_EQ(card.LoadTemplate(NPath(kData + "/TwoCells.crd")), 0);
    ASSERT_EQ(card.GetFilterItems().size(), 2u);
    ASSERT_EQ(card.GetEnvelopeItems().size(), 2u);
    EXPECT_EQ(card.GetTitleText(), "Colorations of the spring line");
    CLayoutEnvelopItem& first = *card.GetEnvelopeItems()[0];
    CLayoutEnvelopItem& second = *card.GetEnvelopeItems()[1];
    EXPECT_TRUE(first.HasBody()) << "the colon path of older templates";
    EXPECT_TRUE(second.HasBody()) << "the backslash path of older templates";
    EXPECT_FALSE(first.GetHorizontal());
    EXPECT_TRUE(first.GetHideBack());
    EXPECT_TRUE(second.GetHorizontal());
    EXPECT_EQ(second.GetMaxElements(), 3);

    // The link made on loading stays alive: changing the first rectangle's index changes the first
    // envelope's too, while the second pair keeps 1.
    card.GetFilterItems()[0]->SetDataIndex(5);
    EXPECT_EQ(first.GetDataIndex(), 5) << "the envelope follows its rectangle";
    EXPECT_EQ(card.GetFilterItems()[1]->GetDataIndex(), 1);
    EXPECT_EQ(second.GetDataIndex(), 1);

    // Files that cannot be read whole load nothing.
    CCard other(&m_memory, nullptr);
    // The two failures have different codes, -43 for a file that is not there and -36 for one that
    // cannot be read whole, and neither may leave items behind.
    EXPECT_EQ(other.LoadTemplate(NPath(kData + "/missing.crd")), -43);
    EXPECT_EQ(other.LoadTemplate(NPath(kData)), -36) << "a folder reads short";
    EXPECT_TRUE(other.GetFilterItems().empty());
}

TEST_F(Cards, ExtentAndStrictHitTest)
{
    CCard card(&m_memory, nullptr);
    // The right edges are 10 + 100 = 110 and 60 + 100 = 160, the lower edges 20 + 50 = 70 and 40 +
    // 50 = 90. The largest of each gives the extent, not the distance between the first and the
    // last edge, so the width is 160 and not 150.
    ASSERT_EQ(card.LoadTemplateText("<FILTER TOP=\"20\" LEFT=\"10\" WIDTH=\"100\" HEIGHT=\"50\">"
                                    "<FILTER TOP=\"40\" LEFT=\"60\" WIDTH=\"100\" HEIGHT=\"50\">"
                                    "<TITLE LEFT=\"0\" TOP=\"0\">"),
              0);
    EXPECT_DOUBLE_EQ(card.GetWidth(1.0), 160.0) << "from the card's own left to the last right edge";
    EXPECT_DOUBLE_EQ(card.GetHeight(1.0), 90.0);
    CCard fixed(&m_memory, nullptr);
    // The title's own width of 500 reaches beyond the filter's right edge at 110, so the title
    // decides the card's width.
    ASSERT_EQ(fixed.LoadTemplateText("<FILTER LEFT=\"10\" WIDTH=\"100\"><TITLE LEFT=\"0\" WIDTH=\"500\">"),
              0);
    EXPECT_DOUBLE_EQ(fixed.GetWidth(1.0), 500.0);

    CLayoutElement* lower = card.GetFilterItems()[0].get();
    CLayoutElement* upper = card.GetFilterItems()[1].get();
    struct Case
    {
        int32_t x, y;
        CLayoutElement* hit;
    };
    // At 72 dots per inch the template's units are pixels. The edges do not belong to an item: x =
    // 10 is the left edge of the lower rectangle and y = 20 its top, so both points miss, while
    // (11, 21) hits. (59, 69) lies just inside its bottom edge and just left of the upper one. At
    // (70, 50) both rectangles cover the point and the later one wins.
    const Case cases[] = {{11, 21, lower},  {10, 30, nullptr}, {30, 20, nullptr}, {59, 69, lower},
                          {110, 50, upper}, {70, 50, upper},   {61, 41, upper},   {200, 200, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(card.FindItemAt(c.x, c.y, 72.0), c.hit) << c.x << "," << c.y;
    // Switching off the filter view takes the rectangles out of the search as well as out of view.
    card.SetShowFilterItems(false);
    EXPECT_EQ(card.FindItemAt(70, 50, 72.0), nullptr);
    upper->Hide();
    card.SetShowFilterItems(true);
    EXPECT_EQ(card.FindItemAt(70, 50, 72.0), lower) << "a hidden item is not hit";

    // Envelopes are searched before filter rectangles.
    CCard both(&m_memory, nullptr);
    ASSERT_EQ(both.LoadTemplateText("<FILTER TOP=\"0\" LEFT=\"0\" WIDTH=\"300\" HEIGHT=\"300\">"
                                    "<LFILE TOP=\"0\" LEFT=\"0\">"),
              0);
    Element element(4);
    NColorationMarked* elements[1] = {&element.marked};
    CLayoutEnvelopItem& envelope = *both.GetEnvelopeItems()[0];
    envelope.SetElements(elements);
    ASSERT_EQ(envelope.ParseTemplate("<BODY WIDTH=\"40\" HEIGHT=\"20\" <FIELD NAME=\"Name\" TYPE=\"19\">>",
                                     nullptr),
              0);
    envelope.SetElements(elements);
    // The point lies in the 40 by 20 body of the envelope and in the rectangle under it. With the
    // envelope view off, the same point finds the rectangle.
    EXPECT_EQ(both.FindItemAt(5, 5, 72.0), &envelope);
    both.SetShowEnvelopeItems(false);
    EXPECT_EQ(both.FindItemAt(5, 5, 72.0), both.GetFilterItems()[0].get());
}

TEST_F(Cards, TitleFitsWithItsTerminator)
{
    CCard card(&m_memory, nullptr);
    card.SetTitle("Spring");
    char buffer[8];
    // Filling the buffer with a known letter makes a write by the refused call visible.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(card.GetTitle(buffer, 6), -1);
    EXPECT_EQ(buffer[0], 'z') << "a buffer as long as the title is left as it was";
    // "Spring" has 6 letters and needs 7 bytes with its terminator. The result is the length
    // without the terminator, so 6 means success here, and -1 stands for a buffer that is too
    // small.
    EXPECT_EQ(card.GetTitle(buffer, 7), 6);
    EXPECT_STREQ(buffer, "Spring");
}

namespace {

// Records the colorations' flag words as each hook runs.
class FlagCard : public CCardColorations
{
public:
    using CCardColorations::CCardColorations;
    // The base class runs first, so the words are noted after it has changed the flags. Noting
    // them before the call would show the state of the previous stage.
    void BeginFilterItems() override
    {
        CCardColorations::BeginFilterItems();
        Note("filters");
    }
    void BeginEnvelopeItems() override
    {
        CCardColorations::BeginEnvelopeItems();
        Note("envelopes");
    }
    void EndEnvelopeItems() override
    {
        CCardColorations::EndEnvelopeItems();
        Note("after");
    }
    void Note(const std::string& when)
    {
        // The null test comes first in the condition because one of the cards below has no set.
        // GetSpace returns the whole word, the colour space together with the flag bits.
        for (size_t i = 0; GetColorations() != nullptr && i < GetColorations()->GetColorationCount(); ++i)
            seen.push_back({when, GetColorations()->GetColorationAt(static_cast<int32_t>(i))->GetSpace()});
    }
    std::vector<std::pair<std::string, int32_t>> seen;
};

} // namespace

TEST_F(Cards, ColorationFlagsFollowTheViewBeingRendered)
{
    NColorations set(kSpaceRGB);
    set.AddColoration(new NColoration(kSpaceRGB, &set), false);
    FlagCard card(&m_memory, &set, nullptr);
    ASSERT_EQ(
        card.LoadTemplateText("<FILTER TOP=\"0\" LEFT=\"0\" WIDTH=\"10\" HEIGHT=\"10\"><LFILE INDEX=\"0\">"),
        0);
    LayoutRenderPass pass;
    // The envelope has no elements: its -50 (nothing to render) is success.
    EXPECT_EQ(card.RenderToOutput(pass), 0);
    // The bit 0x10 stands while the filter rectangles are drawn and 0x20 while the envelopes are.
    // Each must be gone before the next stage, since a leftover would show as 0x30, and the last
    // entry is the bare colour space again.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"filters", kSpaceRGB | 0x10}, {"envelopes", kSpaceRGB | 0x20}, {"after", kSpaceRGB}};
    EXPECT_EQ(card.seen, expected);

    FlagCard none(&m_memory, nullptr, nullptr);
    ASSERT_EQ(none.LoadTemplateText("<LFILE INDEX=\"0\">"), 0);
    EXPECT_EQ(none.RenderToOutput(pass), 0) << "without a set it renders like a card";
    EXPECT_EQ(CCard::kKind, LayoutKind('C', 'a', 'r', 'd'));
    // The card with colorations answers with a kind of its own, so code that looks for the kind
    // 'Card' does not match it.
    EXPECT_EQ(none.GetKind(), LayoutKind('C', 'r', 'd', 'C'));
}

TEST_F(Cards, EnvelopeGridAndElementCount)
{
    Element seven(7);
    NColorationMarked* elements[1] = {&seven.marked};
    struct Case
    {
        const char* keys;
        int32_t rows, columns;
    };
    // Seven items each time. MAX_ELEMENTS limits the direction of ARRANGE and the other one is
    // rounded up: H with 3 gives 3 columns and 7 / 3, so 3 rows; V with 2 gives 2 rows and 7 / 2,
    // so 4 columns. Without a limit, one row or column takes them all. Small letters work too, and
    // an unknown letter such as X counts as V.
    const Case cases[] = {
        {"ARRANGE=\"H\" MAX_ELEMENTS=\"3\"", 3, 3},
        {"ARRANGE=\"V\"", 7, 1},
        {"ARRANGE=\"H\"", 1, 7},
        {"ARRANGE=\"V\" MAX_ELEMENTS=\"2\"", 2, 4},
        {"ARRANGE=\"X\"", 7, 1},
        {"ARRANGE=\"h\" MAX_ELEMENTS=\"7\"", 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        CLayoutEnvelopItem envelope(&m_memory, nullptr, elements);
        std::string text = std::string("LFILE INDEX=\"0\" ") + c.keys;
        ASSERT_EQ(envelope.Parse(text.data(), static_cast<int32_t>(text.size()), nullptr), 0);
        int32_t rows = -1, columns = -1;
        envelope.GetGrid(rows, columns);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, c.columns);
    }

    struct Count
    {
        const char* what;
        int items;
        bool compact, hideBack, showsBack, backSwitchedOff;
        int switchedOff; // items 1.. switched off
        int32_t count;
    };
    // Compact takes away the items that are switched off, and hide back takes away item 0. Both
    // together on five items with two switched off leave 5 - 2 - 1 = 2. If the back is itself
    // switched off it is taken away once: items 0 and 1 are off, so 5 - 2 = 3. A coloration
    // without items stays at 0 and does not drop to -1.
    const Count counts[] = {
        {"all items", 5, false, false, false, false, 0, 5},
        {"hide back", 5, false, true, false, false, 0, 4},
        {"hide back when the set shows it", 5, false, true, true, false, 0, 5},
        {"compact", 5, true, false, false, false, 2, 3},
        {"compact and hide back", 5, true, true, false, false, 2, 2},
        {"compact, back already off", 5, true, true, false, true, 1, 3},
        {"hide back of a coloration without items", 0, false, true, false, false, 0, 0},
    };
    for (const Count& c : counts) {
        SCOPED_TRACE(c.what);
        Element element(c.items);
        // This mark on the view overrides the envelope's hide back, so all five items are counted
        // again.
        if (c.showsBack)
            element.marked.SetUserValue(NColorationMarked::kHidesExtraItems);
        if (c.backSwitchedOff)
            element.marked.Mark(0, NColorationMarked::kSwitchedOff);
        for (int i = 1; i <= c.switchedOff; ++i)
            element.marked.Mark(i, NColorationMarked::kSwitchedOff);
        NColorationMarked* one[1] = {&element.marked};
        CLayoutEnvelopItem envelope(&m_memory, nullptr, one);
        // The count goes through the data index, so the envelope must be pointed at element 0
        // before it is asked.
        envelope.SetDataIndex(0);
        envelope.SetCompact(c.compact);
        envelope.SetHideBack(c.hideBack);
        EXPECT_EQ(envelope.GetElementCount(), c.count);
    }
    CLayoutEnvelopItem empty(&m_memory, nullptr);
    EXPECT_EQ(empty.GetElementCount(), 0);
}

TEST_F(Cards, EnvelopePathsOfOlderTemplates)
{
    // A leading colon is dropped and later ones become slashes, as do backslashes. The colon after
    // a drive letter is kept, so such a path stays absolute, and a path that already uses slashes
    // passes unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {":envelopes:Sobre.lyt", "envelopes/Sobre.lyt"},
        {"envelopes\\Sobre.lyt", "envelopes/Sobre.lyt"},
        {"C:\\Cards\\Sobre.lyt", "C:/Cards/Sobre.lyt"},
        {"/abs/Sobre.lyt", "/abs/Sobre.lyt"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CLayoutEnvelopItem::TemplatePath(in), out) << in;

    struct Load
    {
        const char* value;
        std::string folder;
        bool loads;
    };
    // A relative path is looked for below the folder given with it, so the same value loads with
    // kData and fails with an empty folder. The drive path is not put below the folder, and so it
    // fails although kData has an envelope of that name.
    const Load loads[] = {{":envelopes:Sobre.lyt", kData, true},
                          {":envelopes:Sobre.lyt", "", false},
                          {"C:\\envelopes\\Sobre.lyt", kData, false},
                          {"envelopes/Missing.lyt", kData, false}};
    for (const Load& l : loads) {
        SCOPED_TRACE(l.value);
        CLayoutEnvelopItem envelope(&m_memory, nullptr);
        // SetAttribute returns true once it knows the key, even when the layout could not be
        // loaded. HasBody is the way to learn whether it was.
        EXPECT_TRUE(envelope.SetAttribute("PATH=", l.value, static_cast<int32_t>(std::strlen(l.value)),
                                          l.folder.c_str()));
        EXPECT_EQ(envelope.HasBody(), l.loads);
    }
    CLayoutEnvelopItem sized(&m_memory, nullptr);
    // The value's length is passed along with it, 3 for "500". The key is accepted, yet the width
    // stays automatic.
    EXPECT_TRUE(sized.SetAttribute("WIDTH=", "500", 3, nullptr));
    EXPECT_TRUE(sized.IsWidthAuto()) << "an envelope's width comes from its layout";
}

TEST_F(Cards, EnvelopeRenderMessagesAndPlaceholder)
{
    Element element(3);
    NColorationMarked* elements[1] = {&element.marked};
    Recorder renderer(&m_memory);
    CLayoutFillFromNColoration stage;
    CLayoutEnvelopItem envelope(&m_memory, nullptr, elements, &renderer, &stage);
    // This refused call must send nothing: the list compared below would otherwise hold more than
    // the nine messages of the good call.
    EXPECT_EQ(envelope.PrepareRender(), -50) << "no data index";
    envelope.SetDataIndex(0);
    EXPECT_EQ(envelope.PrepareRender(), 0);
    EXPECT_EQ(stage.GetColoration(), &element.coloration) << "the stage is handed the element's coloration";
    EXPECT_EQ(renderer.messages,
              (std::vector<int32_t>{17800, 17808, 17807, 17801, 17802, 17803, 17804, 17805, 17806}));
    CLayoutEnvelopItem noStage(&m_memory, nullptr, elements, &renderer, nullptr);
    // With an element and an index in place, the stage is the one thing lacking, and the result is
    // the same -50.
    noStage.SetDataIndex(0);
    EXPECT_EQ(noStage.PrepareRender(), -50);

    // Unassigned: the grey chip one pixel inside the box, only with the placeholder flag.
    CLayoutEnvelopItem unassigned(&m_memory, nullptr, elements);
    // This envelope has elements but no data index, which is what makes it unassigned. The body
    // gives the box a size for the chip to fit in.
    ASSERT_EQ(unassigned.ParseTemplate("<BODY WIDTH=\"40\" HEIGHT=\"20\" <FIELD NAME=\"Name\" TYPE=\"19\">>",
                                       nullptr),
              0);
    unassigned.SetTop(10, 1.0);
    unassigned.SetLeft(30, 1.0);
    CLayoutFilterColorItem& chip = *unassigned.GetChip();
    LayoutRenderPass pass;
    // Taken before the first render, as only a comparison can show that a render without the flag
    // leaves the chip where it was.
    const int32_t before = chip.GetLeftPixels(72.0, 1.0);
    EXPECT_EQ(unassigned.RenderToOutput(pass), 0);
    EXPECT_EQ(chip.GetLeftPixels(72.0, 1.0), before) << "no placeholder, nothing placed";
    unassigned.SetPlaceholder(true);
    EXPECT_EQ(unassigned.RenderToOutput(pass), 0);
    EXPECT_EQ(chip.GetLeftPixels(72.0, 1.0), unassigned.PlaceLeftPixels(72.0, 1.0) + 1);
    EXPECT_EQ(chip.GetTopPixels(72.0, 1.0), unassigned.PlaceTopPixels(72.0, 1.0) + 1);
    // One pixel is left free on both sides, so the chip is two pixels narrower than the box: 38
    // for a box of 40.
    EXPECT_EQ(chip.GetWidthPixels(72.0, 1.0, 0), unassigned.GetWidthPixels(72.0, 1.0, 0) - 2);
}

TEST(CardFillers, HostModesAndLocations)
{
    // The position in the table is the host's mode. Modes 1, 3, 4, 5, 6 and 9 have a space code
    // and the others give -1. Since 0 is a real code, that of mode 3, callers have to test for -1
    // and not for zero.
    const int32_t expected[13] = {-1, 4, -1, 0, 2, 5, 1, -1, -1, 3, -1, -1, -1};
    for (int32_t mode = 0; mode < 13; ++mode)
        EXPECT_EQ(HostModeToSpaceCode(mode), expected[mode]) << mode;
    EXPECT_EQ(HostModeToSpaceCode(-3), -1);
    // The words are compared with their case, so "local" is not "Local". A word that is not known
    // gives 0, the same number as "Embeded", so the two cannot be told apart from the number.
    const std::pair<const char*, int32_t> locations[] = {{"Local", 1},   {"Remote", 2}, {"Binary", 4},
                                                         {"Embeded", 0}, {"local", 0},  {"", 0}};
    for (const auto& [text, number] : locations)
        EXPECT_EQ(LocationFieldNumber(NString(text)), number) << text;
    // The numbers are not combined as bits: 3 is not Local and Remote together but falls back to
    // "Embeded", spelt as it is written into the coloration.
    const std::pair<int32_t, const char*> back[] = {
        {1, "Local"}, {2, "Remote"}, {4, "Binary"}, {3, "Embeded"}, {0, "Embeded"}};
    for (const auto& [number, text] : back)
        EXPECT_EQ(LocationFieldText(number), text) << number;
}

namespace {

struct Field
{
    const char* name;
    uint8_t type;
};

} // namespace

TEST_F(Cards, ColorationSetFillerByNameAndType)
{
    NColorations set(kSpaceRGB);
    auto* coloration = new NColoration(kSpaceRGB, &set);
    set.AddColoration(coloration, false);
    coloration->SetCString("Name", "Primavera");
    coloration->SetCString("Comments", "spring");
    coloration->SetCString("LockEdit", "Y");
    coloration->SetCString("Location", "Remote");
    coloration->SetCString("CurveName", "Soft");
    CLayoutFillFromNColorations filler(&set);

    struct Fill
    {
        Field field;
        std::string text; // the field's value after filling, as text
    };
    // The type decides as much as the name: "Name" fills a text field (19) but not one of type 8.
    // The yes-or-no fields are worked out from the location word: with "Remote" stored,
    // RemoteLocation is true and LocalLocation false.
    const Fill fills[] = {
        {{"Name", 19}, "Primavera"},     {{"Comments", 19}, "spring"},    {{"CurveName", 19}, "Soft"},
        {{"Name", 8}, "untouched"},      {{"Location", 19}, "Remote"},    {{"Unknown", 19}, "untouched"},
        {{"RemoteLocation", 2}, "true"}, {{"LocalLocation", 2}, "false"}, {{"LockEdit", 2}, "true"},
    };
    for (const Fill& f : fills) {
        SCOPED_TRACE(f.field.name);
        CLayoutFieldItem item(&m_memory, nullptr);
        item.SetName(f.field.name);
        if (f.field.type == 2)
            item.SetBoolean(false);
        else
            item.SetCString("untouched");
        // The type is set last, so the filler sees the type of the case whatever the value setters
        // before it did to the field.
        item.SetFieldType(f.field.type);
        ASSERT_TRUE(filler.FillItem(0, &item, 0, 0));
        std::string value = f.field.type == 2 ? (item.GetBoolean() ? "true" : "false") : item.GetCString();
        if (value.rfind("\xEF\xBB\xBF", 0) == 0)
            value.erase(0, 3); // field texts carry the mark of UTF-8
        EXPECT_EQ(value, f.text);
    }
    CLayoutFieldItem location(&m_memory, nullptr);
    location.SetName("Location");
    location.SetFieldType(8);
    ASSERT_TRUE(filler.FillItem(0, &location, 0, 0));
    // A Location of type 8 is filled with the number of the word, and "Remote" is 2.
    EXPECT_EQ(location.GetLong(), 2);

    // Storing: 3 is no location word of its own.
    location.SetLong(3);
    location.SetFieldType(8);
    ASSERT_TRUE(filler.FillItem(0, &location, 1, 0));
    NString stored;
    ASSERT_TRUE(coloration->GetString("Location", stored));
    EXPECT_EQ(stored.GetUtf8(), "Embeded");
    CLayoutFieldItem binary(&m_memory, nullptr);
    binary.SetName("BinaryLocation");
    binary.SetBoolean(true);
    binary.SetFieldType(2);
    // Storing a true BinaryLocation writes the word into Location, replacing the "Embeded" from
    // the step before.
    ASSERT_TRUE(filler.FillItem(0, &binary, 1, 0));
    ASSERT_TRUE(coloration->GetString("Location", stored));
    EXPECT_EQ(stored.GetUtf8(), "Binary");
    CLayoutFieldItem curve(&m_memory, nullptr);
    curve.SetName("CurveName");
    curve.SetCString("Hard");
    curve.SetFieldType(19);
    // The call reports success although nothing is written. A true result therefore means that the
    // field was dealt with, not that the coloration changed.
    ASSERT_TRUE(filler.FillItem(0, &curve, 1, 0));
    ASSERT_TRUE(coloration->GetString("CurveName", stored));
    EXPECT_EQ(stored.GetUtf8(), "Soft") << "the curve name is not stored";

    // Records of this filler count from 0, so a set with one coloration has nothing at 1. The
    // library filler in the tests below counts from 1.
    EXPECT_FALSE(filler.FillItem(1, &curve, 0, 0)) << "no coloration at the record";
    EXPECT_FALSE(filler.FillItem(0, nullptr, 0, 0));
    EXPECT_EQ(ClearLayoutFields(nullptr), -109);
}

TEST_F(Cards, CardProfileAndInkScheme)
{
    NColorations set(kSpaceRGB);
    // Two RGB colorations (the working profile's name) and a Lab one.
    const int32_t spaces[3] = {kSpaceRGB, kSpaceRGB, kSpaceLab};
    for (const int32_t space : spaces) {
        auto* coloration = new NColoration(space, &set);
        coloration->GetInkSetting().SetCString("Name", "Inks");
        set.AddColoration(coloration, false);
    }
    NString working;
    // The expected name is read from the set itself, so the test does not depend on which working
    // profile is in force.
    set.GetColorationAt(0)->GetProfile().GetProfileName(working);
    struct Case
    {
        const char* what;
        std::string text;
        int32_t space;
        std::string profile;
        bool mixed;
    };
    // Cells that agree give their space and profile with -1 and 255. Once they differ, the answer
    // is space 3, no profile name and the values 2 and 1. A card whose cells lead to no
    // coloration, by an index beyond the set or by no index, gives space 0 and is not mixed.
    const Case cases[] = {
        {"two cells that agree", "<FILTER INDEX=\"0\"><LFILE INDEX=\"1\">", kSpaceRGB, working.GetUtf8(),
         false},
        {"a cell of another space and profile", "<FILTER INDEX=\"0\"><FILTER INDEX=\"2\">", 3, "", true},
        {"no coloration", "<FILTER INDEX=\"7\"><LFILE>", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCard card(&m_memory, nullptr);
        ASSERT_EQ(card.LoadTemplateText(c.text), 0);
        // The results start at values that no case expects, and mixed at the opposite of the right
        // answer, so an output that the function forgets to write makes the test fail.
        int32_t space = -9, value1 = 0, value2 = 0;
        std::string profile = "stale";
        bool mixed = !c.mixed;
        GetCardProfile(card, &set, space, profile, value1, value2, mixed);
        EXPECT_EQ(space, c.space);
        EXPECT_EQ(profile, c.profile);
        EXPECT_EQ(mixed, c.mixed);
        EXPECT_EQ(value1, c.mixed ? 2 : -1);
        EXPECT_EQ(value2, c.mixed ? 1 : 255);
    }

    NInkSchemeFolder folder;
    auto* scheme = new NInkScheme();
    scheme->SetCString("Name", "Inks");
    folder.Add(scheme);
    // The global folder is a local of this test, so the pointer has to be taken back before the
    // test returns.
    NInkSchemeFolder::SetGlobal(&folder);
    CCard shared(&m_memory, nullptr);
    ASSERT_EQ(shared.LoadTemplateText("<FILTER INDEX=\"0\"><FILTER INDEX=\"1\">"), 0);
    EXPECT_EQ(GetCardInkScheme(shared, &set), scheme);
    set.GetColorationAt(1)->GetInkSetting().SetCString("Name", "Other");
    // The first cell still finds its scheme, but all cells must name the same one. A single
    // different name makes the answer null.
    EXPECT_EQ(GetCardInkScheme(shared, &set), nullptr) << "the cells name other settings";
    CCard empty(&m_memory, nullptr);
    EXPECT_EQ(GetCardInkScheme(empty, &set), nullptr);
    NInkSchemeFolder::SetGlobal(nullptr);
}

namespace {

// A colour library of "Color" (8-bit RGB), "Gradient" (8-bit RGB), "Name", "Count",
// "Made" (a date) and "InkLevels", with the records red, green and blue.
class LibraryCards : public Cards
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tvrk-cards-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_db = VDBCreateDatabaseAt(NString(m_dir + "/cards.vdb", NString::kEncodingUTF8));
        ASSERT_TRUE(m_db);
        m_table = VDBGetOrCreateColorLibTable(m_db);
        VDBSetProfileName(m_db, "");
        for (const auto& [name, type] :
             std::initializer_list<std::pair<const char*, int32_t>>{{"Color", 100},
                                                                    {"Gradient", 107},
                                                                    {"Name", 19},
                                                                    {"Count", 9},
                                                                    {"Made", 16},
                                                                    {"InkLevels", 92}})
            ASSERT_NE(VDBCreateField(m_table, name, type, 0, type == 19 ? 64 : 0), 0) << name;
        VDBEnsureSystemFields(m_table);
        const std::pair<const char*, std::array<uint8_t, 4>> records[3] = {
            {"Rojo", {255, 0, 0, 0}}, {"Verde", {0, 255, 0, 0}}, {"Azul", {0, 0, 255, 0}}};
        uint32_t code = 1;
        // Writes one record per pass: defaults first, then the fields, and AddRecord to put it
        // into the table. The codes are 1 to 3 and the counts ten times that, so the record Verde
        // can be known by its count of 20.
        for (const auto& [name, rgb] : records) {
            VDBSetRecordDefaults(m_table);
            VDBWriteField(m_table, VDBGetCodeFieldIndex(m_table), 1, &code, 4);
            VDBWriteField(m_table, VDBFindFieldByName(m_table, "Color", false), 1, rgb.data(), 4);
            VDBWriteField(m_table, VDBFindFieldByName(m_table, "Name", false), 1, name, 0);
            const uint32_t count = code * 10;
            VDBWriteField(m_table, VDBFindFieldByName(m_table, "Count", false), 1, &count, 4);
            unsigned char inks[256] = {};
            const std::string text = "X=10|C=50%|M=255";
            // The ink text is stored behind its length, 16 for this one. The inks given in a
            // percentage and the ink X, which the scheme below lacks, are there for the ink level
            // test.
            inks[0] = static_cast<unsigned char>(text.size());
            std::memcpy(inks + 1, text.data(), text.size());
            VDBWriteField(m_table, VDBFindFieldByName(m_table, "InkLevels", false), 1, inks, 256);
            m_table->AddRecord();
            ++code;
        }
        m_table->Flush();
        // The view is made after the flush, when all three records are in the library.
        m_marked = std::make_unique<CVDBMarked>(m_db);
    }
    void TearDown() override
    {
        // Tests may leave these two global settings pointing at their own locals, which are
        // already gone here, so the pointers are cleared before anything is closed. The view and
        // the table are then let go before the database under them.
        NInkSchemeFolder::SetGlobal(nullptr);
        VDBSetForeignPluginObject(m_db, nullptr);
        m_marked.reset();
        m_table.reset();
        VDBCloseDatabase(m_db);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    template <class Item> Item* Add(CLayoutContainer& body, const char* name, uint8_t type)
    {
        auto* item = new Item(&m_memory, &body);
        item->SetName(name);
        // Type 0 leaves the item as it was made, which is what the chips and gradients ask for.
        if (type != 0)
            item->SetFieldType(type);
        body.AddChild(item);
        return item;
    }

    std::string m_dir;
    VDBDatabaseRef m_db;
    VDBTableRef m_table;
    std::unique_ptr<CVDBMarked> m_marked;
};

std::vector<uint8_t> ChipBytes(const CLayoutFilterColorItem& chip)
{
    uint8_t rgb[4] = {};
    int16_t space = -1;
    char name[64];
    // The fourth byte, the space and the name are read because the call returns them, and then
    // dropped: the tests compare three RGB bytes.
    chip.GetColor8(rgb, space, name, sizeof name);
    return {rgb[0], rgb[1], rgb[2]};
}

// Removes the UTF-8 mark from the start of a field's text and returns texts without it as they
// are.
std::string Unmarked(std::string text)
{
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

} // namespace

TEST_F(LibraryCards, FieldsFromTheRecordAtAPosition)
{
    CLayoutContainer body(&m_memory, nullptr);
    auto* name = Add<CLayoutFieldItem>(body, "Name", 19);
    auto* count = Add<CLayoutFieldItem>(body, "Count", 9);
    auto* chip = Add<CLayoutFilterColorItem>(body, "Color", 0);
    // The library has no field called Muestra or Rampa, so these two items show what is used when
    // a name finds nothing.
    auto* fallbackChip = Add<CLayoutFilterColorItem>(body, "Muestra", 0);
    auto* gradient = Add<CLayoutGradientItem>(body, "Rampa", 0);
    auto* unknown = Add<CLayoutFieldItem>(body, "Nothing", 19);
    unknown->SetCString("kept");
    unknown->SetFieldType(19);
    CLayoutFillFromVDB filler(m_marked.get());
    EXPECT_EQ(filler.PrepareFieldMap(nullptr), -108);
    // The two ways of finding fields must give the same result. The map is built from the body, so
    // it has to be prepared again when the body's items change.
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped ? "with the field map" : "by name");
        if (mapped) {
            ASSERT_EQ(filler.PrepareFieldMap(&body), 0);
        } else {
            filler.ClearFieldMap();
        }
        // Positions count from 1: 2 is the record Verde with a count of 20 and pure green.
        ASSERT_TRUE(filler.FillContainer(2, &body, 0));
        EXPECT_EQ(Unmarked(name->GetCString()), "Verde");
        EXPECT_EQ(count->GetULong(), 20u);
        EXPECT_EQ(ChipBytes(*chip), (std::vector<uint8_t>{0, 255, 0}));
        EXPECT_EQ(Unmarked(unknown->GetCString()), "") << "cleared, then nothing fills it";
        // The record's default gradient (white) for a chip without a field; its colour as
        // a ramp for a gradient item without one.
        EXPECT_EQ(ChipBytes(*fallbackChip), (std::vector<uint8_t>{255, 255, 255}));
        uint8_t entry[4] = {};
        uint8_t stop = 0;
        int16_t space = -1;
        char label[8];
        gradient->GetEntryColor8(0, entry, stop, space, label, sizeof label);
        EXPECT_EQ(std::vector<uint8_t>(entry, entry + 3), (std::vector<uint8_t>{0, 255, 0}));
    }
    // Only three records exist. The call still returns true, so the result does not tell whether a
    // record was found.
    EXPECT_TRUE(filler.FillContainer(9, &body, 0)) << "a missing record leaves the fields";
}

TEST_F(LibraryCards, WhatNoFieldFillsGoesToTheScopeFiller)
{
    CDataContainer system(&m_memory);
    unsigned char value[8] = {5, 'N', 'o', 'r', 't', 'e'};
    system.AddRecord(kLayoutUserSystemStore, 1, "Taller", value, 6);
    ColorationsProcessSettings& run = ColorationsProcessSettings::Module();
    // The process settings are shared by the whole module and keep a pointer to the container,
    // which is a local here, hence the null at the end of the test.
    run.SetSecondaryDataContainer(&system);
    CLayoutContainer body(&m_memory, nullptr);
    auto* name = Add<CLayoutFieldItem>(body, "Name", 19);
    auto* shop = Add<CLayoutFieldItem>(body, "__USR_SYS_Taller", 19);
    CLayoutFillFromVDB filler(m_marked.get());
    for (const int32_t record : {2, 9}) {
        SCOPED_TRACE(record == 2 ? "a record" : "no record at the position");
        ASSERT_TRUE(filler.FillContainer(record, &body, 0));
        EXPECT_EQ(Unmarked(shop->GetCString()), "Norte");
        // Name still holds "Verde" from the first pass. That it is empty after the second shows
        // that fields are cleared even when there is no record, and the user value is filled in
        // afterwards all the same.
        EXPECT_EQ(Unmarked(name->GetCString()), record == 2 ? "Verde" : "");
    }
    shop->SetCString("Sur");
    // The record takes its own fields from the body, but "Sur" must not reach the system
    // container.
    ASSERT_TRUE(filler.FillContainer(2, &body, 1));
    unsigned char stored[256] = {};
    uint32_t length = sizeof stored;
    ASSERT_EQ(system.GetRecordDataByName(kLayoutUserSystemStore, 1, "Taller", stored, &length), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored) + 1, stored[0]), "Norte")
        << "storing goes to the record only";
    run.SetSecondaryDataContainer(nullptr);
}

TEST_F(LibraryCards, KeyColourFromTheRecordBefore)
{
    CLayoutContainer body(&m_memory, nullptr);
    Add<CLayoutFilterColorItem>(body, "Color", 0);
    CLayoutFillFromVDB filler(m_marked.get());
    struct Case
    {
        int32_t record;
        bool cleared;
    };
    // The first record has none before it, so the key colour is set to zeros. The others take the
    // colour one position earlier, green for 3 and red for 2, and 3 runs before 2 so that the
    // result cannot come from simply walking forward.
    for (const Case c : {Case{1, true}, Case{3, false}, Case{2, false}}) {
        SCOPED_TRACE(c.record);
        // The key colour is shared by all layouts, so a known old value shows that each fill
        // replaces it, even when there is nothing to take it from.
        const uint8_t stale[4] = {9, 9, 9, 9};
        SetLayoutKeyColor(stale);
        ASSERT_TRUE(filler.FillContainer(c.record, &body, 0));
        uint8_t key[4] = {};
        GetLayoutKeyColor(key);
        if (c.cleared) {
            EXPECT_EQ(std::vector<uint8_t>(key, key + 3), (std::vector<uint8_t>{0, 0, 0}));
            continue;
        }
        // The record before: green (record 3) or red (record 2), as 8-bit Lab.
        NColor before(kSpaceRGB, 3,
                      c.record == 3 ? std::array<uint8_t, 3>{0, 255, 0}.data()
                                    : std::array<uint8_t, 3>{255, 0, 0}.data());
        before.ConvertToSpace(kSpaceLab);
        // Lab is packed into bytes: lightness from 0 to 100 is stretched to 255, so 50 would
        // become about 128, and a is shifted by 128 to make negative values fit. The tolerance of
        // 2 allows for rounding on the way.
        EXPECT_NEAR(key[0], before.GetValue(0) * 255 / 100, 2);
        EXPECT_NEAR(key[1], before.GetValue(1) + 128, 2);
    }
    ClearLayoutKeyColor();
}

TEST_F(LibraryCards, StoringWritesTheRecord)
{
    CLayoutContainer body(&m_memory, nullptr);
    auto* name = Add<CLayoutFieldItem>(body, "Name", 19);
    auto* count = Add<CLayoutFieldItem>(body, "Count", 9);
    auto* chip = Add<CLayoutFilterColorItem>(body, "Color", 0);
    CLayoutFillFromVDB filler(m_marked.get());
    ASSERT_TRUE(filler.FillContainer(1, &body, 0));
    name->SetCString("Carmesi");
    // The type is set again after the text, so that the field is stored as the text field it was
    // added as.
    name->SetFieldType(19);
    count->SetULong(77);
    const uint8_t blue[4] = {0, 0, 200, 0};
    chip->SetColor8(blue, 0, "", nullptr, nullptr);
    ASSERT_TRUE(filler.FillContainer(1, &body, 1));

    // Fields are read from the table's current record, so the table is first moved to the record
    // that the view has at position 1.
    ASSERT_TRUE(m_table->put_RecID(m_marked->RecordIdAt(1)));
    char text[80] = {};
    VDBReadField(m_table, VDBFindFieldByName(m_table, "Name", false), text, sizeof text);
    EXPECT_EQ(Unmarked(text), "Carmesi");
    uint32_t stored = 0;
    VDBReadField(m_table, VDBFindFieldByName(m_table, "Count", false), &stored, 4);
    EXPECT_EQ(stored, 77u);
    uint8_t colour[4] = {};
    VDBReadField(m_table, VDBFindFieldByName(m_table, "Color", false), colour, 4);
    // The colour comes back byte for byte, as the field and the chip are both 8-bit RGB and no
    // conversion is needed.
    EXPECT_EQ(std::vector<uint8_t>(colour, colour + 3), (std::vector<uint8_t>{0, 0, 200}));
}

TEST_F(LibraryCards, InkLevelsOfTheLibrarysScheme)
{
    InkSchemeTable table{};
    ResetInkTable(table, InkSchemeTable::kKindRGB);
    // The places in this table set the order of the levels below: C is ink 0 and M is ink 1.
    table.count = 2;
    table.ids[0] = 1, table.ids[1] = 2;
    std::strcpy(table.shortNames[0], "C");
    std::strcpy(table.shortNames[1], "M");
    NInkSchemeFolder folder;
    auto* scheme = new NInkScheme(table, nullptr);
    scheme->SetCString("Name", "Card Inks");
    folder.Add(scheme);
    NInkSchemeFolder::SetGlobal(&folder);

    // "X" is no ink of the scheme; "50%" is 128.
    InkLevelTable levels{};
    // Names match without regard to case, so "c" finds C. Half of 255 is 127.5, which is rounded
    // up to 128, while a number without a percent sign is taken as it is. The entry for X is
    // passed over and does not shift the others.
    SplitInkLevels(levels, *scheme, "X=10|c=50%|M=255", '|');
    EXPECT_EQ(levels.count, 2);
    EXPECT_EQ(levels.levels[0], 128);
    EXPECT_EQ(levels.levels[1], 255);
    // The same table is used again, so the 128 of the call before must be replaced and not kept.
    SplitInkLevels(levels, *scheme, "", '|');
    EXPECT_EQ(levels.levels[0], 0) << "inks without an entry are at 0";

    CVDBColorManagementInfo info(nullptr, nullptr, 0);
    // The library names its scheme and the global folder holds it under that name. The filler
    // needs both to agree, and the switch on the next line turned on, to know which inks the
    // levels belong to.
    info.SetRipSettingsName("Card Inks");
    info.SetRipSettingsEnable(1);
    VDBSetForeignPluginObject(m_db, &info);
    CLayoutContainer body(&m_memory, nullptr);
    auto* chip = Add<CLayoutFilterColorItem>(body, "Color", 0);
    CLayoutFillFromVDB filler(m_marked.get());
    ASSERT_TRUE(filler.FillContainer(1, &body, 0));
    EXPECT_TRUE(chip->GetShowInksA());
    uint8_t selection[kLayoutInkSelectionBytes];
    chip->GetInkSelection(selection);
    // The levels of the two inks stand in neighbouring bytes, at 34 for C and at 35 for M.
    EXPECT_EQ(selection[34], 128);
    EXPECT_EQ(selection[35], 255);

    // Stored back as the scheme's short names.
    selection[34] = 64;
    chip->SetInkSelection(selection);
    ASSERT_TRUE(filler.FillContainer(1, &body, 1));
    ASSERT_TRUE(m_table->put_RecID(m_marked->RecordIdAt(1)));
    unsigned char text[256] = {};
    VDBReadField(m_table, VDBFindFieldByName(m_table, "InkLevels", false), text, 256);
    // The text is built anew from the chip's levels: the changed C is written as 64 and no longer
    // as a percentage, M keeps its 255, and the entry for X is gone because the scheme has no such
    // ink.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "C=64|M=255");
    // The info object is a local, so the database must let go of it before the test returns.
    VDBSetForeignPluginObject(m_db, nullptr);
}

/*
 * Runs fills and stores between layout elements and the channels of a coloration, first through
 * the row-based fill objects, then through the record copies and the dispatch by name prefix that
 * they sit beside. An element's name and type choose the value, the row chooses the channel, and a
 * flag chooses the direction. Fixtures build a small coloration and a body or value containers,
 * and the tests read results back from the element or the channel. Two tests also install
 * process-wide lists or ink schemes and take them away again before the local objects end.
 */
#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/ColorationFieldPrefix.h"
#include "framework/extensions/ColorationProfileInfo.h"
#include "framework/extensions/tests/coloration/FieldTestText.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/CLayoutRepeat.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NInkColor.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"
#include "libs/color/NProofing.h"
#include "libs/color/NTexture.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns the four colour bytes and hands the colour space back through the reference, so callers
// can start it at -1 and see that the chip really set it.
std::array<uint8_t, 4> Color8(const CLayoutFilterColorItem& chip, int16_t& space)
{
    std::array<uint8_t, 4> color{};
    char profile[257] = {};
    chip.GetColor8(color.data(), space, profile, sizeof profile);
    return color;
}

// Records what the fill hands to the shared-file list.
class RecordingFiles final : public CPIFileSharedList
{
public:
    // Open reports success with 0 and GetInfo reports no record with -1. The calls go into one
    // list, so a test can check the order of opens and releases as well as the paths.
    int16_t Open(const NPath& path) override
    {
        events.push_back("open " + path.GetUtf8());
        return 0;
    }
    void Release(const NPath& path) override { events.push_back("release " + path.GetUtf8()); }
    int16_t GetInfo(const NPath&, CPIFileSharedRecord&) const override { return -1; }
    std::vector<std::string> events;
};

class ColorationLayoutFill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_coloration.SetCString("Name", "Summer");
        const char* methods[] = {"Normal", "Disable", "Multiply"};
        for (int i = 0; i < 3; ++i) {
            // The coloration keeps this pointer, so the values set below reach the stored channel.
            // Channel 1 is the odd one out: it is disabled and also invisible.
            auto* item = new NColorationItem(0, nullptr);
            m_coloration.AddItem(item, false);
            const float color[4] = {0.5f, 0.25f, 0.75f, 0};
            SetColorationItemColorFloat(*item, color, 0, "", false, false);
            item->SetCString("Method", methods[i]);
            item->SetCString("ChannelName", ("Channel " + std::to_string(i)).c_str());
            item->SetCString("Visible", i == 1 ? "N" : "Y");
            item->SetInt("Opacity", 255);
        }
    }

    // The pointer is dereferenced without a check, so i must name an existing channel, 0 to 2
    // after SetUp.
    NColorationItem& Channel(int i) { return *m_coloration.GetItemAt(i); }

    // A field of the given name and type inside a body.
    template <class Element = CLayoutFieldItem> Element& Add(const char* name, uint8_t type)
    {
        // The element gets the body as its parent and is added as its child, so both directions of
        // the link exist. Names may repeat within a body; tests therefore work with the returned
        // reference and do not look elements up by name.
        auto* element = new Element(&m_memory, &m_body);
        element->SetName(name);
        element->SetFieldType(type);
        m_body.AddChild(element);
        return *element;
    }

    // The order of these members counts: the body is built with the controller and the fill with
    // the coloration's address, so each stands after what it refers to and is destroyed before it.
    CNewDataController m_memory;
    CLayoutBody m_body{&m_memory, nullptr};
    NColoration m_coloration{0, nullptr};
    CLayoutFillFromNColoration m_fill{&m_coloration};
};

TEST_F(ColorationLayoutFill, RowsWithoutAChannelClearTheDataFlagAndStopTheFill)
{
    CLayoutFieldItem& name = Add("ChannelName", 19);
    // The third argument is the direction: 0 fills the element from the channel, 1 stores the
    // element into it. The row comes first and counts from 0.
    EXPECT_TRUE(m_fill.FillItem(2, &name, 0, 0));
    EXPECT_TRUE(name.HasData());
    EXPECT_EQ(Shown(name), "Channel 2");

    name.SetCString("kept");
    // Row 7 is past the three channels. The false result tells the caller to stop, and the old
    // text stays, so the cleared flag is what marks the field as empty.
    EXPECT_FALSE(m_fill.FillItem(7, &name, 0, 0));
    EXPECT_FALSE(name.HasData());
    EXPECT_EQ(Shown(name), "kept");
    EXPECT_FALSE(m_fill.FillContainer(7, &m_body, 0));

    // A fill without a source and a fill without an element both give false instead of failing.
    // Once SetSource has supplied a coloration, the same object works.
    CLayoutFillFromNColoration empty;
    EXPECT_FALSE(empty.FillItem(0, &name, 0, 0));
    EXPECT_FALSE(m_fill.FillItem(0, nullptr, 0, 0));
    empty.SetSource(&m_coloration);
    EXPECT_TRUE(empty.FillItem(0, &name, 0, 0));

    // Row -1 is the template without a channel: scoped names still reach the coloration.
    CLayoutFieldItem& header = Add("__CLR_Name", 19);
    EXPECT_TRUE(m_fill.FillItem(-1, &header, 0, 0));
    EXPECT_EQ(Shown(header), "Summer");
    header.SetCString("Winter");
    // A store on the template row returns true but drops the value: the field holds "Winter" while
    // the coloration stays "Summer".
    EXPECT_TRUE(m_fill.FillItem(-1, &header, 1, 0));
    EXPECT_EQ(Text(m_coloration, "Name"), "Summer");
}

TEST_F(ColorationLayoutFill, ChannelFieldsFillAndStoreByNameAndType)
{
    struct Case
    {
        const char* name;
        uint8_t type;
        int row;
        std::string shown;
    };
    // With the coloration unlocked, the channel's own LockEdit decides: channel 2 shows true, and
    // channel 0, which has none set, shows false.
    m_coloration.SetCString("LockEdit", "N");
    Channel(2).SetCString("LockEdit", "Y");
    Channel(1).SetCString("Comments", "second run");
    Channel(0).GetCurve().SetCString("Name", "Soft");
    // The lower-case "visible" shows that the case of a name does not matter. "Channel" reads the
    // same value as "ChannelName". The type changes the form: "Method" as type 19 gives the word,
    // as type 4 a number, so "Multiply" in row 2 reads "3".
    const Case cases[] = {
        {"visible", 2, 0, "true"},
        {"Visible", 2, 1, "false"},
        {"LockEdit", 2, 0, "false"},
        {"LockEdit", 2, 2, "true"},
        {"Channel", 19, 1, "Channel 1"},
        {"Method", 19, 1, "Disable"},
        {"Method", 4, 2, "3"},
        {"Comments", 19, 1, "second run"},
        {"CurveName", 19, 0, "Soft"},
        {"Opacity", 4, 0, "255"},
        // A name whose type condition fails is no channel field.
        {"Visible", 19, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " row " + std::to_string(c.row));
        CLayoutFieldItem& field = Add(c.name, c.type);
        // Both texts are set on the fields of the other types too; there they have no effect, as
        // the channel names and numbers in the table show.
        field.SetTrueText("true");
        field.SetFalseText("false");
        field.UseBooleanTexts(true);
        ASSERT_TRUE(m_fill.FillItem(c.row, &field, 0, 0));
        EXPECT_EQ(field.GetDisplayText(), c.shown);
    }

    // A locked coloration shows every channel locked, whatever the channel says.
    m_coloration.SetCString("LockEdit", "Y");
    for (int row = 0; row < 3; ++row) {
        CLayoutFieldItem& lock = Add("LockEdit", 2);
        ASSERT_TRUE(m_fill.FillItem(row, &lock, 0, 0));
        EXPECT_TRUE(lock.GetBoolean()) << row;
    }

    // The body still holds the fields from the table above, and the container store takes them
    // along. The new fields are added last, and their values are the ones that remain in the
    // channel.
    CLayoutFieldItem& visible = Add("Visible", 2);
    visible.SetBoolean(false);
    CLayoutFieldItem& method = Add("Method", 4);
    method.SetShort(5);
    CLayoutFieldItem& channelName = Add("ChannelName", 19);
    // The byte order mark is removed on the way in, so the channel name is plain "Renamed". The
    // escape ends before the R because R is no hexadecimal digit.
    channelName.SetCString("\xEF\xBB\xBFRenamed");
    CLayoutFieldItem& profile = Add("ProfileName", 19);
    profile.SetCString("ignored");
    // The coloration's LockEdit is still "Y" when this store starts, and the values get through:
    // the lock is shown in fields but does not block this path. Method number 5 is turned back
    // into its word, "Corrosion".
    EXPECT_TRUE(m_fill.FillContainer(0, &m_body, 1));
    EXPECT_EQ(Text(Channel(0), "Visible"), "N");
    EXPECT_EQ(Text(Channel(0), "Method"), "Corrosion");
    EXPECT_EQ(Text(Channel(0), "ChannelName"), "Renamed");
}

TEST_F(ColorationLayoutFill, InformationValuesShowByTheirKind)
{
    NColorLibData& info = Channel(0).GetColorLibData();
    info.SetInfo(NString("Name"), NString("Blue"), 19);
    info.SetInfo(NString("Proof"), NString("Yes"), 2);
    info.SetInfo(NString("Weight"), NString("-12"), 4);
    info.SetInfo(NString("Tone"), NString("0,0,0,255"), 102);
    info.SetInfo(NString("Ramp"), NString("255,0,0"), 107);
    struct Case
    {
        int opacity;
        std::string name;
    };
    // The suffix is the opacity as a rounded percentage of 255: 128 gives 50.2 and shows 50%, 1
    // gives 0.4 and shows 0%, 2 gives 0.8 and shows 1%. Cutting off the fraction would show 0% for
    // 2. At 255 the suffix is left out.
    for (const Case& c : {Case{128, "Blue-50%"}, Case{255, "Blue"}, Case{1, "Blue-0%"}, Case{2, "Blue-1%"}}) {
        SCOPED_TRACE(c.opacity);
        Channel(0).SetInt("Opacity", c.opacity);
        CLayoutFieldItem& name = Add("name", 19);
        ASSERT_TRUE(m_fill.FillItem(0, &name, 0, 0));
        EXPECT_EQ(Shown(name), c.name);
    }
    // The kind stored with the information decides the form, not the field's type: this field has
    // type 19 like a text field, yet kind 2 turns "Yes" into a boolean and kind 4 turns "-12" into
    // a number.
    CLayoutFieldItem& proof = Add("Proof", 19);
    ASSERT_TRUE(m_fill.FillItem(0, &proof, 0, 0));
    EXPECT_TRUE(proof.GetBoolean());
    CLayoutFieldItem& weight = Add("Weight", 19);
    ASSERT_TRUE(m_fill.FillItem(0, &weight, 0, 0));
    EXPECT_EQ(weight.GetShort(), -12);

    // CMYK bytes of the information are shown inverted, in the kind's mode.
    auto& tone = Add<CLayoutFilterColorItem>("Tone", 128);
    ASSERT_TRUE(m_fill.FillItem(0, &tone, 0, 0));
    int16_t space = -1;
    // The stored bytes 0,0,0,255 become 255 - 0 = 255 three times and 255 - 255 = 0.
    EXPECT_EQ(Color8(tone, space), (std::array<uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ(space, 2);
    // A colour value never goes to a field that is no colour chip.
    CLayoutFieldItem& plain = Add("Tone", 19);
    plain.SetCString("kept");
    ASSERT_TRUE(m_fill.FillItem(0, &plain, 0, 0));
    EXPECT_EQ(Shown(plain), "kept");

    auto& ramp = Add<CLayoutGradientItem>("Ramp", 135);
    ASSERT_TRUE(m_fill.FillItem(0, &ramp, 0, 0));
    std::vector<uint8_t> table(kLayoutGradient8Bytes);
    char profile[257] = {};
    ramp.GetGradient8(table.data(), space, profile, sizeof profile);
    // The colour's own ramp: the colour at the first level, paper at the last.
    EXPECT_EQ(space, 0);
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[1], 0);
    // The table holds four bytes for each of 256 levels, so level n, component c is at n * 4 + c.
    // The second component climbs from 0 at level 0 to 255 at level 255.
    EXPECT_EQ(table[255 * 4 + 1], 255);

    // Names the channel does not know go to the scoped dispatch, which leaves plain ones.
    CLayoutFieldItem& unknown = Add("Nothing", 19);
    unknown.SetCString("kept");
    // An unknown name still gives true, since the row has a channel; false would end the fill of
    // the rows.
    ASSERT_TRUE(m_fill.FillItem(0, &unknown, 0, 0));
    EXPECT_EQ(Shown(unknown), "kept");
    CLayoutFieldItem& count = Add("__CLR_CountItems", 19);
    ASSERT_TRUE(m_fill.FillItem(0, &count, 0, 0));
    EXPECT_EQ(count.GetDisplayText(), "3");
}

TEST_F(ColorationLayoutFill, OrderShowsTheDrawnRowNotTheMappedChannel)
{
    // Drawn row 2 now takes its data from channel 0. FillItem gets just the row and the element,
    // so the mapping is reached through the element's parent, the body.
    m_body.SetOrder(2, 0);
    struct Case
    {
        uint8_t type;
        std::string shown;
    };
    for (const Case& c : {Case{19, "2"}, Case{4, "2"}, Case{9, "2"}}) {
        SCOPED_TRACE(int(c.type));
        CLayoutFieldItem& order = Add("__Order", c.type);
        CLayoutFieldItem& name = Add("ChannelName", 19);
        ASSERT_TRUE(m_fill.FillItem(2, &order, 0, 0));
        ASSERT_TRUE(m_fill.FillItem(2, &name, 0, 0));
        // The drawn row is shown as it is, counted from 0, and reads the same for the three field
        // types.
        EXPECT_EQ(order.GetDisplayText(), c.shown);
        EXPECT_EQ(Shown(name), "Channel 0");
    }
}

TEST_F(ColorationLayoutFill, ChipsShowTheChannelColourAtOrWithoutItsOpacity)
{
    // The coloration's profile and proofing are set before the fill because the chip receives them
    // together with the colour; the checks below read them back from the chip. Space "RGB" arrives
    // as 0 and Active "Y" as 1.
    m_coloration.GetProfile().SetCString("ProfileName", "Press RGB");
    m_coloration.GetProfile().SetCString("Space", "RGB");
    m_coloration.GetProofing().SetCString("Active", "Y");
    m_coloration.GetProofing().SetCString("ProfileName", "Proof CMYK");

    auto& full = Add<CLayoutFilterColorItem>("FullColor", 128);
    auto& shown = Add<CLayoutFilterColorItem>("Color", 128);
    ASSERT_TRUE(m_fill.FillItem(0, &full, 0, 0));
    ASSERT_TRUE(m_fill.FillItem(0, &shown, 0, 0));
    int16_t space = -1;
    const auto fullColor = Color8(full, space);
    EXPECT_EQ(space, 0);
    EXPECT_EQ(Color8(shown, space), fullColor);
    EXPECT_NEAR(fullColor[0], 128, 1);
    EXPECT_NEAR(fullColor[2], 191, 1);
    EXPECT_EQ(shown.GetConversion().profile, "Press RGB");
    EXPECT_EQ(shown.GetConversion().targetSpace, 0);
    EXPECT_EQ(shown.GetProofing().profile, "Proof CMYK");
    EXPECT_EQ(shown.GetProofing().enabled, 1);

    // At a lower opacity "Color" moves towards paper while "FullColor" keeps the colour.
    Channel(0).SetInt("Opacity", 64);
    ASSERT_TRUE(m_fill.FillItem(0, &full, 0, 0));
    ASSERT_TRUE(m_fill.FillItem(0, &shown, 0, 0));
    EXPECT_EQ(Color8(full, space), fullColor);
    // The second component is about 64 (0.25 * 255). Mixed with white at 64 of 255, it would come
    // to about 64 * 0.25 + 255 * 0.75 = 207, well above the 114 asked for here.
    EXPECT_GT(Color8(shown, space)[1], fullColor[1] + 50);

    // A colour name on a field that is no chip changes nothing.
    CLayoutFieldItem& text = Add("Color", 19);
    text.SetCString("kept");
    ASSERT_TRUE(m_fill.FillItem(0, &text, 0, 0));
    EXPECT_EQ(Shown(text), "kept");

    auto& gradient = Add<CLayoutGradientItem>("FullGradient", 135);
    ASSERT_TRUE(m_fill.FillItem(0, &gradient, 0, 0));
    std::vector<uint8_t> table(kLayoutGradient8Bytes);
    char profile[257] = {};
    gradient.GetGradient8(table.data(), space, profile, sizeof profile);
    // The opacity is still 64 at this point, so the value near 128 shows that "FullGradient"
    // ignores it just as "FullColor" does.
    EXPECT_NEAR(table[0], 128, 1);
    // The 256 levels of four bytes end at 1024; after them comes one byte per level that is 255
    // where the level is a key.
    EXPECT_EQ(table[1024], 255); // the first level is a key
}

TEST_F(ColorationLayoutFill, StoringAChipRecoloursTheChannel)
{
    struct Case
    {
        const char* name;
        int row;
        int opacity;
        std::string method;
    };
    // A disabled channel becomes "Multiply"; "Color" and "Gradient" reset the opacity.
    const Case cases[] = {{"Color", 1, 255, "Multiply"},
                          {"FullColor", 1, 90, "Multiply"},
                          {"Color", 2, 255, "Multiply"},
                          {"FullColor", 0, 90, "Normal"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " row " + std::to_string(c.row));
        // Storing changes the channel, so each round needs fresh ones. In the first round the
        // fixture's own three channels are still there and the list grows to six, but rows 0 to 2
        // address the first three. ClearItems at the end of the round leaves the next SetUp an
        // empty list.
        SetUp();
        NColorationItem& channel = Channel(c.row);
        // 90 differs from the 255 that SetUp gives, so the check can tell an opacity that was kept
        // from one that was reset.
        channel.SetInt("Opacity", 90);
        auto& chip = Add<CLayoutFilterColorItem>(c.name, 128);
        const uint8_t red[4] = {250, 10, 10, 0};
        chip.SetColor8(red, 0, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_fill.FillItem(c.row, &chip, 1, 0));
        EXPECT_EQ(Text(channel, "Opacity"), std::to_string(c.opacity));
        EXPECT_EQ(Text(channel, "Method"), c.method);
        uint8_t color[4] = {};
        int16_t mode = -1;
        std::string profile;
        bool inks = false;
        // Reads the colour back from the channel and not from the chip, to show that the store
        // reached the coloration. Mode 0 is the space the chip was given.
        GetColorationItemColorBytes(&m_coloration, channel, color, mode, profile, inks, false);
        EXPECT_EQ(mode, 0);
        EXPECT_NEAR(color[0], 250, 1);
        EXPECT_NEAR(color[1], 10, 1);
        // The channel reference taken above must not be used after this call, as the items are
        // gone.
        m_coloration.ClearItems();
    }
}

TEST_F(ColorationLayoutFill, TexturesShowTheirFileAndStoreThroughTheSharedList)
{
    NColorationItem& channel = Channel(1);
    channel.SetCString("Method", "Texture");
    channel.GetTexture().SetCString("Path", "/textures/linen.tif");
    auto& chip = Add<CLayoutFilterColorItem>("Color", 128);
    ASSERT_TRUE(m_fill.FillItem(1, &chip, 0, 0));
    EXPECT_EQ(PathOf(chip), "/textures/linen.tif");
    EXPECT_EQ(chip.GetContentKind(), 1);
    // For a channel with a texture, "Name" gives the file of the texture instead of a colour name.
    CLayoutFieldItem& name = Add("Name", 19);
    ASSERT_TRUE(m_fill.FillItem(1, &name, 0, 0));
    EXPECT_EQ(PathOf(name), "/textures/linen.tif");
    CLayoutFieldItem& texture = Add("Texture", 91);
    ASSERT_TRUE(m_fill.FillItem(1, &texture, 0, 0));
    EXPECT_EQ(PathOf(texture), "/textures/linen.tif");

    RecordingFiles files;
    // The list is set for the whole process and points to a local object, so it has to be taken
    // away before that object ends.
    SetSharedLists(&files, nullptr);
    chip.SetPath("/textures/silk.tif");
    // Channel 0 was an ordinary colour. Storing a chip that carries a path turns its method into
    // "Texture", and as it had no file before, nothing is released.
    ASSERT_TRUE(m_fill.FillItem(0, &chip, 1, 0));
    EXPECT_EQ(Text(Channel(0), "Method"), "Texture");
    EXPECT_EQ(Text(Channel(0).GetTexture(), "Path"), "/textures/silk.tif");
    texture.SetPath("/textures/wool.tif");
    ASSERT_TRUE(m_fill.FillItem(1, &texture, 1, 0));
    SetSharedLists(nullptr, nullptr);
    EXPECT_EQ(Text(channel, "Method"), "Texture");
    // Channel 1 already had a texture, so its old file is released before the new one is opened.
    // Channel 0 adds a single open.
    EXPECT_EQ(files.events,
              (std::vector<std::string>{"open /textures/silk.tif", "release /textures/linen.tif",
                                        "open /textures/wool.tif"}));
}

TEST_F(ColorationLayoutFill, InksShowScaledLevelsOnlyWithASchemeAndStoreBack)
{
    // The table is cleared first and then gets two inks; count says how many entries of ids and
    // levels are in use.
    InkLevelTable levels{};
    levels.count = 2;
    levels.ids[0] = 1;
    levels.ids[1] = 2;
    levels.levels[0] = 255;
    levels.levels[1] = 100;
    NColorationItem& channel = Channel(0);
    channel.SetInt("Opacity", 128);
    channel.SetInkLevels(NInkLevels(levels));
    auto& chip = Add<CLayoutFilterColorItem>("FullColor", 128);

    // No ink setting: the ink mode is off.
    ASSERT_TRUE(m_fill.FillItem(0, &chip, 0, 0));
    EXPECT_FALSE(chip.GetShowInksB());

    // The inks show once two things meet: a global folder with a scheme, and an ink setting that
    // names that scheme. The scheme's ink IDs "1" and "2" match the ids of the channel's levels.
    NInkSchemeFolder folder;
    auto* scheme = new NInkScheme();
    scheme->SetCString("Name", "Press Inks");
    for (const char* id : {"1", "2"}) {
        auto* ink = new NInkColor();
        ink->SetCString("ID", id);
        scheme->AddInk(ink);
    }
    folder.Add(scheme);
    NInkSchemeFolder::SetGlobal(&folder);
    m_coloration.GetInkSetting().SetCString("Name", "Press Inks");
    // The fill above cleared nothing: the channel keeps its levels until a store.
    ASSERT_TRUE(m_fill.FillItem(0, &chip, 0, 0));
    // The folder is a local object, so the global pointer is cleared as soon as the fill has used
    // it. The chip can still hand out its ink table afterwards.
    NInkSchemeFolder::SetGlobal(nullptr);
    EXPECT_TRUE(chip.GetShowInksA());
    EXPECT_TRUE(chip.GetShowInksB());
    InkLevelTable shown{};
    // The chip gives its selection as raw bytes. Copying them into a real table avoids reading
    // them through a cast pointer; the selection must hold at least the size of the table.
    std::memcpy(&shown, chip.InkSelection().data(), sizeof shown);
    EXPECT_EQ(shown.count, 2);
    // The level is scaled by opacity / 256 and rounded up: (255 * 128 + 255) / 256 = 32895 / 256
    // gives 128, and (100 * 128 + 255) / 256 = 13055 / 256 gives 50.
    EXPECT_EQ(shown.levels[0], (255 * 128 + 255) / 256);
    EXPECT_EQ(shown.levels[1], (100 * 128 + 255) / 256);
    InkSchemeTable table{};
    chip.GetInkTable(table);
    EXPECT_EQ(table.count, 2);

    // Storing takes the chip's levels at full opacity; a chip without inks clears them.
    ASSERT_TRUE(m_fill.FillItem(0, &chip, 1, 0));
    InkLevelTable stored{};
    channel.GetInkLevels().GetTable(stored);
    EXPECT_EQ(stored.count, 2);
    // The scaled 128 becomes the channel's new level and the opacity goes to 255, so the channel
    // keeps its look. A plain colour stored through "FullColor" keeps the old opacity instead.
    EXPECT_EQ(stored.levels[0], shown.levels[0]);
    EXPECT_EQ(Text(channel, "Opacity"), "255");
    chip.SetShowInksB(false);
    ASSERT_TRUE(m_fill.FillItem(0, &chip, 1, 0));
    EXPECT_EQ(channel.GetInkLevels().GetCount(), 0);
}

TEST_F(ColorationLayoutFill, TheMaskPaintsChipsOfChannelsThatAreNoTexture)
{
    CLayoutFillMaskFromNColoration mask(&m_coloration);
    // The mask is a grey ramp in which the value follows the level, 0 to 255. The bytes from 1024
    // on mark the keys: the first and last levels are keys, level 128 is not.
    const uint8_t* ramp = mask.GetMaskRamp();
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[255 * 4], 255);
    EXPECT_NEAR(ramp[128 * 4], 128, 1);
    EXPECT_EQ(ramp[1024], 255);
    EXPECT_EQ(ramp[1024 + 128], 0);
    EXPECT_EQ(ramp[1024 + 255], 255);

    // Row 0 keeps an ordinary method and row 2 becomes a texture, so the loop covers both outcomes
    // with the same elements.
    Channel(2).SetCString("Method", "Texture");
    const uint8_t white[4] = {255, 255, 255, 0};
    for (int row : {0, 2}) {
        SCOPED_TRACE(row);
        auto& chip = Add<CLayoutFilterColorItem>("Color", 128);
        // The chip starts white in space 0, so a chip the mask has painted can be told from one it
        // left alone.
        chip.SetColor8(white, 0, nullptr, nullptr, nullptr);
        auto& gradient = Add<CLayoutGradientItem>("gradient", 135);
        CLayoutFieldItem& name = Add("ChannelName", 19);
        name.SetCString("kept");
        ASSERT_TRUE(mask.FillItem(row, &chip, 0, 0));
        ASSERT_TRUE(mask.FillItem(row, &gradient, 0, 0));
        // The mask deals with chips and gradients; a text field is passed over and still gives
        // true.
        ASSERT_TRUE(mask.FillItem(row, &name, 0, 0));
        EXPECT_EQ(Shown(name), "kept");
        int16_t space = -1;
        const auto color = Color8(chip, space);
        std::vector<uint8_t> table(kLayoutGradient8Bytes);
        char profile[257] = {};
        int16_t gradientSpace = -1;
        gradient.GetGradient8(table.data(), gradientSpace, profile, sizeof profile);
        if (row == 0) {
            // A painted chip turns to the ramp's first value, 0, in space 4, and the gradient
            // takes over the whole ramp. In row 2 the chip keeps its white.
            EXPECT_EQ(space, 4);
            EXPECT_EQ(color[0], 0);
            EXPECT_EQ(gradientSpace, 4);
            EXPECT_EQ(table[255 * 4], 255);
            EXPECT_NEAR(table[128 * 4], 128, 1);
        } else {
            EXPECT_EQ(space, 0);
            EXPECT_EQ(color, (std::array<uint8_t, 4>{255, 255, 255, 0}));
            EXPECT_NE(gradientSpace, 4);
        }
    }
    auto& chip = Add<CLayoutFilterColorItem>("Color", 128);
    chip.SetColor8(white, 0, nullptr, nullptr, nullptr);
    // The store direction is accepted with true, while a row without a channel and a mask without
    // a coloration give false, as with the ordinary fill.
    EXPECT_TRUE(mask.FillItem(0, &chip, 1, 0));
    EXPECT_FALSE(mask.FillItem(5, &chip, 0, 0));
    CLayoutFillMaskFromNColoration none;
    EXPECT_FALSE(none.FillItem(0, &chip, 0, 0));
}

TEST(ColorationProfileInfo, ProfileRecordsCopyEveryValue)
{
    struct Case
    {
        const char* space;
        const char* blackPoint;
        const char* intent;
        const char* preserve;
        int16_t mode;
        int8_t bpc;
        int32_t intentCode;
        uint8_t preserveColors;
    };
    // The words become codes: the spaces CMYK, RGB, LAB and GRAY give 2, 0, 3 and 4. For the black
    // point "Y" is 1, "N" is 0 and "D" is -1; an unknown word such as "?" falls back to 0, the
    // same as "N".
    const Case cases[] = {{"CMYK", "Y", "Relative", "Y", 2, 1, 2, 1},
                          {"RGB", "D", "NoConversion", "N", 0, -1, -2, 0},
                          {"LAB", "N", "Matching", "N", 3, 0, 4, 0},
                          {"GRAY", "?", "Perceptual", "N", 4, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        NProfile profile;
        profile.SetCString("ProfileName", "Press");
        profile.SetCString("Space", c.space);
        profile.SetCString("BlackPoint", c.blackPoint);
        profile.SetCString("Intent", c.intent);
        profile.SetCString("PreserveColors", c.preserve);
        CProfileInfo info(nullptr);
        CopyProfileInfo(profile, info);
        NString name;
        info.GetName(name);
        EXPECT_EQ(name.GetUtf8(), "Press");
        EXPECT_EQ(info.GetColorSpace(), c.mode);
        EXPECT_EQ(info.GetBlackPointCompensation(), c.bpc);
        EXPECT_EQ(info.GetRenderingIntent(), c.intentCode);
        EXPECT_EQ(info.GetPreserveColors(), c.preserveColors);
    }
}

TEST(ColorationProfileInfo, ProofingRecordsCopyWhatTheyHoldAndTheirGamutColourAsRGB)
{
    NProofing proofing;
    proofing.SetCString("ProfileName", "Proof");
    proofing.SetCString("WhitePaper", "N");
    // "D" is the third state next to "Y" and "N" and arrives as -1, so the target must be signed.
    proofing.SetCString("BlackInk", "D");
    proofing.SetCString("ShowGammut", "Y");
    proofing.SetCString("Active", "Y");
    proofing.SetCString("GammutColor", "10,20,30");
    proofing.SetCString("GammutSpace", "RGB");
    proofing.SetCString("Intent", "Absolute");
    CProofingInfo info(nullptr);
    CopyProofingInfo(proofing, info);
    NString name;
    info.GetName(name);
    EXPECT_EQ(name.GetUtf8(), "Proof");
    EXPECT_EQ(info.GetWhitePaper(), 0);
    EXPECT_EQ(info.GetBlackInk(), -1);
    EXPECT_EQ(info.GetShowGamut(), 1);
    EXPECT_EQ(info.GetActive(), 1);
    EXPECT_EQ(info.GetRenderingIntent(), 3);
    uint8_t gamut[3] = {};
    info.GetGamutColor(gamut);
    EXPECT_EQ(gamut[0], 10);
    EXPECT_EQ(gamut[2], 30);

    // A gamut space the records do not know leaves the warning colour alone.
    proofing.SetCString("GammutColor", "1,2,3");
    proofing.SetCString("GammutSpace", "HSV");
    // The copy goes into the same record as before. The first component stays 10 from the earlier
    // copy, which shows that the new "1,2,3" was skipped and not replaced by a default.
    CopyProofingInfo(proofing, info);
    info.GetGamutColor(gamut);
    EXPECT_EQ(gamut[0], 10);

    // The chip sources hand the informations on.
    const ProofingInfoSource source(info);
    EXPECT_EQ(source.IsEnabled(), 1);
    EXPECT_EQ(source.GetFlagA(), 0);
    EXPECT_EQ(source.GetByte(), 1);
    char text[256] = {};
    source.GetProfileName(text);
    EXPECT_STREQ(text, "Proof");
}

class FieldPrefix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_coloration.SetCString("Name", "Summer");
        // These channels get no values, because the prefix tests need just their number.
        for (int i = 0; i < 3; ++i)
            m_coloration.AddItem(new NColorationItem(0, nullptr), false);
        // The record starts with a length byte, 4 for "Vero", and has no terminator: the array has
        // 6 bytes and sizeof client - 1 passes 5. A name that began with a hexadecimal digit would
        // be swallowed by the escape.
        const char client[] = "\x04Vero";
        m_documentValues.AddRecord(kLayoutUserDocumentStore, 1, "Client", client, sizeof client - 1);
    }

    std::unique_ptr<CPSAutomationProperties> Properties()
    {
        PSDocumentInfo info;
        info.width = 640;
        info.height = 480;
        info.resolution = 150;
        // The offset is kept as a fraction, 1 over 2, and the fill shows it as "1/2" and not as a
        // decimal.
        VRapport repeat{};
        repeat.offsetNum = 1;
        repeat.offsetDen = 2;
        return std::make_unique<CPSAutomationProperties>("Motif.psd", info, nullptr, nullptr,
                                                         EmptyChannelSelection(), repeat);
    }

    CNewDataController m_memory;
    NColoration m_coloration{0, nullptr};
    CDataContainer m_documentValues{&m_memory};
    CDataContainer m_systemValues{&m_memory};
};

TEST_F(FieldPrefix, FillGoesToTheFillerOfTheNamesScope)
{
    const auto properties = Properties();
    struct Case
    {
        const char* name;
        std::string shown;
    };
    // The prefix picks the source. "Client" is in the document values alone, so "__USR_DOC_Client"
    // finds it and "__USR_SYS_Client" does not. "ColorationName" without the leading underscores
    // has no scope, and the field keeps its text.
    const Case cases[] = {
        {"__ColorationName", "Summer"}, {"__CLR_CountItems", "3"},   {"__DOC_Name", "Motif.psd"},
        {"__DOC_PixWidth", "640"},      {"__DOC_RappOffset", "1/2"}, {"__USR_DOC_Client", "Vero"},
        {"__USR_SYS_Client", "kept"},   {"ColorationName", "kept"},  {"__SYS_Unknown", "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayoutFieldItem field(&m_memory, nullptr);
        field.SetName(c.name);
        field.SetCString("kept");
        EXPECT_EQ(
            FillFieldByPrefix(&field, properties.get(), &m_coloration, &m_documentValues, &m_systemValues),
            0);
        EXPECT_EQ(field.GetDisplayText(), c.shown);
    }
    CLayoutFieldItem document(&m_memory, nullptr);
    document.SetName("__DOC_Name");
    document.SetCString("kept");
    // A missing source counts as nothing to show and gives 0; a missing field is an error and
    // gives -109.
    EXPECT_EQ(FillFieldByPrefix(&document, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(document.GetDisplayText(), "kept");
    EXPECT_EQ(FillFieldByPrefix(nullptr, properties.get(), &m_coloration, nullptr, nullptr), -109);
}

TEST_F(FieldPrefix, StoreWritesTheColorationAndTheUserValuesOnly)
{
    CLayoutFieldItem field(&m_memory, nullptr);
    field.SetCString("Winter");
    // The same text goes to five names and each call returns 0, so the result does not say whether
    // something was written. The checks below do: "__CLR_Name" changes the coloration and
    // "__USR_SYS_Season" creates a record.
    for (const char* name : {"__DOC_Name", "__SYS_Date", "Name", "__CLR_Name", "__USR_SYS_Season"}) {
        field.SetName(name);
        EXPECT_EQ(StoreFieldByPrefix(&field, &m_coloration, &m_documentValues, &m_systemValues), 0) << name;
    }
    EXPECT_EQ(Text(m_coloration, "Name"), "Winter");
    EXPECT_NE(m_systemValues.FindRecordByName(kLayoutUserSystemStore, 1, "Season"), 0);
    // FindRecordByName gives 0 when there is no such record. "__DOC_Name" is a document field, so
    // it must not end up among the user values of the document.
    EXPECT_EQ(m_documentValues.FindRecordByName(kLayoutUserDocumentStore, 1, "Name"), 0);
    EXPECT_EQ(StoreFieldByPrefix(nullptr, &m_coloration, nullptr, nullptr), -109);
}

TEST_F(FieldPrefix, RowCountsFollowTheScope)
{
    CLayoutRepeat repeat(&m_memory, nullptr);
    struct Case
    {
        const char* name;
        bool coloration;
        int32_t rows;
    };
    // The coloration scope gives one row per channel, or 1 without a coloration. The user scope
    // leaves the repeat's own count, read here before a name is set, and the other names give a
    // single row.
    const Case cases[] = {{"__CLR_Channels", true, 3},
                          {"__CLR_Channels", false, 1},
                          {"__USR_DOC_Rows", true, repeat.GetCount()},
                          {"__DOC_Rows", true, 1},
                          {"Rows", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        repeat.SetName(c.name);
        EXPECT_EQ(GetFieldRowCount(&repeat, c.coloration ? &m_coloration : nullptr), c.rows);
    }
    EXPECT_EQ(GetFieldRowCount(nullptr, &m_coloration), -109);
}

} // namespace

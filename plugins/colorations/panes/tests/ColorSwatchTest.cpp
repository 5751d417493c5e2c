// The colour swatch with drag and drop: which flavours of a drop make the colour and its
// ink data, drops from itself, the colour message it sends and takes, its geometry, the
// message renumbered and the host picker on a click.
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/RecordingColorSpace.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/utilities/CDataContainer.h"
#include "plugins/colorations/panes/ColorPaneDD.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace panetest;

namespace {

using Floats = std::array<float, 4>;

// A flavour of a drop: type, bytes.
struct Flavour
{
    const char* type;
    std::vector<uint8_t> bytes;
};

// Packs four characters into one 32-bit number with the first in the highest byte, so "fRGB"
// becomes 0x66524742. The cast through uint8_t keeps a character above 0x7F from being
// sign-extended over the bytes beside it. The string must hold at least four characters.
uint32_t Type(const char* t)
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint32_t(uint8_t(t[3]));
}

// The copy stops at the 16 bytes of the four floats and the rest of the buffer stays zero. A size
// of 12 therefore drops the fourth float, and 4576 gives the four floats followed by zeros, which
// lets one helper build both exact and wrongly sized records.
std::vector<uint8_t> Bytes(const Floats& f, size_t size = 16)
{
    std::vector<uint8_t> out(size);
    std::memcpy(out.data(), f.data(), std::min<size_t>(size, 16));
    return out;
}

// Every colour message with its four float components.
class Heard : public CListener
{
public:
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        const auto& spec = *static_cast<const ColorSpec*>(parameter);
        messages.push_back(message);
        // This copies the record but not what its data pointer refers to, so the components are
        // read out during the call. Tests compare colors and leave the data pointer of a stored
        // spec alone.
        specs.push_back(spec);
        Floats f{};
        // Reads 16 bytes whatever the kind says, so a message heard here must carry four floats.
        std::memcpy(f.data(), spec.data, sizeof f);
        colors.push_back(f);
    }
    std::vector<int32_t> messages;
    std::vector<ColorSpec> specs;
    std::vector<Floats> colors;
};

class ColorSwatch : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A fresh script sets the made and deleted counts back for this test and drops a
        // duringPick callback left by an earlier one, which would hold a pointer to a fixture that
        // is gone.
        gScript = Script{};
        saved = sPSColorSpace;
        // The suite pointer is global, so the recording suite has to be in place before Fresh
        // builds the swatches and has to be taken out again in TearDown.
        sPSColorSpace = &kRecordingColorSpace;
        Fresh();
    }
    // New swatches, the first one a grey with ink levels on and an ink table marked by
    // its first byte.
    void Fresh()
    {
        // Table-driven tests call this once per case; clearing the three lists together keeps
        // their indexes matching and lets each case count its own messages from zero.
        heard.messages.clear();
        heard.specs.clear();
        heard.colors.clear();
        pane.reset();
        other.reset();
        // The box is 40 by 40 pixels, the size the resizing test starts from.
        pane = std::make_unique<ColorPaneDD>(AddUserItem(dialog->GetDialog(), 10, 10, 50, 50), nullptr);
        other = std::make_unique<ColorPaneDD>(AddUserItem(dialog->GetDialog(), 60, 10, 100, 50), nullptr);
        pane->AddListener(&heard);
        const float gray[4] = {0.5f, 0, 0, 0};
        // The listener is already attached here, so tests that expect an empty list also depend on
        // the setters below sending no message.
        pane->SetColor(gray, 4, "Gray Gamma 2.2");
        InkLevelTable levels{};
        pane->SetInkLevels(&levels);
        InkSchemeTable table{};
        // One marked byte is enough to tell this table from a dropped one, whose first byte is
        // different (0x33 or 0x77 in the tests).
        reinterpret_cast<uint8_t*>(&table)[0] = 0x5A;
        pane->SetInkTable(&table);
    }
    void TearDown() override
    {
        sPSColorSpace = saved;
        // Compared while both swatches are still alive: whatever the host suite made must have
        // been deleted by the operation itself, not by a swatch's destructor. The swatches then go
        // before the base class tears down its part.
        EXPECT_EQ(gScript.made, gScript.deleted);
        pane.reset();
        other.reset();
        DialogTest::TearDown();
    }
    // Records are added in list order under index 0 and the name "Color", the same pair the drag
    // test uses to read them back.
    CDataContainer Drop(const std::vector<Flavour>& flavours)
    {
        CDataContainer data(GetGlobalDataController(), "Color");
        for (const Flavour& f : flavours)
            data.AddRecord(Type(f.type), 0, "Color", f.bytes.data(), uint32_t(f.bytes.size()));
        return data;
    }
    // Callers set space to -1 beforehand, so a value the pane failed to write would show up as a
    // mismatch.
    Floats Color(int16_t& space, std::string* name = nullptr)
    {
        Floats f{};
        char text[257] = {};
        pane->GetColor(f.data(), space, text, sizeof text);
        if (name)
            *name = text;
        return f;
    }
    uint8_t InkTableMark()
    {
        InkSchemeTable table{};
        pane->GetInkTable(table);
        return reinterpret_cast<uint8_t*>(&table)[0];
    }

    const PSColorSpaceSuite1* saved = nullptr;
    std::unique_ptr<ColorPaneDD> pane;
    std::unique_ptr<ColorPaneDD> other;
    Heard heard;
};

TEST_F(ColorSwatch, ADropTakesTheColourOfTheFlavoursInTheirOrder)
{
    const Floats lab{50, 10, -10, 0}, xyz{0.3f, 0.4f, 0.5f, 0}, rgb{0.2f, 0.4f, 0.6f, 0};
    // The fourth components are deliberately not neutral. A CMY drop must turn 0.9 into 1 and an
    // RGB gradient must turn 0.6 into 0, which shows that the fourth value is replaced and not
    // copied.
    const Floats cmy{0.1f, 0.2f, 0.3f, 0.9f}, gradRGB{0.9f, 0.8f, 0.7f, 0.6f};
    const Floats gray{0.5f, 0, 0, 0};
    struct Case
    {
        const char* what;
        std::vector<Flavour> flavours;
        int32_t modifiers;
        bool taken;
        int16_t space;
        Floats color;
    };
    // Space 4 with the grey marks a case that leaves the swatch untouched. A plain colour must be
    // exactly 16 bytes, so 12 and 20 are refused, while a gradient may be shorter, as with 100
    // bytes, but no longer than 4576. Modifier 0x80 is Alt and is what lets the 'r' records count.
    const std::vector<Case> cases = {
        {"Lab and XYZ: XYZ wins", {{"fLab", Bytes(lab)}, {"fXYZ", Bytes(xyz)}}, 0, true, 6, xyz},
        {"RGB alone", {{"fRGB", Bytes(rgb)}}, 0, true, 0, rgb},
        {"a colour beats gradients", {{"gCMY", Bytes(cmy, 4576)}, {"fRGB", Bytes(rgb)}}, 0x80, true, 0, rgb},
        {"Alt: 'r' before 'g'",
         {{"gRGB", Bytes(gradRGB, 4576)}, {"rCMY", Bytes(cmy, 4576)}},
         0x80,
         true,
         2,
         {0.1f, 0.2f, 0.3f, 1.0f}},
        {"without Alt the 'g' record",
         {{"gRGB", Bytes(gradRGB, 4576)}, {"rCMY", Bytes(cmy, 4576)}},
         0,
         true,
         0,
         {0.9f, 0.8f, 0.7f, 0}},
        {"Alt with 'g' only", {{"gRGB", Bytes(gradRGB, 100)}}, 0x80, true, 0, {0.9f, 0.8f, 0.7f, 0}},
        {"'r' only without Alt", {{"rCMY", Bytes(cmy, 4576)}}, 0, false, 4, gray},
        {"a colour of the wrong size",
         {{"fRGB", Bytes(rgb, 12)}, {"fHSB", Bytes(rgb, 20)}},
         0,
         false,
         4,
         gray},
        {"a gradient too long", {{"gRGB", Bytes(gradRGB, 4577)}}, 0, false, 4, gray},
        {"only a profile name", {{"fvPf", std::vector<uint8_t>(256, 'a')}}, 0, false, 4, gray},
    };
    for (const Case& c : cases) {
        Fresh();
        CDataContainer data = Drop(c.flavours);
        // Acceptance looks only at which flavours are present. Drops with a wrong size, or with an
        // 'r' record and no Alt, are accepted here and yet change nothing in ReceiveDropData. The
        // std::string makes this a comparison of text, not of pointers.
        EXPECT_EQ(pane->CanAcceptDrop(other.get(), &data), c.what != std::string("only a profile name"))
            << c.what;
        pane->ReceiveDropData(other.get(), &data, c.modifiers);
        int16_t space = -1;
        EXPECT_EQ(Color(space), c.color) << c.what;
        EXPECT_EQ(space, c.space) << c.what;
        EXPECT_EQ(heard.specs.size(), c.taken ? 1u : 0u) << c.what;
    }
}

TEST_F(ColorSwatch, InkDataComeWithTheDropOrTheLevelsGoOff)
{
    const Floats rgb{0.2f, 0.4f, 0.6f, 0};
    // These are the exact sizes taken for the two ink records; the cases below miss them by one
    // byte, 65 and 2373, and the record is then ignored.
    std::vector<uint8_t> levels(66, 7), table(2372, 0x33);
    struct Case
    {
        const char* what;
        std::vector<Flavour> flavours;
        bool levelsOn;
        uint8_t tableMark;
    };
    // The two kinds of ink data fall back differently: without usable levels the levels go off,
    // while without a usable table the old one stays, mark 0x5A included. The colour is taken in
    // each case.
    const std::vector<Case> cases = {
        {"no ink flavours", {{"fRGB", Bytes(rgb)}}, false, 0x5A},
        {"both", {{"fRGB", Bytes(rgb)}, {"fIkL", levels}, {"fIkC", table}}, true, 0x33},
        {"levels of the wrong size",
         {{"fRGB", Bytes(rgb)}, {"fIkL", std::vector<uint8_t>(65, 7)}},
         false,
         0x5A},
        {"a table of the wrong size",
         {{"fRGB", Bytes(rgb)}, {"fIkC", std::vector<uint8_t>(2373, 1)}},
         false,
         0x5A},
    };
    for (const Case& c : cases) {
        Fresh();
        // The levels must be on before the drop, or finding them off afterwards would prove
        // nothing.
        ASSERT_TRUE(pane->HasInkLevels());
        CDataContainer data = Drop(c.flavours);
        pane->ReceiveDropData(other.get(), &data, 0);
        EXPECT_EQ(pane->HasInkLevels(), c.levelsOn) << c.what;
        EXPECT_EQ(InkTableMark(), c.tableMark) << c.what;
        ASSERT_EQ(heard.specs.size(), 1u);
        EXPECT_EQ(heard.specs[0].inkLevelsValid, c.levelsOn) << c.what;
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&heard.specs[0].inkTable)[0], c.tableMark) << c.what;
        if (c.levelsOn) {
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(&heard.specs[0].inkLevels)[10], 7);
        }
    }
}

// The source pane is compared with the target. ReceiveDropData makes the check itself and does not
// rely on CanAcceptDrop having been asked first.
TEST_F(ColorSwatch, ADropFromItselfIsRefusedAndIgnored)
{
    CDataContainer data = Drop({{"fRGB", Bytes({1, 0, 0, 0})}});
    EXPECT_FALSE(pane->CanAcceptDrop(pane.get(), &data));
    pane->ReceiveDropData(pane.get(), &data, 0);
    int16_t space = -1;
    EXPECT_EQ(Color(space), (Floats{0.5f, 0, 0, 0}));
    EXPECT_TRUE(heard.specs.empty());
}

TEST_F(ColorSwatch, TheBroadcastRecordAndTheProfileNameThatDoesNotFit)
{
    // The name record is 256 bytes long. With 255 characters the last byte is the terminating zero
    // and the name arrives whole; with 256 there is no terminator, and the name is dropped
    // entirely instead of being cut short, while the colour is still taken.
    for (size_t length : {size_t(255), size_t(256)}) {
        Fresh();
        std::vector<uint8_t> name(256, 0);
        std::fill_n(name.begin(), length, uint8_t('p'));
        CDataContainer data = Drop({{"fLab", Bytes({50, 1, 2, 0})}, {"fvPf", name}});
        pane->ReceiveDropData(other.get(), &data, 0);
        ASSERT_EQ(heard.specs.size(), 1u);
        const ColorSpec& spec = heard.specs[0];
        EXPECT_EQ(heard.messages[0], 18250);
        EXPECT_EQ(spec.kind, 5);
        EXPECT_EQ(spec.depth, 32);
        EXPECT_EQ(spec.space, 3);
        EXPECT_EQ(heard.colors[0], (Floats{50, 1, 2, 0}));
        for (int k = 0; k < ColorSpec::kChannelOrderCount; ++k)
            ASSERT_EQ(spec.GetChannelOrder(k), k);
        int32_t after = -1;
        std::memcpy(&after, spec.reserved + 112, sizeof after);
        EXPECT_EQ(after, 0);
        EXPECT_EQ(std::string(spec.profileName), length == 255 ? std::string(255, 'p') : std::string())
            << length;
    }
}

TEST_F(ColorSwatch, AColourMessageIsShownWithItsInksAndNotSentOn)
{
    uint8_t bytes[4] = {255, 0, 0, 0};
    ColorSpec spec;
    spec.kind = 2;
    spec.data = bytes;
    spec.space = 0x0100; // only the low byte is the space
    spec.inkLevelsValid = true;
    pane->ListenToMessage(18250, &spec);
    int16_t space = -1;
    // Byte components are scaled by 255, so 255 becomes 1.0.
    EXPECT_EQ(Color(space), (Floats{1, 0, 0, 0}));
    EXPECT_EQ(space, 0);
    EXPECT_FALSE(pane->HasInkLevels()) << "kind 2 has no ink data";

    float floats[4] = {0.25f, 0.5f, 0.75f, 0};
    // Starts from a clean record so that the space and the byte pointer of the first message do
    // not leak into the second.
    spec = ColorSpec{};
    spec.kind = 5;
    spec.depth = 32;
    spec.data = floats;
    spec.inkLevelsValid = true;
    reinterpret_cast<uint8_t*>(&spec.inkTable)[0] = 0x77;
    pane->ListenToMessage(18250, &spec);
    EXPECT_EQ(Color(space), (Floats{0.25f, 0.5f, 0.75f, 0}));
    EXPECT_TRUE(pane->HasInkLevels());
    EXPECT_EQ(InkTableMark(), 0x77);
    EXPECT_TRUE(pane->GetColorChip()->IsCompositionPercent());
    EXPECT_TRUE(heard.specs.empty());
}

TEST_F(ColorSwatch, ReplaceMessageRenumbersWhatItTakesAndSends)
{
    float floats[4] = {0.25f, 0.5f, 0.75f, 0};
    ColorSpec spec;
    spec.kind = 5;
    spec.depth = 32;
    spec.data = floats;
    // A number the pane does not hold must leave its own number unchanged.
    pane->ReplaceMessage(17000, 17001); // not its number
    EXPECT_EQ(pane->GetColorMessage(), 18250);
    pane->ReplaceMessage(18250, 17600);
    pane->ListenToMessage(18250, &spec);
    int16_t space = -1;
    EXPECT_EQ(Color(space), (Floats{0.5f, 0, 0, 0})) << "18250 is no longer its message";
    pane->ListenToMessage(17600, &spec);
    EXPECT_EQ(Color(space), (Floats{0.25f, 0.5f, 0.75f, 0}));
    CDataContainer data = Drop({{"fRGB", Bytes({1, 0, 0, 0})}});
    pane->ReceiveDropData(other.get(), &data, 0);
    EXPECT_EQ(heard.messages, std::vector<int32_t>({17600}));
}

TEST_F(ColorSwatch, ResizingRewritesTheChipSizeOnly)
{
    pane->Init();
    CLayoutFilterColorItem& chip = *pane->GetColorChip();
    pane->MoveBy(7, 3);
    pane->ResizeBy(10, 5);
    // The chip follows the change in size, 40 + 10 wide and 40 + 5 high, while the move by (7, 3)
    // leaves its top and left at 0.
    EXPECT_DOUBLE_EQ(chip.GetWidth(1), 50);
    EXPECT_DOUBLE_EQ(chip.GetHeight(1), 45);
    EXPECT_DOUBLE_EQ(chip.GetTop(1), 0);
    EXPECT_DOUBLE_EQ(chip.GetLeft(1), 0);
}

TEST_F(ColorSwatch, TheDragCarriesTheColourAndItsProfileName)
{
    CDataContainer data(GetGlobalDataController(), "Color");
    ASSERT_EQ(pane->GetDragData(&data), 0);
    float color[4] = {};
    uint32_t length = sizeof color;
    ASSERT_EQ(data.GetRecordDataByName(Type("fGry"), 0, "Color", color, &length), 0);
    EXPECT_EQ(color[0], 0.5f);
    char name[256] = {};
    length = sizeof name;
    ASSERT_EQ(data.GetRecordDataByName(Type("fvPf"), 0, "Color", name, &length), 0);
    // The profile name travels as a full 256-byte record, although the text has only 14
    // characters.
    EXPECT_EQ(length, 256u);
    EXPECT_STREQ(name, "Gray Gamma 2.2");
    // What the drag carries, another swatch takes.
    other->ReceiveDropData(pane.get(), &data, 0);
    float taken[4] = {};
    int16_t space = -1;
    char takenName[257] = {};
    other->GetColor(taken, space, takenName, sizeof takenName);
    EXPECT_EQ(space, 4);
    EXPECT_STREQ(takenName, "Gray Gamma 2.2");
}

TEST_F(ColorSwatch, AClickOpensTheHostPickerOnlyWhenAllowedAndNotTwice)
{
    // Off: a click opens nothing.
    pane->SetPickerEnabled(false);
    TrackAt(*pane, kADMButtonDownAction, 5, 5);
    TrackAt(*pane, kADMButtonUpAction, 5, 5);
    EXPECT_EQ(gScript.made, 0);

    // A cancel keeps the colour and sends nothing.
    pane->SetPickerEnabled(true);
    gScript.pickResult = -128;
    // The button-up action alone is enough to open the picker.
    TrackAt(*pane, kADMButtonUpAction, 5, 5);
    EXPECT_EQ(gScript.made, 1);
    int16_t space = -1;
    EXPECT_EQ(Color(space), (Floats{0.5f, 0, 0, 0}));
    EXPECT_TRUE(heard.specs.empty());

    // Picked: the colour without a profile name, broadcast. A click on the other swatch
    // while the picker is open opens no second one.
    gScript.pickResult = 0;
    gScript.picked = {0, 0, 0, 0};
    // Runs while the first picker is open, which is the only moment a second click can be tried.
    // The notification goes to the other swatch, so the running flag has to be shared by all
    // swatches.
    gScript.duringPick = [this] {
        EXPECT_TRUE(ColorPaneDD::IsPickerRunning());
        sADMItem.SendNotify(other->GetItem(), kADMUserChangedNotifier);
    };
    TrackAt(*pane, kADMButtonUpAction, 5, 5);
    // The count includes the cancelled picker: one from before plus one now, and none for the
    // nested click.
    EXPECT_EQ(gScript.made, 2) << "one picker for the two clicks";
    EXPECT_FALSE(ColorPaneDD::IsPickerRunning());
    // Starts as "x" so that the empty name must come from the pane, where picking has replaced
    // "Gray Gamma 2.2".
    std::string name = "x";
    Color(space, &name);
    EXPECT_EQ(name, "");
    ASSERT_EQ(heard.specs.size(), 1u);
    EXPECT_EQ(heard.specs[0].kind, 5);
}

} // namespace

// The channel options dialog on a coloration of three channels: stepping through the
// channels, the tabs a method shows, percentages and the "All" rules, Cancel putting the
// coloration back, the texture controls and origin units, the colour chip's picker and
// measurement, the poll and the instrument taken from a browser view and given back on
// every way out, the texture images refused or taken, and the quick texture change.
#include "plugins/colorations/dialogs/ChannelOptionsDialog.h"

#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/ScriptedSpectrometer.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/CListener.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "plugins/colorations/core/SpectrometerClaim.h"
#include "plugins/colorations/dialogs/ChannelChangeTexture.h"
#include "plugins/colorations/dialogs/tests/ChannelColors.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/dialog.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace panetest;
using channeltest::Rgb;
using D = ChannelOptionsDialog;

namespace {

// A coloration of count channels "C0", "C1", ... in a set whose file lies in folder:
// multiply, opacity 255, visible, a flat red gradient.
struct Colorations
{
    // The default folder is only a path text; ChannelTextures passes a real directory when images
    // have to be opened.
    explicit Colorations(int count, const std::string& folder = "/colorations")
    {
        set.SetFilePath(NPath(folder));
        auto* made = new NColoration(0, nullptr);
        made->GetProfile().SetFromName(NString("@sRGB"));
        for (int i = 0; i < count; ++i) {
            auto* item = new NColorationItem(0, made);
            // Number and name both come from the position, so a test can tell from "C2" which
            // channel the dialog shows.
            item->SetInt("ChannelNo", i);
            item->SetCString("ChannelName", ("C" + std::to_string(i)).c_str());
            item->SetCString("Method", "Multiply");
            item->SetInt("Opacity", 255);
            item->SetInt("Transparency", 0);
            item->SetCString("Visible", "Y");
            item->SetCString("LockEdit", "N");
            item->SetGradient(NGradient(256, Rgb(1, 0, 0), false, nullptr));
            made->AddItem(item, false);
        }
        set.AddColoration(made, false);
        coloration = made;
    }
    NColorationItem& At(int i) const { return *coloration->GetItemAt(i); }
    std::vector<NColorationItem*> All() const
    {
        // The pointers are borrowed from the coloration's own holders, so the list is usable only
        // as long as those items live.
        std::vector<NColorationItem*> all;
        for (auto it = coloration->ItemsBegin(); it != coloration->ItemsEnd(); ++it)
            all.push_back(it->get());
        return all;
    }
    std::string Text(int i, const char* key) const
    {
        // Attributes come back as text, which is why numbers stored with SetInt are compared with
        // strings such as "77".
        NString value;
        At(i).GetString(key, value);
        return value.GetUtf8();
    }
    std::string Texture(int i, const char* key) const
    {
        NString value;
        At(i).GetTexture().GetString(key, value);
        return value.GetUtf8();
    }
    NColorations set;
    NColoration* coloration = nullptr;
};

// Records what it is told, for comparison once the dialog has closed. messages and positions grow
// together, so one index gives a message and its channel position, -1 where there is none. Several
// tests clear messages alone; after that the two lists no longer line up and positions must not be
// read by the same index.
struct Heard : CListener
{
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        // The parameter is read as an int32_t for kChannelChanged alone, since another message may
        // carry a pointer to something else.
        positions.push_back(message == D::kChannelChanged && parameter ? *static_cast<int32_t*>(parameter)
                                                                       : -1);
    }
    int Count(int32_t message) const { return int(std::count(messages.begin(), messages.end(), message)); }
    std::vector<int32_t> messages, positions;
};

// The browser's reading as a record of what it was asked.
struct FakeReading
{
    // A static slot, because the installed operations are lambdas without captures and can reach
    // the object only through it. One FakeReading may live at a time: a second would replace the
    // first here, and the destructor of either empties the slot.
    static FakeReading*& Current()
    {
        static FakeReading* current = nullptr;
        return current;
    }
    FakeReading()
    {
        Current() = this;
        SpectrometerClaimOperations operations;
        operations.isReading = [] { return Current()->reading; };
        operations.readingPane = []() -> void* { return Current()->reading ? Current()->pane : nullptr; };
        operations.startReading = [](void* pane) {
            Current()->started.push_back(pane);
            Current()->reading = true;
        };
        // Stopping also clears reading, so isReading and readingPane answer like an idle view
        // until startReading runs.
        operations.stopReading = [] {
            ++Current()->stopped;
            Current()->reading = false;
        };
        InstallSpectrometerClaim(operations);
    }
    ~FakeReading()
    {
        // The operations are replaced before the slot is emptied, since each of them dereferences
        // Current().
        InstallSpectrometerClaim({});
        Current() = nullptr;
    }
    bool reading = true;
    // Just a distinct address: the tests compare it with the pane that startReading received and
    // do not read through it.
    void* pane = &reading;
    int stopped = 0;
    std::vector<void*> started;
};

class ChannelOptions : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        prefs = std::make_unique<PrefsScope>("ChannelOptions");
        // PollBusy is reached without a dialog object, so a value left set by one test would carry
        // over and silence the ticks of the next.
        D::PollBusy() = 0;
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down, the reverse of the order in SetUp.
        prefs.reset();
        DialogTest::TearDown();
    }
    // The dialog on channel `current` of the coloration, the step run while it is modal.
    std::unique_ptr<D> Make(Colorations& c, int current = 0)
    {
        auto dialog = std::make_unique<D>(c.coloration, &c.At(current), 1000, 800, 254);
        // The dialog works on the coloration's own items, so a step can read a change through
        // Colorations::Text while the dialog is still open.
        dialog->channels = c.All();
        dialog->AddListener(&heard);
        // Message ids are collected instead of shown, so that nothing waits for an answer and a
        // refused texture can be recognised by its id.
        dialog->SetMessage([this](int32_t id) { messages.push_back(id); });
        return dialog;
    }
    int32_t Run(D& dialog, const std::function<void(wxDialog*)>& step)
    {
        // The step is registered first because Modal returns only when the dialog has ended. Each
        // step therefore has to finish with Ok or Cancel, or with an error that closes the dialog;
        // the results it stores by reference are read after Run.
        WhenModal([step](wxDialog* d) { step(d); });
        return dialog.Modal(TestPlugin(), nullptr, kChannelOptionsDialogID, 0, 0, nullptr);
    }

    std::unique_ptr<PrefsScope> prefs;
    Heard heard;
    // Ids given to the dialog's message handler; the broadcasts to listeners go to heard instead.
    std::vector<int32_t> messages;
};

// --- Navigation and tabs ----------------------------------------------------------------

TEST_F(ChannelOptions, PreviousAndNextFollowThePositionInTheChannelList)
{
    struct Case
    {
        int count, current;
        bool previous, next;
    };
    // The cases are a lone channel, which has neither neighbour, and then the first, the middle
    // and the last of three.
    for (const Case c : {Case{1, 0, false, false}, Case{3, 0, false, true}, Case{3, 1, true, true},
                         Case{3, 2, true, false}}) {
        SCOPED_TRACE(std::to_string(c.count) + " channels, at " + std::to_string(c.current));
        Colorations set(c.count);
        auto dialog = Make(set, c.current);
        bool previous = false, next = false;
        std::string name;
        Run(*dialog, [&](wxDialog* d) {
            previous = ItemEnabled(d, D::kPrevious);
            next = ItemEnabled(d, D::kNext);
            name = ItemText(d, D::kChannelName);
            Click(d, D::kOk);
        });
        EXPECT_EQ(previous, c.previous);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(name, "C" + std::to_string(c.current));
    }
    // Next shows the next channel and tells 17115, then 17114 with its position.
    Colorations set(3);
    auto dialog = Make(set);
    std::string name;
    bool next = true;
    // Two clicks lead from C0 to C2, the last channel, where Next has to be disabled.
    Run(*dialog, [&](wxDialog* d) {
        Click(d, D::kNext);
        Click(d, D::kNext);
        name = ItemText(d, D::kChannelName);
        next = ItemEnabled(d, D::kNext);
        Click(d, D::kOk);
    });
    EXPECT_EQ(name, "C2");
    EXPECT_FALSE(next);
    // heard has also listened to the four runs above, in which no channel was changed, so exactly
    // the positions 1 and 2 may appear.
    std::vector<int32_t> positions;
    for (size_t i = 0; i < heard.messages.size(); ++i)
        if (heard.messages[i] == D::kChannelChanged) {
            // Guards the index i - 1 below: a change announced as the very first message would
            // have nothing before it.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(heard.messages[i - 1], D::kChannelChanging);
            positions.push_back(heard.positions[i]);
        }
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 2}));
}

TEST_F(ChannelOptions, TheTextureMethodShowsTheImageTabAndAColourMethodTheColourTab)
{
    Colorations set(2);
    // Channel 1 is a texture channel from the start, so Next has to switch the tab without a
    // choice in the method popup.
    set.At(1).SetCString("Method", "Texture");
    auto dialog = Make(set);
    std::vector<int32_t> tabs;
    Run(*dialog, [&](wxDialog* d) {
        tabs.push_back(dialog->CurrentTab());
        ChooseEntry(d, D::kMethod, 5); // texture
        tabs.push_back(dialog->CurrentTab());
        ChooseEntry(d, D::kMethod, 1); // colour - add
        tabs.push_back(dialog->CurrentTab());
        Click(d, D::kNext); // a texture channel
        tabs.push_back(dialog->CurrentTab());
        Click(d, D::kOk);
    });
    EXPECT_EQ(tabs, (std::vector<int32_t>{D::kColorTab, D::kImageTab, D::kColorTab, D::kImageTab}));
    // The method chosen last on channel 0 has to survive the move to channel 1; entry 1 is stored
    // as "Add".
    EXPECT_EQ(set.Text(0, "Method"), "Add");
}

// --- Percentages, "All" and Cancel -------------------------------------------------------

TEST_F(ChannelOptions, PercentagesAreStoredAsBytesAndAllOffPutsTheOtherChannelsBack)
{
    Colorations set(3);
    // 128 of 255 is 50.2 %, shown as 50. The other way, 30 % of 255 is 76.5 and expected as 77,
    // and 50 % is 127.5 and expected as 128, so halves have to round up.
    set.At(0).SetInt("Opacity", 128);
    set.At(2).SetInt("Opacity", 64);
    auto dialog = Make(set);
    std::string shown;
    std::vector<std::string> whileAll;
    Run(*dialog, [&](wxDialog* d) {
        shown = ItemText(d, D::kOpacityText);
        Type(d, D::kOpacityText, "50");
        ToggleCheck(d, D::kAllOpacity);
        // With "All" on, one entry reaches the three channels; the loop reads them from the
        // coloration before the box is switched off again.
        Type(d, D::kOpacityText, "30");
        for (int i = 0; i < 3; ++i)
            whileAll.push_back(set.Text(i, "Opacity"));
        // Switching "All" off has to bring back each other channel's own value. Channels 1 and 2
        // begin with 255 and 64, so restoring one common value to both would not pass.
        ToggleCheck(d, D::kAllOpacity);
        Click(d, D::kOk);
    });
    EXPECT_EQ(shown, "50") << "128 reads back as 50 %";
    EXPECT_EQ(whileAll, (std::vector<std::string>{"77", "77", "77"}));
    EXPECT_EQ(set.Text(0, "Opacity"), "77") << "the current channel keeps the new value";
    EXPECT_EQ(set.Text(1, "Opacity"), "255") << "as the dialog found it";
    EXPECT_EQ(set.Text(2, "Opacity"), "64");

    // 50 % alone is 128.
    Colorations other(2);
    // "All" stays off in this run, so the second channel has to keep its 255.
    auto second = Make(other);
    Run(*second, [&](wxDialog* d) {
        Type(d, D::kOpacityText, "50");
        Click(d, D::kOk);
    });
    EXPECT_EQ(other.Text(0, "Opacity"), "128");
    EXPECT_EQ(other.Text(1, "Opacity"), "255");
}

TEST_F(ChannelOptions, CancelPutsTheColorationBackAsItWasOpened)
{
    // The Ok round runs the same steps as a check on the test itself: the checksum has to differ
    // there, or its equality after Cancel would prove nothing.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Ok");
        Colorations set(3);
        // Taken before the dialog exists, so that a change made merely by opening it would count
        // as well.
        const uint32_t before = set.coloration->ChecksumOfContent();
        auto dialog = Make(set);
        const int32_t result = Run(*dialog, [&](wxDialog* d) {
            // The steps change the current channel, all channels and a second channel, so
            // restoring only the channel shown at the end would not be enough for Cancel.
            ChooseEntry(d, D::kMethod, 0);
            ToggleCheck(d, D::kAllTransparency);
            Type(d, D::kTransparencyText, "40");
            ToggleCheck(d, D::kLock);
            ToggleCheck(d, D::kHideOthers);
            Click(d, D::kNext);
            ToggleCheck(d, D::kShow);
            Click(d, cancel ? D::kCancel : D::kOk);
        });
        EXPECT_EQ(result, cancel ? D::kCancel : D::kOk);
        EXPECT_EQ(set.coloration->ChecksumOfContent() == before, cancel);
        // Six steps change something: the method, the "All" box, the value, the lock, hiding the
        // others and showing. It is a lower bound because one step may tell more than once.
        EXPECT_GE(heard.Count(D::kColorationChanged), 6);
        // heard belongs to the fixture, so without this the next round would count these messages
        // too.
        heard.messages.clear();
    }
}

TEST_F(ChannelOptions, TheLockReachesTheSameChannelOfEveryColorationOnlyAtOk)
{
    Colorations set(2);
    // The copy has the same channels C0 and C1, both unlocked, so a "Y" found in it can only come
    // from the dialog.
    auto* second = new NColoration(*set.coloration);
    set.set.AddColoration(second, false);
    auto dialog = Make(set, 1);
    std::string duringDialog;
    Run(*dialog, [&](wxDialog* d) {
        ToggleCheck(d, D::kAllColorations);
        ToggleCheck(d, D::kLock);
        // Read inside the step, because after Ok it could no longer be told when the lock arrived.
        NString lock;
        second->GetItemAt(1)->GetString("LockEdit", lock);
        duringDialog = lock.GetUtf8();
        Click(d, D::kOk);
    });
    EXPECT_EQ(set.Text(1, "LockEdit"), "Y");
    EXPECT_EQ(duringDialog, "N") << "only at Ok";
    NString lock;
    second->GetItemAt(1)->GetString("LockEdit", lock);
    EXPECT_EQ(lock.GetUtf8(), "Y");
    // Channel 0 was not the one being edited, so the lock must not spread to it.
    second->GetItemAt(0)->GetString("LockEdit", lock);
    EXPECT_NE(lock.GetUtf8(), "Y") << "another channel name";
}

// --- Texture controls and units ------------------------------------------------------------

TEST_F(ChannelOptions, AChannelWithoutATextureShowsNoneAndDisablesTheTextureControls)
{
    Colorations set(2);
    // The test creates no file here: the controls are expected to follow the stored path, whether
    // or not it can be opened. Channel 0 has no path, so one run sees both states.
    set.At(1).GetTexture().SetCString("Path", "/texturas/lino.png");
    auto dialog = Make(set);
    std::vector<std::pair<std::string, std::vector<bool>>> seen;
    // Called once for each channel. The six ids give the six flags compared below, so another id
    // here needs longer expected vectors.
    const auto look = [&](wxDialog* d) {
        std::vector<bool> on;
        for (const int32_t id :
             {D::kRepeat, D::kOriginH, D::kOriginHUnit, D::kOriginV, D::kOriginVUnit, D::kScale})
            on.push_back(ItemEnabled(d, id));
        seen.emplace_back(ItemText(d, D::kTextureFile), on);
    };
    Run(*dialog, [&](wxDialog* d) {
        look(d);
        Click(d, D::kNext);
        look(d);
        Click(d, D::kOk);
    });
    // An ASSERT, since the lines below index both elements.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "Ninguno");
    EXPECT_EQ(seen[0].second, std::vector<bool>(6, false));
    EXPECT_NE(seen[1].first.find("lino.png"), std::string::npos);
    EXPECT_EQ(seen[1].second, std::vector<bool>(6, true));
}

TEST_F(ChannelOptions, OriginUnitsConvertTheShownValueAndStoreTheirWord)
{
    struct Case
    {
        const char* stored;
        int32_t entry;     // what the popup shows
        double shown;      // the value it shows
        int32_t chosen;    // the entry chosen next
        double converted;  // the value then
        const char* typed; // typed afterwards
        const char* after; // the stored text
    };
    // Entries used are 0 pixels, 2 inch, 3 millimetre, 4 centimetre and 6 repeat. "1 meter"
    // appears as 1000 millimetres and "0.5 %" as 0.5 repeat, and both are stored again with the
    // word of the entry. One inch becomes 254 pixels because Make passes 254 as the dialog's last
    // argument.
    const Case cases[] = {
        {"10 millimeter", 3, 10, 4, 1, "2", "2.00 centimeter"},
        {"0.5 repeat", 6, 0.5, 6, 0.5, "0.25", "0.25 repeat"},
        {"0.5 %", 6, 0.5, 6, 0.5, "0.75", "0.75 repeat"},
        {"1 meter", 3, 1000, 3, 1000, "900", "900.00 millimeter"},
        {"1 inch", 2, 1, 0, 254, "127", "127.00 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Colorations set(1);
        set.At(0).GetTexture().SetCString("Path", "/texturas/lino.png");
        set.At(0).GetTexture().SetCString("OriginH", c.stored);
        auto dialog = Make(set);
        int32_t entry = -1;
        double shown = 0, converted = 0;
        Run(*dialog, [&](wxDialog* d) {
            entry = ReadPopup(d, D::kOriginHUnit).active;
            shown = sADMItem.GetFloatValue(sADMDialog.GetItem(d, D::kOriginH));
            // Where the chosen entry is the one already active, as with 6 and 6, the value has to
            // stay unchanged; 10 millimetres turned to centimetres become 1.
            ChooseEntry(d, D::kOriginHUnit, c.chosen);
            converted = sADMItem.GetFloatValue(sADMDialog.GetItem(d, D::kOriginH));
            // Typed after the unit change, so the stored text has to show both the new number and
            // the word of the chosen unit.
            Type(d, D::kOriginH, c.typed);
            Click(d, D::kOk);
        });
        EXPECT_EQ(entry, c.entry);
        EXPECT_NEAR(shown, c.shown, 1e-4);
        EXPECT_NEAR(converted, c.converted, 1e-4);
        EXPECT_EQ(set.Texture(0, "OriginH"), c.after);
    }
}

// --- The colour chip ------------------------------------------------------------------------

TEST_F(ChannelOptions, ThePickerSeesMultiplyForADisabledChannelAndACancelPutsTheMethodBack)
{
    for (const char* method : {"Disable", "Texture"}) {
        SCOPED_TRACE(method);
        Colorations set(2);
        set.At(0).SetCString("Method", method);
        auto dialog = Make(set);
        std::string seen;
        // Reads the coloration while the picker is open, the only time the temporary method can be
        // seen. The answer 1 stands for a cancelled pick.
        dialog->SetColorPicker([&](D::ColorRequest&) -> int16_t {
            seen = set.Text(0, "Method");
            return 1;
        });
        Run(*dialog, [&](wxDialog* d) {
            // Called directly in place of a mouse event on the chip; the picker set above answers
            // at once.
            dialog->TrackColor(true, 0);
            Click(d, D::kOk);
        });
        EXPECT_EQ(seen, "Multiply");
        // Ok follows the cancelled pick, so this also shows that Ok does not store the temporary
        // Multiply.
        EXPECT_EQ(set.Text(0, "Method"), method);
    }
}

// The picker is given what the preview shows: the coloration's profile and active
// proofing, the ink scheme its ink setting names, and the channel's levels at its opacity.
TEST_F(ChannelOptions, ThePickerGetsTheColorationsProfileProofingAndInksAtTheChannelsOpacity)
{
    NInkSchemeFolder schemes;
    const std::string text =
        "<PrintScheme Name=\"Tintas\"><Chromux InputColorspace=\"CMYK\" Version=\"1\" "
        "BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"MAXINK=300;\"/><InkSet NumChannels=\"1\"><Ink "
        "Id=\"1\" LongName=\"Black\" ShortName=\"K\" RGB=\"0,0,0\" "
        "ChromuxPosition=\"0\"/></InkSet></PrintScheme>";
    schemes.Add(new NInkScheme(text.c_str(), static_cast<int>(text.size()), nullptr, 0));
    // The global folder now points at a local object. It is set back to null right after the run,
    // before the first expectation, so no later code can reach the folder once it is gone.
    NInkSchemeFolder::SetGlobal(&schemes);
    Colorations set(1);
    set.coloration->GetProfile().SetCString("ProfileName", "Generic CMYK Profile");
    set.coloration->GetProofing().SetCString("ProfileName", "sRGB IEC61966-2.1");
    set.coloration->GetProofing().SetCString("Active", "Y");
    // Matches the scheme's Name attribute, which links the two; the version 1 and the text
    // "HUE_PARAM_CMYK" expected below come from that scheme's Chromux element.
    set.coloration->GetInkSetting().SetCString("Name", "Tintas");
    // One ink with id 1, the id in the scheme's InkSet. At opacity 128 its level 200 becomes 200 *
    // 128 / 255 = 100.4, expected as 100.
    InkLevelTable levels{};
    levels.count = 1;
    levels.ids[0] = 1;
    levels.levels[0] = 200;
    set.At(0).SetInkLevels(NInkLevels(levels));
    set.At(0).SetInt("Opacity", 128);
    const std::string before = set.Text(0, "Opacity");
    auto dialog = Make(set);
    std::string profile;
    // None of the expectations accepts -1, so they fail if the picker is not called at all.
    int active = -1, version = -1, level = -1, hasLevels = -1;
    std::string recipe;
    bool table = false;
    dialog->SetColorPicker([&](D::ColorRequest& request) -> int16_t {
        // The values are copied out during the call, so the expectations do not depend on the
        // request's pointers after the picker returns.
        if (request.colorSettings) {
            NString name;
            request.colorSettings->GetName(name);
            profile = name.GetUtf8();
        }
        active = request.proofing ? request.proofing->GetActive() : -1;
        table = request.inkTable != nullptr;
        version = request.configVersion;
        recipe = request.configText1;
        hasLevels = request.hasLevels;
        level = request.levels.levels[0];
        return 1;
    });
    Run(*dialog, [&](wxDialog* d) {
        dialog->TrackColor(true, 0);
        Click(d, D::kOk);
    });
    NInkSchemeFolder::SetGlobal(nullptr);
    EXPECT_EQ(profile, "Generic CMYK Profile");
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(table);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(recipe, "HUE_PARAM_CMYK");
    EXPECT_EQ(hasLevels, 1);
    EXPECT_EQ(level, 100) << "200 at opacity 128";
    EXPECT_EQ(set.Text(0, "Opacity"), before) << "the cancelled pick leaves the channel";
}

TEST_F(ChannelOptions, APickedColourSetsTheOpacityToFullAndTheSameColourChangesNothing)
{
    struct Case
    {
        const char* what;
        bool allOpacity;
        std::array<float, 4> color;
        bool changes;
    };
    const Case cases[] = {
        {"the same colour", false, {}, false},
        {"a new colour", false, {0, 0, 1, 0}, true},
        {"a new colour with all opacity", true, {0, 1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Colorations set(3);
        // 100 of 255 is 39.2 %, shown as 39. A new colour has to raise the current channel to 255,
        // shown as 100, and the others only when "All" is on for the opacity.
        for (int i = 0; i < 3; ++i)
            set.At(i).SetInt("Opacity", 100);
        auto dialog = Make(set);
        int16_t offeredMode = -1;
        dialog->SetColorPicker([&](D::ColorRequest& request) -> int16_t {
            offeredMode = request.mode;
            // The same colour is the one the picker was offered, accepted as it is.
            if (c.changes)
                std::copy(c.color.begin(), c.color.end(), request.components);
            return 0;
        });
        int broadcasts = 0;
        std::string shown;
        Run(*dialog, [&](wxDialog* d) {
            if (c.allOpacity)
                ToggleCheck(d, D::kAllOpacity);
            // Toggling the "All" box may broadcast too; clearing here and counting before Ok
            // leaves only what the pick itself tells.
            heard.messages.clear();
            dialog->TrackColor(true, 0);
            broadcasts = heard.Count(D::kColorationChanged);
            shown = ItemText(d, D::kOpacityText);
            Click(d, D::kOk);
        });
        EXPECT_EQ(offeredMode, 0) << "RGB";
        EXPECT_EQ(broadcasts > 0, c.changes);
        EXPECT_EQ(set.Text(0, "Opacity"), c.changes ? "255" : "100");
        EXPECT_EQ(set.Text(1, "Opacity"), c.allOpacity ? "255" : "100");
        EXPECT_EQ(shown, c.changes ? "100" : "39");
    }
}

TEST_F(ChannelOptions, AColourInTheColorationsOwnModeAndProfileClearsTheIntent)
{
    int16_t colorationMode = -1;
    std::string colorationProfile;
    struct Case
    {
        const char* what;
        bool ownProfile;
        int expected;
    };
    for (const Case c : {Case{"the coloration's profile", true, 0}, Case{"another profile", false, 1}}) {
        SCOPED_TRACE(c.what);
        Colorations set(1);
        GetColorationProfileMode(*set.coloration, colorationMode, colorationProfile);
        // The first case answers with mode 0 as the coloration's own mode; if the fixture's
        // profile gave another one, that case would no longer test what it says.
        ASSERT_EQ(colorationMode, 0);
        const double lab[3] = {50, 0, 0};
        set.At(0).SetGradient(NGradient(256, NColor(kSpaceLab, 3, lab), false, nullptr));
        // The channel begins with 3 and the coloration with 1, so a result of 0 or 1 shows that
        // the pick rewrote the channel's intent.
        set.At(0).GetGradient().SetInt("Intent", 3);
        set.coloration->GetProfile().SetIntent(1);
        auto dialog = Make(set);
        dialog->SetColorPicker([&](D::ColorRequest& request) -> int16_t {
            // The channel is offered in the coloration's profile; a colour of another
            // mode and profile keeps the coloration's intent.
            const float cmyk[4] = {0, 0, 1, 0};
            // One set of numbers serves both cases: in mode 0 the first three are a blue, in mode
            // 2 they are read as inks and give a yellow.
            std::copy(cmyk, cmyk + 4, request.components);
            request.mode = c.ownProfile ? 0 : 2;
            request.profileName = c.ownProfile ? colorationProfile : std::string("Generic CMYK Profile");
            return 0;
        });
        Run(*dialog, [&](wxDialog* d) {
            dialog->TrackColor(true, 0);
            Click(d, D::kOk);
        });
        int intent = -1;
        // The attribute has to be present: a cleared intent is expected as a stored 0, not as a
        // missing entry.
        EXPECT_TRUE(set.At(0).GetGradient().GetInt("Intent", intent));
        EXPECT_EQ(intent, c.expected);
    }
}

TEST_F(ChannelOptions, ColoursToldByAColourDialogAndTheHueDialogReachTheChannelAndTheOpener)
{
    Colorations set(2);
    auto dialog = Make(set);
    struct Case
    {
        const char* what;
        int32_t kind;
        int16_t depth;
        std::array<uint8_t, 4> bytes;
        std::array<float, 4> floats;
    };
    // Two different colours, blue as bytes and green as floats, so the second round cannot pass on
    // what the first one left.
    const Case cases[] = {
        {"bytes", kColorSpecBytes, 8, {0, 0, 255, 0}, {}},
        {"floats", kColorSpecDepth, 32, {}, {0, 1, 0, 0}},
    };
    std::vector<std::string> hues;
    std::vector<int> told;
    Run(*dialog, [&](wxDialog* d) {
        for (const Case& c : cases) {
            ColorSpec spec;
            spec.kind = c.kind;
            spec.depth = c.depth;
            spec.space = 0;
            // Copies, because spec.data is a pointer to non-const data and c is const. They live
            // to the end of the round, which covers the call that reads them.
            std::array<uint8_t, 4> bytes = c.bytes;
            std::array<float, 4> floats = c.floats;
            spec.data = c.depth == 32 ? static_cast<void*>(floats.data()) : static_cast<void*>(bytes.data());
            heard.messages.clear();
            dialog->ListenToMessage(D::kColorPicked, &spec);
            hues.push_back(channeltest::Hue(set.At(0)));
            told.push_back(heard.Count(D::kColorationChanged));
        }
        // The HSL dialog opened by "Hue..." changes the current channel; what it tells
        // reaches the opener through this dialog.
        WhenModal([&](wxDialog* hsl) {
            // The value is a turn and not a target: the floats above left the channel green, at
            // 120 degrees, and another 120 lead to 240, which is blue.
            Type(hsl, 6, "120"); // the hue of the HSL dialog
            Click(hsl, 1);
        });
        heard.messages.clear();
        // The step for the HSL dialog had to be registered before this click, which returns only
        // when that dialog has closed.
        Click(d, D::kHue);
        told.push_back(heard.Count(D::kColorationChanged));
        // Both channels are joined into one text: "BR" means a blue current channel beside channel
        // 1, still in the fixture's red.
        hues.push_back(channeltest::Hue(set.At(0)) + channeltest::Hue(set.At(1)));
        Click(d, D::kOk);
    });
    EXPECT_EQ(hues, (std::vector<std::string>{"B", "G", "BR"}))
        << "green turned to blue; the other channel stays";
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], 1);
    EXPECT_EQ(told[1], 1);
    // Only a lower bound here, unlike the single broadcast for a told colour, because the entry
    // and the Ok of the HSL dialog may each tell.
    EXPECT_GE(told[2], 1);
}

TEST_F(ChannelOptions, RelativeRewritesTheTexturePathAgainstTheColorationsFolder)
{
    Colorations set(1, "/colorations");
    set.At(0).GetTexture().SetCString("Path", "/colorations/tela/lino.png");
    auto dialog = Make(set);
    std::vector<std::string> paths;
    std::vector<bool> offered;
    Run(*dialog, [&](wxDialog* d) {
        offered.push_back(ItemEnabled(d, D::kRelative));
        // The first toggle drops the set's folder from the path and stores the rest with a
        // backslash; the second has to bring back the full path with its slashes. Both are read
        // while the dialog is open.
        ToggleCheck(d, D::kRelative);
        paths.push_back(set.Texture(0, "Path"));
        ToggleCheck(d, D::kRelative);
        paths.push_back(set.Texture(0, "Path"));
        Click(d, D::kOk);
    });
    EXPECT_EQ(offered, std::vector<bool>{true});
    EXPECT_EQ(paths, (std::vector<std::string>{"tela\\lino.png", "/colorations/tela/lino.png"}));
    // A set without a file: "Relative" is not offered.
    Colorations loose(1, "");
    // The path itself is absolute, so the empty folder of the set is what has to keep the box
    // disabled.
    loose.At(0).GetTexture().SetCString("Path", "/tela/lino.png");
    auto other = Make(loose);
    bool enabled = true;
    Run(*other, [&](wxDialog* d) {
        enabled = ItemEnabled(d, D::kRelative);
        Click(d, D::kOk);
    });
    EXPECT_FALSE(enabled);
}

// --- The instrument --------------------------------------------------------------------------

TEST_F(ChannelOptions, AReadingOnTheInstrumentFillsTheChannelAsLabAndMovesOn)
{
    // Has to exist before Run, since the step asks for the polling state as soon as the dialog is
    // modal.
    spectrotest::ScriptedSpectrometer instrument;
    // One reading for each channel. The script has to be empty at the end, so each of the two
    // presses must have taken one.
    instrument.spots.push_back({0, {50, 20, -30, 0}, 3});
    instrument.spots.push_back({0, {60, 0, 0, 0}, 3});
    Colorations set(2);
    auto dialog = Make(set);
    bool polling = false;
    std::vector<std::string> names;
    Run(*dialog, [&](wxDialog* d) {
        polling = dialog->IsPolling();
        dialog->PollTick(); // nothing pressed: nothing read
        names.push_back(ItemText(d, D::kChannelName));
        // One press is set for one tick, and the tick is called by hand, so the test does not have
        // to wait for the dialog's own polling.
        instrument.buttonPresses = 1;
        dialog->PollTick();
        names.push_back(ItemText(d, D::kChannelName));
        instrument.buttonPresses = 1;
        dialog->PollTick();
        names.push_back(ItemText(d, D::kChannelName));
        Click(d, D::kOk);
    });
    EXPECT_TRUE(polling);
    EXPECT_EQ(names, (std::vector<std::string>{"C0", "C1", "C1"})) << "on the last channel it stays";
    EXPECT_TRUE(instrument.spots.empty());
    for (int i = 0; i < 2; ++i) {
        // Only the mode is compared, 3 for Lab; the colour read back is not checked against the
        // scripted numbers.
        float color[4] = {};
        int16_t mode = -1;
        std::string profile;
        bool inks = false;
        GetColorationItemColorFloat(set.coloration, set.At(i), color, mode, profile, inks, false);
        EXPECT_EQ(mode, 3) << i;
    }
    // The dialog object is still alive here, so polling has to stop when the modal run ends and
    // not only on destruction.
    EXPECT_FALSE(dialog->IsPolling());
}

TEST_F(ChannelOptions, TheTickIsSkippedWhileAnythingElseMeasures)
{
    spectrotest::ScriptedSpectrometer instrument;
    instrument.spots.push_back({0, {50, 20, -30, 0}, 3});
    // A press and a reading are ready from the start, so nothing but the busy state can keep the
    // tick from measuring.
    instrument.buttonPresses = 1;
    Colorations set(2);
    auto dialog = Make(set);
    int polls = -1;
    Run(*dialog, [&](wxDialog* d) {
        // Counted as a difference, since opening the dialog may already have asked the instrument.
        const int before = instrument.polls;
        D::PollBusy() = 1;
        dialog->PollTick();
        polls = instrument.polls - before;
        // Cleared before the second half, where the open picker has to stop the tick by itself
        // while the press is still waiting.
        D::PollBusy() = 0;
        // A tick that arrives while the picker is open does nothing either.
        dialog->SetColorPicker([&](D::ColorRequest&) -> int16_t {
            dialog->PollTick();
            return 1;
        });
        instrument.state = 0; // the click asks the picker
        dialog->TrackColor(true, 0);
        Click(d, D::kOk);
    });
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(instrument.spots.size(), 1u) << "nothing measured";
    EXPECT_EQ(set.Text(0, "ChannelName"), "C0");
}

TEST_F(ChannelOptions, TheInstrumentIsTakenFromTheReadingViewAndGivenBackOnEveryWayOut)
{
    spectrotest::ScriptedSpectrometer instrument;
    struct Case
    {
        const char* way;
        int32_t result;
    };
    for (const Case c :
         {Case{"Ok", D::kOk}, Case{"Cancel", D::kCancel}, Case{"a failing handler", D::kCancel}}) {
        SCOPED_TRACE(c.way);
        // Made anew for each way out, so the counts start from zero and the view is reading again.
        FakeReading reading;
        Colorations set(2);
        const uint32_t before = set.coloration->ChecksumOfContent();
        auto dialog = Make(set);
        // Only the third way gets here, through the click on "Hue...". The exception has to end
        // the dialog like Cancel and still give the instrument back.
        dialog->SetHueRunner([](D&) -> int32_t { throw std::runtime_error("roto"); });
        int stoppedWhileOpen = 0;
        // Starts as the opposite of what is expected, so a step that did not run would be noticed.
        bool claimedWhileOpen = true;
        const int32_t result = Run(*dialog, [&](wxDialog* d) {
            stoppedWhileOpen = reading.stopped;
            claimedWhileOpen = IsSpectrometerClaimed();
            if (std::string(c.way) == "a failing handler") {
                // A change made before the failure, so the checksum compared below shows that it
                // was undone.
                ToggleCheck(d, D::kLock);
                Click(d, D::kHue);
            } else {
                Click(d, c.result);
            }
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(stoppedWhileOpen, 1) << "the view was told to stop";
        EXPECT_FALSE(claimedWhileOpen);
        EXPECT_EQ(reading.started, (std::vector<void*>{reading.pane})) << "given back to the same view";
        if (c.result == D::kCancel) {
            EXPECT_EQ(set.coloration->ChecksumOfContent(), before);
        }
    }
    // Nobody reading: nothing is taken or given.
    FakeReading idle;
    // With nobody reading, readingPane answers null, so there is no view to stop and none to start
    // again.
    idle.reading = false;
    Colorations set(1);
    auto dialog = Make(set);
    Run(*dialog, [&](wxDialog* d) { Click(d, D::kOk); });
    EXPECT_EQ(idle.stopped, 0);
    EXPECT_TRUE(idle.started.empty());
}

// --- Texture images ----------------------------------------------------------------------------

class ChannelTextures : public ChannelOptions
{
protected:
    void SetUp() override
    {
        ChannelOptions::SetUp();
        // mkdtemp writes the final name over the X's, so this has to be a writable array; each
        // test gets a folder of its own.
        char pattern[] = "/tmp/tvrk-channeltex-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        // The image library is started before the file list that reads through it, and the list is
        // published only once it exists.
        ASSERT_EQ(jov_vips_init_world(0, 0), 0);
        files = std::make_unique<CPIVipsFileSharedList>(ShellChannelPortsSuite(), 30000);
        SetSharedLists(files.get(), nullptr);
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: the shared pointer goes before the list it names, and the list
        // before the library is shut down.
        SetSharedLists(nullptr, nullptr);
        files.reset();
        jov_vips_terminate();
        // With an error code remove_all reports a failure here instead of throwing out of the
        // tear-down.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        ChannelOptions::TearDown();
    }
    // A 4 x 4 RGB picture of 8 or 16 bits in the format the name's extension gives.
    std::string Image(const std::string& name, bool sixteen = false)
    {
        const std::string path = folder + "/" + name;
        // 48 bytes for 8 bits and 96 for 16; with every byte at 200 a 16-bit sample is 51400 in
        // either byte order. pixels is a member so that the memory outlives the image built on it.
        pixels.assign(size_t(4 * 4 * 3 * (sixteen ? 2 : 1)), 200);
        JovVImage(pixels.data(), 4, 4, 3, sixteen ? JovVImage::kFormatUShort : JovVImage::kFormatUChar, 0)
            .write(path.c_str());
        return path;
    }
    // Whether the shared-file list itself reads the file into an image.
    bool ListReads(const std::string& path)
    {
        const NPath file(path);
        // A failed Open returns without Release; once it answers 0, Release runs whether or not
        // GetInfo gives an image.
        if (files->Open(file) != 0)
            return false;
        CPIFileSharedRecord record;
        const bool read = files->GetInfo(file, record) == 0 && record.image != nullptr;
        files->Release(file);
        return read;
    }
    std::vector<unsigned char> pixels;

    std::string folder;
    std::unique_ptr<CPIVipsFileSharedList> files;
};

// The open dialog offers no type whose loader the shared-file list blocks: a file of
// it would only ever be refused.
TEST(ChannelTextureTypes, NoTypeOfABlockedLoaderIsOffered)
{
    std::array<FileDialogFilter, kImageFileTypeCount> types;
    FillImageFileTypes(types);
    // Pins both ends of the table: the catch-all comes first and PKSP last, so a list left partly
    // filled would show.
    EXPECT_STREQ(types[0].extension, "*");
    EXPECT_STREQ(types[kImageFileTypeCount - 1].extension, "PKSP");
    for (const FileDialogFilter& type : types) {
        SCOPED_TRACE(type.extension);
        EXPECT_STRNE(type.extension, "PPM");
        EXPECT_STRNE(type.extension, "V");
        // The description repeats the extension, except for the catch-all, which reads "*.*".
        EXPECT_STREQ(type.description, type.extension[0] == '*' ? "*.*" : type.extension);
    }
}

TEST_F(ChannelTextures, OnlyImagesThatOpenInATextureModeAreTaken)
{
    struct Case
    {
        const char* what;
        std::string path;
        bool taken;
    };
    // The pictures and the text file are written while the table is built, so they are in the
    // folder before the first dialog opens.
    const Case cases[] = {
        {"an RGB picture", Image("lino.png"), true},
        {"a 16-bit RGB picture, which opens in a mode textures do not take", Image("lino16.tif", true),
         false},
        {"the image library's own format", Image("lino.v"), false},
        {"a file that is not there", folder + "/no-esta.png", false},
        {"a file that is no image",
         [&] {
             const std::string path = folder + "/texto.png";
             std::ofstream(path) << "no es una imagen";
             return path;
         }(),
         false},
    };
    EXPECT_TRUE(ListReads(cases[1].path)) << "refused for its mode, not because it does not open";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Colorations set(1, folder);
        // A relative path to start from, so the accepted picture has to be stored as "lino.png"
        // and not with the folder in front; a refusal has to leave this text.
        set.At(0).GetTexture().SetCString("Path", "antes.png");
        auto dialog = Make(set);
        dialog->SetImageChooser([&](std::string& path) -> int16_t {
            path = c.path;
            // 0 means that a file was chosen, so each refusal has to come from the dialog's own
            // check of the file.
            return 0;
        });
        // Shared by the rounds of this test, so it is emptied to hold only this round's refusal.
        messages.clear();
        Run(*dialog, [&](wxDialog* d) {
            dialog->TrackTexture();
            Click(d, D::kOk);
        });
        if (c.taken) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(set.Texture(0, "Path"), "lino.png") << "relative, as the path it replaced";
            EXPECT_EQ(set.Text(0, "Method"), "Texture");
        } else {
            EXPECT_EQ(messages, (std::vector<int32_t>{16947}));
            EXPECT_EQ(set.Texture(0, "Path"), "antes.png") << "the texture stays";
            EXPECT_EQ(set.Text(0, "Method"), "Multiply");
        }
    }
}

TEST_F(ChannelOptions, TheQuickTextureChangeStoresThePathAsTheOneItReplaces)
{
    struct Case
    {
        const char* before;
        int16_t answer;
        const char* after;
    };
    // The chooser gives an absolute path each time. A relative old path makes it
    // "tela\\nueva.png", an absolute or empty one keeps it as given, and an answer other than 0
    // leaves the old path.
    const Case cases[] = {
        {"viejo.png", 0, "tela\\nueva.png"},
        {"/otro/viejo.png", 0, "/colorations/tela/nueva.png"},
        {"", 0, "/colorations/tela/nueva.png"},
        {"viejo.png", -43, "viejo.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + std::to_string(c.answer));
        Colorations set(1);
        set.At(0).GetTexture().SetCString("Path", c.before);
        ChannelChangeTexture change(set.coloration, &set.At(0));
        change.SetChooser([&](wxWindow*, std::string& path) -> int16_t {
            path = "/colorations/tela/nueva.png";
            return c.answer;
        });
        Heard changes;
        change.AddListener(&changes);
        // Run hands the chooser's answer on to the caller, -43 included.
        EXPECT_EQ(change.Run(TestPlugin(), nullptr, 0), c.answer);
        EXPECT_EQ(set.Texture(0, "Path"), c.after);
        EXPECT_EQ(changes.Count(kChannelColorationChanged), c.answer == 0 ? 1 : 0);
        // changes is declared after change and is destroyed first, so it is taken off the list
        // while both still exist.
        change.RemoveListener(&changes);
    }
}

} // namespace

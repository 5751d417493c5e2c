// The stages around a coloration's preview: the pre-profile stage follows the shown
// coloration's "CopySource" and profile record and tells its chain only of real changes;
// the proofing stage is switched by its messages and answers its fixed Lab profile name.
// Behind a reader, the pre-profile stage hands the coloration stage after it the
// coloration's profile and the channel difference, so items of the document's extra
// channels still find them after the conversion.
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/tests/InPlaceSourceStage.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "plugins/colorations/core/CPILayerNColorationPreProfile.h"
#include "plugins/colorations/core/CPILayerNProofing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tvrk::porttest {
namespace {

using namespace coloration_messages;

// Counts how often a stage tells the chain that its output changed.
class CountingChain : public CPILayerFilterCTNR
{
public:
    CountingChain(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                  const ChannelSelection* defaults)
        : CPILayerFilterCTNR(suite, controller, defaults)
    {
    }
    // Counts each call whatever its arguments, then lets the base do its work, so the chain under
    // test behaves as usual.
    void InvalidateViewsAfter(bool dirty, CPILayerFilter* stage, const VRect* rect) override
    {
        ++told;
        CPILayerFilterCTNR::InvalidateViewsAfter(dirty, stage, rect);
    }
    int told = 0;
};

// The stage before: RGB with a named profile.
class RGBSource : public CPILayerFilterItem
{
public:
    RGBSource(const PSChannelPortsSuite3* suite, CNewDataController* controller)
        : CPILayerFilterItem(suite, controller, nullptr)
    {
    }
    // Type 0 is RGB, which the pre-profile stage is expected to report as its input mode.
    int16_t GetOutputColorType() const override { return 0; }
    // strncpy writes no zero byte when the name fills the buffer, hence the explicit one at the
    // end. The capacity must be at least 1. A name that is too long is cut, and the answer is
    // still true.
    bool GetOutputProfileName(char* text, int32_t capacity) const override
    {
        std::strncpy(text, "sRGB IEC61966-2.1", static_cast<size_t>(capacity));
        text[capacity - 1] = '\0';
        return true;
    }
};

// Turns a rectangle into one string in the order top, left, bottom, right, so that a failed
// comparison prints all four values.
std::string Text(const VRect& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

// Counts how often the stage marks its own views out of date. This is kept apart from
// CountingChain's told, because switching a stage off tells the chain without touching the stage's
// own count.
template <class Stage> class Counted : public Stage
{
public:
    Counted(const PSChannelPortsSuite3* suite, CNewDataController* controller) : Stage(suite, controller) {}
    void InvalidateViews(bool dirty, const VRect* rect) override
    {
        ++outOfDate;
        Stage::InvalidateViews(dirty, rect);
    }
    int outOfDate = 0;
};

class PreProfileStageTest : public LayerPortsFixture
{
protected:
    // The source has to sit at index 0, in front of the stage under test, which takes its input
    // colour type and profile name from it.
    PreProfileStageTest()
    {
        defaults = EmptyChannelSelection();
        EXPECT_EQ(chain.AddStage(&source), 0);
        EXPECT_EQ(chain.AddStage(&stage), 1);
        set.SetCString("UseCompositeChannels", "N");
        coloration = std::make_unique<NColoration>(kSpaceCMYK, NString(""), kSpaceCMYK, &set);
    }
    // The stages are declared after the chain and so die before it; they must be taken off here,
    // while they still exist. The last one goes first, so that index 1 still names the pre-profile
    // stage.
    ~PreProfileStageTest() override
    {
        chain.RemoveStage(1);
        chain.RemoveStage(0);
    }
    void Send(int32_t message, void* parameter = nullptr) { stage.ListenToMessage(message, parameter); }

    ChannelSelection defaults;
    CountingChain chain{m_suite, &m_controller, &defaults};
    RGBSource source{m_suite, &m_controller};
    Counted<CPILayerNColorationPreProfile> stage{m_suite, &m_controller};
    // Declared before the coloration, which is made with the set's address and is therefore
    // destroyed first.
    NColorations set{kSpaceCMYK};
    std::unique_ptr<NColoration> coloration;
};

// Both functions see the same texts and each has its own answer for a text it doesn't know: -1 for
// the intent, 255 for the black point. The whole text has to match, so "Yes" and "Perceptual "
// with its trailing space are unknown. The intents count perceptual 0, saturation 1, relative 2,
// absolute 3, which is not the order of the ICC numbers.
TEST(PreProfileTexts, IntentAndBlackPointIgnoreLetterCase)
{
    const struct
    {
        const char* text;
        int32_t intent;
        uint8_t blackPoint;
    } cases[] = {
        {"Perceptual", 0, 255}, {"perceptual", 0, 255}, {"SATURATION", 1, 255},
        {"Relative", 2, 255},   {"absolute", 3, 255},   {"Colorimetric", -1, 255},
        {"", -1, 255},          {"Y", -1, 1},           {"y", -1, 1},
        {"n", -1, 0},           {"Yes", -1, 255},       {"Perceptual ", -1, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreProfileIntent(c.text), c.intent) << c.text;
        EXPECT_EQ(PreProfileBlackPoint(c.text), c.blackPoint) << c.text;
    }
}

TEST_F(PreProfileStageTest, FollowsCopySourceAndTellsTheChainOnlyOfChanges)
{
    EXPECT_FALSE(stage.IsActive());
    // The record is filled before the coloration is selected, so one message brings in all three
    // values and the counters go to 1, not 3. The lower-case "y" counts as yes.
    coloration->SetCString("CopySource", "y");
    coloration->GetProfile().SetCString("Intent", "saturation");
    coloration->GetProfile().SetCString("BlackPoint", "Y");
    Send(kSelectColoration, coloration.get());
    ASSERT_TRUE(stage.IsActive());
    EXPECT_EQ(chain.told, 1);
    EXPECT_EQ(stage.outOfDate, 1);
    // Output type 2 is the coloration's CMYK, input mode 0 the RGB of the stage in front.
    EXPECT_EQ(stage.GetOutputColorType(), 2);
    EXPECT_EQ(stage.GetInputMode(), 0);
    EXPECT_EQ(stage.GetRenderingIntent(), 1);
    EXPECT_EQ(stage.GetBlackPoint(), 1);
    // What the coloration stage after this one reads: CMYK's four channels less RGB's three.
    EXPECT_EQ(stage.GetPreProfileValue(), 1);
    EXPECT_NE(stage.GetOutputProfile(), nullptr);

    // The same coloration again, or a change message with the record unchanged: nothing.
    Send(kSelectColoration, coloration.get());
    Send(kColorationSettingsChanged);
    Send(kColorationEdited);
    // Each of the three messages makes the stage look again, but it compares what it finds with
    // what it holds, so both counters stay at 1.
    EXPECT_EQ(chain.told, 1);
    EXPECT_EQ(stage.outOfDate, 1);

    // An unknown text is still a real change: the intent goes from 1 to -1, and both counters rise
    // to 2.
    coloration->GetProfile().SetCString("Intent", "Colorimetric");
    Send(kColorationSettingsChanged);
    EXPECT_EQ(chain.told, 2);
    EXPECT_EQ(stage.outOfDate, 2);
    EXPECT_EQ(stage.GetRenderingIntent(), -1);

    coloration->SetCString("CopySource", "N");
    Send(kColorationChanged);
    Send(kColorationChanged);
    EXPECT_FALSE(stage.IsActive());
    // Switching off tells the chain once, on the first of the two messages. The stage's own views
    // are not marked, so outOfDate stays at 2.
    EXPECT_EQ(chain.told, 3);
    EXPECT_EQ(stage.outOfDate, 2);

    // Unbinding an inactive stage tells nobody.
    Send(kSelectColoration, nullptr);
    EXPECT_EQ(chain.told, 3);
}

// This coloration has no "CopySource" entry at all. A missing value counts as no, and since the
// stage was inactive before, neither selecting nor editing is reported.
TEST_F(PreProfileStageTest, WithoutCopySourceStaysInactive)
{
    Send(kSelectColoration, coloration.get());
    Send(kColorationEditedAlso);
    EXPECT_FALSE(stage.IsActive());
    EXPECT_EQ(chain.told, 0);
    EXPECT_EQ(stage.outOfDate, 0);
}

TEST_F(PreProfileStageTest, ProfileNameFitsOnlyWithItsZeroByte)
{
    coloration->SetCString("CopySource", "Y");
    Send(kSelectColoration, coloration.get());
    NString name;
    ASSERT_TRUE(stage.GetOutputProfileName(name));
    const std::string text = name.GetStdString();
    ASSERT_FALSE(text.empty());
    // Filled with 'x' so that a refused call can be seen to leave the buffer alone.
    std::string buffer(text.size() + 1, 'x');
    // A name of n characters needs n + 1 bytes: a capacity of n is refused outright, not answered
    // with a shortened name.
    EXPECT_FALSE(stage.GetOutputProfileName(buffer.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(buffer[0], 'x');
    ASSERT_TRUE(stage.GetOutputProfileName(buffer.data(), static_cast<int32_t>(text.size() + 1)));
    EXPECT_STREQ(buffer.c_str(), text.c_str());
    EXPECT_FALSE(stage.GetOutputProfileName(nullptr, 0));

    CConvertColorProfileIF::Parameters block;
    // Set before the block is filled, because it comes out there as m_sameSize.
    stage.SetCopyBackFlag(1);
    ASSERT_TRUE(stage.FillParameterBlock(block));
    // The source half comes from RGBSource in front of the stage, the destination half from the
    // selected coloration.
    EXPECT_EQ(block.m_sourceSpace, 0);
    EXPECT_EQ(block.m_destinationSpace, 2);
    EXPECT_STREQ(block.m_sourceProfile, "sRGB IEC61966-2.1");
    EXPECT_STREQ(block.m_destinationProfile, text.c_str());
    EXPECT_EQ(block.m_sameSize, 1);
}

TEST_F(PreProfileStageTest, SourceRequestKeepsTheMaskRules)
{
    // Only when the merged and the alpha mask are both empty does alpha become 1, so that
    // something is asked for. With alpha 0b10 or merged 0b111 both masks pass unchanged. The mode
    // passes through (4 or 3) with "Y" and becomes -1 with "N".
    const struct
    {
        const char* composite;
        uint64_t merged, alpha;
        int32_t mode;
        uint64_t wantMerged, wantAlpha;
        int32_t wantMode;
    } cases[] = {
        {"N", 0, 0, 4, 0, 1, -1}, {"N", 0, 0b10, 4, 0, 0b10, -1},  {"N", 0b111, 0, 4, 0b111, 0, -1},
        {"Y", 0, 0, 4, 0, 1, 4},  {"Y", 0b1, 0b1, 3, 0b1, 0b1, 3},
    };
    Send(kSelectColoration, coloration.get());
    for (const auto& c : cases) {
        // No message follows this change, so the stage has to look at the set's value when it
        // describes its source, not when the coloration is selected.
        set.SetCString("UseCompositeChannels", c.composite);
        ChannelSelection request = EmptyChannelSelection();
        request.mode = c.mode;
        // Set in every case, which shows that a composite mask does not keep the first rule from
        // filling in alpha.
        request.mask[kChannelListComposite] = 0xF;
        request.mask[kChannelListMergedComposite] = c.merged;
        request.mask[kChannelListAlpha] = c.alpha;
        VRect from{};
        ChannelSelection asked{};
        int32_t mode = 0;
        double scale = 0, pixels = 0;
        // The rectangle covers rows 2 to 12 and columns 3 to 23, so 10 * 20 gives the 200 pixels
        // expected below.
        ASSERT_EQ(stage.DescribeSource(&from, &asked, &mode, &scale, &pixels, VRect{2, 3, 12, 23}, request,
                                       c.mode, 1.0, defaults, 0),
                  0);
        EXPECT_EQ(Text(from), "2,3,12,23");
        EXPECT_EQ(pixels, 200.0);
        EXPECT_EQ(mode, c.wantMode);
        EXPECT_EQ(asked.mask[kChannelListMergedComposite], c.wantMerged);
        EXPECT_EQ(asked.mask[kChannelListAlpha], c.wantAlpha);
    }
    Send(kSelectColoration, nullptr);
    // Starts out non-empty, and mode starts at 0, so that the empty rectangle and the -1 can only
    // come from the call.
    VRect from{1, 1, 5, 5};
    ChannelSelection asked{};
    int32_t mode = 0;
    double scale = 0, pixels = 0;
    stage.DescribeSource(&from, &asked, &mode, &scale, &pixels, VRect{0, 0, 4, 4}, EmptyChannelSelection(), 4,
                         1.0, defaults, 0);
    EXPECT_EQ(Text(from), "0,0,0,0");
    EXPECT_EQ(mode, -1);
}

// Writes each column's three colour samples and its alpha sample (0 full ink, 255 none).
class DocumentColumnsFilter : public CImageFilter
{
public:
    explicit DocumentColumnsFilter(std::vector<std::array<uint8_t, 4>> columns)
        : m_columns(std::move(columns))
    {
    }
    // The area is relative to the tile, so b.left is added to get the document column. In a tile
    // starting at column 2, c = 1 writes column 3, and the pattern repeats after the last entry.
    // That keeps the colours in place however the document is cut into tiles.
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        const VRect& b = destination->Bounds;
        // LastChannel is inclusive, hence the + 1. Planes beyond the fourth have no value in the
        // table and are left as they are.
        const int32_t planes = destination->LastChannel - destination->FirstChannel + 1;
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k < planes && k < 4; ++k)
                    *At(*destination, r, c, k) = m_columns[size_t(b.left + c) % m_columns.size()][size_t(k)];
        return 0;
    }

private:
    std::vector<std::array<uint8_t, 4>> m_columns;
};

// The reader's place in the chain: an RGB document with its profile and one alpha channel.
class RGBDocumentReader : public InPlaceSourceStage
{
public:
    RGBDocumentReader(const PSChannelPortsSuite3* suite, CNewDataController* controller, CImageFilter* filter)
        : InPlaceSourceStage(suite, controller, filter)
    {
    }
    int16_t GetOutputColorType() const override { return 0; }
    // Unlike RGBSource it never shortens the name: without enough room it returns false and writes
    // nothing. sizeof includes the zero byte, so the copy brings it along.
    bool GetOutputProfileName(char* text, int32_t capacity) const override
    {
        static constexpr char kName[] = "Generic sRGB Profile";
        if (capacity <= int32_t(sizeof kName))
            return false;
        std::memcpy(text, kName, sizeof kName);
        return true;
    }
};

class ColorationAfterPreProfileTest : public LayerPortsFixture
{
protected:
    // The settings, profile lists and converter are members, so they exist before the defaults are
    // initialised here. The selection is filled now because Make passes its address to each chain.
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        InitColorSettingsDefaults();
        defaults.mode = kRgb;
        defaults.mask[kChannelListMergedComposite] = 0b111;
        defaults.mask[kChannelListAlpha] = 0b1;
        set.SetCString("UseCompositeChannels", "N");
        coloration = std::make_unique<NColoration>(kSpaceCMYK, NString(""), kSpaceCMYK, &set);
        coloration->SetCString("CopySource", "Y");
        // Black multiplied where the document's first alpha channel (channel 3) has ink.
        auto* item = new NColorationItem(kSpaceCMYK, nullptr);
        // Channels count from 0, so 0 to 2 are the document's colours and 3 is its alpha channel.
        // In the converted CMYK tile, number 3 is the black plane and alpha has moved to 4.
        item->SetString("ChannelNo", NString("3"));
        item->SetCString("Method", "Multiply");
        // In an NColor 255 is full ink, the reverse of the tile samples, where 255 is none.
        const uint8_t black[4] = {0, 0, 0, 255};
        item->SetGradient(NGradient(256, NColor(kSpaceCMYK, 4, black), false, nullptr));
        coloration->AddItem(item, false);
    }

    // The order of the members matters: they are destroyed from the last up, so the chain goes
    // before its stages, and the reader before the filter it was given. That is why no stage has
    // to be removed by hand.
    struct Chain
    {
        std::unique_ptr<DocumentColumnsFilter> pixels;
        std::unique_ptr<RGBDocumentReader> reader;
        std::unique_ptr<CPILayerNColorationPreProfile> preProfile;
        std::unique_ptr<CPILayerNColoration> coloration;
        std::unique_ptr<CPILayerFilterCTNR> chain;
        int32_t view = -1;
        // Deletes the view while the stages are still alive. The check covers an object given up
        // before its chain was made.
        ~Chain()
        {
            if (chain)
                chain->DeleteView(view);
        }
    };

    // Reader and pre-profile stage, and the coloration stage when withColoration.
    std::unique_ptr<Chain> Make(bool withColoration)
    {
        auto c = std::make_unique<Chain>();
        c->pixels = std::make_unique<DocumentColumnsFilter>(kColumns);
        c->reader = std::make_unique<RGBDocumentReader>(m_suite, &m_controller, c->pixels.get());
        c->preProfile = std::make_unique<CPILayerNColorationPreProfile>(m_suite, &m_controller);
        c->chain = std::make_unique<CPILayerFilterCTNR>(m_suite, &m_controller, &defaults);
        EXPECT_EQ(c->chain->AddStage(c->reader.get()), 0);
        EXPECT_EQ(c->chain->AddStage(c->preProfile.get()), 1);
        // Sent once the stage is in the chain, where it can ask the reader in front for its colour
        // type and profile.
        c->preProfile->ListenToMessage(kSelectColoration, coloration.get());
        if (withColoration) {
            c->coloration = std::make_unique<CPILayerNColoration>(m_suite, &m_controller, nullptr, nullptr,
                                                                  1000, 800, 100);
            EXPECT_EQ(c->chain->AddStage(c->coloration.get()), 2);
            // Each stage keeps its own selection, so both must be given the same coloration.
            c->coloration->ListenToMessage(kSelectColoration, coloration.get());
        }
        c->view = c->chain->AddView(nullptr, -2);
        return c;
    }

    // The four CMYK samples (host form, 255 no ink) of each column of the chain's view.
    std::vector<std::array<int, 4>> Render(Chain& c)
    {
        // Two rows and one column for each entry of kColumns; the samples are read from row 1.
        const VRect document{0, 0, 2, int32_t(kColumns.size())};
        bool changed = false, computed = false;
        // What the coloration stage asks of the stage before it.
        ChannelSelection request = EmptyChannelSelection();
        request.mask[kChannelListMergedComposite] = InheritMask;
        request.mask[kChannelListAlpha] = 0b1;
        EXPECT_EQ(c.chain->PullPixels(document, document, request, -1, 1.0, &defaults, 8, &changed, c.view),
                  0);
        EXPECT_EQ(c.chain->ProcessViewRect(nullptr, document, &defaults, &computed, nullptr, nullptr, c.view),
                  0);
        std::vector<std::array<int, 4>> samples;
        // Without a port the result stays empty, and the tests' size checks stop before anything
        // is indexed.
        const CPILayerPort* port = c.chain->GetViewPort(c.view);
        if (!port)
            return samples;
        // The pre-profile stage delivers merged colour planes, the coloration stage its own.
        const int32_t list = c.coloration ? kChannelListComposite : kChannelListMergedComposite;
        for (int32_t x = 0; x < int32_t(kColumns.size()); ++x) {
            std::array<int, 4> pixel{};
            for (int32_t k = 0; k < 4; ++k) {
                ChannelSelection plane = EmptyChannelSelection();
                // One plane at a time: the masks are 1, 2, 4 and 8 for cyan, magenta, yellow and
                // black.
                plane.mask[list] = 1ull << k;
                const std::vector<uint8_t> bytes = Dump(*port, plane, VRect{1, x, 2, x + 1});
                // -1 lies outside 0 to 255 and marks a plane that gave no bytes.
                pixel[size_t(k)] = bytes.empty() ? -1 : bytes[0];
            }
            samples.push_back(pixel);
        }
        return samples;
    }

    // White without and with alpha ink, red, and a dark grey whose black ink is high.
    const std::vector<std::array<uint8_t, 4>> kColumns{
        {255, 255, 255, 255}, {255, 255, 255, 0}, {255, 0, 0, 255}, {60, 60, 60, 255}};
    // These three are not named in the test, but as members they outlive the chains, which the
    // test holds as locals.
    CStPrefColorSettings settings;
    CStProfileList lists{false};
    CPSCMMConvertColor converter{nullptr};
    ChannelSelection defaults = EmptyChannelSelection();
    NColorations set{kSpaceCMYK};
    std::unique_ptr<NColoration> coloration;
};

TEST_F(ColorationAfterPreProfileTest, ColorationStageReadsTheProfileAndTheChannelDifference)
{
    auto converted = Make(false);
    ASSERT_TRUE(converted->preProfile->IsActive());
    // CMYK's 4 channels less RGB's 3: the amount by which the item's channel number has to move,
    // from 3 to 4.
    ASSERT_EQ(converted->preProfile->GetChannelDifference(), 1);
    const auto alone = Render(*converted);
    auto full = Make(true);
    const auto rendered = Render(*full);
    // Fatal checks, since the lines below index into both results.
    ASSERT_EQ(alone.size(), kColumns.size());
    ASSERT_EQ(rendered.size(), kColumns.size());

    // The alpha channel follows the three colour channels in the document and the four
    // in the converted tile: with the difference of 1 the item finds it, and with the
    // stage's own profile the converted colours are taken as they are.
    for (size_t x : {0u, 2u, 3u})
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(rendered[x][k], alone[x][k], 2) << "column " << x << " plane " << k;
    // Column 1 is white with full alpha ink. It is left out of the loop above because the item is
    // meant to change it: black goes from about 255 without the coloration stage to under 40 with
    // it.
    EXPECT_NEAR(alone[1][3], 255, 2) << "white carries no black ink";
    EXPECT_LT(rendered[1][3], 40) << "the black item where the alpha channel has ink";
    // Proves that the loop can catch a wrong channel. If the item read plane 3 of the converted
    // tile, it would find the grey's black ink there and darken column 3, which then would no
    // longer match.
    EXPECT_LT(alone[3][3], 200) << "the grey's black ink, which the item must not read";
}

class ProofingStageTest : public LayerPortsFixture
{
protected:
    ProofingStageTest()
    {
        defaults = EmptyChannelSelection();
        EXPECT_EQ(chain.AddStage(&stage), 0);
    }
    // The stage is declared after the chain and dies first, so it has to leave the chain here.
    ~ProofingStageTest() override { chain.RemoveStage(0); }
    // The message carries the address of the parameter, which is valid only during the call.
    void Switch(uint8_t on) { stage.ListenToMessage(kProofingSwitch, &on); }

    ChannelSelection defaults;
    CountingChain chain{m_suite, &m_controller, &defaults};
    Counted<CPILayerNProofing> stage{m_suite, &m_controller};
};

TEST_F(ProofingStageTest, SwitchesOnlyWhenTheStateChanges)
{
    Switch(1);
    EXPECT_TRUE(stage.IsActive());
    EXPECT_EQ(chain.told, 1);
    EXPECT_EQ(stage.outOfDate, 1);
    // Any nonzero value means on. The stage compares states, not values, so 7 after 1 is no
    // change.
    Switch(7);
    EXPECT_EQ(chain.told, 1);
    EXPECT_EQ(stage.outOfDate, 1);
    Switch(0);
    EXPECT_FALSE(stage.IsActive());
    EXPECT_EQ(chain.told, 2);
    Switch(0);
    EXPECT_EQ(chain.told, 2);
    // These two messages need no parameter. Each one changes the state here, which takes the count
    // from 2 to 4.
    stage.ListenToMessage(kProofingOn, nullptr);
    EXPECT_TRUE(stage.IsActive());
    stage.ListenToMessage(kProofingOff, nullptr);
    EXPECT_FALSE(stage.IsActive());
    EXPECT_EQ(chain.told, 4);
}

TEST_F(ProofingStageTest, LabNameNeedsRoomForItsZeroByte)
{
    // The name has 19 characters and needs 20 bytes, so 18 and 19 give an empty string and 20 is
    // the first size that fits. With size 0 nothing is written. The answer is true each time,
    // unlike the pre-profile stage, which returns false when there is no room.
    for (const int32_t size : {0, 1, 18, 19, 20, 64}) {
        // At least one byte, so that size 0 still has an 'x' to check.
        std::string buffer(static_cast<size_t>(std::max(size, 1)), 'x');
        EXPECT_TRUE(stage.GetOutputProfileName(buffer.data(), size));
        if (size == 0)
            EXPECT_EQ(buffer[0], 'x');
        else
            EXPECT_STREQ(buffer.c_str(), size >= 20 ? "Generic Lab Profile" : "") << size;
    }
}

TEST_F(ProofingStageTest, SettingsComeFromTheShownColoration)
{
    ASSERT_EQ(stage.ApplyParameters(defaults, 0), 0);
    // Taken once and read again after each later ApplyParameters, so the filter has to refill this
    // same block in place.
    const auto* block = static_cast<const CProofingIF::Parameters*>(
        const_cast<CProofingIF&>(stage.GetProofingFilter()).GetParameters());
    EXPECT_EQ(block->proofing, nullptr);

    NColoration coloration(kSpaceCMYK, NString(""), kSpaceCMYK, nullptr);
    // Set before the coloration is selected. The chain is told of the selection although no switch
    // message was sent.
    coloration.GetProofing().SetActive(true);
    coloration.GetProofing().SetShowGamut(true);
    stage.ListenToMessage(kSelectColoration, &coloration);
    EXPECT_EQ(chain.told, 1);
    ASSERT_EQ(stage.ApplyParameters(defaults, 0), 0);
    ASSERT_NE(block->proofing, nullptr);
    // 2 is the colour type of the coloration's CMYK.
    EXPECT_EQ(block->sourceMode, 2);
    EXPECT_EQ(block->proofing->GetActive(), 1);
    EXPECT_EQ(block->proofing->GetShowGamut(), 1);

    // The coloration is a local that dies before the stage. After unbinding, the next
    // ApplyParameters must clear the block's pointer too, or it would point at a dead object.
    stage.ListenToMessage(kSelectColoration, nullptr);
    ASSERT_EQ(stage.ApplyParameters(defaults, 0), 0);
    EXPECT_EQ(block->proofing, nullptr);
}

} // namespace
} // namespace tvrk::porttest

// The stages around a coloration's preview: the pre-profile stage follows the shown
// coloration's "CopySource" and profile record and tells its chain only of real changes;
// the proofing stage is switched by its messages and answers its fixed Lab profile name.
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tests/LayerPortsFixture.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "plugins/colorations/core/CPILayerNColorationPreProfile.h"
#include "plugins/colorations/core/CPILayerNProofing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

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
    int16_t GetOutputColorType() const override { return 0; }
    bool GetOutputProfileName(char* text, int32_t capacity) const override
    {
        std::strncpy(text, "sRGB IEC61966-2.1", static_cast<size_t>(capacity));
        text[capacity - 1] = '\0';
        return true;
    }
};

std::string Text(const VRect& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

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
    PreProfileStageTest()
    {
        defaults = EmptyChannelSelection();
        EXPECT_EQ(chain.AddStage(&source), 0);
        EXPECT_EQ(chain.AddStage(&stage), 1);
        set.SetCString("UseCompositeChannels", "N");
        coloration = std::make_unique<NColoration>(kSpaceCMYK, NString(""), kSpaceCMYK, &set);
    }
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
    NColorations set{kSpaceCMYK};
    std::unique_ptr<NColoration> coloration;
};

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
    coloration->SetCString("CopySource", "y");
    coloration->GetProfile().SetCString("Intent", "saturation");
    coloration->GetProfile().SetCString("BlackPoint", "Y");
    Send(kSelectColoration, coloration.get());
    ASSERT_TRUE(stage.IsActive());
    EXPECT_EQ(chain.told, 1);
    EXPECT_EQ(stage.outOfDate, 1);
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
    EXPECT_EQ(chain.told, 1);
    EXPECT_EQ(stage.outOfDate, 1);

    coloration->GetProfile().SetCString("Intent", "Colorimetric");
    Send(kColorationSettingsChanged);
    EXPECT_EQ(chain.told, 2);
    EXPECT_EQ(stage.outOfDate, 2);
    EXPECT_EQ(stage.GetRenderingIntent(), -1);

    coloration->SetCString("CopySource", "N");
    Send(kColorationChanged);
    Send(kColorationChanged);
    EXPECT_FALSE(stage.IsActive());
    EXPECT_EQ(chain.told, 3);
    EXPECT_EQ(stage.outOfDate, 2);

    // Unbinding an inactive stage tells nobody.
    Send(kSelectColoration, nullptr);
    EXPECT_EQ(chain.told, 3);
}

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
    std::string buffer(text.size() + 1, 'x');
    EXPECT_FALSE(stage.GetOutputProfileName(buffer.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(buffer[0], 'x');
    ASSERT_TRUE(stage.GetOutputProfileName(buffer.data(), static_cast<int32_t>(text.size() + 1)));
    EXPECT_STREQ(buffer.c_str(), text.c_str());
    EXPECT_FALSE(stage.GetOutputProfileName(nullptr, 0));

    CConvertColorProfileIF::Parameters block;
    stage.SetCopyBackFlag(1);
    ASSERT_TRUE(stage.FillParameterBlock(block));
    EXPECT_EQ(block.m_sourceSpace, 0);
    EXPECT_EQ(block.m_destinationSpace, 2);
    EXPECT_STREQ(block.m_sourceProfile, "sRGB IEC61966-2.1");
    EXPECT_STREQ(block.m_destinationProfile, text.c_str());
    EXPECT_EQ(block.m_sameSize, 1);
}

TEST_F(PreProfileStageTest, SourceRequestKeepsTheMaskRules)
{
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
        set.SetCString("UseCompositeChannels", c.composite);
        ChannelSelection request = EmptyChannelSelection();
        request.mode = c.mode;
        request.mask[kChannelListComposite] = 0xF;
        request.mask[kChannelListMergedComposite] = c.merged;
        request.mask[kChannelListAlpha] = c.alpha;
        VRect from{};
        ChannelSelection asked{};
        int32_t mode = 0;
        double scale = 0, pixels = 0;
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
    VRect from{1, 1, 5, 5};
    ChannelSelection asked{};
    int32_t mode = 0;
    double scale = 0, pixels = 0;
    stage.DescribeSource(&from, &asked, &mode, &scale, &pixels, VRect{0, 0, 4, 4}, EmptyChannelSelection(), 4,
                         1.0, defaults, 0);
    EXPECT_EQ(Text(from), "0,0,0,0");
    EXPECT_EQ(mode, -1);
}

class ProofingStageTest : public LayerPortsFixture
{
protected:
    ProofingStageTest()
    {
        defaults = EmptyChannelSelection();
        EXPECT_EQ(chain.AddStage(&stage), 0);
    }
    ~ProofingStageTest() override { chain.RemoveStage(0); }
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
    Switch(7);
    EXPECT_EQ(chain.told, 1);
    EXPECT_EQ(stage.outOfDate, 1);
    Switch(0);
    EXPECT_FALSE(stage.IsActive());
    EXPECT_EQ(chain.told, 2);
    Switch(0);
    EXPECT_EQ(chain.told, 2);
    stage.ListenToMessage(kProofingOn, nullptr);
    EXPECT_TRUE(stage.IsActive());
    stage.ListenToMessage(kProofingOff, nullptr);
    EXPECT_FALSE(stage.IsActive());
    EXPECT_EQ(chain.told, 4);
}

TEST_F(ProofingStageTest, LabNameNeedsRoomForItsZeroByte)
{
    for (const int32_t size : {0, 1, 18, 19, 20, 64}) {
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
    const auto* block = static_cast<const CProofingIF::Parameters*>(
        const_cast<CProofingIF&>(stage.GetProofingFilter()).GetParameters());
    EXPECT_EQ(block->proofing, nullptr);

    NColoration coloration(kSpaceCMYK, NString(""), kSpaceCMYK, nullptr);
    coloration.GetProofing().SetActive(true);
    coloration.GetProofing().SetShowGamut(true);
    stage.ListenToMessage(kSelectColoration, &coloration);
    EXPECT_EQ(chain.told, 1);
    ASSERT_EQ(stage.ApplyParameters(defaults, 0), 0);
    ASSERT_NE(block->proofing, nullptr);
    EXPECT_EQ(block->sourceMode, 2);
    EXPECT_EQ(block->proofing->GetActive(), 1);
    EXPECT_EQ(block->proofing->GetShowGamut(), 1);

    stage.ListenToMessage(kSelectColoration, nullptr);
    ASSERT_EQ(stage.ApplyParameters(defaults, 0), 0);
    EXPECT_EQ(block->proofing, nullptr);
}

} // namespace
} // namespace tvrk::porttest

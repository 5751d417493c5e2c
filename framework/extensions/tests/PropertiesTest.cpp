/*
 * Checks the document snapshot that answers property questions from values given at construction.
 * The fixture builds one from a fixed document record, four channels and a repeat, with the mode
 * and name chosen by the test; getters then return a status and put the value in an argument. The
 * last test covers the base class, which has no document, and the global slot that points at the
 * current snapshot.
 */
#include "framework/extensions/CPSProperties.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

PSChannelInfo Channel(const char* name)
{
    // The zeroed record and the copy limit of one less than the field keep a terminator even for a
    // name that is too long.
    PSChannelInfo c{};
    std::strncpy(c.name, name, sizeof c.name - 1);
    return c;
}

// Snapshots receive the addresses of the two vectors, so these are fixture members and outlive the
// snapshots made in the test bodies.
class Snapshot : public ::testing::Test
{
protected:
    std::unique_ptr<CPSAutomationProperties> Make(int32_t mode, const char* name = "Motif.psd")
    {
        PSDocumentInfo info;
        info.width = 640;
        info.height = 480;
        info.resolution = 150;
        info.mode = mode;
        info.depth = 16;
        info.channelCount = 4;
        info.pathCount = 2;
        VRapport repeat{};
        repeat.originH = -7;
        return std::make_unique<CPSAutomationProperties>(name, info, &m_layers, &m_channels,
                                                         EmptyChannelSelection(), repeat);
    }
    std::vector<PSLayerInfo> m_layers;
    std::vector<PSChannelInfo> m_channels = {Channel("Red"), Channel("Green"), Channel("Blue"),
                                             Channel("Spot 1")};
};

TEST_F(Snapshot, ModeCodesGiveTheHostModeNumberAndOthersLeaveTheValue)
{
    struct Case
    {
        const char* code;
        int32_t mode;
    };
    // Two codes share mode 1. The last code is not a known mode: its call still returns 0, and the
    // 99 set beforehand must remain.
    const Case cases[] = {{"Btmp", 0},  {"Grys", 1},  {"Gryc", 1},  {"Indl", 2},  {"RGBC", 3},
                          {"ECMY", 4},  {"HSLC", 5},  {"HSBl", 6},  {"Mlth", 7},  {"LbCl", 9},
                          {"GryX", 10}, {"RGBF", 11}, {"LbCF", 12}, {"CMSF", 13}, {"Dtn ", 99}};
    for (const Case& c : cases) {
        // Five bytes with a closing zero give FourCC the same array type as a four-letter literal.
        char code[5] = {};
        std::memcpy(code, c.code, 4);
        const auto p = Make(static_cast<int32_t>(FourCC(code)));
        int32_t mode = 99;
        EXPECT_EQ(p->GetImageMode(mode), 0) << c.code;
        EXPECT_EQ(mode, c.mode) << c.code;
    }
}

TEST_F(Snapshot, AnswersTheDocumentRecordAndTheRepeat)
{
    const auto p = Make(static_cast<int32_t>(FourCC("RGBC")));
    double w = 0, h = 0, r = 0;
    int32_t depth = 0, objects = 0, paths = 0;
    // Joining the statuses with a bitwise or gives 0 only if each of the calls returned 0.
    EXPECT_EQ(p->GetWidth(w) | p->GetHeight(h) | p->GetResolution(r) | p->GetDepth(depth), 0);
    EXPECT_EQ(p->GetObjectCount(objects) | p->GetPathCount(paths), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(r, 150);
    EXPECT_EQ(depth, 16);
    EXPECT_EQ(objects, 4);
    EXPECT_EQ(paths, 2);
    const VRapport* repeat = nullptr;
    EXPECT_EQ(p->GetRepeatInfo(repeat), 0);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->originH, -7);
    EXPECT_TRUE(p->IsAvailable());
    // The buffer starts full of 'x', so an empty string proves that a terminator was written.
    char text[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(p->GetPropertyText("Designer", 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "") << "a field the snapshot does not know reads empty";
}

TEST_F(Snapshot, ChannelNamesNeedRoomForTheTerminatorAndLookUpsAreCaseSensitive)
{
    const auto p = Make(static_cast<int32_t>(FourCC("RGBC")));
    char exact[5] = {};
    EXPECT_EQ(p->GetChannelName(1, exact, 5), 0xFFFF) << "\"Green\" and its terminator need 6 bytes";
    char room[6] = {};
    ASSERT_EQ(p->GetChannelName(1, room, 6), 0);
    EXPECT_STREQ(room, "Green");
    // Indexes run from 0 to 3 for the four channels; one past the end and a negative one are both
    // refused.
    EXPECT_EQ(p->GetChannelName(4, room, 6), 0xFFFF);
    EXPECT_EQ(p->GetChannelName(-1, room, 6), 0xFFFF);
    EXPECT_EQ(p->FindChannel("Spot 1"), 3);
    EXPECT_EQ(p->FindChannel("spot 1"), -1);
    // A lookup must match the whole name, so the beginning of "Spot 1" is not enough.
    EXPECT_EQ(p->FindChannel("Spot"), -1);
}

TEST_F(Snapshot, TheNameKeepsWholeCharactersAndMustFit)
{
    std::string longName(62, 'a');
    longName += "\xC3\xA9\xC3\xA9"; // the 63rd byte would split the first 'é'
    const auto p = Make(static_cast<int32_t>(FourCC("RGBC")), longName.c_str());
    char name[64] = {};
    ASSERT_EQ(p->GetDocumentName(name, sizeof name), 0);
    EXPECT_EQ(std::string(name), std::string(62, 'a'));
    // The shortened name is 62 bytes and needs 63 with its terminator, so this buffer is one byte
    // short and the call fails instead of cutting the name again.
    char small[62] = {};
    EXPECT_EQ(p->GetDocumentName(small, sizeof small), -1);
}

TEST(CurrentProperties, TheSlotForgetsADeletedSnapshotAndTheBaseAnswersNothing)
{
    CPSProperties none;
    double w = 0;
    EXPECT_FALSE(none.IsAvailable());
    EXPECT_EQ(none.GetWidth(w), -1);
    EXPECT_EQ(none.FindChannel("Red"), -1);
    {
        // The inner scope destroys the snapshot while the slot still refers to it. The null
        // checked afterwards shows that no dangling pointer stays behind. With null lists, a
        // channel lookup answers -1.
        auto p = std::make_unique<CPSAutomationProperties>("d", PSDocumentInfo{}, nullptr, nullptr,
                                                           EmptyChannelSelection(), VRapport{});
        SetCurrentPSProperties(p.get());
        EXPECT_EQ(GetCurrentPSProperties(), p.get());
        EXPECT_EQ(p->FindChannel("Red"), -1);
    }
    EXPECT_EQ(GetCurrentPSProperties(), nullptr);
}

} // namespace

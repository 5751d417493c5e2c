// The plug-in's direct colour-management calls close every profile they open, on every
// way out.
#include "plugins/colorations/library/ColorationsCMM.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Hands out distinct fake handles and records every call.
class RecordingCalls final : public ColorationsCMMCalls
{
public:
    int LoadProfileListFromFile(const char* path) override
    {
        calls.push_back(std::string("load list ") + path);
        return listResult;
    }
    int SaveProfileListToFile(const char* path) override
    {
        calls.push_back(std::string("save list ") + path);
        return listResult;
    }
    jovCMMProfile LoadProfileFromFile(const char* path) override { return Open(std::string("file ") + path); }
    jovCMMProfile LoadProfileFromBuffer(const void*, uint32_t size) override
    {
        return Open("data " + std::to_string(size));
    }
    jovCMMProfile LoadProfileFromName(const char* name, uint32_t search) override
    {
        return Open(std::string("name ") + name + " " + std::to_string(search));
    }
    jovCMMProfile GetWorkingProfile(int space) override { return Open("working " + std::to_string(space)); }
    int DefaultColorSettings(jovCMMProfile, jovCMMProfile, int* intent, int* flags) override
    {
        calls.push_back("defaults");
        *intent = 1;
        *flags = 0x40;
        return kJovCMMNoErr;
    }
    int CloseProfile(jovCMMProfile* profile) override
    {
        if (profile == nullptr || *profile == nullptr || open.erase(*profile) == 0)
            ++badCloses;
        else
            ++closes;
        *profile = nullptr;
        return kJovCMMNoErr;
    }

    jovCMMProfile Open(const std::string& call)
    {
        calls.push_back(call);
        if (failOpens)
            return nullptr;
        auto* handle = reinterpret_cast<jovCMMProfile>(++next);
        open.insert(handle);
        ++opens;
        return handle;
    }

    std::vector<std::string> calls;
    std::set<jovCMMProfile> open;
    uintptr_t next = 0x1000;
    int opens = 0;
    int closes = 0;
    int badCloses = 0;
    int listResult = kJovCMMNoErr;
    bool failOpens = false;
};

TEST(ColorationsCMM, EveryOpenedProfileIsClosedOnce)
{
    RecordingCalls calls;
    {
        ColorationsCMM cmm(calls);
        CMMProfile document = cmm.OpenFile("/tmp/document.icc");
        const unsigned char bytes[] = {1, 2, 3};
        CMMProfile embedded = cmm.OpenData(bytes, sizeof bytes);
        CMMProfile named = cmm.OpenName("ProPhoto RGB");
        CMMProfile working = cmm.WorkingProfile(2);
        ColorationsCMM::PairSettings pair;
        ASSERT_TRUE(cmm.DefaultColorSettings(named, working, pair));
        EXPECT_EQ(pair.intent, 1);
        EXPECT_EQ(pair.flags, 0x40);
        // Moving hands the profile on; the emptied one closes nothing.
        CMMProfile moved = std::move(document);
        EXPECT_FALSE(document);
        embedded = std::move(moved);
        EXPECT_EQ(calls.closes, 1);
        named.Close();
        named.Close();
        EXPECT_EQ(calls.closes, 2);
    }
    EXPECT_EQ(calls.opens, 4);
    EXPECT_EQ(calls.closes, 4);
    EXPECT_EQ(calls.badCloses, 0);
    EXPECT_TRUE(calls.open.empty());
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"file /tmp/document.icc", "data 3",
                                                     "name ProPhoto RGB 0", "working 2", "defaults"}));
}

TEST(ColorationsCMM, ProfilesCloseWhenAnExceptionLeaves)
{
    RecordingCalls calls;
    ColorationsCMM cmm(calls);
    EXPECT_THROW(
        {
            CMMProfile source = cmm.OpenName("Generic Lab Profile");
            CMMProfile destination = cmm.WorkingProfile(0);
            throw std::runtime_error("conversion failed");
        },
        std::runtime_error);
    EXPECT_EQ(calls.opens, 2);
    EXPECT_EQ(calls.closes, 2);
    EXPECT_TRUE(calls.open.empty());
}

TEST(ColorationsCMM, MissingProfilesAndRefusedLists)
{
    RecordingCalls calls;
    ColorationsCMM cmm(calls);
    calls.failOpens = true;
    CMMProfile none = cmm.OpenName("No such profile");
    EXPECT_FALSE(none);
    ColorationsCMM::PairSettings pair;
    EXPECT_FALSE(cmm.DefaultColorSettings(none, cmm.WorkingProfile(0), pair));
    EXPECT_FALSE(cmm.OpenData(nullptr, 0));
    EXPECT_TRUE(cmm.LoadProfileList("/tmp/list.xml"));
    calls.listResult = kJovCMMErr;
    EXPECT_FALSE(cmm.SaveProfileList("/tmp/list.xml"));
    EXPECT_EQ(calls.badCloses, 0);
}

// The library itself answers the generic names and "ProPhoto RGB" by name.
TEST(ColorationsCMM, LibraryOpensProfilesByName)
{
    ColorationsCMM cmm;
    for (const char* name : {"ProPhoto RGB", "Generic Lab Profile", "Generic sRGB Profile"}) {
        CMMProfile profile = cmm.OpenName(name);
        EXPECT_TRUE(profile) << name;
    }
    EXPECT_FALSE(cmm.OpenName("No profile has this name"));
}

} // namespace

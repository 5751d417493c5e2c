// The profile lookup shared by colours and profile records: its four steps in order,
// and the text handed to the error handler when nothing is found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "libs/color/NColor.h"
#include "libs/color/tests/ColorTestSupport.h"

using colortest::CapturingHandler;
using colortest::CMMBalanced;
using colortest::Parse;
using colortest::PathOf;
using colortest::Text;

namespace {

// The two profile files lie in different places on purpose. gray-outside.icc is outside the ICC
// folder, so a full path leads to it, while installed-rgb.icc is inside that folder and can be
// found by file name. The path of the profile that comes back therefore tells which step found it.
class ProfileLookup : public CMMBalanced
{
protected:
    // Both files are written before Warm gets their paths, and the base SetUp runs ahead of both.
    void SetUp() override
    {
        CMMBalanced::SetUp();
        outside = colortest::TempRoot() + "/outside";
        std::filesystem::create_directories(outside);
        colortest::WriteFile(outside + "/gray-outside.icc", colortest::ProfileBytes("@GRAY"));
        colortest::WriteFile(colortest::IccFolder() + "/installed-rgb.icc",
                             colortest::ProfileBytes("@ProPhotoRGB"));
        Warm(outside + "/gray-outside.icc");
        Warm(colortest::IccFolder() + "/installed-rgb.icc");
    }
    std::string outside;
};

// Travels through the lookup as userData. It carries what the callback is to answer and brings
// back what the callback was given.
struct CallbackLog
{
    int calls = 0;
    std::string first, second;
    int answer = 1;
    // Borrowed text, so the string behind it must outlive the lookup; null means the callback
    // offers no path.
    const char* give = nullptr;
};

// Hands out a strdup copy because the lookup frees the text it receives; a pointer into the log
// would be freed under its owner.
int Callback(const char* path, const char* second, char** found, void* userData)
{
    auto* log = static_cast<CallbackLog*>(userData);
    ++log->calls;
    log->first = path;
    log->second = second;
    if (log->give != nullptr)
        *found = strdup(log->give);
    return log->answer;
}

} // namespace

// The first three lookups also pass the name @sRGB, which the last step could open. If the name
// were tried too early, the path would read @sRGB and not the expected file.
TEST_F(ProfileLookup, StepsInOrder)
{
    CapturingHandler handler;
    // 1: the file at the path.
    ProfileHandle p = LoadProfileByPathOrName(NString(outside + "/gray-outside.icc"), NString("@sRGB"),
                                              nullptr, nullptr, 0, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PathOf(p), outside + "/gray-outside.icc");
    jovCMM_CloseProfile(&p);
    // 2: a known profile by the path's file name.
    p = LoadProfileByPathOrName(NString("/no/such/folder/installed-rgb.icc"), NString("@sRGB"), nullptr,
                                nullptr, 0, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PathOf(p), colortest::IccFolder() + "/installed-rgb.icc");
    jovCMM_CloseProfile(&p);
    // 3: the callback, with the path twice; its text is freed whatever it answers.
    CallbackLog log;
    // Kept in a named string because log.give points into it for this lookup and the next one.
    const std::string found = outside + "/gray-outside.icc";
    log.give = found.c_str();
    p = LoadProfileByPathOrName(NString("/nowhere/x.icc"), NString("@sRGB"), Callback, &log, 0, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.first, "/nowhere/x.icc");
    EXPECT_EQ(log.second, "/nowhere/x.icc");
    EXPECT_EQ(PathOf(p), found);
    jovCMM_CloseProfile(&p);
    // The text offered still names an existing file, so a lookup that used it in spite of the 0
    // would return the gray profile instead of @CIELAB.
    log.answer = 0;
    // 4: the name, after a callback that answered 0 (and still gave a text to free).
    p = LoadProfileByPathOrName(NString("/nowhere/x.icc"), NString("Generic Lab Profile"), Callback, &log, 0,
                                false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PathOf(p), "@CIELAB");
    jovCMM_CloseProfile(&p);
    // Steps that miss on the way to a hit must stay silent; the handler has been listening since
    // before the first lookup.
    EXPECT_TRUE(handler.messages.empty());
}

TEST_F(ProfileLookup, NotFoundMessages)
{
    CapturingHandler handler;
    struct Case
    {
        const char* path;
        const char* name;
        bool quiet;
        const char* message; // null: none
    };
    // The message quotes the path if there is one and otherwise the name, so two empty texts give
    // empty quotes. With quiet set the result is still null, but nothing is reported.
    const Case cases[] = {
        {"/nowhere/x.icc", "No Such Name", false, "Profile '/nowhere/x.icc' not found"},
        {"", "No Such Name", false, "Profile 'No Such Name' not found"},
        {"", "", false, "Profile '' not found"},
        {"/nowhere/x.icc", "No Such Name", true, nullptr},
    };
    for (const Case& c : cases) {
        handler.messages.clear();
        EXPECT_EQ(LoadProfileByPathOrName(NString(c.path), NString(c.name), nullptr, nullptr, 0, c.quiet),
                  nullptr);
        if (c.message == nullptr) {
            EXPECT_TRUE(handler.messages.empty());
        } else {
            // An ASSERT, since the next line indexes the first message.
            ASSERT_EQ(handler.messages.size(), 1u);
            EXPECT_EQ(handler.messages[0], c.message);
        }
    }
    // The overload without quiet reports.
    handler.messages.clear();
    EXPECT_EQ(LoadProfileByPathOrName(NString(""), NString("zz"), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(handler.messages.size(), 1u);
}

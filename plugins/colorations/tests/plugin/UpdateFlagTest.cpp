// The run's update flag: the preference alone without a Control key; with one, the
// scripted question unless the preference already says yes, its cancel ending the run
// and its ticked box storing yes.
#include "framework/cms/CStPrefFileXML.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// At namespace scope so that the key provider can read it without a capture. Each case sets it
// before the decision, and the test puts it back to false at the end.
bool g_control = false;

// Stands in for the dialog: the test sets answer and tick beforehand and reads asked afterwards. A
// call with other dialog, text or key arguments fails the test from inside the call.
class ScriptedPrompts : public ColorationsPrompts
{
public:
    // Overwrites ticked whatever the caller put there and returns the scripted button, so a case
    // can combine a ticked box with a cancel.
    int32_t ShowMessageInfo(int32_t dialogID, int32_t first, int32_t second, const char* key,
                            bool& ticked) override
    {
        ++asked;
        EXPECT_EQ(dialogID, 16012);
        EXPECT_EQ(first, 16047);
        EXPECT_EQ(second, 16048);
        EXPECT_STREQ(key, "Interface.AutoUpdateData");
        ticked = tick;
        return answer;
    }
    int32_t answer = 1;
    bool tick = false;
    int asked = 0;
};

class UpdateFlagTest : public colorationstest::InProcess
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        SetControlKeyProvider([] { return g_control; });
    }
    // The provider is taken out before the base fixture is torn down, so it does not stay
    // installed for tests of other fixtures.
    void TearDown() override
    {
        SetControlKeyProvider(nullptr);
        InProcess::TearDown();
    }
};

// Each row gives the key state, the stored preference and the scripted reply, then what must
// follow. In the cancel row the reply is 2 with the box ticked: the result is -128, updating stays
// false and the stored "N" is not turned into "Y".
TEST_F(UpdateFlagTest, ThePreferenceOrTheQuestionDecides)
{
    struct Case
    {
        const char* what;
        bool control;
        // nullopt means that no entry is written at all, which is a different start from a stored
        // false.
        std::optional<bool> stored;
        int32_t answer;
        bool tick;
        int32_t result;
        bool updating;
        int asked;
        std::optional<bool> storedAfter;
    };
    const Case cases[] = {
        {"no key, no preference", false, std::nullopt, 1, false, 0, false, 0, std::nullopt},
        {"no key, the preference says yes", false, true, 1, false, 0, true, 0, true},
        {"the key, the preference already says yes", true, true, 2, false, 0, true, 0, true},
        {"the key, go on with the box ticked", true, false, 1, true, 0, true, 1, true},
        {"the key, go on without the box", true, false, 1, false, 0, true, 1, false},
        {"the key, cancel", true, false, 2, true, -128, false, 1, false},
        {"the key, another answer", true, std::nullopt, 3, false, 0, true, 1, std::nullopt},
    };
    const std::string dir = colorationstest::ConfigHome() + "/update-flag";
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a "Y" stored by one case would still be there for the next one.
        fs::remove(dir + "/Cv Rodovarerov.xprf");
        CStPrefFileXML prefs(NPath(dir + "/Cv Rodovarerov.xprf"));
        if (c.stored)
            ColorationsPrefs::WriteFlag(ColorationsKeys::kAutoUpdateData, *c.stored);
        g_control = c.control;
        ScriptedPrompts prompts;
        prompts.answer = c.answer;
        prompts.tick = c.tick;
        // The run state belongs to the plug-in and outlives a case. Without the reset, the true
        // left by the row before the cancel would hide whether the cancel leaves the flag off.
        m_plugin->Run().updating = false;
        EXPECT_EQ(m_plugin->DecideUpdateFlag(prompts), c.result);
        EXPECT_EQ(m_plugin->Run().updating, c.updating);
        EXPECT_EQ(prompts.asked, c.asked);
        // Read as text, not as a flag, so that a missing entry can be told from a stored "N".
        const std::optional<std::string> after = ColorationsPrefs::FindText(ColorationsKeys::kAutoUpdateData);
        if (c.storedAfter)
            EXPECT_EQ(after, std::optional<std::string>(*c.storedAfter ? "Y" : "N"));
        else
            EXPECT_FALSE(after);
    }
    g_control = false;
    fs::remove_all(dir);
}

} // namespace

// The colour and proofer set-up texts of the coloration options, read from the plug-in's
// strings.
#include "plugins/colorations/dialogs/ColorationOptionsTexts.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/color/NColoration.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using panetest::TestPlugin;

// The working profile's name is looked up when the test runs, so the expected text follows
// whatever the current settings give; only the Spanish wording around it is fixed. The table below
// pairs type 0 with RGB and type 2 with CMYK.
std::string Working(int16_t type)
{
    NString name;
    GetWorkingProfileName(type, name);
    return "Perfil de trabajo (" + name.GetStdString(NString::kEncodingUTF8) + ")";
}

class ColorationOptionsTexts : public panetest::DialogTest
{
};

// An ink set's name takes the place of the profile's name, as in the row with both "sRGB" and
// "Studio", which shows "Studio". The space text is empty for LAB with an ink set and for GRAY,
// though the name is still shown in both.
TEST_F(ColorationOptionsTexts, TheSpaceAndTheProfileOrInkSet)
{
    struct Case
    {
        const char* space;
        // Null leaves the key unwritten and "" writes an empty name. The first two rows expect the
        // working profile's text for either.
        const char* profile; // null: none
        const char* inkSet;  // null: none
        std::string shownSpace;
        std::string shownName;
    } cases[] = {
        {"RGB", nullptr, nullptr, "RGB", Working(0)},
        {"CMYK", "", nullptr, "CMYK", Working(2)},
        {"LAB", "Lab D50", nullptr, "Lab", "Lab D50"},
        {"RGB", "sRGB", "Studio", "RGB+Colores especiales", "Studio"},
        {"CMYK", nullptr, "Press", "CMYK+Colores especiales", "Press"},
        {"LAB", nullptr, "Press", "", "Press"},
        {"GRAY", "Dot gain", nullptr, "", "Dot gain"},
    };
    for (const Case& c : cases) {
        // Null is replaced by "-" because a std::string cannot be joined with a null char pointer.
        SCOPED_TRACE(std::string(c.space) + " " + (c.profile ? c.profile : "-") + " " +
                     (c.inkSet ? c.inkSet : "-"));
        NColoration coloration(0, nullptr);
        coloration.GetProfile().SetCString("Space", c.space);
        if (c.profile)
            coloration.GetProfile().SetCString("ProfileName", c.profile);
        if (c.inkSet)
            coloration.GetInkSetting().SetCString("Name", c.inkSet);
        const ColorationSpaceTexts texts = MakeColorationSpaceTexts(TestPlugin(), coloration);
        EXPECT_EQ(texts.space, c.shownSpace);
        EXPECT_EQ(texts.name, c.shownName);
    }
}

// The black point flag adds "con compensación de negro" to the intent. Black ink and white paper
// make up the simulation text, which reads "Ninguna" when both are off.
TEST_F(ColorationOptionsTexts, TheProofingProfileIntentAndSimulation)
{
    struct Case
    {
        const char* what;
        // The first row leaves all three flags out and expects the same texts as if each were "Y":
        // compensation in the intent, and both parts in the simulation.
        const char* blackPoint; // null: missing
        const char* whitePaper;
        const char* blackInk;
        const char* intent;
        std::string shownIntent;
        std::string shownSimulation;
    } cases[] = {
        {"missing flags count as set", nullptr, nullptr, nullptr, "Relative",
         "Relativo colorimétrico con compensación de negro", "tinta negra con papel blanco"},
        {"all off", "N", "N", "N", "Saturation", "Saturación", "Ninguna"},
        {"black ink only", "Y", "N", "Y", "Perceptual", "Perceptual con compensación de negro",
         "tinta negra"},
        {"white paper only", "N", "Y", "N", "Absolute", "Absoluto colorimétrico", "papel blanco"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColoration coloration(0, nullptr);
        coloration.GetProfile().SetCString("Space", "RGB");
        NProofing& proofing = coloration.GetProofing();
        // Only the first pair is spelled out, since the list's element type is deduced from it and
        // the other braces convert to that type. Null values are skipped so that the key really is
        // missing, not empty.
        for (auto [key, value] :
             {std::pair{"BlackPoint", c.blackPoint}, {"WhitePaper", c.whitePaper}, {"BlackInk", c.blackInk}})
            if (value)
                proofing.SetCString(key, value);
        proofing.SetCString("Intent", c.intent);
        const ColorationProofingTexts texts = MakeColorationProofingTexts(TestPlugin(), coloration);
        EXPECT_EQ(texts.profile, "Perfil de trabajo") << "an empty proofing profile";
        EXPECT_EQ(texts.intent, c.shownIntent);
        EXPECT_EQ(texts.simulation, c.shownSimulation);
        // "SameAsColorway" is not written in these cases, and a missing key counts as no, unlike
        // the three flags above, where missing counts as set.
        EXPECT_FALSE(texts.sameAsColoration);
    }

    // With a proofing profile named, its own name is shown instead of the working profile's text.
    // No intent is written here, so the intent text has to come from a default.
    NColoration named(0, nullptr);
    named.GetProfile().SetCString("Space", "RGB");
    named.GetProofing().SetCString("ProfileName", "Press proof");
    named.GetProofing().SetCString("SameAsColorway", "Y");
    const ColorationProofingTexts texts = MakeColorationProofingTexts(TestPlugin(), named);
    EXPECT_EQ(texts.profile, "Press proof");
    EXPECT_TRUE(texts.sameAsColoration);
    EXPECT_FALSE(texts.intent.empty()) << "without an intent, the pair's default intent";
}

} // namespace

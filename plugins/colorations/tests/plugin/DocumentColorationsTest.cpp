// A coloration prepared for the target document and loaded colorations adapted to it:
// the branches by mode class, the profile each takes, unique names and items rebuilt from
// the document's channels.
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/core/NColorationSettings.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tvrk::host::Document;

std::string Text(const NColorBaseXML& record, const char* key)
{
    NString value;
    record.GetString(key, value);
    return value.GetUtf8();
}

std::string ProfileName(NColoration& coloration)
{
    NString name;
    coloration.GetProfile().GetProfileName(name);
    return name.GetUtf8();
}

std::vector<std::string> ItemChannels(const NColoration& coloration)
{
    std::vector<std::string> names;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
        names.push_back(Text(**it, "ChannelName"));
    return names;
}

// A channel name may come back with the UTF-8 byte order mark (EF BB BF) in front, so both
// spellings count as a match. Otherwise the comparison is exact, case included.
bool HasChannel(const NColoration& coloration, const std::string& name)
{
    for (const std::string& item : ItemChannels(coloration))
        if (item == name || item == "\xEF\xBB\xBF" + name)
            return true;
    return false;
}

class DocumentColorations : public colorationstest::InProcess
{
};

// Each case makes a fresh document, sets the run state by hand and calls the preparation step
// alone, so no whole run is needed.
TEST_F(DocumentColorations, PrepareByModeClass)
{
    struct Case
    {
        const char* what;
        int16_t mode;
        bool useComposites; // the current set's "UseCompositeChannels"
        bool follow;
        bool setProfile;
        const char* copySource;
        const char* profile; // "document", "default" or null: unchanged
    };
    // "CopySource" ends as "Y" only where the document is followed, the set uses composites and
    // the mode is not grey. Asking for a profile also turns it off for RGB, which then takes the
    // default one, while Lab keeps "Y" and takes the document's.
    const Case cases[] = {
        {"RGB follows the document", Document::kRGB, true, true, false, "Y", nullptr},
        {"CMYK follows the document", Document::kCMYK, true, true, false, "Y", nullptr},
        {"RGB with a profile takes the default settings'", Document::kRGB, true, true, true, "N", "default"},
        {"Lab with a profile takes the document's", Document::kLab, true, true, true, "Y", "document"},
        {"Lab without a profile", Document::kLab, true, true, false, "Y", nullptr},
        {"grey never copies its source", Document::kGrayscale, true, true, true, "N", "default"},
        {"not following the document", Document::kLab, true, false, true, "N", "default"},
        {"the set does not use composites", Document::kRGB, false, true, false, "N", nullptr},
    };
    // The expected default is asked of a fresh settings object, so the test does not depend on
    // what that profile is called.
    const std::string defaultProfile = [] {
        NColorationSettings settings;
        NString name;
        settings.GetProfile().GetProfileName(name);
        return name.GetUtf8();
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fatal failure inside the helper returns from the helper alone. The macro also ends
        // this test, which would otherwise go on without its document.
        ASSERT_NO_FATAL_FAILURE(MakeTargetDocument(c.mode, "doc.psd", {"Oro"}));
        ColorationsRunState& run = m_plugin->Run();
        run.current.SetCString("UseCompositeChannels", c.useComposites ? "Y" : "N");
        // The run carries the Lab name in every case, grey and RGB included, so a case that
        // expects the default also shows that this name was not taken.
        run.profileName = "Generic Lab Profile";
        NColoration coloration(0, nullptr);
        // The starting profile differs from the run's, so "unchanged" and "document" cannot be
        // mistaken for each other.
        coloration.GetProfile().SetFromName(NString("Generic RGB Profile"));
        const std::string before = ProfileName(coloration);
        m_plugin->PrepareColorationForDocument(coloration, c.follow, c.setProfile);
        EXPECT_EQ(Text(coloration, "CopySource"), c.copySource);
        if (!c.profile)
            EXPECT_EQ(ProfileName(coloration), before);
        else if (std::string(c.profile) == "document")
            EXPECT_EQ(ProfileName(coloration), "Generic Lab Profile");
        else
            EXPECT_EQ(ProfileName(coloration), defaultProfile);
        EXPECT_TRUE(HasChannel(coloration, "Oro")) << "items rebuilt from the document's channels";
    }
}

TEST_F(DocumentColorations, AdaptMakesNamesUniqueAndFollowsTheMode)
{
    struct Case
    {
        const char* what;
        int16_t mode;
        const char* copySourceBefore;
        const char* copySourceAfter;
    };
    // In the Lab and grey rows the flag starts as the opposite of what is expected, so a step that
    // leaves it alone fails there. RGB and CMYK have to keep whatever they had.
    const Case cases[] = {
        {"Lab copies its source", Document::kLab, "N", "Y"},
        {"RGB keeps a copied source", Document::kRGB, "Y", "Y"},
        {"CMYK keeps an own source", Document::kCMYK, "N", "N"},
        {"grey stops copying", Document::kGrayscale, "Y", "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(MakeTargetDocument(c.mode, "doc.psd", {"Plata"}));
        NColorations set;
        // Three of these names collide or nearly do: the first two are equal without case, and the
        // third already occupies the first suffix that would be tried.
        for (const char* name : {"Verano", "VERANO", "verano-1", "Invierno"}) {
            // The test does not delete what it allocates here. Once added, a coloration is reached
            // through the set alone.
            auto* coloration = new NColoration(0, nullptr);
            coloration->SetString("Name", NString(name));
            coloration->SetCString("CopySource", c.copySourceBefore);
            set.AddColoration(coloration, false);
        }
        m_plugin->AdaptColorationsToDocument(set, 0, "");
        // The names are collected in the set's order, because the final comparison also checks
        // that renaming does not move any coloration.
        std::vector<std::string> names;
        for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it) {
            names.push_back(Text(**it, "Name"));
            EXPECT_EQ(Text(**it, "CopySource"), c.copySourceAfter);
            EXPECT_TRUE(HasChannel(**it, "Plata"));
        }
        // By position, names compared without case: the first "Verano" meets "VERANO",
        // skips the taken "verano-1" and becomes "Verano-2"; "VERANO" is then alone.
        EXPECT_EQ(names, (std::vector<std::string>{"Verano-2", "VERANO", "verano-1", "Invierno"}));
    }
}

} // namespace

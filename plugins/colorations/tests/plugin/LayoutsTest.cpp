// The layouts of a run in the plug-in: the coloration row with its preview item, one chip
// per channel of the document placed in rows, the name moved below them and the four
// icon items with the pictures of the panel's brightness; the channel layout from the
// user's file, or the built-in one written to "Channel extended.lyt", and its copy.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "framework/layout/CLayoutIconItem.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/layout/LayoutMarkup.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/core/ColorationRowLayout.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tvrk::host::Document;

// Snapshot of one element in a layout's body, taken so the row test can compare kind, position and
// size by name. ByName fills it from the body's direct children, and the test then looks up chips,
// the name, the preview and the icons in the resulting map.
struct Placed
{
    uint32_t kind;
    double left, top, width, height;
    // Borrowed from the layout, so a Placed must not outlive the layout it was read from. The row
    // test uses it for identity checks and to reach the icon item.
    const CLayoutElement* element;
};

// Field items are keyed by their own name, other children by "#" and their kind number. A repeated
// key overwrites the earlier entry, so of several unnamed children of one kind the last one wins.
std::map<std::string, Placed> ByName(const CLayout& layout)
{
    std::map<std::string, Placed> named;
    const CLayoutBody* body = layout.GetBody();
    for (int32_t i = 0; i < body->GetChildCount(); ++i) {
        const CLayoutElement* child = body->GetChild(i);
        const auto* field = dynamic_cast<const CLayoutFieldItem*>(child);
        const std::string name = field ? field->GetNameUTF8() : "#" + std::to_string(child->GetKind());
        named[name] = {child->GetKind(),     child->GetLeft(1.0),   child->GetTop(1.0),
                       child->GetWidth(1.0), child->GetHeight(1.0), child};
    }
    return named;
}

class ColorationsLayoutsTest : public colorationstest::InProcess
{
};

// Both counts run on the same plug-in object, so the second pass also checks that a row built for
// one spot is properly replaced by one for nine.
TEST_F(ColorationsLayoutsTest, TheRowHasAChipPerChannelAndItsIcons)
{
    for (const int spots : {1, 9}) {
        SCOPED_TRACE(spots);
        std::vector<std::string> names;
        for (int i = 0; i < spots; ++i)
            names.push_back("Tinta " + std::to_string(i));
        ASSERT_NO_FATAL_FAILURE(MakeTargetDocument(Document::kRGB, "design.psd", names));
        // Loaded before the build because the icon items are compared below with the pictures held
        // in the run.
        m_plugin->LoadRowIcons();
        ASSERT_EQ(m_plugin->BuildColorationRowLayout(), 0);
        const ColorationsRunState& run = m_plugin->Run();
        ASSERT_TRUE(run.rowLayout && run.rowFilterItem);
        const std::map<std::string, Placed> named = ByName(*run.rowLayout);
        int32_t chips = 0;
        // Chips are numbered from 0 without gaps, so counting ends at the first missing number; a
        // gap would show up as too few chips.
        while (named.count("__CLR_ITM_" + std::to_string(chips) + "_Color"))
            ++chips;
        // A lower bound, since the RGB document has channels besides its spots: with nine spots,
        // chips 0 to 8 at least must exist.
        EXPECT_GE(chips, spots) << "one chip per channel at least for the spots";
        // The expected places come from PlaceRowChips for the number of chips found, so this test
        // proves that the row applies that result, not that its arithmetic is right.
        const RowChipLayout expected = PlaceRowChips(124, chips);
        for (int32_t j = 0; j < chips; ++j) {
            const Placed& chip = named.at("__CLR_ITM_" + std::to_string(j) + "_Color");
            EXPECT_EQ(chip.kind, kLayoutKindFilterColor);
            EXPECT_EQ(chip.left, expected.lefts[size_t(j)]) << j;
            EXPECT_EQ(chip.top, expected.tops[size_t(j)]) << j;
            EXPECT_EQ(chip.width, 12);
        }
        EXPECT_EQ(named.at("Name").top, expected.nameTop);
        EXPECT_EQ(run.rowLayout->GetBody()->GetHeight(1.0), expected.bodyHeight);
        // The preview is no field item, so it is found under its kind number.
        const Placed& preview = named.at("#" + std::to_string(kLayoutKindFilterRect));
        EXPECT_EQ(preview.element, run.rowFilterItem);
        EXPECT_EQ(preview.left, 5);
        EXPECT_EQ(preview.top, 5);
        EXPECT_EQ(preview.width, 114);
        EXPECT_EQ(preview.height, 65);
        // The lock hangs from the bottom edge and moves with the chip rows: a body 80 high would
        // put it at 64. The location icons keep a fixed top of 4, and the remote and binary ones
        // share the same spot.
        const struct
        {
            const char* name;
            double left, top;
            int icon;
        } icons[] = {{"LockEdit", 112, double(expected.bodyHeight - 16), 0},
                     {"LocalLocation", 109, 4, 1},
                     {"RemoteLocation", 108, 4, 2},
                     {"BinaryLocation", 108, 4, 3}};
        for (const auto& i : icons) {
            SCOPED_TRACE(i.name);
            const Placed& item = named.at(i.name);
            EXPECT_EQ(item.kind, kLayoutKindIcon);
            EXPECT_EQ(item.left, i.left);
            EXPECT_EQ(item.top, i.top);
            // Checked apart from the comparison below, which two null pictures would also pass.
            EXPECT_NE(run.icons[i.icon], nullptr) << "the package holds the picture";
            EXPECT_EQ(static_cast<const CLayoutIconItem*>(item.element)->GetIcon(), run.icons[i.icon]);
        }
    }
}

TEST_F(ColorationsLayoutsTest, TheChannelLayoutFromTheUsersFileOrBuiltIn)
{
    const std::string dir = colorationstest::ConfigHome() + "/layouts-test";
    fs::create_directories(dir);
    // The built-in layout is written here; whether this file exists after a build tells which
    // source was used.
    const std::string written = colorationstest::MakerFolder() + "/Channel extended.lyt";
    CStPrefFileXML prefs(NPath(dir + "/Cv Rodovarerov.xprf"));
    const std::string user = dir + "/mine.lyt";
    {
        // The inner block closes the stream, so the whole file is on disk before the plug-in reads
        // it.
        std::ofstream out(user, std::ios::binary);
        const std::string text =
            LayoutTemplateText("Mine", "80", "40",
                               {LayoutElementText("FIELD", {{"NAME", "Name"}, {"TOP", "2"}, {"LEFT", "2"}})});
        out.write(text.data(), std::streamsize(text.size()));
    }
    struct Case
    {
        const char* what;
        std::string layoutPath;
        const char* title;
    };
    const Case cases[] = {
        {"no user layout", "", "Channel extended"},
        {"a user layout", user, "Mine"},
        {"a user layout that does not load", dir + "/missing.lyt", "Channel extended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed in each pass, or the file written by the first case would still be there when
        // the second expects none.
        fs::remove(written);
        ColorationsPrefs::WriteText(ColorationsKeys::kLayoutPathKey, c.layoutPath);
        // Confirms that the setting took the path, so a wrong layout below cannot be blamed on the
        // preference.
        ASSERT_EQ(ColorationsPrefs::ReadText(ColorationsKeys::kLayoutPathKey), c.layoutPath);
        m_plugin->BuildChannelLayouts();
        const ColorationsRunState& run = m_plugin->Run();
        ASSERT_TRUE(run.channelLayout && run.channelViewLayout);
        // The title carries a UTF-8 byte order mark in front, for the user's layout as well as the
        // built-in one.
        EXPECT_EQ(run.channelLayout->GetTitle(), std::string("\xEF\xBB\xBF") + c.title);
        EXPECT_EQ(run.channelViewLayout->GetTitle(), run.channelLayout->GetTitle());
        // The view layout is an object of its own with the same title, not a second pointer to the
        // channel layout.
        EXPECT_NE(run.channelViewLayout.get(), run.channelLayout.get());
        const bool builtIn = std::string(c.title) == "Channel extended";
        EXPECT_EQ(fs::exists(written), builtIn);
        if (builtIn) {
            EXPECT_EQ(colorationstest::ReadFile(written), ChannelLayoutText());
            EXPECT_NE(run.channelLayout->GetPath().find("Channel extended.lyt"), std::string::npos);
        } else {
            EXPECT_NE(run.channelLayout->GetPath().find("mine.lyt"), std::string::npos);
        }
    }
    // The setting would otherwise keep naming a path in the folder deleted next.
    ColorationsPrefs::Remove(ColorationsKeys::kLayoutPathKey);
    fs::remove_all(dir);
}

} // namespace

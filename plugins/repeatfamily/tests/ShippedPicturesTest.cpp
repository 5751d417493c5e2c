// Every module that opens the repeat family's windows ships the pictures those windows
// draw: for each dialog of each module, its picture items and the pictures they show,
// each read from the module's package as the dialog manager reads it (a picture that is
// missing or does not decode would leave the item blank).
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct DialogPictures
{
    const char* module;   // the package folder beside the module file
    int32_t dialog;       // the dialog resource
    const char* items;    // its picture items
    std::vector<int> ids; // the pictures they show
};

// The logo (16001, and 16003 for a module file named with "B0"), the drop warning, the
// detection button's light and dark sets, the offset presets' two sets, and the
// final-size dialog's link picture.
const std::vector<int> kLogo = {16001, 16003};
const std::vector<int> kDetection = {16121, 16122, 16123, 16221, 16222, 16223};

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

const DialogPictures kShipped[] = {
    {"Cv_Ondavel", 16000, "3 logo, 7 drop warning, 27 detection", Join({kLogo, {16200}, kDetection})},
    {"Cv_Ondavel", 16100, "29 and 38 link", {16201}},
    {"Cv_Tesmaro", 16000, "3 logo, 7 drop warning, 23 to 26 offsets, 27 detection",
     Join({kLogo, {16200, 16010, 16012, 16014, 16016, 16110, 16112, 16114, 16116}, kDetection})},
    {"Cv_Tesmaro", 16100, "29 and 38 link", {16201}},
    {"Cv_Plenvue", 16000, "banner, detection", Join({kLogo, kDetection})},
    {"Cv_Plenvue", 16100, "29 and 38 link", {16201}},
    {"Cv_Plenvue", 16200, "10 drop warning", {16200}},
};

TEST(ShippedPictures, EveryPictureAFamilyWindowDrawsIsInItsModulesPackage)
{
    wxInitAllImageHandlers();
    const wxLogNull quiet;
    for (const DialogPictures& d : kShipped) {
        for (const int id : d.ids) {
            SCOPED_TRACE(std::string(d.module) + " dialog " + std::to_string(d.dialog) + " (" + d.items +
                         ") picture " + std::to_string(id));
            const std::filesystem::path file = std::filesystem::path(TVRK_PLUGIN_DIR) /
                                               (std::string(d.module) + ".pkg") / "images" /
                                               (std::to_string(id) + ".png");
            ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
            wxImage image;
            ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG));
            EXPECT_GT(image.GetWidth(), 0);
            EXPECT_GT(image.GetHeight(), 0);
            // Something shows: not every pixel transparent.
            bool shows = !image.HasAlpha();
            for (int i = 0; !shows && i < image.GetWidth() * image.GetHeight(); ++i)
                shows = image.GetAlpha()[i] != 0;
            EXPECT_TRUE(shows);
            if (id == 16001 || id == 16003) {
                EXPECT_EQ(image.GetHeight(), 52) << "the logo fills its 52-pixel band";
            }
            if (id == 16201) {
                EXPECT_EQ(image.GetWidth(), 20) << "the link picture fills items 29 and 38 (20 x 36)";
                EXPECT_EQ(image.GetHeight(), 36);
            }
        }
    }
}

} // namespace

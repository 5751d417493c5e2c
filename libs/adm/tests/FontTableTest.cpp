/*
 * Compares the shared table of fonts with a list of expected sizes, styles and weights, then
 * changes the sizes and rebuilds the table. The table is global to the process, so a test that
 * alters it must put it back.
 */
#include "libs/adm/ADMFontTable.h"

#include <gtest/gtest.h>
#include <wx/font.h>

TEST(FontTable, FourteenFontsAsTheTableSays)
{
    struct Case
    {
        int size;
        wxFontFamily family;
        wxFontStyle style;
        wxFontWeight weight;
        bool arial;
    };
    // The row index is the font number. Rows 2, 4, 6 and 8 have the small size of 7 points, the
    // others 10.
    const Case cases[ADMFontTable::kCount] = {
        {10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, true},
        {10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, true},
        {7, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, true},
        {10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL, true},
        {7, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL, true},
        {10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, true},
        {7, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, true},
        {10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, true},
        {7, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, true},
        {10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false},
        {10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL, false},
        {10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false},
        {10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, false},
        {10, wxFONTFAMILY_SCRIPT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false},
    };
    for (int32_t i = 0; i < ADMFontTable::kCount; ++i) {
        const wxFont* font = ADMFontTable::Get(i);
        ASSERT_NE(font, nullptr) << i;
        ASSERT_TRUE(font->IsOk()) << i;
        const Case& k = cases[i];
        EXPECT_EQ(font->GetPointSize(), k.size) << i;
        EXPECT_EQ(font->GetStyle(), k.style) << i;
        EXPECT_EQ(font->GetWeight(), k.weight) << i;
        EXPECT_FALSE(font->GetUnderlined()) << i;
        // The face name is compared just for the rows that ask for Arial; the others name a
        // family, whose face depends on the installed fonts.
        if (k.arial) {
            EXPECT_EQ(font->GetFaceName(), "Arial") << i;
        }
        EXPECT_EQ(ADMFontTable::IsSmall(i), k.size == 7) << i;
    }
    // Fonts 0 and 1 are equal.
    EXPECT_TRUE(*ADMFontTable::Get(0) == *ADMFontTable::Get(1));
    // The numbers on either side of 0 to 13 give null, so callers must check the result.
    EXPECT_EQ(ADMFontTable::Get(-1), nullptr);
    EXPECT_EQ(ADMFontTable::Get(14), nullptr);
}

TEST(FontTable, SizesByGroup)
{
    // The first size goes to the small fonts, such as 4, the second to the rest, such as 0 and 13.
    ADMFontTable::SetSizes(8, 11);
    EXPECT_EQ(ADMFontTable::Get(4)->GetPointSize(), 8);
    EXPECT_EQ(ADMFontTable::Get(13)->GetPointSize(), 11);
    EXPECT_EQ(ADMFontTable::Get(0)->GetPointSize(), 11);
    // Destroying also drops the sizes 8 and 11: the rebuilt table is back at 7 and 10, which later
    // tests count on.
    ADMFontTable::Destroy(); // the next use builds the table afresh
    EXPECT_EQ(ADMFontTable::Get(4)->GetPointSize(), 7);
    EXPECT_EQ(ADMFontTable::Get(0)->GetPointSize(), 10);
}

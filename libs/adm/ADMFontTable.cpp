/*
 * Keeps one table of toolkit fonts for the process, indexed by font number and built from kSpecs
 * on first use. Get and SetSizes both reach it through Fonts, so either may be the first call. The
 * pointers Get hands out lead into the table: they survive SetSizes, which changes the fonts in
 * place, but not a Destroy that frees it.
 */
#include "libs/adm/ADMFontTable.h"

#include <wx/app.h>
#include <wx/font.h>

#include <array>
#include <memory>

namespace {

struct FontSpec
{
    int pointSize;
    wxFontFamily family;
    wxFontStyle style;
    wxFontWeight weight;
    const char* face; // empty: the family's default face
};

// The row position is the font number passed to Get, so rows must keep their places. Rows 2, 4, 6
// and 8 are the 7-point ones and have to agree with IsSmall.
constexpr FontSpec kSpecs[ADMFontTable::kCount] = {
    {10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, "Arial"},
    {10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, "Arial"},
    {7, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, "Arial"},
    {10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL, "Arial"},
    {7, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL, "Arial"},
    {10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, "Arial"},
    {7, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, "Arial"},
    {10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, "Arial"},
    {7, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, "Arial"},
    {10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, ""},
    {10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL, ""},
    {10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, ""},
    {10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, ""},
    {10, wxFONTFAMILY_SCRIPT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, ""},
};

using Table = std::array<wxFont, ADMFontTable::kCount>;

// Kept apart from Fonts so that Destroy can reach the pointer without building a table.
std::unique_ptr<Table>& TableSlot()
{
    static std::unique_ptr<Table> table;
    return table;
}

Table& Fonts()
{
    std::unique_ptr<Table>& table = TableSlot();
    // After Destroy the slot is empty, so the next use builds the table anew with the sizes of
    // kSpecs, not those last given to SetSizes.
    if (!table) {
        table = std::make_unique<Table>();
        for (int32_t i = 0; i < ADMFontTable::kCount; ++i) {
            const FontSpec& s = kSpecs[i];
            (*table)[i] = wxFont(s.pointSize, s.family, s.style, s.weight, false, wxString(s.face),
                                 wxFONTENCODING_DEFAULT);
        }
    }
    return *table;
}

} // namespace

wxFont* ADMFontTable::Get(int32_t admFont)
{
    if (admFont < 0 || admFont >= kCount)
        return nullptr;
    return &Fonts()[admFont];
}

bool ADMFontTable::IsSmall(int32_t admFont)
{
    return admFont == 2 || admFont == 4 || admFont == 6 || admFont == 8;
}

void ADMFontTable::SetSizes(int32_t small, int32_t normal)
{
    // SetSizes(8, 12) gives 8 points to fonts 2, 4, 6 and 8 and 12 to the others, the roman and
    // script ones included.
    Table& fonts = Fonts();
    for (int32_t i = 0; i < kCount; ++i)
        fonts[i].SetPointSize(IsSmall(i) ? small : normal);
}

void ADMFontTable::Destroy()
{
    // At process exit the toolkit may already be cleaned up; its fonts can no
    // longer be freed then, and the process is ending anyway.
    if (!wxTheApp) {
        (void)TableSlot().release();
        return;
    }
    TableSlot().reset();
}

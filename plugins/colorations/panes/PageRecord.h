#pragma once
// The 256-byte record of one page size that the page set-up dialogs and the paper-size
// popup exchange in memory (18200 and 18201), and the matching of a size against a list
// of them. An empty record (empty title, 0 x 0, millimetres, not the user's) stands for
// every popup entry that is no page: separators and commands.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SPPlugin;

struct PageRecord
{
    char title[64];     // zero-terminated UTF-8, cut at a character boundary
    double widthSize;   // in widthUnits
    double heightSize;  // in heightUnits
    int32_t widthUnits; // length unit codes 0 pixels .. 7 metres (LengthUnits.h)
    int32_t heightUnits;
    uint8_t userPage; // 1: saved by the user, kept in the preferences
    uint8_t reserved[167];
};
static_assert(sizeof(PageRecord) == 256);
static_assert(offsetof(PageRecord, widthSize) == 64);
static_assert(offsetof(PageRecord, heightSize) == 72);
static_assert(offsetof(PageRecord, widthUnits) == 80);
static_assert(offsetof(PageRecord, heightUnits) == 84);
static_assert(offsetof(PageRecord, userPage) == 88);

// Empty title, 0 x 0 in millimetres, not a user page.
PageRecord EmptyPageRecord();
// A record of the size; the title is cut to what the field holds, at a whole character.
PageRecord MakePageRecord(std::string_view title, double width, double height, int32_t widthUnits,
                          int32_t heightUnits, bool userPage = false);
void SetPageTitle(PageRecord& record, std::string_view title);

// A0 to A4 in millimetres, titled as the popup lists them.
const std::vector<PageRecord>& BuiltInPageRecords();

// True for a size worth offering: both sides finite and above zero, both units 0..7.
bool IsUsablePageRecord(const PageRecord& record);

// The index of the first usable page whose sides, converted into the wanted record's
// units (at the resolution in pixels per inch, a repeat being repeatWidth or repeatHeight
// pixels), equal the wanted sides after rounding all four to thousandths; or, turned, whose
// width equals the wanted height and height the wanted width. -1 when none does.
int32_t MatchPageRecord(const std::vector<PageRecord>& pages, const PageRecord& wanted, double resolution,
                        double repeatWidth, double repeatHeight);
// The same for a size with both sides in one unit and no repeat.
int32_t MatchPageRecord(const std::vector<PageRecord>& pages, double width, double height, int32_t unit,
                        double resolution);

// "<width> <unit name> x <height> <unit name>", the unit names the plug-in's strings
// 17000 + unit, the numbers as the dialog manager writes them without a unit (at most
// three decimals, no trailing zeros); cut to what the title field holds.
std::string CustomPageTitle(SPPlugin* plugin, double width, int32_t widthUnit, double height,
                            int32_t heightUnit);

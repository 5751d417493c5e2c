/*
 * Expands compact tables of built-in recipe sets into recipe texts. A set name leads to a table
 * position, the position to a text number, and that number to a string; several names share one
 * text, so the 57 sets need only 22 strings. All strings are formatted together when a valid
 * position is first asked for, and are only read afterwards. The tables are tied by row order: a
 * text number indexes both the channel entries and their counts.
 */
#include "framework/recipe/ChromuxBuiltinSets.h"

#include <array>
#include <cstdio>

namespace {

// The most channel entries a text has: channels 0, 1, 2 and 4 to 7.
constexpr int kMaxEntries = 7;

// One channel's share of a text. The four angles go round the colour circle, so a later one may be
// smaller: {300, 0, 120, 180} runs on from 300 through 360 to 0.
struct ChannelEntry
{
    int32_t channel;
    int32_t hues[4];
    int32_t contacts[2];
};

// Pairs a full set name with the number of its text, which must stay below kTextCount because it
// is used as an index without a check.
struct BuiltinSet
{
    const char* name;
    int32_t text;
};

// The channel entries of the 22 built-in recipe texts: channel, four hue angles, two contact channels.
const ChannelEntry kTexts[][kMaxEntries] = {
    // CMYK
    {{0, {60, 120, 240, 300}, {1, 2}}, {1, {180, 240, 0, 60}, {0, 2}}, {2, {300, 0, 120, 180}, {0, 1}}},
    // CMYKB, CMYKV
    {{0, {60, 120, 210, 240}, {2, 4}},
     {1, {240, 270, 0, 60}, {2, 4}},
     {2, {300, 0, 120, 180}, {0, 1}},
     {4, {180, 210, 270, 300}, {0, 1}}},
    // CMYKBG, CMYKVG
    {{0, {120, 150, 210, 240}, {4, 5}},
     {1, {240, 270, 0, 60}, {2, 4}},
     {2, {300, 0, 90, 120}, {1, 5}},
     {4, {180, 210, 270, 300}, {0, 1}},
     {5, {60, 90, 150, 180}, {0, 2}}},
    // CMYKBV
    {{0, {60, 120, 200, 220}, {2, 4}},
     {1, {260, 280, 0, 60}, {2, 5}},
     {2, {300, 0, 120, 180}, {0, 1}},
     {4, {180, 200, 240, 260}, {0, 5}},
     {5, {220, 240, 280, 300}, {1, 4}}},
    // CMYKBVG
    {{0, {120, 150, 200, 220}, {4, 6}},
     {1, {260, 280, 0, 60}, {2, 5}},
     {2, {300, 0, 90, 120}, {1, 6}},
     {4, {180, 200, 240, 260}, {0, 5}},
     {5, {220, 240, 280, 300}, {1, 4}},
     {6, {60, 90, 150, 180}, {0, 2}}},
    // CMYKD, CMYKO, CMYKR
    {{0, {60, 120, 240, 300}, {1, 2}},
     {1, {180, 240, 330, 0}, {0, 4}},
     {2, {0, 30, 120, 180}, {0, 4}},
     {4, {300, 330, 30, 60}, {1, 2}}},
    // CMYKDB, CMYKDV, CMYKOB, CMYKOV, CMYKRB, CMYKRV
    {{0, {60, 120, 210, 240}, {2, 5}},
     {1, {240, 270, 330, 0}, {4, 5}},
     {2, {0, 30, 120, 180}, {0, 4}},
     {4, {300, 330, 30, 60}, {1, 2}},
     {5, {180, 210, 270, 300}, {0, 1}}},
    // CMYKDBV, CMYKOBV, CMYKRBV
    {{0, {60, 120, 200, 220}, {2, 5}},
     {1, {260, 280, 330, 0}, {4, 6}},
     {2, {0, 30, 120, 180}, {0, 4}},
     {4, {300, 330, 30, 60}, {1, 2}},
     {5, {180, 200, 240, 260}, {0, 6}},
     {6, {220, 240, 280, 300}, {1, 5}}},
    // CMYKDBVG, CMYKOBVG, CMYKRBVG
    {{0, {120, 150, 200, 220}, {5, 7}},
     {1, {260, 280, 330, 0}, {4, 6}},
     {2, {0, 30, 90, 120}, {4, 7}},
     {4, {300, 330, 30, 60}, {1, 2}},
     {5, {180, 200, 240, 260}, {0, 6}},
     {6, {220, 240, 280, 300}, {1, 5}},
     {7, {60, 90, 150, 180}, {0, 2}}},
    // CMYKDG, CMYKOG, CMYKRG
    {{0, {120, 150, 240, 300}, {1, 5}},
     {1, {180, 240, 330, 0}, {0, 4}},
     {2, {0, 30, 90, 120}, {4, 5}},
     {4, {300, 330, 30, 60}, {1, 2}},
     {5, {60, 90, 150, 180}, {0, 2}}},
    // CMYKDGB, CMYKDGV
    {{0, {120, 150, 210, 240}, {5, 6}},
     {1, {240, 270, 330, 0}, {4, 5}},
     {2, {0, 30, 90, 120}, {4, 6}},
     {4, {300, 330, 30, 60}, {1, 2}},
     {5, {180, 210, 270, 300}, {0, 1}},
     {6, {60, 90, 150, 180}, {0, 2}}},
    // CMYKG
    {{0, {120, 150, 240, 300}, {1, 4}},
     {1, {180, 240, 0, 60}, {0, 2}},
     {2, {300, 0, 90, 120}, {1, 4}},
     {4, {60, 90, 150, 180}, {0, 2}}},
    // CMYKOD, CMYKRD, CMYKRO
    {{0, {60, 120, 240, 300}, {1, 2}},
     {1, {180, 240, 320, 340}, {0, 4}},
     {2, {20, 40, 120, 180}, {0, 5}},
     {4, {300, 320, 0, 20}, {1, 5}},
     {5, {340, 0, 40, 60}, {2, 4}}},
    // CMYKODB, CMYKODV, CMYKRDB, CMYKRDV, CMYKROB, CMYKROV
    {{0, {60, 120, 210, 240}, {2, 6}},
     {1, {240, 270, 320, 340}, {4, 6}},
     {2, {20, 40, 120, 180}, {0, 5}},
     {4, {300, 320, 0, 20}, {1, 5}},
     {5, {340, 0, 40, 60}, {2, 4}},
     {6, {180, 210, 270, 300}, {0, 1}}},
    // CMYKODBG, CMYKODVG, CMYKRDBG, CMYKRDVG, CMYKROBG, CMYKROVG
    {{0, {120, 150, 210, 240}, {6, 7}},
     {1, {240, 270, 320, 340}, {4, 6}},
     {2, {20, 40, 90, 120}, {5, 7}},
     {4, {300, 320, 0, 20}, {1, 5}},
     {5, {340, 0, 40, 60}, {2, 4}},
     {6, {180, 210, 270, 300}, {0, 1}},
     {7, {60, 90, 150, 180}, {0, 2}}},
    // CMYKODBV, CMYKRDBV, CMYKROBV
    {{0, {60, 120, 200, 220}, {2, 6}},
     {1, {260, 280, 320, 340}, {4, 7}},
     {2, {20, 40, 120, 180}, {0, 5}},
     {4, {300, 320, 0, 20}, {1, 5}},
     {5, {340, 0, 40, 60}, {2, 4}},
     {6, {180, 200, 240, 260}, {0, 7}},
     {7, {220, 240, 280, 300}, {1, 6}}},
    // CMYKODG, CMYKRDG, CMYKROG
    {{0, {120, 150, 240, 300}, {1, 6}},
     {1, {180, 240, 320, 340}, {0, 4}},
     {2, {20, 40, 90, 120}, {5, 6}},
     {4, {300, 320, 0, 20}, {1, 5}},
     {5, {340, 0, 40, 60}, {2, 4}},
     {6, {60, 90, 150, 180}, {0, 2}}},
    // CMYKOGB, CMYKOGV, CMYKRGV
    {{0, {120, 150, 210, 240}, {5, 6}},
     {1, {240, 270, 330, 0}, {4, 5}},
     {2, {0, 30, 90, 120}, {4, 6}},
     {4, {300, 330, 30, 60}, {1, 2}},
     {5, {60, 90, 150, 180}, {0, 2}},
     {6, {180, 210, 270, 300}, {0, 1}}},
    // CMYKRGB
    {{0, {120, 150, 210, 240}, {5, 6}},
     {1, {240, 270, 330, 0}, {4, 6}},
     {2, {0, 30, 90, 120}, {4, 5}},
     {4, {300, 330, 30, 60}, {1, 2}},
     {5, {60, 90, 150, 180}, {0, 2}},
     {6, {180, 210, 270, 300}, {0, 1}}},
    // CMYKROD
    {{0, {60, 120, 240, 300}, {1, 2}},
     {1, {180, 240, 315, 330}, {2, 4}},
     {2, {30, 45, 120, 180}, {0, 6}},
     {4, {300, 315, 345, 0}, {1, 5}},
     {5, {330, 345, 15, 30}, {4, 6}},
     {6, {0, 15, 45, 60}, {2, 5}}},
    // CMYKRODB, CMYKRODV
    {{0, {60, 120, 210, 240}, {2, 7}},
     {1, {240, 270, 315, 330}, {4, 7}},
     {2, {30, 45, 120, 180}, {0, 6}},
     {4, {300, 315, 345, 0}, {1, 5}},
     {5, {330, 345, 15, 30}, {4, 6}},
     {6, {0, 15, 45, 60}, {2, 5}},
     {7, {180, 210, 270, 300}, {0, 1}}},
    // CMYKRODG
    {{0, {120, 150, 240, 300}, {1, 7}},
     {1, {180, 240, 315, 330}, {0, 4}},
     {2, {30, 45, 90, 120}, {6, 7}},
     {4, {300, 315, 345, 0}, {1, 5}},
     {5, {330, 345, 15, 30}, {4, 6}},
     {6, {0, 15, 45, 60}, {2, 5}},
     {7, {60, 90, 150, 180}, {0, 2}}},
};
// How many entries each row of kTexts uses, in the same order. Shorter rows are padded with zeros,
// and a padded entry would look like another channel 0, so a row and its count must change
// together.
constexpr int32_t kTextEntries[] = {3, 4, 5, 5, 6, 4, 5, 6, 7, 5, 6, 4, 5, 6, 7, 7, 6, 6, 6, 6, 7, 7};
// The sets in table order, each with its text.
const BuiltinSet kSets[] = {
    {"HUE_PARAM_CMYK", 0},      {"HUE_PARAM_CMYKB", 1},     {"HUE_PARAM_CMYKBG", 2},
    {"HUE_PARAM_CMYKBV", 3},    {"HUE_PARAM_CMYKBVG", 4},   {"HUE_PARAM_CMYKD", 5},
    {"HUE_PARAM_CMYKDB", 6},    {"HUE_PARAM_CMYKDBV", 7},   {"HUE_PARAM_CMYKDBVG", 8},
    {"HUE_PARAM_CMYKDG", 9},    {"HUE_PARAM_CMYKDGB", 10},  {"HUE_PARAM_CMYKDGV", 10},
    {"HUE_PARAM_CMYKDV", 6},    {"HUE_PARAM_CMYKG", 11},    {"HUE_PARAM_CMYKO", 5},
    {"HUE_PARAM_CMYKOB", 6},    {"HUE_PARAM_CMYKOBV", 7},   {"HUE_PARAM_CMYKOBVG", 8},
    {"HUE_PARAM_CMYKOD", 12},   {"HUE_PARAM_CMYKODB", 13},  {"HUE_PARAM_CMYKODBG", 14},
    {"HUE_PARAM_CMYKODBV", 15}, {"HUE_PARAM_CMYKODG", 16},  {"HUE_PARAM_CMYKODV", 13},
    {"HUE_PARAM_CMYKODVG", 14}, {"HUE_PARAM_CMYKOG", 9},    {"HUE_PARAM_CMYKOGB", 17},
    {"HUE_PARAM_CMYKOGV", 17},  {"HUE_PARAM_CMYKOV", 6},    {"HUE_PARAM_CMYKR", 5},
    {"HUE_PARAM_CMYKRB", 6},    {"HUE_PARAM_CMYKRBV", 7},   {"HUE_PARAM_CMYKRBVG", 8},
    {"HUE_PARAM_CMYKRD", 12},   {"HUE_PARAM_CMYKRDB", 13},  {"HUE_PARAM_CMYKRDBG", 14},
    {"HUE_PARAM_CMYKRDBV", 15}, {"HUE_PARAM_CMYKRDG", 16},  {"HUE_PARAM_CMYKRDV", 13},
    {"HUE_PARAM_CMYKRDVG", 14}, {"HUE_PARAM_CMYKRG", 9},    {"HUE_PARAM_CMYKRGB", 18},
    {"HUE_PARAM_CMYKRGV", 17},  {"HUE_PARAM_CMYKRO", 12},   {"HUE_PARAM_CMYKROB", 13},
    {"HUE_PARAM_CMYKROBG", 14}, {"HUE_PARAM_CMYKROBV", 15}, {"HUE_PARAM_CMYKROD", 19},
    {"HUE_PARAM_CMYKRODB", 20}, {"HUE_PARAM_CMYKRODG", 21}, {"HUE_PARAM_CMYKRODV", 20},
    {"HUE_PARAM_CMYKROG", 16},  {"HUE_PARAM_CMYKROV", 13},  {"HUE_PARAM_CMYKROVG", 14},
    {"HUE_PARAM_CMYKRV", 6},    {"HUE_PARAM_CMYKV", 1},     {"HUE_PARAM_CMYKVG", 2},
};

// Taken from the counts, not from kTexts, so a new text needs a row in both arrays before it can
// be built.
constexpr int32_t kTextCount = static_cast<int32_t>(sizeof kTextEntries / sizeof kTextEntries[0]);
// Name, Text and Find rely on kCount as the bound of kSets; adding or removing a set without
// changing it stops the build here.
static_assert(sizeof kSets / sizeof kSets[0] == ChromuxBuiltinSets::kCount);

// Every text is built the same way: the header with the ink-limit variable, the
// hue mask and channel contact of channels 0 to 2, the black channel, the further
// channels, and a disabled light mask.
std::string BuildText(int32_t text)
{
    const int32_t entries = kTextEntries[text];
    // Black adds one to the entries: CMYK has 3 and prints CHANNELS=4. MAXINK refers to the
    // variable defined at the start, so the limit of 300 is written only once.
    std::string out =
        "#_MAXIMUMINK=300;CHANNELS=" + std::to_string(entries + 1) + ";COLORWITHBLACK=Y;MAXINK=_MAXIMUMINK;";
    // The longest piece, with four three-digit angles, takes 48 characters and the terminator, so
    // it fits; snprintf would cut anything longer than the buffer.
    char line[96];
    for (int32_t i = 0; i < entries; ++i) {
        const ChannelEntry& e = kTexts[text][i];
        // Black is channel 3 and has no entry, so its mask is added just before channel 4, which
        // keeps the channels in rising order.
        if (e.channel == 4)
            out += "BLACKMASK=3;";
        // The first CMYK entry gives HUEMASK00=60,120,240,300;CHANNEL_CONTACT00=1,2; with the
        // channel padded to two digits in both keys.
        std::snprintf(line, sizeof line, "HUEMASK%02d=%d,%d,%d,%d;CHANNEL_CONTACT%02d=%d,%d;", e.channel,
                      e.hues[0], e.hues[1], e.hues[2], e.hues[3], e.channel, e.contacts[0], e.contacts[1]);
        out += line;
    }
    // Only the plain CMYK text has three entries; with no channel 4 the loop never adds black, so
    // it follows channel 2 here. Every longer row contains channel 4, so black appears exactly
    // once.
    if (entries == 3)
        out += "BLACKMASK=3;";
    out += "*HUEMASK_LIGHT00=6,50,66;";
    return out;
}

// Builds all the texts on the first call and hands out the same array from then on. A local static
// is initialised once even when threads arrive together, and the strings don't change later, so
// references into the array stay valid between calls.
const std::array<std::string, kTextCount>& Texts()
{
    static const std::array<std::string, kTextCount> texts = [] {
        std::array<std::string, kTextCount> built;
        for (int32_t t = 0; t < kTextCount; ++t)
            built[static_cast<size_t>(t)] = BuildText(t);
        return built;
    }();
    return texts;
}

} // namespace

const char* ChromuxBuiltinSets::Name(int32_t position)
{
    return position >= 0 && position < kCount ? kSets[position].name : nullptr;
}

// Goes from position to text number to string, so sets with the same number return the same
// object: positions 6 (CMYKDB) and 12 (CMYKDV) both reach text 6.
const std::string& ChromuxBuiltinSets::Text(int32_t position)
{
    // Static because the result is a reference: an ordinary local string would be gone once the
    // call returned.
    static const std::string none;
    if (position < 0 || position >= kCount)
        return none;
    return Texts()[static_cast<size_t>(kSets[position].text)];
}

// Compares one name after another until the first match. The full name is needed, prefix included:
// HUE_PARAM_CMYKB gives 1, while CMYKB alone gives -1.
int32_t ChromuxBuiltinSets::Find(const std::string& name)
{
    for (int32_t i = 0; i < kCount; ++i)
        if (name == kSets[i].name)
            return i;
    return -1;
}

// The compact form of a 16-bit colour table reads back every level's samples, at the
// edges of every block too, or is not made; the mixer by rows gives the same bytes
// through it as through the full table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/colorfilters/ColorationMixRows.h"
#include "framework/colorfilters/CompactColorTable.h"
#include "framework/colorfilters/HostSampleScale.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/tests/ColorationFixtures.h"
#include "platform/base/tests/ComparedPaths.h"

using colorationmix::CompactColorTable;
using namespace colorationtest;

namespace {

constexpr size_t kLevels = 65536;

// A table of every level: sample k of level v.
std::vector<uint16_t> TableOf(int stride, const std::function<uint32_t(uint32_t, int)>& sample)
{
    std::vector<uint16_t> table(kLevels * static_cast<size_t>(stride));
    for (uint32_t v = 0; v < kLevels; ++v)
        for (int k = 0; k < stride; ++k)
            table[v * static_cast<size_t>(stride) + static_cast<size_t>(k)] =
                static_cast<uint16_t>(sample(v, k) & 0xFFFF);
    return table;
}

struct TableCase
{
    const char* what;
    int stride;
    std::function<uint32_t(uint32_t, int)> sample;
    int shift; // of the blocks expected; 0: no compact form
    // The same with the even levels first (their neighbours there two levels apart); 0:
    // that order does not fit, so the levels' own order is built (or none).
    int evenThenOddShift;
};

using Order = CompactColorTable::Order;

// Ramps by their slope (a block of 2^s levels spreads (2^s - 1) x slope), jumps at and
// inside block edges, noise within a byte of each aligned block, the full range.
const std::vector<TableCase>& TableCases()
{
    static const std::vector<TableCase> cases = {
        {"a gentle ramp", 3, [](uint32_t v, int k) { return v / 4 + 1000u * k; }, 6, 6},
        {"a falling ramp", 4, [](uint32_t v, int k) { return 65535u - v / 2 - 7u * k; }, 6, 6},
        {"slope 4: 63 x 4 fits a byte", 3, [](uint32_t v, int) { return std::min(v * 4, 65535u); }, 6, 5},
        {"slope 4 wrapping to 0 inside a block", 3, [](uint32_t v, int) { return (v * 4 + 40004) % 65536; },
         0, 0},
        {"slope 8 within a window", 3, [](uint32_t v, int k) { return 1000u + (v % 4096) * 8 + k; }, 5, 4},
        {"slope 17: 15 x 17 is 255", 4, [](uint32_t v, int k) { return 3000u + (v % 2048) * 17 + k; }, 4, 0},
        {"slope 18 spreads 270 in 16 levels", 3, [](uint32_t v, int) { return (v % 2048) * 18; }, 0, 0},
        {"a jump of 256 across a 64-level edge", 3,
         [](uint32_t v, int k) { return (v / 64) % 2 == 0 ? 100u + k : 356u + k; }, 6, 5},
        {"a jump of 256 inside a 16-level block", 4,
         [](uint32_t v, int k) { return v % 16 < 7 ? 5000u : 5256u + k; }, 0, 0},
        {"a single level off by 256 in the last block", 3,
         [](uint32_t v, int k) { return v == 65535 && k == 2 ? 60256u : 60000u; }, 0, 0},
        {"noise of a byte over bases near the top", 4,
         [](uint32_t v, int k) {
             return 65280u + ((v * 2654435761u + static_cast<uint32_t>(k) * 40503u) >> 24);
         },
         6, 6},
        {"the values 0 and 65535 beside each other", 3,
         [](uint32_t v, int) { return v % 2 == 0 ? 0u : 65535u; }, 0, 6},
    };
    return cases;
}

TEST(CompactColorTable, EveryLevelReadsBackOrThereIsNoCompactForm)
{
    for (const TableCase& c : TableCases())
        for (const Order asked : {Order::Levels, Order::EvenThenOdd}) {
            const bool evenFirst = asked == Order::EvenThenOdd && c.evenThenOddShift != 0;
            const int shift = evenFirst ? c.evenThenOddShift : c.shift;
            const std::string what =
                std::string(c.what) +
                (asked == Order::Levels ? ", levels' order" : ", even levels first asked");
            const std::vector<uint16_t> table = TableOf(c.stride, c.sample);
            CompactColorTable compact;
            const bool built = compact.Build(table.data(), kLevels, c.stride, asked);
            ASSERT_EQ(built, shift != 0) << what;
            if (!built) {
                EXPECT_TRUE(compact.Empty()) << what;
                continue;
            }
            EXPECT_EQ(compact.LevelOrder(), evenFirst ? Order::EvenThenOdd : Order::Levels) << what;
            EXPECT_EQ(compact.BlockShift(), shift) << what;
            EXPECT_EQ(compact.Levels(), kLevels) << what;
            EXPECT_EQ(compact.Stride(), c.stride) << what;
            EXPECT_LT(compact.Bytes(), table.size() * sizeof(uint16_t) / 2 + 40000) << what;
            const size_t block = size_t{1} << compact.BlockShift();
            for (size_t level = 0; level < kLevels; ++level) {
                const size_t place =
                    CompactColorTable::PlaceOf(static_cast<uint32_t>(level), compact.Rotation());
                for (int k = 0; k < c.stride; ++k)
                    ASSERT_EQ(compact.At(level, k), table[level * static_cast<size_t>(c.stride) + k])
                        << what << ", level " << level << " (" << place % block << " into its block), sample "
                        << k;
            }
        }
}

// With the even levels first, the levels of a 16-bit sample from the host's scale
// (0..32768 brought to 65535: even levels to 32768, odd above) stand in the table's
// first and last quarters, every other level in the middle half.
TEST(CompactColorTable, EvenLevelsFirstPutTheHostsLevelsInTheOuterQuarters)
{
    struct PlaceCase
    {
        uint32_t level;
        uint32_t place;
    };
    const PlaceCase cases[] = {
        {0, 0},     {2, 1},         {32768, 16384}, {32769, 49152}, {65535, 65535},
        {1, 32768}, {32767, 49151}, {32770, 16385}, {65534, 32767},
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(CompactColorTable::PlaceOf(c.level, 1), c.place) << c.level;
        EXPECT_EQ(CompactColorTable::PlaceOf(c.level, 0), c.level) << c.level;
    }
    for (uint32_t v = 0; v <= 32768; ++v) {
        const uint32_t level = FromHostScale(v);
        const uint32_t place = CompactColorTable::PlaceOf(level, 1);
        ASSERT_TRUE(place <= 16384 || place >= 49152) << "host sample " << v << ", level " << level;
    }
}

TEST(CompactColorTable, ABuildThatFailsLeavesItEmpty)
{
    const std::vector<uint16_t> fits = TableOf(3, [](uint32_t v, int) { return v / 2; });
    const std::vector<uint16_t> steep = TableOf(3, [](uint32_t v, int) { return (v % 2048) * 32; });
    CompactColorTable compact;
    ASSERT_TRUE(compact.Build(fits.data(), kLevels, 3));
    EXPECT_FALSE(compact.Build(steep.data(), kLevels, 3));
    EXPECT_TRUE(compact.Empty());
    EXPECT_EQ(compact.Bytes(), 0u);
    for (const int stride : {0, 5})
        EXPECT_FALSE(compact.Build(fits.data(), kLevels, stride)) << stride;
    EXPECT_FALSE(compact.Build(nullptr, kLevels, 3));
    EXPECT_FALSE(compact.Build(fits.data(), 0, 3));
}

// One row of every level but full (a level of full inks nothing), one 16-bit ink a
// pixel, coloured by Corrosion, which puts the table's colour in place: the row is the
// table itself, sample for sample.
std::vector<uint16_t> MixEveryLevel(colorationmix::RowsFn rows, const std::vector<uint16_t>& table,
                                    int stride, const CompactColorTable* compact)
{
    const int32_t width = static_cast<int32_t>(kLevels - 1);
    std::vector<uint16_t> inks(static_cast<size_t>(width));
    for (int32_t i = 0; i < width; ++i)
        inks[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    std::vector<uint16_t> out(static_cast<size_t>(width) * static_cast<size_t>(stride), 0xA5A5);
    NImageDesc source;
    source.width = width;
    source.height = 1;
    source.depth = 16;
    source.channels = 1;
    source.sampleStep = 2;
    source.columnStep = 2;
    source.rowStep = 2 * width;
    source.data = inks.data();
    NImageDesc destination = source;
    destination.channels = static_cast<int16_t>(stride);
    destination.columnStep = 2 * stride;
    destination.rowStep = 2 * stride * width;
    destination.data = out.data();
    const bool cmyk = stride == 4;
    colorationmix::RowChannel channel;
    channel.fullValue = 65535;
    channel.methodCode = cmyk ? 22 : 12; // Corrosion at 16 bits, CMYK or RGB
    channel.table = table.data();
    channel.tableBytes = table.size() * sizeof(uint16_t);
    channel.compact = compact;
    colorationmix::RowSettings settings;
    settings.baseCode = cmyk ? 8 : 7; // paper at 16 bits
    settings.maxInk = 65535 * 4;
    EXPECT_TRUE(rows(settings, &channel, 1, source, destination));
    return out;
}

TEST(CompactColorTable, TheRowsGiveTheTablesBytesThroughIt)
{
    const std::vector<colorationmix::RowPath> paths = colorationmix::RowPaths();
    tvrk::base::NoteComparedPaths("coloration rows", paths);
    for (const TableCase& c : TableCases()) {
        const std::vector<uint16_t> table = TableOf(c.stride, c.sample);
        CompactColorTable compact;
        compact.Build(table.data(), kLevels, c.stride);
        // Every level but full, as the table holds it.
        const std::vector<uint16_t> expected(table.begin(), table.end() - c.stride);
        CompactColorTable evenFirst;
        evenFirst.Build(table.data(), kLevels, c.stride, Order::EvenThenOdd);
        for (const colorationmix::RowPath& path : paths)
            for (const CompactColorTable* form : {static_cast<const CompactColorTable*>(nullptr),
                                                  static_cast<const CompactColorTable*>(&compact),
                                                  static_cast<const CompactColorTable*>(&evenFirst)})
                EXPECT_EQ(MixEveryLevel(path.run, table, c.stride, form), expected)
                    << c.what << ", " << path.Name()
                    << (form == nullptr    ? ", full table"
                        : form == &compact ? ", compact form passed"
                                           : ", compact form with even levels first passed");
    }
}

// A compact form of another shape than the table's is not read.
TEST(CompactColorTable, AFormOfAnotherShapeIsLeftAside)
{
    const std::vector<uint16_t> table = TableOf(3, [](uint32_t v, int k) { return v / 3 + 500u * k; });
    const std::vector<uint16_t> four = TableOf(4, [](uint32_t v, int) { return 65535u - v / 2; });
    CompactColorTable other;
    ASSERT_TRUE(other.Build(four.data(), kLevels, 4));
    CompactColorTable shorter;
    // A shorter table keeps its levels' order, whatever is asked.
    ASSERT_TRUE(shorter.Build(table.data(), 4096, 3, Order::EvenThenOdd));
    EXPECT_EQ(shorter.LevelOrder(), Order::Levels);
    const std::vector<uint16_t> expected(table.begin(), table.end() - 3);
    for (const CompactColorTable* form :
         {static_cast<const CompactColorTable*>(&other), static_cast<const CompactColorTable*>(&shorter)})
        EXPECT_EQ(MixEveryLevel(colorationmix::MixRows, table, 3, form), expected);
}

// The prepared items of a coloration at 16 bits carry the compact form of their tables,
// so that the mixer's own tests against the per-pixel mix go through it; at 8 bits none.
TEST(CompactColorTable, PreparedItemsAtSixteenBitsCarryIt)
{
    for (const int32_t space : {kSpaceRGB, kSpaceLab, kSpaceCMYK})
        for (const int16_t depth : {int16_t(8), int16_t(16)}) {
            auto coloration = Coloration(space);
            coloration->AddItem(Item(0, "Multiply", {50, 200, 120}), false);
            coloration->AddItem(Item(1, "Add", {220, 40, 90}), false);
            NColorationFilter filter;
            ASSERT_EQ(filter.Setup(*coloration, nullptr, space, depth, 0, 0x7), 0);
            for (const auto& cf : filter.GetChannelFilters()) {
                const CompactColorTable& compact = cf->GetCompactTable();
                const std::string what =
                    "space " + std::to_string(space) + ", depth " + std::to_string(depth);
                if (depth == 8) {
                    EXPECT_TRUE(compact.Empty()) << what;
                    continue;
                }
                ASSERT_FALSE(compact.Empty()) << what;
                // Gentle gradients: the order that suits the host's samples.
                EXPECT_EQ(compact.LevelOrder(), Order::EvenThenOdd) << what;
                const auto* table = static_cast<const uint16_t*>(cf->GetTable());
                const int stride = cf->GetTableChannels();
                ASSERT_EQ(compact.Stride(), stride) << what;
                ASSERT_EQ(compact.Levels() * static_cast<size_t>(stride) * 2,
                          static_cast<size_t>(cf->GetTableSize()))
                    << what;
                for (size_t level = 0; level < compact.Levels(); ++level)
                    for (int k = 0; k < stride; ++k)
                        ASSERT_EQ(compact.At(level, k), table[level * static_cast<size_t>(stride) + k])
                            << what << ", level " << level;
                // A copy of the filter reads its own copy.
                NColorationFilter copy(filter, false);
                EXPECT_NE(&copy.GetChannelFilters().front()->GetCompactTable(),
                          &filter.GetChannelFilters().front()->GetCompactTable());
                EXPECT_FALSE(copy.GetChannelFilters().front()->GetCompactTable().Empty()) << what;
            }
        }
}

} // namespace

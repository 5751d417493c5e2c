// Search by field value, the nearest-colour, sort and conversion formulas, ordering and
// whole-field conversions of colour libraries.

#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFormulas.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBOrdering.h"
#include "plugins/colorations/library/VDBSearch.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using colorlibtest::P;
using colorlibtest::Pascal;

// Checks searching, nearest-colour marking, sorting, renumbering and field conversion on a library
// made afresh for each fixture test. Most tests create the fields with MakeLibrary, fill rows with
// Add, run one operation and read the result back through CodeOf, StatusOf or Raw, which all move
// the table's current record. The nearest-colour search takes two passes in a fixed order: the
// first lowers a minimum that starts at kStart, and the second sets the status of the records
// lying at exactly that distance. Conversions may replace a field, so its index is looked up again
// by name afterwards.
constexpr double kStart = 2139062400.0;

class OrderingTest : public colorlibtest::LibraryTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, as it creates the database that the profile name is
        // written to.
        LibraryTest::SetUp();
        ASSERT_TRUE(VDBSetProfileName(m_db, "")) << "no profile: colours in their space alone";
    }
    // A library of one colour or gradient field, "Name" and the system fields.
    uint16_t MakeLibrary(int32_t type, const char* fieldName = nullptr)
    {
        // A negative space index means the type is no gradient: 107 gives a field named
        // "Gradient", 100 one named "Color". A name passed in wins over both.
        const bool gradient = GradientTypeSpaceIndex(type) >= 0;
        const uint16_t index = VDBCreateField(m_table,
                                              fieldName  ? fieldName
                                              : gradient ? "Gradient"
                                                         : "Color",
                                              type, fbl::fNullable, 0);
        EXPECT_NE(VDBCreateField(m_table, "Name", 19, 0, 64), 0);
        EXPECT_TRUE(VDBEnsureSystemFields(m_table));
        return index;
    }
    // A record with an 8-bit colour (null when colour is null), a name and a code.
    fbl::REC_ID Add(uint16_t field, const uint8_t* colour, const std::string& name, uint32_t code,
                    uint8_t status = 0)
    {
        m_table->SetBlank(2);
        // A null colour skips the write, so the field keeps the null that SetBlank left; tests of
        // null records depend on this.
        if (colour != nullptr) {
            EXPECT_EQ(VDBWriteField(m_table, field, 1, colour, 0), 1);
        }
        // The name is stored with a UTF-8 byte order mark in front, and the name searches below
        // pass their text in the same form.
        const std::string text = "\xEF\xBB\xBF" + name;
        VDBWriteField(m_table, VDBFindFieldByName(m_table, "Name", false), 1, text.c_str(), 0);
        VDBWriteField(m_table, VDBGetCodeFieldIndex(m_table), 1, &code, 0);
        VDBWriteField(m_table, VDBGetStatusFieldIndex(m_table), 1, &status, 0);
        return m_table->AddRecord();
    }
    uint32_t CodeOf(fbl::REC_ID id)
    {
        EXPECT_TRUE(m_table->put_RecID(id));
        return VDBGetCodeField(m_table)->get_Value(fbl::forRead)->get_ULong();
    }
    bool StatusOf(fbl::REC_ID id)
    {
        EXPECT_TRUE(m_table->put_RecID(id));
        return VDBGetStatusField(m_table)->get_Value(fbl::forRead)->get_Boolean();
    }
    std::vector<uint8_t> Raw(fbl::REC_ID id, uint16_t index, size_t size)
    {
        EXPECT_TRUE(m_table->put_RecID(id));
        // The read gets a size of 0, so the call is not told how large the buffer is. The buffer
        // is therefore far larger than the 1504 bytes the gradient tests ask for, and is cut to
        // the wanted size after the read.
        std::vector<uint8_t> bytes(4576);
        EXPECT_EQ(VDBReadField(m_table, index, bytes.data(), 0), 1);
        bytes.resize(size);
        return bytes;
    }
    // The two passes of a nearest-colour search over all records; the marked ids.
    std::set<fbl::REC_ID> Nearest(uint16_t index, const NColor& reference, uint16_t entries = 0,
                                  const uint8_t* table = nullptr, double* minimum = nullptr)
    {
        const VDBFieldRef field = VDBGetFieldAt(m_table, index);
        const auto type = static_cast<uint8_t>(VDBGetFieldType(m_table, index));
        const int32_t depth = ColorFieldTypeBitDepth(type);
        const auto all = m_table->SelectAllRecords();
        auto pass1 = CreateCalcMinColorDistance(type, "", reference, 0, field, depth, entries, table, kStart);
        VDBVisitSetForFormula(field, *pass1, all.get(), 0);
        // This object takes the minimum when it is constructed, so it can only be made after the
        // first pass has visited all records.
        auto pass2 = CreateSelEqualColorDistance(type, "", reference, 0, pass1->GetDistance(), field,
                                                 VDBGetStatusField(m_table), depth, entries, table);
        VDBVisitSetForFormula(field, *pass2, all.get(), 0);
        if (minimum)
            *minimum = pass1->GetDistance();
        std::set<fbl::REC_ID> marked;
        // Statuses are read from every record, so one that the second pass skipped shows up with
        // whatever status it had before the search.
        for (fbl::REC_ID id : all->Ids())
            if (StatusOf(id))
                marked.insert(id);
        return marked;
    }
};

// ---- search ----------------------------------------------------------------------------

TEST_F(OrderingTest, SearchesEachKindOfField)
{
    // This test makes its own fields, one number, one text and one ink-level field, and needs no
    // system fields.
    const uint16_t count = VDBCreateField(m_table, "Count", 8, 0, 0);
    const uint16_t name = VDBCreateField(m_table, "Name", 19, 0, 64);
    const uint16_t inks = VDBCreateField(m_table, "Inks", kFieldTypeInkLevels, 0, 0);
    struct Row
    {
        int32_t count;
        const char* name;
        const char* inks;
    };
    const Row rows[] = {{1024, "Blue", "Cyan=128|Black=26"},
                        {0, "Dark Blue 2", "Cyan=128|Magenta=3|Black=26"},
                        {5, "Red_1", "Cyan=10"}};
    std::vector<fbl::REC_ID> ids;
    for (const Row& r : rows) {
        m_table->SetBlank(2);
        VDBWriteField(m_table, count, 1, &r.count, 0);
        VDBWriteField(m_table, name, 1, (std::string("\xEF\xBB\xBF") + r.name).c_str(), 0);
        // Ink levels are stored as length-prefixed text, unlike the name, which is a
        // zero-terminated string behind a byte order mark.
        const std::string p = Pascal(r.inks);
        VDBWriteField(m_table, inks, 1, p.data(), 0);
        ids.push_back(m_table->AddRecord());
    }
    struct Case
    {
        uint16_t field;
        std::string text;
        bool partial;
        std::set<size_t> rows;
    };
    // "1,024" finds 1024 despite the separator, and "abc" finds the row counting 0. Names match in
    // any letter case. An underscore stands for itself, so "R_d" does not find "Red_1", while the
    // percent sign in "Red%" matches the rest of the name even in a whole-value search. Ink
    // percentages are turned into levels first: 50% of 255 is 127.5, rounded to 128, and 10% is
    // 25.5, rounded to 26. A partial ink search also finds row 1, where Magenta stands between the
    // two inks asked for.
    const Case cases[] = {
        {count, "1,024", false, {0}},
        {count, "abc", false, {1}},
        {name, "Blue", false, {0}},
        {name, "blue", false, {0}},
        {name, "Blue", true, {0, 1}},
        {name, "_", true, {2}},
        {name, "Red%", false, {2}},
        {name, "R_d", true, {}},
        {name, "x' OR '1'='1", true, {}},
        {inks, Pascal("Cyan=50%|Black=10%"), false, {0}},
        {inks, Pascal("Cyan=50%|Black=10%"), true, {0, 1}},
        {inks, Pascal("Cyan=10"), false, {2}},
    };
    for (const Case& c : cases) {
        // The ink cases already carry their length byte, so only the other texts get the byte
        // order mark.
        const std::string text = c.field == inks ? c.text : "\xEF\xBB\xBF" + c.text;
        const auto found = VDBSelectByFieldValue(m_table, c.field, text.c_str(), c.partial);
        // A search without hits still returns a set, an empty one; a null result is kept for
        // fields that cannot be searched, as the next test shows.
        ASSERT_TRUE(found) << c.text;
        std::set<size_t> rowsFound;
        for (size_t i = 0; i < ids.size(); ++i)
            if (found->IsInclude(ids[i]))
                rowsFound.insert(i);
        EXPECT_EQ(rowsFound, c.rows) << c.text << (c.partial ? " (partial)" : "");
    }
    EXPECT_EQ(m_table->get_RecordCount(), 3u) << "a search changes nothing";
}

TEST_F(OrderingTest, ColourFieldsAndMissingFieldsAreNotSearched)
{
    // The field exists here but holds colours, and the refusal comes from its type; index 40
    // further down is refused because the table has no such field.
    const uint16_t colour = MakeLibrary(100);
    EXPECT_FALSE(VDBSelectByFieldValue(m_table, colour,
                                       "\xEF\xBB\xBF"
                                       "1",
                                       false));
    EXPECT_FALSE(VDBSelectByFieldValue(m_table, 40,
                                       "\xEF\xBB\xBF"
                                       "1",
                                       false));
}

TEST(ConvertInkLevelText, RewritesLevelsBothWays)
{
    struct Case
    {
        const char* text;
        int32_t direction;
        char separator;
        const char* expected;
    };
    // Direction 1 turns levels into percentages: 128 / 255 is 50.2% with one decimal, and 51 / 255
    // is 20% with none. Direction 0 goes back, 50% to 128. A level already in the target form
    // stays as it is, such as "Black=10" in direction 0 or "Cyan=40%" in direction 1. A part
    // without an equals sign, like "rest", is dropped. The separator argument is used in the
    // output, while the input is split at the bar in either case.
    const Case cases[] = {
        {"Cyan=128|Black=255", 1, '|', "Cyan=50.2%|Black=100%"},
        {"Cyan=50%|Black=10%", 0, '|', "Cyan=128|Black=26"},
        {"Cyan=50%|Black=10%", 0, '%', "Cyan=128%Black=26"},
        {"Cyan=0|Black=51", 1, '|', "Cyan=0%|Black=20%"},
        {"Cyan=50%|Black=10|rest", 0, '|', "Cyan=128|Black=10"},
        {"Cyan=40%", 1, '|', "Cyan=40%"},
        {"", 0, '|', ""},
    };
    for (const Case& c : cases) {
        std::string out;
        ConvertInkLevelText(out, c.text, c.direction, c.separator);
        EXPECT_EQ(out, std::string("\xEF\xBB\xBF") + c.expected) << c.text;
    }
}

// ---- distance formulas -----------------------------------------------------------------

TEST_F(OrderingTest, NearestMarksEveryRecordAtTheMinimumAndLeavesNullsAlone)
{
    const uint16_t colour = MakeLibrary(100);
    // The near colour is 10 away from orange in each channel. Two records share it, so the minimum
    // is a tie and both must be marked.
    const uint8_t orange[4] = {250, 130, 10, 0}, far[4] = {0, 0, 255, 0}, near[4] = {240, 140, 20, 0};
    const fbl::REC_ID a = Add(colour, near, "a", 1);
    const fbl::REC_ID b = Add(colour, far, "b", 2);
    const fbl::REC_ID c = Add(colour, near, "c", 3);
    // This record starts with status 1 while the others start with 0; finding it still set shows
    // that the second pass did not write to it.
    const fbl::REC_ID none = Add(colour, nullptr, "none", 4, 1);
    const std::set<fbl::REC_ID> marked = Nearest(colour, NColor(kSpaceRGB, 3, orange));
    EXPECT_EQ(marked, (std::set<fbl::REC_ID>{a, c, none})) << "the null record keeps its old status";
    EXPECT_FALSE(StatusOf(b));
}

TEST_F(OrderingTest, BothPassesFindTheSameFloatForEveryRecord)
{
    // Random colours give differences that lie close together; every record the second
    // pass marks must be one the first pass found the minimum on, and the other way round.
    const uint16_t colour = MakeLibrary(100);
    // The fixed seed gives the same 200 colours in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<fbl::REC_ID> ids;
    for (uint32_t i = 0; i < 200; ++i) {
        uint8_t c[4] = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                        static_cast<uint8_t>(random()), 0};
        ids.push_back(Add(colour, c, "r", i + 1));
    }
    const uint8_t grey[3] = {128, 128, 128};
    for (int method = 0; method <= 4; ++method) {
        const NColor reference(kSpaceRGB, 3, grey);
        const VDBFieldRef field = VDBGetFieldAt(m_table, colour);
        // The probe is used only for its Difference method, to work out the expected minimum apart
        // from the visiting code.
        CVDFCalcMinColorDistance probe(100, "", reference, method, field, 8, 0, nullptr, kStart);
        double minimum = kStart;
        std::set<fbl::REC_ID> expected;
        for (fbl::REC_ID id : ids) {
            const std::vector<uint8_t> raw = Raw(id, colour, 4);
            const double d = probe.Difference(raw.data());
            // A smaller distance empties the set, and the equality test after it then adds the
            // record itself along with later ties. Distances 5, 3, 3 leave the second and third
            // record.
            if (d < minimum) {
                minimum = d;
                expected.clear();
            }
            if (d == minimum)
                expected.insert(id);
        }
        const auto all = m_table->SelectAllRecords();
        auto pass1 = CreateCalcMinColorDistance(100, "", reference, method, field, 8, 0, nullptr, kStart);
        VDBVisitSetForFormula(field, *pass1, all.get(), 0);
        // Compared exactly, without a tolerance, because the second pass selects by equality: a
        // minimum that differed in its last bit would mark nothing.
        EXPECT_EQ(pass1->GetDistance(), minimum) << method;
        auto pass2 = CreateSelEqualColorDistance(100, "", reference, method, pass1->GetDistance(), field,
                                                 VDBGetStatusField(m_table), 8, 0, nullptr);
        VDBVisitSetForFormula(field, *pass2, all.get(), 0);
        std::set<fbl::REC_ID> marked;
        for (fbl::REC_ID id : ids)
            if (StatusOf(id))
                marked.insert(id);
        EXPECT_EQ(marked, expected) << method;
        // A nudge of the target by one bit of the float finds nothing.
        auto off = CreateSelEqualColorDistance(100, "", reference, method,
                                               std::nextafter(static_cast<float>(minimum), 1e30f), field,
                                               VDBGetStatusField(m_table), 8, 0, nullptr);
        // The statuses set by the pass before are still in the table. That all are clear
        // afterwards shows that the pass also resets records which do not match, so no separate
        // clearing is needed between methods.
        VDBVisitSetForFormula(field, *off, all.get(), 0);
        for (fbl::REC_ID id : ids)
            EXPECT_FALSE(StatusOf(id)) << method;
    }
}

TEST_F(OrderingTest, GradientsMatchThroughTheirListedEntries)
{
    const uint16_t gradient = MakeLibrary(107);
    const uint8_t white[4] = {255, 255, 255, 0}, red[4] = {255, 0, 0, 0};
    // A gradient from white to red, and a flat grey one.
    NGradient ramp(256, kSpaceRGB, false, nullptr);
    // Only the end levels 0 and 255 are set; the test relies on levels 1 and 2 then lying near
    // white.
    ramp.SetColorAt(0, NColor(kSpaceRGB, 3, white), 0);
    ramp.SetColorAt(255, NColor(kSpaceRGB, 3, red), 0);
    const uint8_t grey[4] = {128, 128, 128, 0};
    NGradient flat(256, kSpaceRGB, false, nullptr);
    flat.SetColorAt(0, NColor(kSpaceRGB, 3, grey), 0);
    flat.SetColorAt(255, NColor(kSpaceRGB, 3, grey), 0);
    // Add can write plain colours only, so the record is stored with a null gradient first. It is
    // then made current, given its gradient with mode 2 in place of the mode 1 used for new
    // records, and saved with UpdateRecord.
    const fbl::REC_ID withRamp = Add(gradient, nullptr, "ramp", 1);
    ASSERT_TRUE(m_table->put_RecID(withRamp));
    ASSERT_TRUE(VDBWriteGradient(m_table, gradient, 2, ramp));
    m_table->UpdateRecord();
    const fbl::REC_ID withFlat = Add(gradient, nullptr, "flat", 2);
    ASSERT_TRUE(m_table->put_RecID(withFlat));
    ASSERT_TRUE(VDBWriteGradient(m_table, gradient, 2, flat));
    m_table->UpdateRecord();

    // Red is the ramp's last level: the ramp is nearest, at 0.
    double minimum = -1;
    // With 0 entries and no table the last level takes part too, and one exact level is enough to
    // make the distance 0.
    EXPECT_EQ(Nearest(gradient, NColor(kSpaceRGB, 3, red), 0, nullptr, &minimum),
              std::set<fbl::REC_ID>{withRamp});
    EXPECT_EQ(minimum, 0.0);
    // Only levels 0, 1 and 2 counted: the ramp is near white there, and grey is nearer red.
    const uint8_t three[3] = {0, 1, 2};
    // White differs from red by (0, 255, 255) and grey by (127, 128, 128), so without its red end
    // the ramp loses to the flat gradient.
    EXPECT_EQ(Nearest(gradient, NColor(kSpaceRGB, 3, red), 3, three, &minimum),
              std::set<fbl::REC_ID>{withFlat});
    EXPECT_GT(minimum, 0.0);
}

TEST_F(OrderingTest, HsbRecordsAreComparedAsTheirRgb)
{
    const uint16_t hsb = MakeLibrary(101);
    // The bytes are hue, saturation and brightness with the hue circle scaled to 255: 170 / 255 of
    // 360 degrees is 240, which is blue.
    const uint8_t red[4] = {0, 255, 255, 0}, blue[4] = {170, 255, 255, 0};
    const fbl::REC_ID r = Add(hsb, red, "red", 1);
    Add(hsb, blue, "blue", 2);
    const uint8_t rgbRed[3] = {255, 0, 0};
    double minimum = -1;
    EXPECT_EQ(Nearest(hsb, NColor(kSpaceRGB, 3, rgbRed), 0, nullptr, &minimum), std::set<fbl::REC_ID>{r});
    // The stored colour goes through a conversion to RGB, so a small rounding error is allowed
    // instead of an exact 0.
    EXPECT_LT(minimum, 1e-3);
}

TEST_F(OrderingTest, TheDifferenceOfAColourWithItselfIsZeroForEveryMethod)
{
    const uint16_t lab = MakeLibrary(103);
    const uint8_t stored[4] = {140, 150, 100, 0};
    const fbl::REC_ID id = Add(lab, stored, "lab", 1);
    NColor reference;
    ASSERT_TRUE(m_table->put_RecID(id));
    // The reference is read from the record itself and not built from the bytes by hand, so both
    // sides of the comparison stem from the same stored value.
    ASSERT_TRUE(VDBReadColor(m_table, lab, reference));
    for (int method = 0; method <= 4; ++method) {
        CVDFCalcMinColorDistance f(103, "", reference, method, VDBGetFieldAt(m_table, lab), 8, 0, nullptr,
                                   kStart);
        EXPECT_NEAR(f.Difference(Raw(id, lab, 4).data()), 0.0, 1e-6) << method;
    }
}

// ---- sort keys and ordering ------------------------------------------------------------

TEST(HSBSortKey, KeysOfTheFourModes)
{
    struct Case
    {
        int32_t mode;
        uint8_t h, s, b;
        uint32_t expected;
    };
    // Each key puts one component in the top byte, one shifted up by 12 bits and one in the lowest
    // byte. Mode 2 orders by hue, then saturation, then brightness: 85, 10, 20 is 0x55 << 24, 0x0A
    // << 12 and 0x14, together 0x5500A014. Mode 4 orders by brightness, saturation, hue, and mode
    // 1 is its complement, which reverses the order. Mode 3 is the complement of saturation,
    // brightness, hue. Modes outside 1 to 4 return the last argument, here 77.
    const Case cases[] = {
        {2, 0, 255, 255, 0x000FF0FFu},
        {2, 85, 10, 20, 0x5500A014u},
        {4, 0, 255, 255, 0xFF0FF000u},
        {1, 0, 255, 255, ~0xFF0FF000u},
        {3, 1, 2, 3, ~0x02003001u},
        {4, 1, 2, 3, 0x03002001u},
        {0, 1, 2, 3, 77u},
        {5, 1, 2, 3, 77u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HSBSortKey(c.mode, c.h, c.s, c.b, 77), c.expected) << c.mode;
}

TEST_F(OrderingTest, RenumberingFollowsTheSortField)
{
    const uint16_t colour = MakeLibrary(100);
    EXPECT_EQ(VDBGetMaxCode(m_table), 0u) << "an empty table";
    const uint8_t c[4] = {1, 2, 3, 0};
    // All three records have the same colour, so only the codes and names can decide the order.
    const fbl::REC_ID x = Add(colour, c, "Zinc", 9);
    const fbl::REC_ID y = Add(colour, c, "Amber", 12);
    const fbl::REC_ID z = Add(colour, c, "Moss", 5);
    EXPECT_EQ(VDBGetMaxCode(m_table), 12u);
    VDBArraySetRef sorted;
    // Without a sort field the present codes decide: 5, 9 and 12 become 1, 2 and 3, which closes
    // the gaps and keeps the order.
    ASSERT_EQ(VDBRenumberCodes(sorted, m_table, nullptr), 0);
    ASSERT_TRUE(sorted);
    EXPECT_EQ(sorted->Ids(), (std::vector<fbl::REC_ID>{z, x, y}));
    EXPECT_EQ((std::vector<uint32_t>{CodeOf(z), CodeOf(x), CodeOf(y)}), (std::vector<uint32_t>{1, 2, 3}));
    // By name the order is Amber, Moss, Zinc. The codes are rewritten from 1 again, so the highest
    // is the record count, 3.
    ASSERT_EQ(
        VDBRenumberCodes(sorted, m_table, VDBGetFieldAt(m_table, VDBFindFieldByName(m_table, "Name", false))),
        0);
    EXPECT_EQ((std::vector<uint32_t>{CodeOf(y), CodeOf(z), CodeOf(x)}), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(VDBGetMaxCode(m_table), 3u);
}

TEST_F(OrderingTest, SortingColoursOrdersByTheModesKey)
{
    const uint16_t colour = MakeLibrary(100);
    // The hexcone gives pure red the hue 255 (the same colour as 0): this red leans to
    // orange, hue 4.
    const uint8_t green[4] = {0, 200, 0, 0}, red[4] = {200, 20, 0, 0}, white[4] = {255, 255, 255, 0},
                  black[4] = {0, 0, 0, 0};
    const fbl::REC_ID g = Add(colour, green, "green", 1);
    const fbl::REC_ID k = Add(colour, black, "black", 2);
    const fbl::REC_ID r = Add(colour, red, "red", 7);
    const fbl::REC_ID w = Add(colour, white, "white", 9);
    VDBArraySetRef sorted;
    // Mode 1 uses the complemented brightness key, so the largest brightness gives the smallest
    // key and white comes first.
    ASSERT_EQ(VDBSortColors(sorted, m_table, VDBGetFieldAt(m_table, colour), 1), 0);
    EXPECT_EQ(CodeOf(w), 1u) << "lightest first";
    // Hue fills the top byte in mode 2: this red has about 4 and green 85, so red gets the lower
    // code.
    ASSERT_EQ(VDBSortColors(sorted, m_table, VDBGetFieldAt(m_table, colour), 2), 0);
    EXPECT_LT(CodeOf(r), CodeOf(g)) << "hue 0 before green";
    // Black has brightness 0 and so the smallest key in mode 4.
    ASSERT_EQ(VDBSortColors(sorted, m_table, VDBGetFieldAt(m_table, colour), 4), 0);
    EXPECT_EQ(CodeOf(k), 1u) << "darkest first";
    // Mode 0 keeps the order and only closes gaps.
    const uint32_t before[4] = {CodeOf(g), CodeOf(k), CodeOf(r), CodeOf(w)};
    // The sort before has already numbered the records 1 to 4, so there are no gaps to close and
    // each code must stay the same.
    ASSERT_EQ(VDBSortColors(sorted, m_table, VDBGetFieldAt(m_table, colour), 0), 0);
    EXPECT_EQ((std::vector<uint32_t>{CodeOf(g), CodeOf(k), CodeOf(r), CodeOf(w)}),
              std::vector<uint32_t>(before, before + 4));
}

// ---- conversions -----------------------------------------------------------------------

TEST_F(OrderingTest, ConvertingRgbToCmykRenamesTheFieldAndConvertsEveryValue)
{
    const uint16_t colour = MakeLibrary(100);
    const uint8_t red[4] = {200, 30, 40, 0}, blue[4] = {20, 40, 200, 0};
    const fbl::REC_ID a = Add(colour, red, "red", 1);
    const fbl::REC_ID b = Add(colour, blue, "blue", 2);
    const fbl::REC_ID none = Add(colour, nullptr, "none", 3);
    VDBArraySetRef sorted;
    ASSERT_EQ(VDBConvertColorField(sorted, m_table, VDBGetFieldAt(m_table, colour), 102, "", "", -1, -1), 0);
    ASSERT_TRUE(sorted);
    // The returned set holds the records in code order and includes the one without a colour.
    EXPECT_EQ(sorted->Ids(), (std::vector<fbl::REC_ID>{a, b, none}));
    // The lookup finds the field by "Color" although its full name now has a bar and the space
    // after it. The index is fetched again because the old one need not hold after the conversion.
    const uint16_t cmyk = VDBFindFieldByName(m_table, "Color", false);
    EXPECT_EQ(VDBGetFieldAt(m_table, cmyk)->get_Name().toUtf8(), "Color|CMYK ");
    EXPECT_EQ(VDBGetFieldType(m_table, cmyk), 102);
    const std::vector<uint8_t> cRed = Raw(a, cmyk, 4), cBlue = Raw(b, cmyk, 4);
    EXPECT_NE(cRed, std::vector<uint8_t>(red, red + 4));
    EXPECT_NE(cBlue, std::vector<uint8_t>(blue, blue + 4));
    // Stored inverted: red has little cyan (a high byte) and much magenta (a low one).
    EXPECT_GT(cRed[0], cRed[1]);
    // A null colour must stay null; converting it as if it were zero bytes would invent a colour.
    ASSERT_TRUE(m_table->put_RecID(none));
    EXPECT_TRUE(VDBGetFieldAt(m_table, cmyk)->get_IsNull());
}

TEST_F(OrderingTest, ConvertingToTheSameSpaceAndProfileChangesNothing)
{
    const uint16_t colour = MakeLibrary(100);
    const uint8_t red[4] = {200, 30, 40, 0};
    const fbl::REC_ID a = Add(colour, red, "red", 1);
    VDBArraySetRef sorted;
    // The type is the same and the profile names differ only in letter case, which counts as
    // equal. The call reports success and the stored bytes are not touched.
    ASSERT_EQ(VDBConvertColorField(sorted, m_table, VDBGetFieldAt(m_table, colour), 100, "sRGB Profile",
                                   "srgb PROFILE", 0, 0),
              0);
    EXPECT_EQ(Raw(a, colour, 4), std::vector<uint8_t>(red, red + 4));
}

TEST_F(OrderingTest, ConvertedGradientsAreStored)
{
    const uint16_t gradient = MakeLibrary(107);
    const uint8_t red[4] = {255, 0, 0, 0};
    const fbl::REC_ID id = Add(gradient, nullptr, "red", 1);
    NGradient flat(256, kSpaceRGB, false, nullptr);
    flat.SetColorAt(0, NColor(kSpaceRGB, 3, red), 0);
    flat.SetColorAt(255, NColor(kSpaceRGB, 3, red), 0);
    ASSERT_TRUE(m_table->put_RecID(id));
    ASSERT_TRUE(VDBWriteGradient(m_table, gradient, 2, flat));
    m_table->UpdateRecord();
    // Taken before the conversion, since the RGB field can no longer be read afterwards.
    const std::vector<uint8_t> before = Raw(id, gradient, 1504);
    VDBArraySetRef sorted;
    ASSERT_EQ(VDBConvertColorField(sorted, m_table, VDBGetFieldAt(m_table, gradient), 109, "", "", -1, -1),
              0);
    const uint16_t cmyk = VDBFindFieldByName(m_table, "Gradient", false);
    EXPECT_EQ(VDBGetFieldType(m_table, cmyk), 109);
    const std::vector<uint8_t> after = Raw(id, cmyk, 1504);
    // The first four bytes are level 0 of the gradient; as both ends are the same red, one level
    // is enough to show the change.
    EXPECT_NE(std::vector<uint8_t>(after.begin(), after.begin() + 4),
              std::vector<uint8_t>(before.begin(), before.begin() + 4));
    EXPECT_GT(after[0], after[1]) << "red: little cyan, much magenta, stored inverted";
}

TEST_F(OrderingTest, DepthChanges)
{
    const uint16_t colour = MakeLibrary(100);
    const uint8_t c[4] = {200, 100, 50, 0};
    const fbl::REC_ID a = Add(colour, c, "a", 1);
    const fbl::REC_ID none = Add(colour, nullptr, "none", 2);
    // Kept to show that neither the refused calls nor the real conversion leave an extra field
    // behind.
    const uint16_t fields = m_table->get_FieldCount();
    // A depth of 24 and a field that holds no colour are both refused with -50, while asking for
    // the present depth of 8 succeeds without doing anything.
    EXPECT_EQ(VDBChangeFieldDepth(m_table, colour, 24), -50);
    EXPECT_EQ(VDBChangeFieldDepth(m_table, colour, 8), 0);
    EXPECT_EQ(VDBChangeFieldDepth(m_table, VDBFindFieldByName(m_table, "Name", false), 16), -50);
    EXPECT_EQ(m_table->get_FieldCount(), fields);
    // Index 0 means not found, so no field named "TMP" may remain.
    EXPECT_EQ(VDBFindFieldByName(m_table, "TMP", false), 0);

    ASSERT_EQ(VDBChangeFieldDepth(m_table, colour, 16), 0);
    EXPECT_EQ(m_table->get_FieldCount(), fields);
    const uint16_t wide = VDBFindFieldByName(m_table, "Color", false);
    EXPECT_EQ(VDBGetFieldAt(m_table, wide)->get_Name().toUtf8(), "Color|RGB16");
    // Indexes start at 1, so the last field's index equals the field count. The colour field was
    // created first, which means that other fields' indexes can shift when the depth changes.
    EXPECT_EQ(wide, fields) << "the converted field moves to the end";
    NColor read;
    ASSERT_TRUE(m_table->put_RecID(a));
    ASSERT_TRUE(VDBReadColor(m_table, wide, read));
    // GetByte gives the 8-bit value of the 16-bit component, so 200, 100 and 50 must survive the
    // widening unchanged.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(read.GetByte(i), c[i]) << i;
    ASSERT_TRUE(m_table->put_RecID(none));
    EXPECT_TRUE(VDBGetFieldAt(m_table, wide)->get_IsNull());
}

TEST_F(OrderingTest, TogglingColourAndGradient)
{
    const uint16_t colour = MakeLibrary(103);
    const uint8_t lab[4] = {140, 150, 100, 0};
    const fbl::REC_ID a = Add(colour, lab, "a", 1);
    ASSERT_EQ(VDBToggleColorGradientField(m_table, colour), 0);
    const uint16_t gradient = VDBFindFieldByName(m_table, "Gradient", false);
    ASSERT_NE(gradient, 0);
    EXPECT_EQ(VDBFindFieldByName(m_table, "Color", false), 0);
    // A gradient type lies 7 above the colour type of the same space: 103 becomes 110 here, as 100
    // becomes 107 in the next test.
    EXPECT_EQ(VDBGetFieldType(m_table, gradient), 110);
    const std::vector<uint8_t> table = Raw(a, gradient, 1504);
    // A level takes four bytes, so level 128 starts at byte 512. The start, middle and end are
    // compared, and only the three colour bytes of each.
    for (uint32_t level : {0u, 128u, 255u})
        EXPECT_EQ(std::vector<uint8_t>(table.begin() + level * 4, table.begin() + level * 4 + 3),
                  std::vector<uint8_t>(lab, lab + 3))
            << "flat at level " << level;
    // Going back must restore name, type and colour, which works without loss because the gradient
    // is flat.
    ASSERT_EQ(VDBToggleColorGradientField(m_table, gradient), 0);
    const uint16_t back = VDBFindFieldByName(m_table, "Color", false);
    ASSERT_NE(back, 0);
    EXPECT_EQ(VDBGetFieldType(m_table, back), 103);
    EXPECT_EQ(Raw(a, back, 3), std::vector<uint8_t>(lab, lab + 3));
}

TEST_F(OrderingTest, ANameWithoutColorOrGradientIsKeptWhenToggled)
{
    const uint16_t swatch = MakeLibrary(100, "Swatch");
    const uint8_t c[4] = {1, 2, 3, 0};
    Add(swatch, c, "a", 1);
    // There is no "Color" in the name to exchange for "Gradient", so only the type changes, from
    // 100 to 107.
    ASSERT_EQ(VDBToggleColorGradientField(m_table, swatch), 0);
    const uint16_t index = VDBFindFieldByName(m_table, "Swatch", false);
    ASSERT_NE(index, 0);
    EXPECT_EQ(VDBGetFieldType(m_table, index), 107);
}

TEST_F(OrderingTest, AFailedRecordLeavesTheOldFieldAndNoNewOne)
{
    const uint16_t gradient = MakeLibrary(107);
    // Four records put the failing third one between records already converted and one not yet
    // reached.
    std::vector<fbl::REC_ID> ids;
    const uint8_t c[4] = {10, 20, 30, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        ids.push_back(Add(gradient, nullptr, "g", i + 1));
        NGradient flat(256, kSpaceRGB, false, nullptr);
        flat.SetColorAt(0, NColor(kSpaceRGB, 3, c), 0);
        flat.SetColorAt(255, NColor(kSpaceRGB, 3, c), 0);
        ASSERT_TRUE(m_table->put_RecID(ids.back()));
        ASSERT_TRUE(VDBWriteGradient(m_table, gradient, 2, flat));
        m_table->UpdateRecord();
    }
    // The third record holds a table of another size: it cannot be read as a gradient.
    ASSERT_TRUE(m_table->put_RecID(ids[2]));
    const std::vector<uint8_t> cut(1000, 7);
    // The blob is written directly, as VDBWriteGradient would store a whole table; 1000 bytes take
    // the place of the 1504 that Raw reads elsewhere.
    fbl::QueryInterface<fbl::I_FldBlob>(VDBGetFieldAt(m_table, gradient))->WriteData(cut.data(), cut.size());
    m_table->UpdateRecord();
    const uint16_t fields = m_table->get_FieldCount();
    const std::string name = VDBGetFieldAt(m_table, gradient)->get_Name().toUtf8();
    // The depth itself is valid, so the failure comes from the record and is reported as 237,
    // unlike the -50 of a refused request.
    EXPECT_EQ(VDBChangeFieldDepth(m_table, gradient, 16), 237);
    EXPECT_EQ(m_table->get_FieldCount(), fields);
    EXPECT_EQ(VDBGetFieldAt(m_table, gradient)->get_Name().toUtf8(), name);
    EXPECT_EQ(VDBFindFieldByName(m_table, "TMP", false), 0);
    // The first record was passed before the failure and the last comes after it; both must still
    // hold their 8-bit bytes in the old field.
    EXPECT_EQ(Raw(ids[0], gradient, 3), std::vector<uint8_t>(c, c + 3));
    EXPECT_EQ(Raw(ids[3], gradient, 3), std::vector<uint8_t>(c, c + 3));
}

} // namespace

/*
 * Checks small text scanners, two number holders that convert by a scale, and an intrusive linked
 * list. The scanners take a pointer and a length instead of a terminated string, so most inputs
 * are copied into heap blocks of exactly that length. Positions are zero-based, and many checks
 * look at what a failed search leaves in its outputs and in the search position, because later
 * calls continue from there. The scale tests centre on the limits of the 16-bit range, and the
 * list tests on who deletes which item.
 */
#include "libs/geometric/TextScanners.h"
#include "libs/geometric/BItemList.h"
#include "libs/geometric/CScaledDouble.h"
#include "libs/geometric/CScaledShort.h"
#include "libs/geometric/CScopeSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A copy of exactly the span, so that a read past it is a heap overflow.
std::vector<char> Span(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

TEST(CScopeSearch, NestedSpans)
{
    const auto text = Span("a<b<c>d>e");
    CScopeSearch search;
    search.SetText(text.data(), static_cast<int>(text.size()));
    search.SetDelimiters('<', '>');
    int start = -1;
    int end = -1;
    // The opens are at 1 and 3, the closes at 5 and 7. The close at 5 only ends the inner pair, so
    // the span ends at 7 and the position moves one past it, to 8.
    EXPECT_TRUE(search.FindNext(&start, &end));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(search.GetPosition(), 8);
    // Only the letter at index 8 is left. The failed search still moves the position, to the text
    // length 9, so repeating it cannot find anything either.
    EXPECT_FALSE(search.FindNext(&start, &end));
    EXPECT_EQ(search.GetPosition(), 9);

    // A stray close before the first open keeps the balance from being reached.
    const auto stray = Span(">a<b>");
    search.SetText(stray.data(), static_cast<int>(stray.size()));
    search.SetPosition(0);
    EXPECT_FALSE(search.FindNested(&start, &end));
    EXPECT_EQ(search.GetPosition(), 5);
    // From behind the stray close the span is found.
    search.SetPosition(1);
    EXPECT_TRUE(search.FindNested(&start, &end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
}

TEST(CScopeSearch, QuotedStrings)
{
    const auto text = Span("x\"ab\"y\"c");
    CScopeSearch search;
    search.SetText(text.data(), static_cast<int>(text.size()));
    search.SetDelimiters('"', '"');
    int start = -1;
    int end = -1;
    // With the same character on both sides there is no nesting: the quote at 1 opens and the next
    // one, at 4, closes.
    EXPECT_TRUE(search.FindNext(&start, &end));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(search.GetPosition(), 5);
    // Cleared so that the check below can tell an untouched end from the 4 of the first search.
    end = -1;
    EXPECT_FALSE(search.FindNext(&start, &end));
    // An open without a close fails but has already stored its start. Callers must go by the
    // result, not by whether start changed.
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, -1);
    EXPECT_EQ(search.GetPosition(), 8);

    search.Reset();
    // Had the text and delimiters survived the reset, the pair at 1 and 4 would be found again.
    EXPECT_FALSE(search.FindNext(&start, &end));
    EXPECT_EQ(search.GetPosition(), 0);
}

TEST(TextScanners, FindKeyInTextStaysInsideTheSpan)
{
    struct Row
    {
        std::string key;
        std::string text;
        bool found;
        int index;
    };
    // The rows cover a key at the start, in the middle and on the last character, keys cut off by
    // the end of the span, a difference in case, a byte above 127, and empty text or key. An empty
    // key is not found, unlike with strstr.
    const Row rows[] = {
        {"BODY", "<BODY>", true, 1},  {"BODY", "<BOD", false, 0}, {"BODY>", "<BODY", false, 0},
        {"TITLE", "TITLE", true, 0},  {"E", "TITLE", true, 4},    {"body", "<BODY>", false, 0},
        {"\xE9", "caf\xE9", true, 3}, {"X", "", false, 0},        {"", "abc", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key + " in " + row.text);
        const auto span = Span(row.text);
        int index = -99;
        EXPECT_EQ(FindKeyInText(row.key.c_str(), span.data(), static_cast<int>(span.size()), &index),
                  row.found);
        // The index is written only on success, so -99 must survive each failed search.
        EXPECT_EQ(index, row.found ? row.index : -99);
    }
    // The span ends where the caller says, whatever follows it.
    int index = -99;
    // Four characters cover only "xRUL". The full key does stand in memory, so reading on past the
    // length would wrongly find it.
    EXPECT_FALSE(FindKeyInText("RULES", "xRULES", 4, &index));
    EXPECT_FALSE(FindKeyInText("R", "R", 0, &index));
    EXPECT_FALSE(FindKeyInText("R", "R", -3, &index));

    // Keys of 255 characters are found; longer ones never (no wrapped length byte).
    const std::string key255(255, 'k');
    const std::string key256(256, 'k');
    // The run of 300 is longer than all three keys, so a refusal can only come from the length of
    // the key, not from missing text.
    const auto text = Span("<" + std::string(300, 'k') + ">");
    EXPECT_TRUE(FindKeyInText(key255.c_str(), text.data(), static_cast<int>(text.size()), &index));
    EXPECT_EQ(index, 1);
    // The search before this stored 1, so the marker has to be set again.
    index = -99;
    EXPECT_FALSE(FindKeyInText(key256.c_str(), text.data(), static_cast<int>(text.size()), &index));
    const std::string key257 = std::string(256, 'k') + "k"; // 257: 1 after wrapping the byte
    EXPECT_FALSE(FindKeyInText(key257.c_str(), text.data(), static_cast<int>(text.size()), &index));
    EXPECT_EQ(index, -99);
}

TEST(TextScanners, TokenAndRunScans)
{
    // The delimiter set has no terminator, which is why its count of 1 is passed as well.
    const char space[] = {' '};
    int first = -1;
    int last = -1;
    auto text = Span("  abc def");
    EXPECT_TRUE(ScanDelimitedToken(text.data(), static_cast<int>(text.size()), &first, &last, space, 1));
    // Both ends are inclusive: "abc" fills indexes 2 to 4. A token of one character therefore has
    // first equal to last.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    text = Span("   ");
    EXPECT_FALSE(ScanDelimitedToken(text.data(), static_cast<int>(text.size()), &first, &last, space, 1));
    // With nothing but delimiters both outputs stop at the length, 3, which is not a valid index.
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 3);
    text = Span("x");
    EXPECT_TRUE(ScanDelimitedToken(text.data(), 1, &first, &last, space, 1));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);

    const char comma[] = {','};
    int start = -1;
    int run = -1;
    int next = -1;
    text = Span("ab,c");
    EXPECT_TRUE(ScanToDelimiter(text.data(), 4, &start, &run, &next, comma, 1));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(run, 2);
    // The next position is behind the comma at 2. Without a delimiter, as in "abc", it is the text
    // length, so a loop over the fields ends there.
    EXPECT_EQ(next, 3);
    text = Span("abc");
    EXPECT_TRUE(ScanToDelimiter(text.data(), 3, &start, &run, &next, comma, 1));
    EXPECT_EQ(run, 3);
    EXPECT_EQ(next, 3);
    EXPECT_FALSE(ScanToDelimiter(text.data(), 0, &start, &run, &next, comma, 1));
    EXPECT_EQ(run, 0);
    EXPECT_EQ(next, 0);
}

TEST(CScaledValues, DoubleScalesInAndOut)
{
    CScaledDouble length(72, 2);
    // The constructor takes a value at the given scale and divides: 72 / 2 is 36. Reading
    // multiplies again.
    EXPECT_DOUBLE_EQ(length.GetRaw(), 36);
    EXPECT_DOUBLE_EQ(length.GetScaled(2), 72);
    EXPECT_DOUBLE_EQ(CScaledDouble().GetRaw(), 0);
    CScaledDouble other;
    other = length;
    EXPECT_DOUBLE_EQ(other.GetRaw(), 36);
    // A plain number is stored as the base value, with no scale applied.
    other = 5.0;
    EXPECT_DOUBLE_EQ(other.GetRaw(), 5);
}

TEST(CScaledValues, ShortRoundsWith0499999AndKeepsOutOfRangeValues)
{
    struct Row
    {
        int16_t raw;
        double scale;
        int16_t expected;
    };
    const Row gets[] = {
        {10, 0.25, 2},        // 2.5 rounds towards zero
        {10, 0.26, 3},        // 2.6
        {-10, 0.25, -2},      // -2.5
        {-10, 0.26, -3},      // -2.6
        {32767, 1, 32767},    // top of the range
        {-32768, 1, -32768},  // bottom of the range
        {16384, 2, 16384},    // 32768 is out: the stored value
        {-16385, 2, -16385},  // -32770 is out
        {-16384, 2, -32768},  // exactly the bottom
        {100, 0.0 / 0.0, 100} // NaN
    };
    for (const Row& row : gets) {
        CScaledShort value;
        value = row.raw;
        EXPECT_EQ(value.GetScaled(row.scale), row.expected) << row.raw << " at " << row.scale;
    }
    // Here the first column is the value at the given scale, so it is divided: 16383 / 0.5 is
    // 32766. A quotient outside -32768 to 32767 is dropped and the input is stored as it came.
    const Row sets[] = {
        {30000, 0.5, 30000},  // 60000 is out: stored unchanged
        {16383, 0.5, 32766},  // inside
        {-16384, 0.5, -32768} // exactly the bottom
    };
    for (const Row& row : sets) {
        CScaledShort value;
        EXPECT_EQ(value.SetScaled(row.raw, row.scale), row.expected) << row.raw << " at " << row.scale;
        EXPECT_EQ(value.GetRaw(), row.expected);
    }
    EXPECT_EQ(CScaledShort(9, 2).GetRaw(), 4); // 4.5 rounds towards zero
    EXPECT_EQ(CScaledShort().GetRaw(), 0);
}

// A value that records the scales its copy was given.
class ScaleRecordingShort : public CScaledShort
{
public:
    using CScaledShort::CopyFrom;
    // Being virtual, this is reached from Assign in the base class. The using-declaration keeps
    // the one-argument form visible, which this override would otherwise hide.
    void CopyFrom(const CScaledShort& other, double sourceScale, double targetScale) override
    {
        m_sourceScale = sourceScale;
        m_targetScale = targetScale;
        ++m_copies;
        // The base call does the real copy; without it the derived object would keep its old
        // value.
        CScaledShort::CopyFrom(other, sourceScale, targetScale);
    }
    double m_sourceScale = 0;
    double m_targetScale = 0;
    int m_copies = 0;
};

TEST(CScaledValues, ShortCopiedBetweenScalesKeepsItsBaseValue)
{
    const struct
    {
        int16_t raw;
        double sourceScale;
        double targetScale;
        int16_t atTarget; // the copy read at the target scale
    } cases[] = {
        {10, 1, 0.25, 2},       // 2.5 rounds towards zero
        {10, 0.25, 0.26, 3},    // 2.6
        {-10, 2, 0.26, -3},     // -2.6
        {20000, 0.5, 2, 20000}, // 40000 is out of range: the stored value
    };
    for (const auto& c : cases) {
        CScaledShort source;
        source = c.raw;
        // Starts at 7, a value in none of the rows, so that a copy that did not happen shows up.
        CScaledShort target(7, 1);
        EXPECT_EQ(&target.Assign(source, c.sourceScale, c.targetScale), &target);
        EXPECT_EQ(target.GetRaw(), c.raw) << "the scales do not change the base value";
        EXPECT_EQ(target.GetScaled(c.targetScale), c.atTarget) << c.raw << " at " << c.targetScale;
        EXPECT_EQ(target.GetScaled(c.sourceScale), source.GetScaled(c.sourceScale));

        ScaleRecordingShort derived;
        derived.Assign(source, c.sourceScale, c.targetScale);
        EXPECT_EQ(derived.m_copies, 1);
        EXPECT_EQ(derived.m_sourceScale, c.sourceScale) << "handed on unchanged";
        EXPECT_EQ(derived.m_targetScale, c.targetScale);
        EXPECT_EQ(derived.GetRaw(), c.raw);
    }

    // Onto itself nothing is copied; the one-argument forms still copy.
    ScaleRecordingShort self;
    self.SetScaled(5, 1);
    // The count stays 0 because Assign compares the addresses before it reaches CopyFrom, whatever
    // the scales are.
    self.Assign(self, 2, 3);
    EXPECT_EQ(self.m_copies, 0);
    EXPECT_EQ(self.GetRaw(), 5);
    CScaledShort plain;
    // The temporary holds 9 / 0.5 = 18, and that base value is what arrives.
    plain = CScaledShort(9, 0.5);
    EXPECT_EQ(plain.GetRaw(), 18);
    plain.CopyFrom(CScaledShort(4, 1));
    EXPECT_EQ(plain.GetRaw(), 4);
}

// An item that records its own deletion.
class CountedItem : public BItemList
{
public:
    explicit CountedItem(int* deletions) : m_deletions(deletions) {}
    // DeleteChain sees only the base type, so the count goes up just because the base destructor
    // is virtual.
    ~CountedItem() override { ++*m_deletions; }

private:
    // Borrowed: the counter must outlive each item that points to it.
    int* m_deletions;
};

TEST(BItemList, AppendWalksToTheEndAndDeleteChainKeepsTheHead)
{
    int deletions = 0;
    // The head lives on the stack and must not be deleted by the chain; the two items behind it
    // are allocated with new and are released by DeleteChain.
    CountedItem head(&deletions);
    auto* b = new CountedItem(&deletions);
    auto* c = new CountedItem(&deletions);
    head.Append(b);
    EXPECT_EQ(head.GetNext(), b);
    // Called on the head again, yet the item lands behind b: Append follows the links to the last
    // item.
    head.Append(c);
    EXPECT_EQ(b->GetNext(), c);
    EXPECT_EQ(c->GetNext(), nullptr);
    EXPECT_EQ(head.DeleteChain(), nullptr);
    EXPECT_EQ(deletions, 2);
    // The link has to be cleared, otherwise the second DeleteChain would visit freed items.
    EXPECT_EQ(head.GetNext(), nullptr);
    EXPECT_EQ(head.DeleteChain(), nullptr);
    EXPECT_EQ(deletions, 2);
}

} // namespace

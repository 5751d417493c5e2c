/*
 * Packs flags 32 to a word in the rows of a CArray2D with 4-byte cells, bit 0 of a row being the
 * top bit of its first word. The base knows only words, so the width in bits is kept beside it in
 * m_bits and has to change together with the storage. The bit operations check bounds in whole
 * words and hold a lock while they touch one.
 */
#include "libs/geometric/CBitMap2D.h"

CBitMap2D::CBitMap2D(CMemoryController* controller) : CArray2D(controller) {}

CBitMap2D::CBitMap2D(CMemoryController* controller, int32_t rows, int32_t bits)
    : CArray2D(controller, rows < 0 || bits < 0 ? 0 : rows, bits < 0 ? 0 : WordsFor(bits), 4),
      m_bits(rows < 0 || bits < 0 ? 0 : bits)
{
}

CBitMap2D::CBitMap2D(const CBitMap2D& other) : CArray2D(other), m_bits(other.m_bits) {}

CBitMap2D::~CBitMap2D() = default;

CBitMap2D& CBitMap2D::operator=(const CBitMap2D& other)
{
    // The base refuses a locked array without saying so; unless tested here too, the new width
    // would be set over the old words.
    if (this == &other || IsLocked())
        return *this;
    CArray2D::operator=(other);
    m_bits = other.m_bits;
    return *this;
}

int32_t CBitMap2D::WordsFor(int32_t bits)
{
    // 32 bits give 31 / 32 + 1 = 1 word and 33 give 2. Division truncates towards zero, so 0 bits
    // still give 1 word.
    return ((bits - 1) / 32 + 1) & 0x07FFFFFF;
}

void CBitMap2D::GetSize(int32_t& rows, int32_t& bits) const
{
    int32_t words = 0;
    CArray2D::GetSize(rows, words);
    bits = m_bits;
}

// Refuses with 1 and changes nothing, because a size in words would leave m_bits behind; SetSize
// calls the base version by name.
int16_t CBitMap2D::Resize(int32_t, int32_t, int32_t, bool)
{
    return 1;
}

int16_t CBitMap2D::SetSize(int32_t rows, int32_t bits)
{
    // A negative width would mask to a word count of gigabytes.
    if (rows < 0 || bits < 0)
        return -50;
    const int16_t result = CArray2D::Resize(rows, WordsFor(bits), 4, true);
    int32_t keptRows = 0;
    int32_t words = 0;
    CArray2D::GetSize(keptRows, words);
    // A zero size leaves a filled map as it was, and its width with it.
    if (result == 0 && keptRows == rows && words == WordsFor(bits))
        m_bits = bits;
    return result;
}

void CBitMap2D::Fill(bool flag)
{
    auto* words = static_cast<uint32_t*>(Lock());
    if (!words)
        return;
    const uint32_t value = flag ? 0xFFFFFFFFu : 0u;
    const int32_t count = CArray2D::GetCount();
    for (int32_t i = 0; i < count; ++i)
        words[i] = value;
    Unlock();
}

uint32_t* CBitMap2D::WordAt(int32_t row, int32_t bit, uint32_t& mask) const
{
    // Bit 33 is in word 1 with mask 0x40000000.
    const auto word = static_cast<int32_t>(static_cast<uint32_t>(bit) / 32u);
    mask = 0x80000000u >> (static_cast<uint32_t>(bit) % 32u);
    return static_cast<uint32_t*>(PtrAt(row, word));
}

bool CBitMap2D::SetBit(int32_t row, int32_t bit, bool value)
{
    // The unsigned division turns bit -1 into word 134217727, beyond any width SetSize can make,
    // so negative bits are refused too.
    if (CellOffset(row, static_cast<int32_t>(static_cast<uint32_t>(bit) / 32u)) < 0)
        return false;
    if (!Lock())
        return false;
    uint32_t mask = 0;
    uint32_t* word = WordAt(row, bit, mask);
    if (word)
        *word = value ? (*word | mask) : (*word & ~mask);
    Unlock();
    return word != nullptr;
}

bool CBitMap2D::GetBit(int32_t row, int32_t bit) const
{
    if (CellOffset(row, static_cast<int32_t>(static_cast<uint32_t>(bit) / 32u)) < 0)
        return false;
    if (!Lock())
        return false;
    uint32_t mask = 0;
    const uint32_t* word = WordAt(row, bit, mask);
    const bool set = word && (*word & mask) != 0;
    Unlock();
    return set;
}

bool CBitMap2D::AllSet(int32_t firstRow, int32_t lastRow, int32_t firstBit, int32_t lastBit) const
{
    // An empty range counts as all set, even outside the map; both ends are inclusive.
    if (firstRow > lastRow || firstBit > lastBit)
        return true;
    int32_t rows = 0, words = 0;
    CArray2D::GetSize(rows, words);
    if (firstRow < 0 || firstBit < 0 || lastRow >= rows || lastBit / 32 >= words)
        return false;
    if (!Lock())
        return false;
    const int32_t firstWord = firstBit / 32, lastWord = lastBit / 32;
    // For bits 3 to 34, head is 0x1FFFFFFF in word 0 and tail 0xE0000000 in word 1. When the range
    // lies in a single word both apply: bits 3 to 5 leave 0x1C000000.
    const uint32_t head = 0xFFFFFFFFu >> (uint32_t(firstBit) % 32u);
    const uint32_t tail = 0xFFFFFFFFu << (31u - uint32_t(lastBit) % 32u);
    bool all = true;
    for (int32_t r = firstRow; r <= lastRow && all; ++r) {
        const auto* row = static_cast<const uint32_t*>(PtrAt(r, 0));
        for (int32_t w = firstWord; w <= lastWord && all; ++w) {
            uint32_t mask = 0xFFFFFFFFu;
            if (w == firstWord)
                mask &= head;
            if (w == lastWord)
                mask &= tail;
            all = row && (row[w] & mask) == mask;
        }
    }
    Unlock();
    return all;
}

/*
 * Turns a set of chosen colours into per-entry ink levels for the indexed-colour kernel.
 * SetPalette copies the palette's colours into m_block; PrepareFilter then marks the copied
 * entries that equal a chosen colour and hands the block on, so nothing can match until a palette
 * has been set. The block is a member because its palette part has to last from one PrepareFilter
 * to the next. The stream methods store the chosen list, the palette and the levels curve in that
 * order, and GetStreamSize has to count the same records.
 */
#include "framework/separation/CSepFilterColorIndexed.h"

#include "framework/colorfilters/CColorIndexed.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/SeparationStream.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CSerializer.h"

#include <cstring>

namespace {
constexpr int32_t kOldReserved = 1000;
// Version and intensity.
constexpr int32_t kOwnFixed = 8;

// A list's record at the reader's place into list; -36 when it does not fit.
int16_t ReadList(tvrk::base::ByteReader& in, const uint8_t* start, CColorIndexed& list)
{
    // start must be the address at which the reader's position is 0, because the list is parsed
    // from raw memory at start + Position().
    int32_t read = 0;
    const uint64_t left = in.Remaining();
    const int32_t length = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(left);
    if (list.Unflatten(start + in.Position(), length, &read) != 0)
        return kSepStreamRefused;
    // Unflatten does not move the reader, so it is advanced here by the bytes the list used;
    // otherwise the next record would be read from the start of this one. A refused list leaves
    // the reader where it was.
    in.Skip(static_cast<uint64_t>(read));
    return 0;
}

int16_t WriteList(unsigned char*& cursor, const CColorIndexed& list)
{
    int32_t written = 0;
    const int16_t code = list.Flatten(cursor, &written);
    cursor += written;
    return code;
}
} // namespace

CSepFilterColorIndexed::CSepFilterColorIndexed(CMemoryController* controller, CSeparationItem* owner)
    : CSepFilterWithLevels(controller, std::make_unique<CSeparationColorIndexedIF>(false), owner),
      m_controller(controller), m_chosen(std::make_unique<CColorIndexed>(controller))
{
    // Set in both constructors, since the copy constructor does not take over the source's block.
    m_block.contrast = 255.0;
}

CSepFilterColorIndexed::CSepFilterColorIndexed(const CSepFilterColorIndexed& other, CSeparationItem* owner)
    : CSepFilterWithLevels(other, std::make_unique<CSeparationColorIndexedIF>(false), owner),
      m_controller(other.m_controller),
      m_chosen(std::make_unique<CColorIndexed>(other.m_chosen->GetController()))
{
    // Only the items are copied, into a list made with the controller of the source's list, so
    // later changes to one filter's choice do not reach the other.
    m_chosen->CopyItemsFrom(*other.m_chosen);
    m_levels->SetPreset(1, CurvePresetParameters{});
    m_block.contrast = 255.0;
    // A palette the source owns dies with the source: the copy keeps its own.
    if (other.m_palette && other.m_palette == other.m_ownedPalette.get()) {
        // The list is stored in m_ownedPalette before SetPalette sees it; SetPalette recognises it
        // there as the owned one and does not release it.
        m_ownedPalette = std::make_unique<CColorIndexed>(*other.m_ownedPalette);
        SetPalette(m_ownedPalette.get());
    } else {
        // A borrowed palette is shared by pointer, so it has to outlive the copy too. With null
        // the copy's block gets no palette colours.
        SetPalette(other.m_palette);
    }
}

CSepFilterColorIndexed::~CSepFilterColorIndexed() = default;

uint32_t CSepFilterColorIndexed::GetFilterType() const
{
    return kType;
}

// The cast holds because both constructors give the base a CSeparationColorIndexedIF.
CSeparationColorIndexedIF* CSepFilterColorIndexed::GetKernel() const
{
    return static_cast<CSeparationColorIndexedIF*>(m_kernel.get());
}

CColorIndexed* CSepFilterColorIndexed::GetSelectedColors() const
{
    return m_chosen.get();
}

void CSepFilterColorIndexed::SetPalette(CColorIndexed* palette)
{
    // Switching to a list from outside frees the owned one; passing the owned list itself keeps
    // it.
    if (palette != m_ownedPalette.get() && palette != nullptr)
        m_ownedPalette.reset();
    // Null also frees the owned list if it is the one in use. This test needs the old m_palette,
    // so it comes before the assignment below.
    if (palette == nullptr && m_palette == m_ownedPalette.get())
        m_ownedPalette.reset();
    m_palette = palette;
    GetKernel()->ResetCache();
    if (!palette)
        return;
    // The block holds a snapshot: colours changed in the list later are not seen until SetPalette
    // runs again. Null entries take no slot, so block positions can differ from list positions: a
    // list of A, null, B gives A at 0, B at 1 and a count of 2.
    int32_t count = 0;
    for (int32_t i = 0; i < palette->GetCount() && count < CSeparationColorIndexedIF::kPaletteMax; ++i) {
        const CColorIndexedItem* entry = palette->GetItemAt(i);
        if (!entry)
            continue;
        uint8_t c[4] = {};
        entry->GetColorBytes(c);
        m_block.red[count] = c[0];
        m_block.green[count] = c[1];
        m_block.blue[count] = c[2];
        ++count;
    }
    m_block.paletteCount = count;
}

int16_t CSepFilterColorIndexed::PrepareFilter(const int32_t* sourceKind)
{
    if (!m_chosen)
        return 0;
    SepIndexedParams& p = m_block;
    // The marks of the previous call are cleared first, so a colour no longer chosen falls back to
    // level 255, no ink.
    p.chosenCount = 0;
    std::memset(p.level, 255, sizeof p.level);
    std::memset(p.chosen, 0, sizeof p.chosen);
    for (int32_t i = 0; i < m_chosen->GetCount(); ++i) {
        const CColorIndexedItem* entry = m_chosen->GetItemAt(i);
        if (!entry)
            continue;
        uint8_t c[4] = {};
        entry->GetColorBytes(c);
        for (int32_t j = 0; j < p.paletteCount; ++j) {
            // Colours must agree in all three bytes. A chosen colour missing from the palette is
            // passed over, and if the palette holds a colour twice only its first slot is marked.
            if (p.red[j] == c[0] && p.green[j] == c[1] && p.blue[j] == c[2]) {
                // Only the low byte of the index counts as level: 300 would give 44.
                p.level[j] = static_cast<uint8_t>(entry->GetIndex() & 0xFF);
                p.chosen[j] = 1;
                ++p.chosenCount;
                break;
            }
        }
    }
    return HandToKernel(p, sourceKind, Amount(), *m_levels);
}

int32_t CSepFilterColorIndexed::GetStreamSize() const
{
    // Without a palette the size of an empty list is counted, because WriteToStream then writes an
    // empty list's record.
    const int32_t palette =
        m_palette ? m_palette->GetFlattenedSize() : CColorIndexed(m_controller).GetFlattenedSize();
    return kBaseRecordSize + kOwnFixed + m_chosen->GetFlattenedSize() + palette +
           m_levels->GetFlattenedSize();
}

int16_t CSepFilterColorIndexed::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    return WriteWithBase(buffer, written, [&](unsigned char*& cursor) -> int16_t {
        // The serializer works through the address of cursor, so the lists written after it
        // continue where its two integers end.
        CSerializer out(&cursor);
        out.WriteInt32(kVersion).WriteInt32(m_intensity);
        int16_t code = WriteList(cursor, *m_chosen);
        if (code == 0)
            code = m_palette ? WriteList(cursor, *m_palette) : WriteList(cursor, CColorIndexed(m_controller));
        if (code == 0)
            code = WriteSepCurve(cursor, *m_levels);
        return code;
    });
}

int16_t CSepFilterColorIndexed::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    return ReadWithBase(buffer, length, read, "indexed-colour filter",
                        [&](tvrk::base::ByteReader& in) -> int16_t {
                            // The reader counts positions from the end of the base record, so list
                            // addresses are formed from there.
                            const uint8_t* start = buffer + kBaseRecordSize;
                            const int32_t version = in.S32();
                            // These versions carry no lists or curve, so the chosen colours,
                            // palette and levels curve stay as they were.
                            if (version == 0 || version == 0x10000) {
                                m_intensity = in.S32();
                                in.Skip(kOldReserved);
                                return 0;
                            }
                            if (version != kVersion)
                                return RefuseSepVersion("indexed-colour filter", version);
                            m_intensity = in.S32();
                            // Nothing is undone here on a later refusal: the new intensity and the
                            // emptied list remain.
                            m_chosen->DeleteAllItems();
                            int16_t code = ReadList(in, start, *m_chosen);
                            if (code != 0)
                                return code;
                            // The stored palette is parsed even when it will be dropped, since
                            // only that brings the reader to the levels curve behind it.
                            auto palette = std::make_unique<CColorIndexed>(m_controller);
                            code = ReadList(in, start, *palette);
                            if (code != 0)
                                return code;
                            if (!m_palette) {
                                m_ownedPalette = std::move(palette);
                                SetPalette(m_ownedPalette.get());
                            }
                            return ReadSepCurve(in, *m_levels);
                        });
}

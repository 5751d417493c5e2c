/*
 * Works out a new value for one ink channel over an area, writing one byte per destination pixel.
 * FilterTile turns its areas into an offset for FilterPixels; WalkPixels then validates the block,
 * copies the pixels that need no trap and hands the others to a kernel. In the precise filter that
 * kernel is Trap, which tests each parameter entry and, where ink lies near, starts a fill with
 * NextMark, VisitPixel and FloodFill and reads the outcome from m_fill. The parameter block has to
 * be set before a run. Fills leave marks in the top byte of the mask words, so the masks are
 * working memory as well as input.
 */
#include "plugins/saltrix/CTrappingIF.h"

#include "libs/utilities/CNewDataController.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The low 24 bits of a mask word hold the shape, and this value there means outside it. The top
// byte belongs to the fill, so it is stripped before any comparison with this value.
constexpr uint32_t kOutside = 0x00FFFFFF;
constexpr uint32_t kScratch = 0xFF000000;

int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Widened before subtracting, because two int32 edges can lie further apart than an int32 holds. A
// zero or negative result means an empty rectangle.
int64_t Extent(int32_t from, int32_t to)
{
    return int64_t(to) - int64_t(from);
}

// With a column step of 4, offsets 0 to 3 pass. A zero or negative step admits no offset, so it is
// refused here too.
bool InsidePixel(int32_t channelOffset, int32_t columnStep)
{
    return channelOffset >= 0 && channelOffset < columnStep;
}

// A window of extent n around a pixel reaches n / 2 before it and n - 1 - n / 2
// after it; both must stay inside the margin the source was read with.
bool WindowFits(int64_t extent, int32_t margin)
{
    // An extent of 11 reaches 5 pixels before and 5 after, so it needs a margin of 5. An extent of
    // 10 reaches 5 before and 4 after and needs the same. An empty window reads nothing and fits
    // any margin.
    return extent <= 0 || (extent / 2 <= margin && extent - 1 - extent / 2 <= margin);
}

// The checks made before the first pixel: anything that would make the walk or
// a window read outside the source or write outside the destination.
int16_t CheckRun(const TrappingParams& params, const TImageRect* source, const TImageRect* destination,
                 const VRect& area)
{
    if (!source || !destination || !source->Data || !destination->Data)
        return -50;
    // An empty area succeeds before the block is looked at, so a bad block goes unreported here.
    // Missing images were refused above, even for an empty area.
    if (Extent(area.top, area.bottom) <= 0 || Extent(area.left, area.right) <= 0)
        return 0;
    if (!InsidePixel(params.targetChannel, source->ColumnStep))
        return -50;
    // The source channel is checked even for an entry with an empty window, since Trap reads that
    // channel before it looks at the window size.
    for (int32_t j = 0; j < params.entryCount; ++j) {
        const VRect& bounds = params.masks[j].Bounds;
        const int64_t rows = Extent(bounds.top, bounds.bottom);
        const int64_t columns = Extent(bounds.left, bounds.right);
        if (!InsidePixel(params.sourceChannels[j], source->ColumnStep))
            return -50;
        if (rows > 0 && columns > 0 &&
            (!WindowFits(rows, params.margin) || !WindowFits(columns, params.margin)))
            return -50;
    }
    return 0;
}

// The mask's words must be readable as the window asks: data present, whole
// aligned words, and rows at least as long as the window is wide.
bool MaskIsSound(const TImageRect& mask, int64_t rows, int64_t columns)
{
    if (!mask.Data || reinterpret_cast<uintptr_t>(mask.Data) % 4 != 0 || mask.RowStep % 4 != 0)
        return false;
    // A single row is never stepped past, so its row step does not matter. For more rows, a
    // negative step fails this test as well.
    return rows <= 1 || int64_t(mask.RowStep) >= columns * 4;
}

} // namespace

// ---- CTrappingIF -------------------------------------------------------------

void CTrappingIF::SetParameters(const void* params)
{
    // Null keeps the block set earlier.
    if (!params)
        return;
    // The masks' data pointers are copied, not the words behind them. The words must therefore
    // stay in place, and writable for the precise filter, as long as runs use this block.
    std::memcpy(&m_params, params, sizeof m_params);
    // The loops over entries index fixed arrays with this count and rely on the clamp.
    m_params.entryCount = std::clamp(m_params.entryCount, 0, kTrapEntries);
}

void* CTrappingIF::GetParameters()
{
    // This is the live block, not a copy: a change made through the pointer applies to the next
    // run without passing the clamp in SetParameters.
    return &m_params;
}

int16_t CTrappingIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                      int32_t& sourceMode, const VRect& bounds,
                                      const ChannelSelection& channels, int32_t mode)
{
    // Held in 64 bits so that the sums below cannot wrap before Saturate clamps them. With margin
    // 5, a top of 10 and a bottom of 30 become 5 and 35. Edges may turn negative, as nothing is
    // clipped to an image here.
    const int64_t margin = m_params.margin;
    sourceBounds = VRect{Saturate(bounds.top - margin), Saturate(bounds.left - margin),
                         Saturate(bounds.bottom + margin), Saturate(bounds.right + margin)};
    sourceChannels = channels;
    sourceMode = mode;
    return 0;
}

int16_t CTrappingIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                const VRect* sourceArea, const VRect* destinationArea)
{
    if (!sourceArea || !destinationArea)
        return -50;
    // Only the source area's top left is used. The size of the run comes from the destination
    // area.
    return FilterPixels(source, destination, VPoint{sourceArea->top, sourceArea->left}, *destinationArea);
}

// The kernel is a template argument, so the precise filter can pass its private Trap directly,
// without a virtual call for each pixel.
template <class Trap>
int16_t CTrappingIF::WalkPixels(const TImageRect* source, const TImageRect* destination, const VPoint& offset,
                                const VRect& area, Trap&& trap)
{
    if (!m_usable)
        return -108;
    if (const int16_t checked = CheckRun(m_params, source, destination, area); checked != 0)
        return checked;
    const int64_t rows = Extent(area.top, area.bottom);
    const int64_t columns = Extent(area.left, area.right);
    if (rows <= 0 || columns <= 0)
        return 0;
    // Pointer-sized steps keep the row and column products below out of 32-bit arithmetic.
    const intptr_t sourceRow = source->RowStep, sourceColumn = source->ColumnStep;
    const intptr_t destinationRow = destination->RowStep, destinationColumn = destination->ColumnStep;
    // The margin is added so that the first pixel has its surroundings before it in the buffer.
    // With offset 0, 0 and margin 5, it is read from row 5, column 5.
    const uint8_t* sourceStart = source->Data + (int64_t(offset.v) + m_params.margin) * sourceRow +
                                 (int64_t(offset.h) + m_params.margin) * sourceColumn;
    uint8_t* destinationStart =
        destination->Data + int64_t(area.top) * destinationRow + int64_t(area.left) * destinationColumn;
    const int32_t target = m_params.targetChannel;
    // Pixels darker than this line are never trapped: they are copied at once.
    const int32_t line = 255 - m_params.tolerance;
    const bool noEntries = m_params.entryCount == 0;
    for (int64_t y = 0; y < rows; ++y) {
        const uint8_t* s = sourceStart + y * sourceRow;
        uint8_t* d = destinationStart + y * destinationRow;
        for (int64_t x = 0; x < columns; ++x, s += sourceColumn, d += destinationColumn) {
            const int32_t value = s[target];
            if (noEntries || value < line) {
                *d = static_cast<uint8_t>(value);
                continue;
            }
            // The first failure ends the run. Pixels already written stay in the destination.
            if (const int16_t result = trap(s, d); result != 0)
                return result;
        }
    }
    return 0;
}

int16_t CTrappingIF::FilterPixels(const TImageRect* source, const TImageRect* destination,
                                  const VPoint& offset, const VRect& area)
{
    // The strides are read before WalkPixels has checked the images, hence the guard. A null
    // source then gets its -50 from CheckRun.
    const int32_t rowStride = source ? source->RowStep : 0;
    const int32_t columnStep = source ? source->ColumnStep : 0;
    return WalkPixels(source, destination, offset, area, [&](const uint8_t* pixel, uint8_t* out) {
        return TrapPixel(pixel, rowStride, columnStep, out);
    });
}

int16_t CTrappingIF::TrapPixel(const uint8_t* pixel, int32_t, int32_t, uint8_t* destination)
{
    *destination = pixel[m_params.targetChannel];
    return 0;
}

// ---- CTrappingPreciseIF ------------------------------------------------------

namespace {

// The fill stack's four arrays: window column, window row, source pixel, mask entry.
constexpr int32_t kStackBytes[4] = {
    CTrappingPreciseIF::kStackPositions * int32_t(sizeof(int32_t)),
    CTrappingPreciseIF::kStackPositions* int32_t(sizeof(int32_t)),
    CTrappingPreciseIF::kStackPositions* int32_t(sizeof(const uint8_t*)),
    CTrappingPreciseIF::kStackPositions* int32_t(sizeof(uint32_t*)),
};

} // namespace

CTrappingPreciseIF::CTrappingPreciseIF(CNewDataController* controller) : m_controller(controller)
{
    // All four arrays are needed. The loop stops at the first refusal, and a null controller skips
    // it altogether.
    void* arrays[4]{};
    bool complete = controller != nullptr;
    for (int i = 0; complete && i < 4; ++i) {
        m_stackHandles[i] = controller->NewHandle(kStackBytes[i]);
        arrays[i] = m_stackHandles[i] ? controller->LockHandle(m_stackHandles[i], 0) : nullptr;
        complete = arrays[i] != nullptr;
    }
    if (!complete) {
        // Gives back what was obtained before the refusal. Clearing each handle keeps the
        // destructor from releasing it a second time.
        for (MemoryHandle& handle : m_stackHandles) {
            if (handle) {
                controller->UnlockHandle(handle);
                controller->DisposeHandle(handle);
                handle = nullptr;
            }
        }
        m_usable = false;
        return;
    }
    // The handles stay locked until the destructor, so these raw pointers can be kept between
    // runs.
    m_stackColumns = static_cast<int32_t*>(arrays[0]);
    m_stackRows = static_cast<int32_t*>(arrays[1]);
    m_stackPixels = static_cast<const uint8_t**>(arrays[2]);
    m_stackMasks = static_cast<uint32_t**>(arrays[3]);
}

// The controller is used here once more, so it has to outlive the filter.
CTrappingPreciseIF::~CTrappingPreciseIF()
{
    for (MemoryHandle handle : m_stackHandles) {
        if (handle) {
            m_controller->UnlockHandle(handle);
            m_controller->DisposeHandle(handle);
        }
    }
}

int16_t CTrappingPreciseIF::FilterPixels(const TImageRect* source, const TImageRect* destination,
                                         const VPoint& offset, const VRect& area)
{
    // The stack and the masks are this run's scratch: one run at a time.
    Lock();
    if (source) {
        m_rowStride = source->RowStep;
        m_columnStep = source->ColumnStep;
    }
    // The clearing this forces waits for the first fill. A run that fills nothing leaves the mask
    // words untouched.
    m_mark = 255;
    const int16_t result =
        WalkPixels(source, destination, offset, area,
                   [this](const uint8_t* pixel, uint8_t* out) { return Trap(pixel, out); });
    Unlock();
    return result;
}

// Does not go through CheckRun: the caller must make sure that each window around the pixel lies
// inside the source and that the channel offsets are valid. Restarting the marks makes each call
// that fills clear every usable mask first, whereas FilterPixels shares one clearing among up to
// 255 fills.
int16_t CTrappingPreciseIF::TrapPixel(const uint8_t* pixel, int32_t rowStride, int32_t columnStep,
                                      uint8_t* destination)
{
    if (!m_usable)
        return -108;
    Lock();
    m_rowStride = rowStride;
    m_columnStep = columnStep;
    m_mark = 255;
    const int16_t result = Trap(pixel, destination);
    Unlock();
    return result;
}

void CTrappingPreciseIF::ClearMarks()
{
    for (int32_t j = 0; j < m_params.entryCount; ++j) {
        const TImageRect& mask = m_params.masks[j];
        const int64_t rows = Extent(mask.Bounds.top, mask.Bounds.bottom);
        const int64_t columns = Extent(mask.Bounds.left, mask.Bounds.right);
        // Trap may be at an early entry when this runs, with later masks not yet examined. A mask
        // of the wrong layout is passed over here and left for Trap to report.
        if (mask.ColumnStep != 4 || mask.PlaneStep != 1 || rows <= 0 || columns <= 0 ||
            !MaskIsSound(mask, rows, columns))
            continue;
        for (int64_t r = 0; r < rows; ++r) {
            uint32_t* word = reinterpret_cast<uint32_t*>(mask.Data) + r * (mask.RowStep / 4);
            for (int64_t c = 0; c < columns; ++c)
                word[c] &= ~kScratch;
        }
    }
}

uint32_t CTrappingPreciseIF::NextMark()
{
    // Marks run from 1 to 255, and 0 stands for not visited. The first fill after a clearing gets
    // 0x01000000, the last 0xFF000000. The counter is shared by all entries.
    if (m_mark == 255) {
        ClearMarks();
        m_mark = 0;
    }
    return ++m_mark << 24;
}

// A mask word is open to the fill when it lies inside the shape and the
// current fill has not visited it. The marks of earlier fills are not cleared
// word by word: each fill has a mark value of its own.
namespace {

inline bool Open(uint32_t word, uint32_t mark)
{
    // Under mark 0x06000000, the word 0x05000040 is open, 0x06000040 was already visited, and
    // 0x05FFFFFF lies outside the shape.
    return (word & kScratch) != mark && (word & ~kScratch) != kOutside;
}

} // namespace

int16_t CTrappingPreciseIF::Trap(const uint8_t* pixel, uint8_t* destination)
{
    const int32_t target = m_params.targetChannel;
    const int32_t tolerance = m_params.tolerance;
    const int32_t own = pixel[target];
    // Starts at no ink. The final store takes it only when it is below the pixel's own value, so a
    // trap can darken a pixel but not lighten it.
    int32_t best = 255;
    int32_t hits = 0;
    for (int32_t j = 0; j < m_params.entryCount; ++j) {
        const TImageRect& mask = m_params.masks[j];
        // Checked before the source value, so a wrong layout is reported even at a pixel where
        // this entry would not apply.
        if (mask.ColumnStep != 4)
            return kTrapMaskColumnBytesError;
        if (mask.PlaneStep != 1)
            return kTrapMaskPlaneBytesError;
        const int32_t sourceValue = pixel[m_params.sourceChannels[j]];
        // The test for 255 stands apart because a threshold of 255 would otherwise let a pixel
        // without source ink through.
        if (sourceValue == 255 || sourceValue > m_params.thresholds[j])
            continue;
        const int64_t rows = Extent(mask.Bounds.top, mask.Bounds.bottom);
        const int64_t columns = Extent(mask.Bounds.left, mask.Bounds.right);
        // Comes before MaskIsSound, so an entry with an empty window may have no data.
        if (rows <= 0 || columns <= 0)
            continue;
        if (!MaskIsSound(mask, rows, columns))
            return kTrapMaskColumnBytesError;

        // Only a window with target ink inside the shape is filled.
        const intptr_t rowWords = mask.RowStep / 4;
        uint32_t* const words = reinterpret_cast<uint32_t*>(mask.Data);
        // Mask word and source pixel advance together from here. For an 11 by 11 window this is 5
        // rows up and 5 columns left of the pixel.
        const uint8_t* const windowTopLeft = pixel - (rows / 2) * m_rowStride - (columns / 2) * m_columnStep;
        bool ink = false;
        for (int64_t r = 0; r < rows && !ink; ++r) {
            const uint32_t* word = words + r * rowWords;
            const uint8_t* value = windowTopLeft + r * m_rowStride + target;
            for (int64_t c = 0; c < columns; ++c, value += m_columnStep) {
                // This scan compares with the tolerance, while the fill uses the entry's
                // threshold. It ignores whether the ink can be reached from the pixel; that is
                // left to the fill.
                if ((word[c] & ~kScratch) != kOutside && *value != 255 && *value <= tolerance) {
                    ink = true;
                    break;
                }
            }
        }
        if (!ink)
            continue;

        m_maskRowWords = rowWords;
        m_windowColumns =
            static_cast<int32_t>(std::min<int64_t>(columns, std::numeric_limits<int32_t>::max()));
        m_windowRows = static_cast<int32_t>(std::min<int64_t>(rows, std::numeric_limits<int32_t>::max()));
        // Lowest value, sum and count start afresh for each entry, so nothing carries over from
        // the previous fill.
        m_fill = FillState{};
        m_fill.mark = NextMark();
        m_fill.targetChannel = target;
        m_fill.sourceChannel = m_params.sourceChannels[j];
        m_fill.threshold = m_params.thresholds[j];
        uint32_t* centre = words + (rows / 2) * rowWords + columns / 2;
        // The centre is visited without asking Open, so the fill starts there even if the shape
        // leaves its centre out. The source ink required above lets the centre pass.
        if (VisitPixel(m_fill, pixel, centre))
            FloodFill(static_cast<int32_t>(columns / 2), static_cast<int32_t>(rows / 2), pixel, centre);
        const FillState& fill = m_fill;
        // Ink may lie in the window yet be cut off by empty pixels or by the shape. Such an entry
        // has no effect.
        if (!fill.reached)
            continue;
        ++hits;
        // With values 60, 100 and 140, maximum offers 60, average gives 100 and mixed gives (100 +
        // 60) / 2 = 80. Maximum keeps the darker of this and the earlier result; the other two
        // replace it, so the order of entries counts.
        switch (m_params.methods[j]) {
        case kTrapMaximum:
            best = std::min(best, fill.lowest);
            break;
        case kTrapAverage:
            best = static_cast<int32_t>(fill.sum / fill.count);
            break;
        case kTrapMixed:
            best = static_cast<int32_t>((fill.sum / fill.count + fill.lowest) / 2);
            break;
        default:
            break;
        }
    }
    *destination = static_cast<uint8_t>(hits > 0 && best < own ? best : own);
    return 0;
}

inline bool CTrappingPreciseIF::VisitPixel(FillState& fill, const uint8_t* pixel, uint32_t* maskEntry)
{
    // Marked before any test, so a pixel that blocks the fill is not tried again from another
    // side.
    const uint32_t word = (*maskEntry & ~kScratch) | fill.mark;
    *maskEntry = word;
    const int32_t target = pixel[fill.targetChannel];
    const int32_t other = pixel[fill.sourceChannel];
    // Ink lighter than the threshold adds no value, but the fill may still pass through it.
    const bool ink = target != 255 && target <= fill.threshold;
    if (ink) {
        // The word's low byte is the shape's lightness. At lightness 0 a target of 100 stays 100;
        // at 128 it weakens to 255 - ((127 * 155 + 255) >> 8) = 178; at 255 it becomes 255, no
        // ink.
        const int32_t value = 255 - (((255 - int32_t(word & 0xFF)) * (255 - target) + 255) >> 8);
        fill.lowest = std::min(fill.lowest, value);
        fill.sum += value;
        ++fill.count;
    }
    // Pixels empty in both channels stop the fill: ink beyond them does not trap.
    if (target + other >= 510)
        return false;
    // An ink pixel has a target below 255 and so cannot have returned above. Reached therefore
    // implies a count of at least 1, which the divisions in Trap depend on.
    fill.reached |= ink;
    return true;
}

// A depth-first walk over the four direct neighbours, using an explicit stack instead of
// recursion. The caller must already have visited the start position.
void CTrappingPreciseIF::FloodFill(int32_t column, int32_t row, const uint8_t* pixel, uint32_t* maskEntry)
{
    // The fill state lives in locals for the walk: the mask words written on
    // the way could otherwise alias the members and force them back to memory.
    const intptr_t rowStride = m_rowStride, columnStep = m_columnStep, rowWords = m_maskRowWords;
    const uint32_t mark = m_fill.mark;
    const int32_t lastColumn = m_windowColumns - 1, lastRow = m_windowRows - 1;
    int32_t* const stackColumns = m_stackColumns;
    int32_t* const stackRows = m_stackRows;
    const uint8_t** const stackPixels = m_stackPixels;
    uint32_t** const stackMasks = m_stackMasks;
    // The copy already includes the value that the visit to the centre gathered.
    FillState fill = m_fill;
    int32_t depth = 0;
    const auto visit = [&](const uint8_t* q, uint32_t* entry) { return VisitPixel(fill, q, entry); };
    // Records the current position; false when the stack is full.
    const auto push = [&] {
        stackColumns[depth] = column;
        stackRows[depth] = row;
        stackPixels[depth] = pixel;
        stackMasks[depth] = maskEntry;
        // The position is stored before the test, so the last slot is still used. When it fills
        // up, the walk ends and keeps what it has gathered, including the neighbour just visited.
        return ++depth < kStackPositions;
    };
    // The walk's directions as places in the code. A neighbour that passes is
    // entered and the direction kept; a blocked one (marked by its visit) sends
    // the walk to look up again; no candidate turns to the next direction: up,
    // left, down, right, then back to the position the walk came from.
#define TVRK_TRAP_STEP(condition, pixelDelta, wordDelta, dc, dr, passed, blocked, none)                      \
    do {                                                                                                     \
        if (!(condition) || !Open(maskEntry[wordDelta], mark))                                               \
            goto none;                                                                                       \
        if (!visit(pixel + (pixelDelta), maskEntry + (wordDelta)))                                           \
            goto blocked;                                                                                    \
        if (!push())                                                                                         \
            goto done;                                                                                       \
        pixel += (pixelDelta);                                                                               \
        maskEntry += (wordDelta);                                                                            \
        column += (dc);                                                                                      \
        row += (dr);                                                                                         \
        goto passed;                                                                                         \
    } while (false)

    // An extra copy of the start in slot 0. The first step pushes the start again, so coming back
    // to it leaves a depth of 1, and only the next time nothing is left does the depth drop to 0.
    push();
up:
    // A blocked neighbour above is marked now, so looking up again finds no
    // candidate and turns left.
    TVRK_TRAP_STEP(row > 0, -rowStride, -rowWords, 0, -1, up, left, left);
left:
    // The window edge is tested before the mask word is read, here and in the other directions. A
    // blocked neighbour restarts the search, which still ends because each visit marks one more
    // word.
    TVRK_TRAP_STEP(column > 0, -columnStep, -1, -1, 0, left, up, down);
down:
    TVRK_TRAP_STEP(row < lastRow, rowStride, rowWords, 0, 1, down, up, right);
right:
    TVRK_TRAP_STEP(column < lastColumn, columnStep, 1, 1, 0, right, up, back);
back:
    if (--depth == 0)
        goto done;
    column = stackColumns[depth];
    row = stackRows[depth];
    pixel = stackPixels[depth];
    maskEntry = stackMasks[depth];
    // No direction is stored with a position. All four are tried again, and the marks rule out
    // those already taken.
    goto up;
#undef TVRK_TRAP_STEP
// Reached with the walk complete or the stack full. Trap reads the result from the member, so the
// local copy has to be written back on both paths.
done:
    m_fill = fill;
}

/*
 * Holds the editor curve's points together with its byte table, mode and active flag, and turns
 * point presets into appended Bezier points. Rastering and polylines go to shared routines in
 * power form; only rastering hands over the table. Flattening writes the list first and then swaps
 * the fields in place, while loading checks the header, lets the list read the block and swaps
 * back. The protected Append helpers build on the last point in the list, so their order of calls
 * decides the shape.
 */
#include "libs/geometric/CCurveBezier.h"

#include "libs/geometric/CurveRaster.h"
#include "libs/utilities/CSerializer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CCurveBezier::CCurveBezier(CMemoryController* controller) : CCurve(controller) {}

// The base starts empty on the other curve's controller; CopyFrom then brings points, table, mode
// and active flag.
CCurveBezier::CCurveBezier(const CCurveBezier& other) : CCurve(other.GetController())
{
    CopyFrom(other);
}

CCurveBezier::~CCurveBezier() = default;

int32_t CCurveBezier::RasterPoints(CurveSample* out, int32_t capacity, bool positionIsV, const VRect& clip,
                                   float scaleV, float scaleH)
{
    return RasterCurve(*this, CurveForm::kPower, out, capacity, positionIsV, clip, scaleV, scaleH, m_table);
}

int32_t CCurveBezier::GetPolyline(CurveSample* out, int32_t capacity, int32_t steps, const VRect& clip,
                                  float scaleV, float scaleH)
{
    return PolylineCurve(*this, CurveForm::kPower, out, capacity, steps, clip, scaleV, scaleH);
}

void CCurveBezier::SetPreset(int32_t, const CurvePresetParameters&)
{
    Reset();
}

namespace {
constexpr int32_t kListHeader = 12;
constexpr int kFieldsPerPoint = 6;

// The point fields of a flattened list, each rewritten between machine order
// and big-endian (the same swap both ways).
void SwapPointFields(unsigned char* items, int32_t count, bool toBigEndian)
{
    // The serializer holds the address of cursor, so each read or write also moves cursor on by
    // four bytes.
    unsigned char* cursor = items;
    CSerializer serializer(&cursor);
    // The product is taken in 64 bits so that a large count times six cannot overflow.
    for (int64_t i = 0; i < int64_t{count} * kFieldsPerPoint; ++i) {
        int32_t value = 0;
        if (toBigEndian) {
            std::memcpy(&value, cursor, 4);
            serializer.WriteInt32(value);
        } else {
            serializer.ReadInt32(value);
            // ReadInt32 has already stepped past the field, so the value goes back four bytes
            // earlier.
            std::memcpy(cursor - 4, &value, 4);
        }
    }
}

// The count and item size of a flattened list's header.
void ReadListHeader(const void* buffer, int& count, int& itemSize)
{
    unsigned char* cursor = static_cast<unsigned char*>(const_cast<void*>(buffer));
    CSerializer(&cursor).ReadInt32(count).ReadInt32(itemSize);
}
} // namespace

int16_t CCurveBezier::Flatten(void* buffer, int32_t* written) const
{
    const int16_t result = CList::Flatten(buffer, written);
    // Only the buffer is swapped, past the 12-byte list header; the points in memory stay in
    // machine order.
    if (result == 0)
        SwapPointFields(static_cast<unsigned char*>(buffer) + kListHeader, GetCount(), true);
    return result;
}

int16_t CCurveBezier::Unflatten(const void* buffer, int32_t* read)
{
    return Load(buffer, -1, read);
}

int16_t CCurveBezier::Unflatten(const void* buffer, int32_t length, int32_t* read)
{
    return Load(buffer, length, read);
}

// A negative length means unknown. Each refusal frees the storage, so a failed load leaves an
// empty curve rather than the old points.
int16_t CCurveBezier::Load(const void* buffer, int64_t length, int32_t* read)
{
    if (read)
        *read = 0;
    if (length >= 0 && length < kListHeader) {
        FreeStorage();
        return -108;
    }
    int count = 0;
    int itemSize = 0;
    ReadListHeader(buffer, count, itemSize);
    // Checked before the list reads anything, because the field swap relies on six 4-byte fields
    // per item. With an unknown length the header still counts as read.
    if (itemSize != static_cast<int>(sizeof(BezierPoint))) {
        FreeStorage();
        if (read && length < 0)
            *read = kListHeader;
        return -108;
    }
    // With the block's length the list checks its header against it and reserves
    // only the points' bytes.
    const int16_t result = length < 0 ? CList::Unflatten(buffer, read)
                                      : CList::Unflatten(buffer, static_cast<int32_t>(length), read);
    if (result != 0) {
        FreeStorage();
        return result;
    }
    // The list has taken the points as stored, big-endian; they are turned to machine order in
    // place under the lock.
    auto* items = static_cast<unsigned char*>(Lock());
    if (items) {
        SwapPointFields(items, GetCount(), false);
        Unlock();
    }
    return 0;
}

void CCurveBezier::CopyFrom(const CCurveBezier& other)
{
    if (&other == this)
        return;
    CList::operator=(other);
    m_mode = other.m_mode;
    std::memcpy(m_table, other.m_table, sizeof m_table);
    m_active = other.m_active;
}

bool CCurveBezier::IsEqual(const CCurveBezier& other) const
{
    if (&other == this)
        return true;
    // The active flag is left out, so two curves differing only in it compare equal.
    return CList::IsEqual(other) && m_mode == other.m_mode &&
           std::memcmp(m_table, other.m_table, sizeof m_table) == 0;
}

void CCurveBezier::SetTableBytes(const uint8_t* bytes, int32_t count)
{
    if (bytes && count > 0)
        std::memcpy(m_table, bytes, static_cast<size_t>(std::min(count, kTableSize)));
}

bool CCurveBezier::SetMode(int32_t mode)
{
    // A locked list may have its points in use, so the mode stays as it was and the caller is
    // told.
    if (IsLocked())
        return false;
    m_mode = mode;
    return true;
}

// Q out (100, 127) and P out (0, 255) give P the in control (100, 127) and the anchor (50, 191),
// since 127 + 128 / 2 = 191. Only out controls are read, so P's must be set before the call.
void CCurveBezier::SetJoinAnchor(BezierPoint& p, const BezierPoint& q) const
{
    p.inH = q.outH;
    p.inV = q.outV;
    p.h = q.outH + (p.outH - q.outH) / 2;
    p.v = q.outV + (p.outV - q.outV) / 2;
}

void CCurveBezier::AppendJoined(int32_t outH, int32_t outV)
{
    BezierPoint point{0, 0, 0, 0, outH, outV};
    BezierPoint previous{};
    // On an empty curve the previous point stays all zero, so the new one is joined to (0, 0).
    if (GetCount() > 0)
        GetItem(GetCount() - 1, &previous);
    SetJoinAnchor(point, previous);
    AppendPoint(point);
}

// Shapes 1 and 2 keep one value throughout, 3 rises from 0 to 100 and 4 falls from 100 to 0. The
// third point sits where SetJoinAnchor would put it, at 191 between 127 and 255; the last two are
// pinned at 255 while their out controls run on to 382. Other presets append nothing.
void CCurveBezier::AppendToneShape(int32_t preset)
{
    if (preset == 1 || preset == 2) {
        const int32_t h = preset == 1 ? 0 : 100;
        AppendPoint({h, 0, h, 0, h, 0});
        AppendPoint({h, 0, h, 0, h, 127});
        AppendPoint({h, 191, h, 127, h, 255});
        AppendPoint({h, 255, h, 255, h, 382});
        AppendPoint({h, 255, h, 382, h, 382});
    } else if (preset == 3) {
        AppendPoint({0, 0, 0, 0, 0, 0});
        AppendPoint({0, 0, 0, 0, 100, 127});
        AppendPoint({100, 191, 100, 127, 100, 255});
        AppendPoint({100, 255, 100, 255, 100, 382});
        AppendPoint({100, 255, 100, 382, 100, 382});
    } else if (preset == 4) {
        AppendPoint({100, 0, 100, 0, 100, 0});
        AppendPoint({100, 0, 100, 0, 100, 127});
        AppendPoint({50, 191, 100, 127, 0, 255});
        AppendPoint({0, 255, 0, 255, 0, 382});
        AppendPoint({0, 255, 0, 382, 0, 382});
    }
}

void CCurveBezier::AppendFromTable(const int32_t* offsets, int offsetCount)
{
    // Only entries 0 to 255 become points; the 257th is not used.
    for (int o = 0; o < offsetCount; ++o)
        for (int32_t i = 0; i < 256; ++i) {
            // The table runs opposite to the value: entry 0 gives 100, 255 gives 0 and 128 gives
            // 100 - round(50.2) = 50.
            const int32_t value = 100 - static_cast<int32_t>(std::round(m_table[i] * 100.0 / 255.0));
            AppendCorner(value, i + offsets[o]);
        }
}

// With lightRules false and p1..p4 = 50, 200, 30, 220, the out controls go 100 at 0, 29 and 30,
// then 0 at 50, 51, 199 and 200, then 100 at 220. The curve must be empty on entry, as the corner
// at position 0 opens the chain.
void CCurveBezier::AppendRange(const CurvePresetParameters& parameters, bool lightRules)
{
    const int32_t p1 = parameters.p1;
    const int32_t p2 = parameters.p2;
    const int32_t p3 = parameters.p3;
    const int32_t p4 = parameters.p4;
    // The curve opens at 0 instead of 100 when the range begins at the very start, or under
    // lightRules when the outer edge p3 does.
    const int32_t f = (p1 < 1 || (lightRules && p3 < 1)) ? 0 : 100;
    AppendCorner(f, 0);
    if (lightRules || p3 > 0) {
        AppendJoined(f, p3 - 1);
        AppendJoined(f, p3);
    }
    if (lightRules || p1 > 0) {
        AppendJoined(0, p1);
        AppendJoined(0, p1 + 1);
    }
    // A range whose end lies before its start is carried one turn on: p1 = 200 and p2 = 20 give
    // 275.
    const int32_t q = p2 < p1 ? p2 + 255 : p2;
    // When the range reaches the end, at 254 or more without lightRules or at exactly 255 with
    // them, the closing edge is skipped and the value stays 0.
    if (lightRules ? q != 255 : q < 254) {
        AppendJoined(0, q - 1);
        AppendJoined(0, q);
        if (!lightRules || p4 < 255)
            AppendJoined(100, p4);
        else
            AppendJoined(0, p4);
    }
    // Both closing points keep the value of the last out control, so the curve runs on level past
    // 255.
    BezierPoint last{};
    GetItem(GetCount() - 1, &last);
    const int32_t h = last.outH;
    const int32_t v = last.outV;
    AppendPoint({h, v, h, v, h, 382});
    AppendPoint({h, 255, h, v, h, 382});
}

void CCurveBezier::ApplyRangeFamily(int32_t preset, const CurvePresetParameters& parameters, bool lightRules)
{
    // The reset comes before the choice, so an unknown preset leaves an empty curve.
    Reset();
    if (preset >= 1 && preset <= 4) {
        AppendToneShape(preset);
    } else if (preset == 5) {
        AppendRange(parameters, lightRules);
    } else if (preset == 6) {
        const int32_t offset = 0;
        AppendFromTable(&offset, 1);
    }
}

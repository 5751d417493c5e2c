/*
 * Keeps one ink's settings, colour ramp and owned filters together and turns them into a byte
 * record and back. Filters are made through the class table, looked up by type tag, and pass
 * through Append, which hands their ownership to the list. The list holds bare pointers, so
 * DeleteFilters frees the objects before it empties the list. Flatten and ReadRecord must agree
 * field by field, and the enabled flag is mirrored in a mark bit.
 */
#include "framework/separation/CSeparationItem.h"

#include "framework/cms/CRampModeScope.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorRamp.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/SepFilterFactory.h"
#include "framework/separation/SeparationStream.h"
#include "libs/utilities/CSerializer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kEnabledMark = 2;
// Zero bytes between the marks and the filter count. The other fixed fields take 4 + 1 + 4 + 4 +
// 1504 + 2 + 1 + 1 + 4 + 4 = 1529 bytes, which leaves 33 of the 2576 in kRecordSize for the name.
// A change to one width has to be balanced here or in kRecordSize.
constexpr int32_t kReserved = 1014;
// Two-colour interpolation of the ramp builder.
constexpr int16_t kItemRampMode = 2;

// Ramp entry 255 of each colour type (types 0..6).
constexpr uint8_t kBaseColors[7][4] = {
    {255, 255, 255, 0},   // RGB
    {0, 0, 255, 0},       // HSB
    {255, 255, 255, 255}, // CMYK (255 minus the ink)
    {255, 128, 128, 0},   // Lab
    {255, 0, 0, 0},       // grey
    {0, 0, 255, 0},       // HSL
    {0, 0, 0, 0},         // XYZ
};

} // namespace

CSeparationItem::CSeparationItem(CMemoryController* controller, CSeparation* owner)
    : CList(controller, static_cast<int32_t>(sizeof(CSeparationFilter*))), m_owner(owner)
{
    // m_enabled starts true, so the mark is set here to agree with it.
    SetMarks(kEnabledMark);
    const uint8_t red[4] = {255, 0, 0, 0};
    SetColor(red, 0);
}

// The serial is not taken over, so its default initialiser draws a new one. The list base starts
// empty and the body fills it with copies, since shared pointers would be deleted by both items. A
// filter that cannot be copied is left out.
CSeparationItem::CSeparationItem(const CSeparationItem& other, CSeparation* owner)
    : CList(other.GetController(), static_cast<int32_t>(sizeof(CSeparationFilter*))), CMarker(other),
      m_owner(owner), m_display(other.m_display), m_enabled(other.m_enabled), m_name(other.m_name),
      m_opacity(other.m_opacity), m_contrast(other.m_contrast), m_plainInk(other.m_plainInk),
      m_colorType(other.m_colorType), m_automatic(other.m_automatic)
{
    std::memcpy(m_colorBlock, other.m_colorBlock, sizeof m_colorBlock);
    for (int32_t i = 0; i < other.GetCount(); ++i)
        AddFilterCopy(other.GetFilter(i));
}

CSeparationItem::~CSeparationItem()
{
    DeleteFilters();
}

void CSeparationItem::GetColor(uint8_t out[4]) const
{
    std::memcpy(out, m_colorBlock, 4);
}

void CSeparationItem::GetColorRGB(uint8_t out[4]) const
{
    std::memcpy(out, m_colorBlock, 4);
    if (m_colorType != 0)
        StConvertColor8(out, ColorConversionArgs(m_colorType, 0));
}

void CSeparationItem::SetColor(const uint8_t color[4], int16_t type)
{
    std::memcpy(m_colorBlock, color, 4);
    // A type outside 0..6 has no row in the table, so entry 255 then keeps its former bytes. Both
    // end entries must be in place before the ramp is built between them.
    if (type >= 0 && type <= 6)
        std::memcpy(m_colorBlock + 4 * (kRampEntries - 1), kBaseColors[type], 4);
    uint8_t* marks = m_colorBlock + kRampMarksOffset;
    InitRampMarks(marks, kRampEntries);
    {
        // The inner block ends the scope object right after the build, so the changed ramp mode
        // lasts no longer than this one call.
        const CRampModeScope twoColors(kItemRampMode);
        BuildColorRamp(m_colorBlock, marks, kRampEntries, type);
    }
    m_colorType = type;
}

void CSeparationItem::SetColorData(const uint8_t block[kColorBlockSize], int16_t type)
{
    std::memcpy(m_colorBlock, block, sizeof m_colorBlock);
    m_colorType = type;
}

void CSeparationItem::CopyName(char* dst, int32_t size) const
{
    CopySepName(m_name, dst, size);
}

void CSeparationItem::SetName(const char* text)
{
    m_name = CutSepName(text ? text : "");
}

int32_t CSeparationItem::GetOpacityLevel(bool rounded) const
{
    const int32_t percent = std::clamp(m_opacity, 0, 100);
    // Adding 50 before the division by 100 rounds to the nearest level: 50 % is 12750 / 100 = 127
    // truncated and 12800 / 100 = 128 rounded. The clamp above keeps the result within 0..255.
    return (percent * 255 + (rounded ? 50 : 0)) / 100;
}

void CSeparationItem::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled)
        AddMarks(kEnabledMark);
    else
        RemoveMarks(kEnabledMark);
}

CSeparationFilter* CSeparationItem::GetFilter(int32_t index) const
{
    CSeparationFilter* filter = nullptr;
    if (!GetItem(index, &filter))
        return nullptr;
    return filter;
}

// The unique_ptr lets go only after the list has taken the pointer. On a refusal it still owns the
// filter and deletes it on return, so the caller never has to clean up.
CSeparationFilter* CSeparationItem::Append(std::unique_ptr<CSeparationFilter> filter)
{
    if (!filter)
        return nullptr;
    CSeparationFilter* raw = filter.get();
    if (AddItems(&raw, 1) < 0)
        return nullptr;
    return filter.release();
}

CSeparationFilter* CSeparationItem::AddNewFilter(uint32_t typeTag)
{
    const SepFilterClass* c = FindSepFilterClass(typeTag);
    if (!c || !c->makeNew)
        return nullptr;
    try {
        // The new filter gets this item as its owner; running out of memory is reported as null,
        // like an unknown tag.
        return Append(c->makeNew(GetController(), this));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CSeparationFilter* CSeparationItem::AddFilterCopy(const CSeparationFilter* filter)
{
    if (!filter)
        return nullptr;
    const SepFilterClass* c = FindSepFilterClass(filter->GetFilterType());
    if (!c || !c->makeCopy)
        return nullptr;
    try {
        return Append(c->makeCopy(*filter, this));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CSeparationItem::RemoveFilter(CSeparationFilter* filter)
{
    if (filter)
        RemoveItem(&filter);
}

// The objects go first, while the list can still name them; Reset then drops the stale pointers,
// so the item can be filled again, as ReadRecord does.
void CSeparationItem::DeleteFilters()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        delete GetFilter(i);
    Reset();
}

int32_t CSeparationItem::GetFlattenedSize() const
{
    int32_t size = kRecordSize;
    // The 8 bytes are the tag and the size written ahead of each filter: one filter with a
    // 100-byte record gives 2576 + 8 + 100 = 2684.
    for (int32_t i = 0; i < GetCount(); ++i)
        size += GetFilter(i)->GetStreamSize() + 8;
    return size;
}

int16_t CSeparationItem::Flatten(void* buffer) const
{
    return Flatten(buffer, nullptr);
}

// The buffer must hold GetFlattenedSize() bytes. The serializer works on the address of cursor, so
// its writes and the filters' own writes continue one another in the same buffer. The first filter
// error ends the loop, and written then still counts that filter's announced size.
int16_t CSeparationItem::Flatten(void* buffer, int32_t* written) const
{
    auto* start = static_cast<unsigned char*>(buffer);
    unsigned char* cursor = start;
    CSerializer out(&cursor);
    out.WriteInt32(kVersion).WriteUInt8(m_enabled ? 1 : 0);
    WriteSepName(out, m_name);
    out.WriteInt32(m_opacity).WriteInt32(m_contrast);
    out.WriteBytes(m_colorBlock, kColorBlockSize);
    out.WriteInt16(m_colorType).WriteUInt8(m_plainInk ? 1 : 0).WriteUInt8(m_automatic ? 1 : 0);
    out.WriteInt32(GetMarks());
    WriteSepZeros(out, kReserved);
    out.WriteInt32(GetCount());
    int16_t code = 0;
    for (int32_t i = 0; i < GetCount() && code == 0; ++i) {
        const CSeparationFilter* filter = GetFilter(i);
        const int32_t size = filter->GetStreamSize();
        out.WriteUInt32(filter->GetFilterType()).WriteInt32(size);
        int32_t filterWritten = 0;
        code = filter->WriteToStream(cursor, &filterWritten);
        // The step is the size announced in front of the filter, because the reader finds the next
        // tag by that number.
        cursor += size;
    }
    if (written)
        *written = static_cast<int32_t>(cursor - start);
    return code;
}

int16_t CSeparationItem::Unflatten(const void*)
{
    return kSepStreamRefused;
}

int16_t CSeparationItem::Unflatten(const void*, int32_t* read)
{
    if (read)
        *read = 0;
    return kSepStreamRefused;
}

int16_t CSeparationItem::Unflatten(const void* buffer, int32_t length, int32_t* read)
{
    return ReadRecord(static_cast<const uint8_t*>(buffer), length, read, false);
}

int16_t CSeparationItem::UnflattenSnapshot(const void* buffer, int32_t length, int32_t* read)
{
    return ReadRecord(static_cast<const uint8_t*>(buffer), length, read, true);
}

// Works in two stages. The fixed part is read into locals and checked, so a refusal there leaves
// the item untouched; only then are settings and filters replaced. A failure among the filters
// comes too late for that: the new settings and the filters already appended stay. read follows
// the progress, being updated after the version, after the fixed part and after each filter body.
int16_t CSeparationItem::ReadRecord(const uint8_t* buffer, int32_t length, int32_t* read, bool snapshot)
{
    if (read)
        *read = 0;
    auto in = SepStreamReader(buffer, length, "separation item");
    const auto consumed = [&] {
        if (read)
            *read = static_cast<int32_t>(in.Position());
    };
    return SepCatchStreamErrors([&]() -> int16_t {
        const int32_t version = in.S32();
        consumed();
        if (version != 1 && version != 0x10000 && version != 0x20000 && version != kVersion)
            return RefuseSepVersion("separation item", version);
        // The fixed fields and the filter count are checked before anything
        // changes.
        if (in.Remaining() < static_cast<uint64_t>(kRecordSize - 4))
            return kSepStreamRefused;
        const bool enabled = in.U8() != 0;
        std::string name = ReadSepName(in, version < kVersion);
        const int32_t opacity = in.S32();
        const int32_t contrast = in.S32();
        const uint8_t* block = in.Take(kColorBlockSize);
        const int16_t type = in.S16();
        const bool plainInk = in.U8() != 0;
        const bool automatic = in.U8() != 0;
        const int32_t marks = in.S32();
        in.Skip(kReserved);
        const int32_t count = in.S32();
        // Each filter needs at least 8 bytes for its tag and size, so 20 remaining bytes allow a
        // count of 2 at most. Dividing the remainder instead of multiplying the count avoids an
        // overflow.
        if (count < 0 || static_cast<uint64_t>(count) > in.Remaining() / 8)
            return kSepStreamRefused;

        m_enabled = enabled;
        if (enabled)
            SetMarks(kEnabledMark);
        m_name = std::move(name);
        m_opacity = opacity;
        m_contrast = contrast;
        std::memcpy(m_colorBlock, block, kColorBlockSize);
        m_colorType = type;
        m_plainInk = plainInk;
        // Only this version restores them: a later record leaves the item not
        // automatic and its marks as the enabled flag set them. An undo snapshot
        // is this item as it was, so it takes them from its own current record.
        if (version == 0x20000 || (snapshot && version == kVersion)) {
            m_automatic = automatic;
            SetMarks(marks);
        }
        // The former filters are dropped only now, when the fixed part and the count have passed.
        DeleteFilters();
        consumed();

        for (int32_t i = 0; i < count; ++i) {
            const uint32_t tag = in.U32();
            const int32_t size = in.S32();
            if (size < 0 || static_cast<uint64_t>(size) > in.Remaining())
                return kSepStreamRefused;
            // The whole body is taken before the tag is looked up, so a filter of an unknown class
            // is stepped over and the next one starts in the right place, however much of its body
            // a filter reads.
            const uint8_t* body = in.Take(static_cast<uint64_t>(size));
            consumed();
            const SepFilterClass* c = FindSepFilterClass(tag);
            if (!c || !c->makeForReading)
                continue;
            std::unique_ptr<CSeparationFilter> filter;
            try {
                filter = c->makeForReading(GetController(), this);
            } catch (const std::bad_alloc&) {
                continue;
            }
            int32_t filterRead = 0;
            const int16_t code = filter->ReadFromStream(body, size, &filterRead);
            // The unique_ptr deletes the filter that failed; it was never appended.
            if (code != 0)
                return code;
            // The mark is brought into line with the enabled state the filter has just read.
            if (filter->IsEnabled())
                filter->AddMarks(kEnabledMark);
            else
                filter->RemoveMarks(kEnabledMark);
            Append(std::move(filter));
        }
        return 0;
    });
}

/*
 * Keeps an owning list of panel pointers with the shared size, resolution, rate and rule line. New
 * panels pass through Append, which either stores them or deletes them, and they leave through
 * RemovePanel or DeleteAllPanels. Size, resolution and rate setters can first carry the change
 * into each panel and then record the new value. Flattening writes a fixed header and the panels
 * one after another; loading replaces the list and moves on by the bytes each record took.
 */
#include "libs/geometric/CDrapescopeData.h"

#include "libs/utilities/CSerializer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace {
constexpr int32_t kListVersion = 0x00010000;
constexpr int32_t kListHeader = 1032;
} // namespace

CDrapescopeData::CDrapescopeData(CMemoryController* controller, int32_t sizeX, int32_t sizeY,
                                 double resolution)
    : CList(controller, static_cast<int32_t>(sizeof(CDrapescopePanel*)))
{
    CDrapescopeData::Init(sizeX, sizeY, resolution);
}

CDrapescopeData::~CDrapescopeData()
{
    // The list items are plain pointers, so the panels must be deleted before the base lets go of
    // its storage.
    CDrapescopeData::DeleteAllPanels();
}

// Sets only the shared values; panels already in the list are not touched.
int16_t CDrapescopeData::Init(int32_t sizeX, int32_t sizeY, double resolution)
{
    m_sizeX = sizeX;
    m_sizeY = sizeY;
    m_resolution = resolution;
    m_rate = 1.0;
    m_ruleStart = {0, 0};
    m_ruleEnd = {0, 0};
    return 0;
}

CDrapescopePanel* CDrapescopeData::GetPanel(int32_t index) const
{
    CDrapescopePanel* panel = nullptr;
    // Null when the list has no item at this index.
    return GetItem(index, &panel) ? panel : nullptr;
}

void CDrapescopeData::DeleteAllPanels()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        delete GetPanel(i);
    Reset();
}

void CDrapescopeData::RemoveAllPanels()
{
    DeleteAllPanels();
}

// Takes ownership at once: if the list cannot store the pointer, the panel is deleted and the
// caller gets null.
CDrapescopePanel* CDrapescopeData::Append(CDrapescopePanel* panel)
{
    if (AddItems(&panel, 1) < 0) {
        delete panel;
        return nullptr;
    }
    return panel;
}

CDrapescopePanel* CDrapescopeData::AddPanel(const CDrapescopePanel* source)
{
    // A copied panel is added without applying the current rate; a fresh one gets it below.
    if (source)
        return Append(new CDrapescopePanel(*source, this));
    auto* panel = new CDrapescopePanel(GetController(), m_resolution, this);
    panel->ApplyRate(m_resolution, m_rate);
    return Append(panel);
}

CDrapescopePanel* CDrapescopeData::AddPanelWithModelGrid(const CFGridSelection& grid)
{
    auto* panel = new CDrapescopePanel(GetController(), m_resolution, this, grid);
    panel->ApplyRate(m_resolution, m_rate);
    return Append(panel);
}

CDrapescopePanel* CDrapescopeData::AddPanelWithRect(const VRect& rect)
{
    auto* panel = new CDrapescopePanel(GetController(), m_resolution, this, rect);
    // Unlike the other new panels, one made from a rectangle gets only its texture scaled by the
    // rate.
    panel->ScaleTexture(m_rate);
    return Append(panel);
}

void CDrapescopeData::RemovePanel(CDrapescopePanel* panel)
{
    if (!panel)
        return;
    // Compares pointers only, so a panel that is not in this list is neither removed nor deleted.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (GetPanel(i) == panel) {
            RemoveItems(i, 1);
            delete panel;
            return;
        }
}

void CDrapescopeData::SetPanelsState(int16_t state)
{
    for (int32_t i = 0; i < GetCount(); ++i)
        GetPanel(i)->SetState(state);
}

double CDrapescopeData::GetResolution() const
{
    return m_resolution;
}

void CDrapescopeData::SetResolution(double resolution, bool rescale)
{
    // The ratio needs the old resolution, so the new one is stored after the loop: going from 300
    // to 150 scales each model grid by 0.5. An old value of 0 has no ratio and skips the rescale.
    if (rescale && m_resolution != 0)
        for (int32_t i = 0; i < GetCount(); ++i)
            GetPanel(i)->GetModelGrid().ScaleUniform(resolution / m_resolution);
    m_resolution = resolution;
}

int32_t CDrapescopeData::GetSizeX() const
{
    return m_sizeX;
}

int32_t CDrapescopeData::GetSizeY() const
{
    return m_sizeY;
}

void CDrapescopeData::SetSize(int32_t sizeX, int32_t sizeY, bool rescale)
{
    // Each axis has its own ratio, taken in double: 200 x 100 to 400 x 50 scales by 2 and 0.5. A
    // zero old size on either axis skips both.
    if (rescale && m_sizeX != 0 && m_sizeY != 0)
        for (int32_t i = 0; i < GetCount(); ++i)
            GetPanel(i)->GetModelGrid().Scale(static_cast<double>(sizeX) / m_sizeX,
                                              static_cast<double>(sizeY) / m_sizeY);
    m_sizeX = sizeX;
    m_sizeY = sizeY;
}

// The panel with the smallest limit decides: limits 2.5 and 1.5 give 1.5. The first panel seeds
// the minimum, and an empty list or a minimum of 0 gives 1.0.
double CDrapescopeData::GetMaxRate() const
{
    double rate = 0;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const double r = GetPanel(i)->GetMaxRate(m_resolution);
        rate = i == 0 ? r : std::min(rate, r);
    }
    return rate == 0 ? 1.0 : rate;
}

double CDrapescopeData::GetRate() const
{
    return m_rate;
}

void CDrapescopeData::SetRate(double rate, bool rescale)
{
    if (rescale)
        for (int32_t i = 0; i < GetCount(); ++i)
            GetPanel(i)->ApplyRate(m_resolution, rate);
    m_rate = rate;
}

bool CDrapescopeData::GetRule(Point32& start, Point32& end) const
{
    // A rule needs extent on both axes. A level or upright line, like the zero points set by Init,
    // counts as none, and the outputs keep their values.
    if (m_ruleStart.v == m_ruleEnd.v || m_ruleStart.h == m_ruleEnd.h)
        return false;
    start = m_ruleStart;
    end = m_ruleEnd;
    return true;
}

void CDrapescopeData::SetRule(const Point32& start, const Point32& end)
{
    m_ruleStart = start;
    m_ruleEnd = end;
}

void CDrapescopeData::OffsetPanels(int32_t dh, int32_t dv)
{
    for (int32_t i = 0; i < GetCount(); ++i)
        GetPanel(i)->OffsetModel(static_cast<float>(dh), static_cast<float>(dv));
}

int32_t CDrapescopeData::GetFlatSize() const
{
    // The 1032 header bytes are the version (4), the zeroed area (1024) and the count (4). The sum
    // is kept in 64 bits and capped at the largest 32-bit value.
    int64_t size = kListHeader;
    for (int32_t i = 0; i < GetCount(); ++i)
        size += GetPanel(i)->GetFlatSize();
    return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

int32_t CDrapescopeData::GetFlattenedSize() const
{
    return GetFlatSize();
}

// The buffer must hold GetFlatSize() bytes, as no length is passed in to check against.
int16_t CDrapescopeData::Flatten(void* buffer, int32_t* written) const
{
    auto* start = static_cast<unsigned char*>(buffer);
    unsigned char* cursor = start;
    CSerializer s(&cursor);
    s.WriteInt32(kListVersion);
    // WriteInt32 has moved the shared cursor past the version, so this clears the area that Skip
    // then steps over.
    std::memset(cursor, 0, 1024);
    s.Skip(1024).WriteInt32(GetCount());
    int16_t status = 0;
    for (int32_t i = 0; i < GetCount() && status == 0; ++i) {
        const CDrapescopePanel* panel = GetPanel(i);
        status = panel->Flatten(cursor);
        // The cursor moves even when the panel failed, so written then includes that panel's full
        // size.
        cursor += panel->GetFlatSize();
    }
    if (written)
        *written = static_cast<int32_t>(cursor - start);
    return status;
}

int16_t CDrapescopeData::Unflatten(const void* /*buffer*/, int32_t* read)
{
    if (read)
        *read = 0;
    // Refused, because each panel record is read against the bytes left, which needs the block's
    // length.
    return -50;
}

int16_t CDrapescopeData::Unflatten(const void* buffer, int32_t length, int32_t* read)
{
    const auto* start = static_cast<const unsigned char*>(buffer);
    if (read)
        *read = 0;
    if (length < 4)
        return -108;
    unsigned char* cursor = const_cast<unsigned char*>(start);
    CSerializer s(&cursor);
    int version = 0;
    s.ReadInt32(version);
    // Another version is not an error: the result is 0 with nothing read, and the present panels
    // stay.
    if (version != kListVersion)
        return 0;
    if (length < kListHeader)
        return -108;
    // Reached only after the header length is checked, so a block refused above leaves the old
    // panels in place.
    DeleteAllPanels();
    int count = 0;
    s.Skip(1024).ReadInt32(count);
    int16_t status = 0;
    bool oldBlock = false;
    for (int32_t i = 0; i < count && status == 0; ++i) {
        auto panel = std::make_unique<CDrapescopePanel>(GetController(), m_resolution, this);
        // Each record may use only the bytes not yet taken by the header and the records before
        // it.
        const auto left = static_cast<int32_t>(length - (cursor - start));
        // The cursor moves by what the record took (older records are shorter
        // than the size a panel reports once loaded).
        int32_t size = 0;
        status = panel->Unflatten(cursor, left, &size);
        // An old record whose embedded block was dropped is read in full: the panel
        // and those behind it are kept, and the status still tells of the block.
        if (status == CDrapescopePanel::kOldRecordBlock) {
            oldBlock = true;
            status = 0;
        }
        // The failed panel is freed by its unique_ptr; those loaded before it stay, and read stops
        // at the start of the failed record.
        if (status != 0)
            break;
        cursor += size;
        Append(panel.release());
    }
    if (read)
        *read = static_cast<int32_t>(cursor - start);
    // A real failure outranks the old-block status, which is returned only when all records were
    // read.
    return status == 0 && oldBlock ? CDrapescopePanel::kOldRecordBlock : status;
}

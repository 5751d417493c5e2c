/*
 * Keeps a sortable list of pointers to colorations the set owns, along with a name, a folder and
 * two flags. Colorations enter through NewColoration and AddCopy and are freed by Delete and
 * DeleteAll. Construction from another set, assignment and += copy through AddCopy, so each set
 * gets objects of its own. Searches walk the list by index from the place StartAfter gives. The
 * flattened header holds the version, name and stored flag, but none of the colorations.
 */
#include "framework/colorfilters/CColorations.h"

#include "framework/cms/FourCharCode.h"
#include "framework/colorfilters/ColorationFolder.h"
#include "framework/filters/BoundedText.h"
#include "libs/utilities/CSerializer.h"

#include <cstring>
#include <memory>

namespace {

// The list's elements are bare pointers: removing one drops the pointer, and freeing the object is
// left to this class.
constexpr int32_t kPointerSize = static_cast<int32_t>(sizeof(CColoration*));

// One shared bit is enough: filter 6 passes flags 2 but not flags 1. The equality test is what
// lets filter 0 match flags 0, as 0 & 0 gives no bit.
bool PassesFilter(const CColoration& coloration, int32_t filter)
{
    return filter == -1 || coloration.GetFlags() == filter || (coloration.GetFlags() & filter) != 0;
}

// The view points into buffer, so the buffer must outlive it, and two names held at once need two
// buffers.
std::string_view NameOf(const CColoration& coloration, unsigned char buffer[33])
{
    coloration.GetName(buffer);
    return ReadPrefixedText(buffer, 33);
}

} // namespace

CColorations::CColorations(CMemoryController* allocator, const NPath& folder)
    : CSortableList(allocator, kPointerSize)
{
    Init(folder);
}

CColorations::CColorations(const CColorations& source, bool copyColorations, int32_t flagsFilter)
    : CSortableList(source.GetController(), kPointerSize)
{
    Init(source.m_folder);
    CopyFrom(source, copyColorations, flagsFilter);
}

CColorations::~CColorations()
{
    DeleteAll();
}

// Null for an index outside the list, which is why the loops here check each result.
CColoration* CColorations::GetColorationAt(int32_t index) const
{
    CColoration* coloration = nullptr;
    return GetItem(index, &coloration) ? coloration : nullptr;
}

int32_t CColorations::GetFlattenedSize() const
{
    return kHeaderSize;
}

int16_t CColorations::FlattenTo(uint8_t* buffer, int32_t& length) const
{
    std::memset(buffer, 0, kHeaderSize);
    unsigned char* cursor = buffer;
    // 4 + 33 + 1 = 38 bytes are written, which puts the flag at offset 37, where UnflattenFrom
    // reads it. The other 990 stay zero.
    CSerializer(&cursor).WriteInt32(kVersion).WriteBytes(m_name, sizeof m_name).WriteUInt8(m_flagToStore);
    length = kHeaderSize;
    return 0;
}

int16_t CColorations::UnflattenFrom(const uint8_t* buffer, size_t available, int32_t& length)
{
    length = 0;
    if (buffer == nullptr || available < 4)
        return -1;
    // The highest byte comes first: 00 01 00 00 reads as 0x10000.
    const int32_t version = static_cast<int32_t>((uint32_t(buffer[0]) << 24) | (uint32_t(buffer[1]) << 16) |
                                                 (uint32_t(buffer[2]) << 8) | uint32_t(buffer[3]));
    if (version == 0 || version == kVersion) {
        if (available < static_cast<size_t>(kHeaderSize))
            return -1;
        m_version = kVersion;
        StorePrefixedText(m_name, sizeof m_name, kNameLength, ReadPrefixedText(buffer + 4, 33));
        m_flag = buffer[37];
        length = kHeaderSize;
    } else {
        m_version = version;
        length = 4;
    }
    m_flagToStore = m_flag;
    return 0;
}

// Letter case doesn't count here, though it does in FindByName. A missing coloration compares as
// equal.
int32_t CColorations::Compare(int32_t i, int32_t j)
{
    const CColoration* a = GetColorationAt(i);
    const CColoration* b = GetColorationAt(j);
    if (a == nullptr || b == nullptr)
        return 0;
    unsigned char na[33], nb[33];
    const std::string_view x = NameOf(*a, na);
    const std::string_view y = NameOf(*b, nb);
    auto upper = [](unsigned char c) {
        return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
    };
    for (size_t k = 0;; ++k) {
        // A name that has ended supplies 0, so the shorter one sorts first: "Red" against "Red 2"
        // meets 0 and a space at index 3 and gives -1.
        const unsigned char cx = k < x.size() ? upper(static_cast<unsigned char>(x[k])) : 0;
        const unsigned char cy = k < y.size() ? upper(static_cast<unsigned char>(y[k])) : 0;
        if (cx != cy)
            return cx < cy ? -1 : 1;
        if (cx == 0)
            return 0;
    }
}

uint32_t CColorations::GetType() const
{
    return FourCharCode("Cols");
}

CColorations& CColorations::operator=(const CColorations& other)
{
    // Without this test, assigning a set to itself would delete the colorations it is about to
    // copy.
    if (this != &other) {
        DeleteAll();
        CopyFrom(other, true, -1);
    }
    return *this;
}

CColorations& CColorations::operator+=(const CColorations& other)
{
    AppendCopies(other);
    return *this;
}

bool CColorations::IsEqual(const CColorations& other) const
{
    return this == &other || IsEqualTo(other);
}

std::string CColorations::GetFolder() const
{
    return m_folder.GetBytesWithBOM();
}

void CColorations::SetItemsMarkMode(int32_t mode)
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (CColoration* coloration = GetColorationAt(i))
            coloration->SetItemsMarkMode(mode);
}

void CColorations::GetName(unsigned char name[33]) const
{
    std::memcpy(name, m_name, sizeof m_name);
}

void CColorations::SetName(const unsigned char* name)
{
    StorePrefixedText(m_name, sizeof m_name, kNameLength, PrefixedView(name));
}

uint8_t CColorations::GetFlag() const
{
    return m_flag;
}

void CColorations::SetFlag(uint8_t value)
{
    m_flag = value;
    m_flagToStore = value;
}

// Changes what FlattenTo writes while GetFlag goes on returning the current flag.
void CColorations::SetFlagToStore(uint8_t value)
{
    m_flagToStore = value;
}

CColoration* CColorations::NewColoration(int16_t profileColorSpace, const char* profileName)
{
    auto coloration =
        std::make_unique<CColoration>(GetController(), this, profileColorSpace, profileName, m_folder);
    CColoration* pointer = coloration.get();
    // Until the list has taken the pointer the unique_ptr owns the object and frees it if adding
    // fails. After release the set owns it, and the caller must free it only through Delete.
    if (AddItems(&pointer, 1) < 0)
        return nullptr;
    return coloration.release();
}

CColoration* CColorations::AddCopy(const CColoration* source)
{
    if (source == nullptr)
        return nullptr;
    auto coloration = std::make_unique<CColoration>(*source, this);
    CColoration* pointer = coloration.get();
    if (AddItems(&pointer, 1) < 0)
        return nullptr;
    return coloration.release();
}

// A coloration that isn't in this set is left alone and not freed. The pointer leaves the list
// before the object is deleted, so the list never holds a dead one.
void CColorations::Delete(CColoration* coloration)
{
    const int32_t index = coloration == nullptr ? -1 : IndexOf(&coloration);
    if (index < 0)
        return;
    RemoveItems(index, 1);
    delete coloration;
}

void CColorations::Clear()
{
    DeleteAll();
}

// An after at index 2 gives 3. A loop that deletes as it goes must fetch the next coloration
// first, since one already removed is no longer found and the scan begins again at 0.
int32_t CColorations::StartAfter(const CColoration* after) const
{
    if (after == nullptr)
        return 0;
    const int32_t index = IndexOf(&after);
    return index < 0 ? 0 : index + 1;
}

CColoration* CColorations::FindNext(const CColoration* after, int32_t flagsFilter) const
{
    for (int32_t i = StartAfter(after); i < GetCount(); ++i)
        if (CColoration* coloration = GetColorationAt(i);
            coloration != nullptr && PassesFilter(*coloration, flagsFilter))
            return coloration;
    return nullptr;
}

// Names must match byte for byte. Passing the last hit as after finds the next coloration of the
// same name.
CColoration* CColorations::FindByName(const unsigned char* name, const CColoration* after) const
{
    const std::string_view wanted = PrefixedView(name);
    for (int32_t i = StartAfter(after); i < GetCount(); ++i) {
        CColoration* coloration = GetColorationAt(i);
        unsigned char buffer[33];
        if (coloration != nullptr && NameOf(*coloration, buffer) == wanted)
            return coloration;
    }
    return nullptr;
}

// Called from the constructors, where a virtual call runs this class's version even when a derived
// class overrides it.
void CColorations::Init(const NPath& folder)
{
    std::memset(m_name, 0, sizeof m_name);
    m_flag = m_flagToStore = 0;
    m_folder = ColorationFolder(folder);
    m_version = kVersion;
}

// The list stays unchanged while the objects are freed, so the indexes hold; the pointers are then
// removed in one go.
void CColorations::DeleteAll()
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        delete GetColorationAt(i);
    RemoveItems(0, count);
}

// Adds to the colorations already present, so operator= empties the set first. m_version is not
// copied.
void CColorations::CopyFrom(const CColorations& source, bool copyColorations, int32_t flagsFilter)
{
    std::memcpy(m_name, source.m_name, sizeof m_name);
    m_flag = source.m_flag;
    m_flagToStore = source.m_flagToStore;
    m_folder = source.m_folder;
    if (!copyColorations)
        return;
    for (int32_t i = 0; i < source.GetCount(); ++i)
        if (const CColoration* coloration = source.GetColorationAt(i);
            coloration != nullptr && PassesFilter(*coloration, flagsFilter))
            AddCopy(coloration);
}

void CColorations::AppendCopies(const CColorations& other)
{
    // Each AddCopy lengthens this list. With the count fixed beforehand, a set of 3 added to
    // itself ends at 6; testing GetCount() each time would never finish.
    const int32_t count = other.GetCount(); // other may be this set
    for (int32_t i = 0; i < count; ++i)
        AddCopy(other.GetColorationAt(i));
}

bool CColorations::IsEqualTo(const CColorations& other) const
{
    // Only the length byte and the text it counts are compared, so bytes left after a shorter name
    // don't matter.
    if (std::memcmp(m_name, other.m_name, m_name[0] + 1u) != 0 || m_flag != other.m_flag ||
        m_flagToStore != other.m_flagToStore || !(m_folder == other.m_folder) ||
        GetCount() != other.GetCount())
        return false;
    // Order counts: the same colorations at different positions make the sets unequal.
    for (int32_t i = 0; i < GetCount(); ++i) {
        const CColoration* a = GetColorationAt(i);
        const CColoration* b = other.GetColorationAt(i);
        if (a == nullptr || b == nullptr || !a->IsEqual(*b))
            return false;
    }
    return true;
}

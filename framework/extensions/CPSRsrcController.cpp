/*
 * Keeps image resource records one after another in a single handle and finds them by walking the
 * block from its start, with no index beside it. Adding appends a record built aside, removing
 * closes the gap, and both resize through SetSize, which with Clear keeps the handle and m_size in
 * step. Methods that need the bytes for a moment lock the block themselves; GetResource relies on
 * the caller's lock, because it hands out a pointer into the block. The base given at construction
 * or by Init is passed to each walk and each record written.
 */
#include "framework/extensions/CPSRsrcController.h"

#include "framework/extensions/records/ImageResourceWalk.h"
#include "platform/psapi/ImageResourceFormat.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using tvrk::extensions::WalkEnd;
using tvrk::extensions::WalkImageResources;

using tvrk::extensions::ScopedLock;

namespace {

constexpr int16_t kNoMatch = -1;
constexpr ResType kPlain = psapi::kImageResourceSignature;

bool Matches(const psapi::ImageResourceRecord& record, ResType type, int16_t index, int32_t& seen)
{
    if (record.type != type) {
        return false;
    }
    // seen counts records of the wanted type: for index 2 in the order A, B, A, the first A makes
    // it 1, B has returned above, and the last A makes it 2 and matches. Callers start it at 0 for
    // each walk, so an index of 0 or less finds no typed record.
    return type == kPlain ? record.id == index : ++seen == index;
}

} // namespace

CPSRsrcController::CPSRsrcController(CMemoryController* controller, int16_t base)
    : m_controller(controller), m_base(base)
{
}

CPSRsrcController::~CPSRsrcController()
{
    // Clear is virtual, but called from a destructor it reaches this class's own version.
    Clear();
}

int16_t CPSRsrcController::AddResource(ResType type, int16_t id, const unsigned char* name, int32_t size,
                                       const void* data)
{
    if (size < 0 || (size > 0 && data == nullptr)) {
        return kNoMatch;
    }
    if (type != kPlain) {
        // With the base 4000 and two records of the type present, the new one gets 4002. The sum
        // is made in 32 bits, so a value past 32767 is noticed before the cast.
        const int32_t typedId = int32_t{m_base} + CountResources(type);
        if (typedId > std::numeric_limits<int16_t>::max()) {
            return kNoMatch;
        }
        id = static_cast<int16_t>(typedId);
    }
    // The record is complete before the block is touched, so a refused one leaves the block as it
    // was.
    std::vector<uint8_t> record;
    try {
        const std::string text =
            name != nullptr ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : "";
        psapi::AppendImageResourceRecord(record, type, id, text, data, static_cast<uint32_t>(size), true,
                                         m_base);
    } catch (const std::invalid_argument&) {
        return kNoMatch; // a typed record below the base would not read back
    }
    // SetSize changes m_size, while the append and the way back after a failed lock both need the
    // old end of the block.
    const int32_t oldSize = m_size;
    if (int64_t{oldSize} + static_cast<int64_t>(record.size()) > std::numeric_limits<int32_t>::max()) {
        return psapi::kPSMemFullErr;
    }
    if (const int16_t status = SetSize(oldSize + static_cast<int32_t>(record.size())); status != 0) {
        return status;
    }
    ScopedLock<CPSRsrcController> lock(*this);
    if (lock.Address() == nullptr) {
        SetSize(oldSize); // no grown block with a garbage tail
        return psapi::kPSMemFullErr;
    }
    std::memcpy(lock.Address() + oldSize, record.data(), record.size());
    return 0;
}

int16_t CPSRsrcController::RemoveResource(ResType type, int16_t index)
{
    if (!m_block.Exists()) {
        return kNoMatch;
    }
    int32_t newSize = 0;
    {
        // The inner scope ends this lock before SetSize replaces the handle.
        ScopedLock<CPSRsrcController> lock(*this);
        if (lock.Address() == nullptr) {
            return psapi::kPSMemFullErr;
        }
        int32_t seen = 0;
        size_t at = 0;
        size_t length = 0;
        const WalkEnd end = WalkImageResources(lock.Address(), static_cast<size_t>(m_size), m_base,
                                               [&](const psapi::ImageResourceRecord& r) {
                                                   if (!Matches(r, type, index, seen)) {
                                                       return true;
                                                   }
                                                   at = r.offset;
                                                   length = r.length;
                                                   return false;
                                               });
        // Stopped means that the visitor found its record and returned false; any other end means
        // that no record matched.
        if (end != WalkEnd::Stopped) {
            return kNoMatch;
        }
        // In a block of 100 bytes with a 30-byte record at 20, the 50 bytes from 50 on move to 20
        // and the size becomes 70. The two ranges may overlap, hence memmove. The move comes
        // before the shrinking, which would otherwise cut off the tail.
        std::memmove(lock.Address() + at, lock.Address() + at + length,
                     static_cast<size_t>(m_size) - at - length);
        newSize = m_size - static_cast<int32_t>(length);
    }
    return SetSize(newSize);
}

int16_t CPSRsrcController::GetResource(ResType type, int16_t index, unsigned char* name, int32_t* size,
                                       void** data)
{
    // A lock taken here would end on return and leave data pointing into an unlocked block, so the
    // caller has to hold one.
    if (m_block.Address() == nullptr) {
        return kNoMatch;
    }
    int32_t seen = 0;
    bool found = false;
    WalkImageResources(static_cast<const uint8_t*>(m_block.Address()), static_cast<size_t>(m_size), m_base,
                       [&](const psapi::ImageResourceRecord& r) {
                           if (!Matches(r, type, index, seen)) {
                               return true;
                           }
                           found = true;
                           if (name != nullptr) {
                               // A longer name is cut, since its length has to fit in one byte; no
                               // terminator follows the characters.
                               const size_t n = std::min<size_t>(r.name.size(), 255);
                               name[0] = static_cast<unsigned char>(n);
                               std::memcpy(name + 1, r.name.data(), n);
                           }
                           if (size != nullptr) {
                               *size = static_cast<int32_t>(r.size);
                           }
                           if (data != nullptr) {
                               *data = const_cast<uint8_t*>(r.data);
                           }
                           return false;
                       });
    return found ? 0 : kNoMatch;
}

int16_t CPSRsrcController::CountResources(ResType type)
{
    ScopedLock<CPSRsrcController> lock(*this);
    if (lock.Address() == nullptr) {
        return 0;
    }
    int16_t count = 0;
    WalkImageResources(lock.Address(), static_cast<size_t>(m_size), m_base,
                       [&](const psapi::ImageResourceRecord& r) {
                           count = static_cast<int16_t>(count + (r.type == type ? 1 : 0));
                           // The walk stops at 32767, where one more record would turn the 16-bit
                           // count negative.
                           return count < std::numeric_limits<int16_t>::max();
                       });
    return count;
}

void CPSRsrcController::Reset()
{
    Clear();
}

void* CPSRsrcController::Lock()
{
    return m_block.Lock(m_controller);
}

void CPSRsrcController::Unlock()
{
    m_block.Unlock(m_controller);
}

bool CPSRsrcController::IsLocked() const
{
    return m_block.IsLocked();
}

int32_t CPSRsrcController::GetSize() const
{
    return m_size;
}

int16_t CPSRsrcController::SetData(const void* block, int32_t size)
{
    if (block == nullptr || size <= 0) {
        return Store(nullptr, 0);
    }
    std::vector<psapi::ImageResourceRecord> records;
    const WalkEnd end = WalkImageResources(static_cast<const uint8_t*>(block), static_cast<size_t>(size),
                                           m_base, [&](const psapi::ImageResourceRecord& r) {
                                               records.push_back(r);
                                               return true;
                                           });
    // The records are written again under their true codes, a plug-in's later ones first
    // where an earlier build stored a type under both byte orders.
    psapi::PutReversedRecordsFirst(records);
    // The collected records still point into the caller's block, so they are copied here before
    // Store replaces the present contents.
    std::vector<uint8_t> padded;
    for (const psapi::ImageResourceRecord& r : records) {
        psapi::AppendImageResourceRecord(padded, r.type, r.id, r.name, r.data, r.size, true, m_base);
    }
    if (padded.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return psapi::kPSMemFullErr;
    }
    if (const int16_t status = Store(padded.data(), padded.size()); status != 0) {
        return status;
    }
    // The records before the malformed one are stored by now, so -1 at this point means a partial
    // result and not an unchanged block.
    return end == WalkEnd::Malformed ? kNoMatch : 0;
}

int16_t CPSRsrcController::Store(const uint8_t* bytes, size_t size)
{
    if (const int16_t status = SetSize(static_cast<int32_t>(size)); status != 0) {
        return status;
    }
    if (size == 0) {
        return 0;
    }
    ScopedLock<CPSRsrcController> lock(*this);
    if (lock.Address() == nullptr) {
        return psapi::kPSMemFullErr;
    }
    std::memcpy(lock.Address(), bytes, size);
    return 0;
}

void CPSRsrcController::Init(CMemoryController* controller, int16_t base)
{
    // The handle has to go back to the controller it came from, so this comes before m_controller
    // changes.
    Clear();
    m_controller = controller;
    m_base = base;
}

int16_t CPSRsrcController::SetSize(int32_t size)
{
    if (size < 0) {
        return kNoMatch;
    }
    if (m_block.Exists() && size == m_size) {
        return 0;
    }
    if (size == 0) {
        Clear();
        return 0;
    }
    // The last argument is the number of leading bytes carried over: 40 when growing from 40 to
    // 60, and 40 when shrinking from 60 to 40. m_size follows only after success.
    if (const int16_t status =
            m_block.Replace(m_controller, size, m_block.Exists() ? std::min(size, m_size) : 0);
        status != 0) {
        return status;
    }
    m_size = size;
    return 0;
}

void CPSRsrcController::Clear()
{
    m_block.Release(m_controller);
    m_size = 0;
}

int16_t CPSRsrcController::CopyFrom(CPSRsrcController& other)
{
    // Init empties this object first, so a copy from itself would lose the data.
    if (&other == this) {
        return 0;
    }
    // The base is taken over too, because the typed records got their identifiers from it.
    Init(other.m_controller, other.m_base);
    if (other.m_size == 0) {
        return 0;
    }
    ScopedLock<CPSRsrcController> from(other);
    if (from.Address() == nullptr) {
        return psapi::kPSMemFullErr;
    }
    return Store(from.Address(), static_cast<size_t>(other.m_size));
}

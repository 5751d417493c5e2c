/*
 * Keeps blocks packed end to end in one growing buffer, of which only the first m_used bytes
 * count. There is no index: lookups walk from offset 0 through ReadBlockAt, whose returned size
 * leads to the next block and whose 0 ends the walk. Adding and replacing follow one order:
 * compute the size, check the limits, reserve, move the tail, write the block, and only then
 * change m_used. Data pointers handed out in a Block point into the buffer, so an edit can make
 * them stale.
 */
#include "support/color/DataContainerBin.h"

#include "framework/filters/BoundedText.h"
#include "platform/base/ByteReader.h"
#include "platform/base/ByteWriter.h"
#include "platform/base/FileFormatError.h"

#include <cstring>
#include <new>
#include <vector>

namespace tvrk::color {

namespace {

using tvrk::base::ByteOrder;
using tvrk::base::ByteReader;
using tvrk::base::ByteWriter;

// Rounds up to even, 13 to 14 while 14 stays. The sum is made in 64 bits, but the caller must make
// sure that the result fits 32.
constexpr int32_t Even(int64_t n)
{
    return static_cast<int32_t>((n + 1) & ~int64_t{1});
}

// The margin of two steps lets Reserve round up, and Even add its byte, without passing INT32_MAX.
constexpr int32_t kMaxUsed = INT32_MAX - 2 * DataContainerBin::kReserveStep;

} // namespace

std::string BlockName(const std::string& name)
{
    return name.substr(0, Utf8PrefixLength(name, 255));
}

// The 10 covers type, id and data size. An empty name without data gives 10 + 2 = 12, the smallest
// block; a two-byte name with 5 data bytes gives 10 + 4 + 5 = 19, rounded to 20. A block too large
// for the container gives -1.
int32_t DataContainerBin::BlockSizeFor(const std::string& name, uint32_t dataSize)
{
    const int64_t size = 10 + Even(1 + static_cast<int64_t>(BlockName(name).size())) + int64_t{dataSize};
    return size > kMaxUsed ? -1 : Even(size);
}

// The three members change together, so a container without a buffer has no used bytes. The name
// stays.
void DataContainerBin::ReleaseBuffer()
{
    m_buffer.reset();
    m_capacity = 0;
    m_used = 0;
}

void DataContainerBin::SetName(const std::string& name)
{
    // A container emptied through RemoveBlock still owns its buffer, so its name stays fixed until
    // ReleaseBuffer.
    if (m_buffer != nullptr)
        return;
    m_name = BlockName(name);
    m_capacity = 0;
    m_used = 0;
}

int16_t DataContainerBin::Reserve(int32_t bytes)
{
    if (bytes < 0 || bytes > kMaxUsed)
        return kNoMemory;
    // An exact multiple also moves up a step: 10239 asks for 10240 bytes, 10240 for 20480.
    const int32_t wanted = (bytes / kReserveStep) * kReserveStep + kReserveStep;
    if (m_buffer != nullptr && m_capacity >= wanted)
        return 0;
    // The old buffer stays in place until the copy is done, so a failed allocation changes
    // nothing. Bytes past m_used are left uninitialised.
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[static_cast<size_t>(wanted)]);
    if (grown == nullptr)
        return kNoMemory;
    if (m_used > 0)
        std::memcpy(grown.get(), m_buffer.get(), static_cast<size_t>(m_used));
    m_buffer = std::move(grown);
    m_capacity = wanted;
    return 0;
}

void DataContainerBin::Assign(const DataContainerBin& other)
{
    // Clearing first would destroy the very bytes to be copied.
    if (&other == this)
        return;
    Clear();
    m_name = other.m_name;
    if (other.m_used == 0)
        return;
    if (Reserve(other.m_used) != 0)
        return;
    std::memcpy(m_buffer.get(), other.m_buffer.get(), static_cast<size_t>(other.m_used));
    m_used = other.m_used;
}

bool DataContainerBin::IsEqual(const DataContainerBin& other) const
{
    // Compares the block bytes only; names and capacities may differ. The zero test keeps memcmp
    // away from a null buffer.
    return m_used == other.m_used && (m_used == 0 || std::memcmp(m_buffer.get(), other.m_buffer.get(),
                                                                 static_cast<size_t>(m_used)) == 0);
}

// The end of the chain and a damaged block both give 0, so walks need no separate error path.
// After a 0 the block may be partly filled and must not be used.
int32_t DataContainerBin::ReadBlockAt(int32_t offset, Block& block) const
{
    if (m_buffer == nullptr || offset < 0 || offset >= m_used)
        return 0;
    try {
        ByteReader in(m_buffer.get() + offset, static_cast<size_t>(m_used - offset),
                      static_cast<uint64_t>(offset), "information container", "block", ByteOrder::Little);
        block.type = in.U32();
        block.id = in.S16();
        const uint8_t length = in.U8();
        block.name.assign(reinterpret_cast<const char*>(in.Take(length)), length);
        // The length byte counts towards the padding: an empty name takes one pad byte, a name of
        // one byte none.
        if ((1 + length) % 2 != 0)
            in.Skip(1);
        block.dataSize = in.U32();
        block.data = in.Take(block.dataSize);
        // Taking the data has already bounded dataSize by the bytes left, so the sum fits 32 bits.
        const int64_t size = Even(10 + Even(1 + length) + int64_t{block.dataSize});
        // The final pad byte must be present as well. An unnamed block with 5 data bytes measures
        // 18, so it is refused when only 17 bytes remain.
        if (size > m_used - offset)
            return 0;
        block.size = static_cast<int32_t>(size);
        return block.size;
    } catch (const tvrk::base::FileFormatError&) {
        return 0;
    }
}

int32_t DataContainerBin::Match(uint32_t type, int16_t id, int32_t n, Block* found) const
{
    if (n <= 0)
        return -1;
    int32_t seen = 0;
    Block block;
    for (int32_t offset = 0, size = 0; (size = ReadBlockAt(offset, block)) > 0; offset += size) {
        // The counter comes last in the condition, so only blocks of the right type and id advance
        // it.
        if (block.type == type && block.id == id && ++seen == n) {
            if (found != nullptr)
                *found = block;
            return offset;
        }
    }
    return -1;
}

int32_t DataContainerBin::FindBlockOffset(uint32_t type, int16_t id, int32_t n) const
{
    return m_buffer == nullptr ? -1 : Match(type, id, n, nullptr);
}

int32_t DataContainerBin::CountBlocks(uint32_t type, int16_t id) const
{
    int32_t count = 0;
    Block block;
    for (int32_t offset = 0, size = 0; (size = ReadBlockAt(offset, block)) > 0; offset += size)
        if ((type == 0 && id == 0) || (block.type == type && block.id == id))
            ++count;
    return count;
}

// The caller must have made room for exactly BlockSizeFor bytes at the target, computed from the
// same name and size; nothing is checked here.
void DataContainerBin::WriteBlock(uint8_t* at, uint32_t type, int16_t id, const std::string& name,
                                  const void* data, uint32_t size) const
{
    const std::string kept = BlockName(name);
    ByteWriter out(ByteOrder::Little);
    out.U32(type);
    out.U16(static_cast<uint16_t>(id));
    out.U8(static_cast<uint8_t>(kept.size()));
    out.Raw(kept.data(), kept.size());
    // The name field starts at offset 6, so padding the whole block to even also pads the name to
    // even.
    out.PadFrom(0, 2);
    out.U32(size);
    if (size > 0)
        out.Raw(data, size);
    out.PadFrom(0, 2);
    std::memcpy(at, out.Bytes().data(), out.Bytes().size());
}

int16_t DataContainerBin::InsertBlock(uint32_t type, int16_t id, const std::string& name, const void* data,
                                      uint32_t size, int32_t& index)
{
    const int32_t blockSize = BlockSizeFor(name, size);
    // Written as a subtraction because adding the two sizes could overflow.
    if (blockSize < 0 || (size > 0 && data == nullptr) || m_used > kMaxUsed - blockSize)
        return kNoMemory;
    int32_t at = 0;
    if (m_buffer != nullptr) {
        // With two such blocks, index 2 inserts before the second and stays 2, while index 5, or
        // 0, appends and becomes 3.
        const int32_t before = index > 0 ? Match(type, id, index, nullptr) : -1;
        if (before >= 0) {
            at = before;
        } else {
            index = CountBlocks(type, id) + 1;
            at = m_used;
        }
    } else {
        index = 1;
    }
    if (const int16_t status = Reserve(m_used + blockSize); status != 0)
        return status;
    // The place is kept as an offset, since Reserve may have moved the buffer. When appending, the
    // tail is empty and nothing moves.
    std::memmove(m_buffer.get() + at + blockSize, m_buffer.get() + at, static_cast<size_t>(m_used - at));
    WriteBlock(m_buffer.get() + at, type, id, name, data, size);
    m_used += blockSize;
    return 0;
}

int16_t DataContainerBin::AddBlock(uint32_t type, int16_t id, const std::string& name, const void* data,
                                   uint32_t size, int32_t* position)
{
    // Index 0 matches no block, so the insertion goes to the end.
    int32_t index = 0;
    const int16_t status = InsertBlock(type, id, name, data, size, index);
    if (status == 0 && position != nullptr)
        *position = index;
    return status;
}

int16_t DataContainerBin::ReplaceBlock(uint32_t type, int16_t id, const std::string& name, const void* data,
                                       uint32_t size, int32_t n)
{
    Block old;
    const int32_t at = m_buffer == nullptr ? -1 : Match(type, id, n, &old);
    if (at < 0)
        return kNoBlock;
    const int32_t blockSize = BlockSizeFor(name, size);
    // The old block's bytes are given back before the limit is tested.
    if (blockSize < 0 || (size > 0 && data == nullptr) || m_used - old.size > kMaxUsed - blockSize)
        return kNoMemory;
    // The new data may lie inside the old block: keep a copy until it is written.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    // With 100 bytes used, replacing a 20-byte block by one of 32 needs 112. This much must be
    // reserved before the tail moves up.
    const int32_t grown = m_used - old.size + blockSize;
    if (const int16_t status = Reserve(grown); status != 0)
        return status;
    const int32_t tail = at + old.size;
    // The tail moves up or down with the difference in size, so its ranges may overlap, which
    // memmove allows.
    std::memmove(m_buffer.get() + at + blockSize, m_buffer.get() + tail, static_cast<size_t>(m_used - tail));
    WriteBlock(m_buffer.get() + at, type, id, name, copy.data(), size);
    m_used = grown;
    return 0;
}

int16_t DataContainerBin::RemoveBlock(uint32_t type, int16_t id, int32_t n)
{
    Block old;
    const int32_t at = m_buffer == nullptr ? -1 : Match(type, id, n, &old);
    if (at < 0)
        return kNoBlock;
    const int32_t tail = at + old.size;
    std::memmove(m_buffer.get() + at, m_buffer.get() + tail, static_cast<size_t>(m_used - tail));
    m_used -= old.size;
    return 0;
}

int16_t DataContainerBin::GetBlockInfo(uint32_t type, int16_t id, int32_t n, std::string& name,
                                       uint32_t& dataSize, int32_t* offset) const
{
    Block block;
    const int32_t at = Match(type, id, n, &block);
    // The output arguments are left alone when there is no such block.
    if (at < 0)
        return kNoBlock;
    name = block.name;
    dataSize = block.dataSize;
    if (offset != nullptr)
        *offset = at;
    return 0;
}

int32_t DataContainerBin::FindBlockByName(uint32_t type, int16_t id, const std::string& name) const
{
    // The name is cut just as it was when stored, so an overlong name still finds its block.
    const std::string wanted = BlockName(name);
    int32_t seen = 0;
    Block block;
    for (int32_t offset = 0, size = 0; (size = ReadBlockAt(offset, block)) > 0; offset += size) {
        if (block.type != type || block.id != id)
            continue;
        // Counted before the name is compared, so the result is a position GetBlockData accepts as
        // n.
        ++seen;
        if (block.name == wanted)
            return seen;
    }
    return 0;
}

int16_t DataContainerBin::GetBlockData(uint32_t type, int16_t id, int32_t n, void* destination,
                                       uint32_t& size) const
{
    Block block;
    if (Match(type, id, n, &block) < 0)
        return kNoBlock;
    // For 40 bytes of data, an incoming size of 100 becomes 40 and one of 16 stays 16. A null
    // destination still gets this figure but no bytes.
    size = std::min(size, block.dataSize);
    if (size > 0 && destination != nullptr)
        std::memcpy(destination, block.data, size);
    return 0;
}

int16_t DataContainerBin::GetBlockDataByName(uint32_t type, int16_t id, const std::string& name,
                                             void* destination, uint32_t& size) const
{
    const int32_t n = FindBlockByName(type, id, name);
    return n == 0 ? kNoBlock : GetBlockData(type, id, n, destination, size);
}

int16_t DataContainerBin::Flatten(uint8_t* destination) const
{
    if (m_used != 0 && m_buffer == nullptr)
        return kNoMemory;
    ByteWriter out(ByteOrder::Big);
    out.U32(static_cast<uint32_t>(m_used));
    // The destination must hold GetFlattenedSize() bytes, as no length is passed to check against.
    std::memcpy(destination, out.Bytes().data(), 4);
    if (m_used > 0)
        std::memcpy(destination + 4, m_buffer.get(), static_cast<size_t>(m_used));
    return 0;
}

int16_t DataContainerBin::Unflatten(const uint8_t* source, size_t available)
{
    Clear();
    // A missing or too short source leaves an empty container and counts as success, as does an
    // unusable count below.
    if (source == nullptr || available < 4)
        return 0;
    uint32_t stated = 0;
    try {
        ByteReader in(source, available, 0, "information container", "length", ByteOrder::Big);
        stated = in.U32();
    } catch (const tvrk::base::FileFormatError&) {
        return 0;
    }
    if ((stated & 0x80000000u) != 0 || stated == 0)
        return 0;
    // Only what the caller owns is read.
    const int32_t length = static_cast<int32_t>(std::min<uint64_t>(stated, available - 4));
    if (length == 0)
        return 0;
    if (const int16_t status = Reserve(length); status != 0) {
        Clear();
        return status;
    }
    std::memcpy(m_buffer.get(), source + 4, static_cast<size_t>(length));
    m_used = length;
    // Only whole blocks of at least the smallest size remain.
    int32_t offset = 0;
    Block block;
    while (offset < m_used) {
        const int32_t size = ReadBlockAt(offset, block);
        // ReadBlockAt gives either 0 or at least 12, so this stops at the first block that cannot
        // be read whole.
        if (size < kSmallestBlock)
            break;
        offset += size;
    }
    // Everything behind the last whole block falls out of use, though the buffer keeps its
    // capacity.
    m_used = offset;
    return 0;
}

} // namespace tvrk::color

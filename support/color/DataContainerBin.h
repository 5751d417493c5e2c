#pragma once
// The binary container of tagged blocks in which information blocks travel as document
// resources. Flattened: a 32-bit big-endian byte count N (a value with the top bit set
// counts as 0), then N bytes of blocks, each at an even offset. A block, its numbers
// little-endian: type 4, id 2, name (length byte L and L bytes, padded to even), data
// size D 4, data (padded to even); its size is 10 + (1 + L rounded up to even) + D,
// rounded up to even, at least 12. Blocks are addressed by type, id and their 1-based
// position n among the blocks of that type and id. Statuses: 0, -192 no such block,
// -108 out of memory; a failure leaves the container as it was. Every field is read
// through a checked reader over the used bytes: no read leaves the buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tvrk::color {

class DataContainerBin
{
public:
    static constexpr int16_t kNoBlock = -192;
    static constexpr int16_t kNoMemory = -108;
    static constexpr int32_t kReserveStep = 10240;
    static constexpr int32_t kSmallestBlock = 12;

    // One block as a walk reads it; name and data point into the container.
    struct Block
    {
        uint32_t type = 0;
        int16_t id = 0;
        std::string name;
        uint32_t dataSize = 0;
        const uint8_t* data = nullptr;
        int32_t size = 0;
    };

    DataContainerBin() = default;
    DataContainerBin(const DataContainerBin&) = delete;
    DataContainerBin& operator=(const DataContainerBin&) = delete;
    virtual ~DataContainerBin() = default;

    // Clear, the name, then a copy of the used bytes (left empty when memory runs out).
    void Assign(const DataContainerBin& other);
    bool IsEqual(const DataContainerBin& other) const;
    void Clear() { ReleaseBuffer(); }
    bool IsEmpty() const { return m_used == 0; }

    // Appends; position (when given) receives the block's place among its type and id.
    int16_t AddBlock(uint32_t type, int16_t id, const std::string& name, const void* data, uint32_t size,
                     int32_t* position = nullptr);
    // Before the index-th block of the type and id when it exists (index kept), else at
    // the end (index becomes their count).
    int16_t InsertBlock(uint32_t type, int16_t id, const std::string& name, const void* data, uint32_t size,
                        int32_t& index);
    int16_t ReplaceBlock(uint32_t type, int16_t id, const std::string& name, const void* data, uint32_t size,
                         int32_t n);
    // The following blocks move down; the buffer keeps its size.
    int16_t RemoveBlock(uint32_t type, int16_t id, int32_t n);
    int16_t GetBlockInfo(uint32_t type, int16_t id, int32_t n, std::string& name, uint32_t& dataSize,
                         int32_t* offset = nullptr) const;
    // 1-based position of the first block of the type and id with exactly that name; 0.
    int32_t FindBlockByName(uint32_t type, int16_t id, const std::string& name) const;
    // size in: the destination's bytes; out: the bytes copied (at most the data size).
    int16_t GetBlockData(uint32_t type, int16_t id, int32_t n, void* destination, uint32_t& size) const;
    int16_t GetBlockDataByName(uint32_t type, int16_t id, const std::string& name, void* destination,
                               uint32_t& size) const;
    // Type 0 with id 0 counts every block.
    int32_t CountBlocks(uint32_t type, int16_t id) const;
    int32_t CountBlocks() const { return CountBlocks(0, 0); }
    // The block at offset and its size; 0 at or past the end of the used bytes.
    int32_t ReadBlockAt(int32_t offset, Block& block) const;

    uint32_t GetFlattenedSize() const { return static_cast<uint32_t>(m_used) + 4; }
    // GetFlattenedSize() bytes: the count big-endian, then the blocks.
    int16_t Flatten(uint8_t* destination) const;
    // Reads at most available bytes: the count, then as many whole blocks as the count
    // and the bytes given hold (a block running past them, or smaller than the
    // smallest block, ends the chain there).
    int16_t Unflatten(const uint8_t* source, size_t available);

    const std::string& GetName() const { return m_name; }
    // Only for a container without a buffer; a name of more than 255 bytes is cut at a
    // character boundary.
    void SetName(const std::string& name);
    // Grows the buffer to the next multiple of 10240 above bytes; never shrinks.
    int16_t Reserve(int32_t bytes);
    void ReleaseBuffer();
    // Offset of the n-th block of the type and id; -1 when none.
    int32_t FindBlockOffset(uint32_t type, int16_t id, int32_t n) const;
    // The size of a block with that name and data size.
    static int32_t BlockSizeFor(const std::string& name, uint32_t dataSize);

    const uint8_t* GetBuffer() const { return m_buffer.get(); }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetUsed() const { return m_used; }

private:
    // The n-th block of the type and id (0: none).
    int32_t Match(uint32_t type, int16_t id, int32_t n, Block* block) const;
    void WriteBlock(uint8_t* at, uint32_t type, int16_t id, const std::string& name, const void* data,
                    uint32_t size) const;

    std::string m_name;
    std::unique_ptr<uint8_t[]> m_buffer;
    int32_t m_capacity = 0;
    int32_t m_used = 0;
};

// The length-prefixed form of a name: at most 255 bytes, cut at a character boundary.
std::string BlockName(const std::string& name);

} // namespace tvrk::color

#pragma once
// The bytes of a colour cache file: the 8-bit separation of every 8-bit RGB
// colour, one byte per channel (255 = no ink), kept whole in memory.

#include <cstdint>
#include <memory>
#include <string>

class CChromuxCache
{
public:
    CChromuxCache();
    // The most bytes a cache holds: 16 channels for each of the 16,777,216 colours.
    static constexpr uint64_t kMaxBytes = 16ull * 16777216ull;

    // Reads the whole file, which must hold exactly `expectedBytes` (at most
    // kMaxBytes): the size its recipe's channel count gives. Throws NException -1,
    // naming the file and the reason, when it cannot be opened or read completely or
    // holds another number of bytes (cut short, grown while read, or from another
    // recipe), -108 when its block cannot be had.
    CChromuxCache(const std::string& path, uint64_t expectedBytes);
    virtual ~CChromuxCache();
    CChromuxCache(const CChromuxCache&) = delete;
    CChromuxCache& operator=(const CChromuxCache&) = delete;

    virtual void Reserved1();
    // Hands the block to the caller, who then frees it; the cache is empty.
    virtual std::unique_ptr<uint8_t[]> Detach();
    virtual void Free();

    // Writes all bytes, through a temporary file beside `path` renamed over it,
    // so that a reader never sees half a table. False, and nothing left behind,
    // when the cache is empty or the file cannot be written.
    bool Save(const std::string& path) const;
    // Frees the old block and allocates `size` zeroed bytes; -108 when they
    // cannot be had (the cache is then empty), else 0.
    int32_t Allocate(uint64_t size);
    uint8_t* GetData() const { return m_data.get(); }
    uint64_t GetSize() const { return m_size; }

private:
    std::string m_name;
    std::unique_ptr<uint8_t[]> m_data;
    uint64_t m_size = 0;
};

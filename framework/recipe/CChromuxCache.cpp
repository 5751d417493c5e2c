/*
 * Keeps one colour cache table in memory as a single owned block with its byte count. The loading
 * constructor goes from size check to open, measure, allocate and read, and throws at the first
 * step that fails, so a constructed object holds the full table. Block and count change together
 * in Allocate, Free and Detach, and Save relies on both.
 */
#include "framework/recipe/CChromuxCache.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NFileStream.h"
#include "platform/base/AtomicFile.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

CChromuxCache::CChromuxCache() = default;

CChromuxCache::CChromuxCache(const std::string& path, uint64_t expectedBytes)
{
    // Bounds the allocation before the file is touched. A recipe of 4 channels gives 4 x 16777216
    // = 67108864 bytes, and 16 channels give exactly the limit.
    if (expectedBytes == 0 || expectedBytes > kMaxBytes)
        throw NException("CChromuxCache: a cache holds 1 to " + std::to_string(kMaxBytes) + " bytes, not " +
                             std::to_string(expectedBytes),
                         path, -1);
    const NFile file(path);
    NFileStream stream;
    if (stream.Open(file, NFileStream::kInBinary) != 0)
        throw NException("CChromuxCache: cannot open the cache file", path, -1);
    const uint64_t size = file.GetSize();
    if (size != expectedBytes)
        throw NException("CChromuxCache: the cache file holds " + std::to_string(size) + " bytes, not the " +
                             std::to_string(expectedBytes) + " of its recipe",
                         path, -1);
    if (Allocate(size) != 0)
        throw NException("CChromuxCache: no memory for the cache file", path, -108);
    uint64_t read = 0;
    while (read < size) {
        // Read takes an int32 count, hence the cap; the loop also carries on after a short read.
        const uint64_t piece = std::min<uint64_t>(size - read, std::numeric_limits<int32_t>::max());
        const int32_t got =
            stream.Read(reinterpret_cast<char*>(m_data.get() + read), static_cast<int32_t>(piece));
        if (got <= 0)
            break;
        read += static_cast<uint64_t>(got);
    }
    // A file cut or grown while it was read is not the table that was measured.
    char extra = 0;
    if (read != size || stream.Read(&extra, 1) > 0) {
        Free();
        throw NException("CChromuxCache: the cache file changed size while it was read", path, -1);
    }
}

CChromuxCache::~CChromuxCache() = default;

void CChromuxCache::Reserved1() {}

std::unique_ptr<uint8_t[]> CChromuxCache::Detach()
{
    m_size = 0;
    return std::move(m_data);
}

void CChromuxCache::Free()
{
    m_data.reset();
    m_size = 0;
}

bool CChromuxCache::Save(const std::string& path) const
{
    if (!m_data || m_size == 0)
        return false;
    try {
        tvrk::base::AtomicFile::Write(path, m_data.get(), static_cast<size_t>(m_size));
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

int32_t CChromuxCache::Allocate(uint64_t size)
{
    // Freeing first means the old and new blocks never exist together, and a failed request leaves
    // an empty cache.
    Free();
    if (size > std::numeric_limits<size_t>::max())
        return -108;
    m_data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
    if (!m_data)
        return -108;
    m_size = size;
    return 0;
}

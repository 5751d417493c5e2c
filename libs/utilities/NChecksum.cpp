#include "libs/utilities/NChecksum.h"

#include <Poco/Checksum.h>

#include <algorithm>

namespace {

// Our numbering and POCO's agree on 0 and 1; anything else has no meaning.
Poco::Checksum::Type ToPocoType(uint32_t type)
{
    return type == NChecksum::kAdler32 ? Poco::Checksum::TYPE_ADLER32 : Poco::Checksum::TYPE_CRC32;
}

} // namespace

NChecksum::NChecksum() : NChecksum(kCRC32) {}

NChecksum::NChecksum(uint32_t type)
    : checksum_(std::make_unique<Poco::Checksum>(ToPocoType(type))), type_(type)
{
}

NChecksum::~NChecksum() = default;

void NChecksum::Update(const std::string& bytes)
{
    if (bytes.size() <= Room()) {
        Gather(bytes.data(), bytes.size());
        return;
    }
    Flush();
    // Strings past 4 GiB go in pieces the checksum's length can hold.
    for (size_t done = 0; done < bytes.size();) {
        const size_t piece = std::min<size_t>(bytes.size() - done, 1u << 30);
        checksum_->update(bytes.data() + done, static_cast<unsigned>(piece));
        done += piece;
    }
}

void NChecksum::UpdateDirect(const char* data, int32_t length)
{
    if (data == nullptr || length <= 0)
        return;
    Flush();
    checksum_->update(data, static_cast<unsigned>(length));
}

void NChecksum::Flush() const
{
    if (m_pendingCount == 0)
        return;
    checksum_->update(reinterpret_cast<const char*>(m_pending.data()), static_cast<unsigned>(m_pendingCount));
    m_pendingCount = 0;
}

uint32_t NChecksum::GetValue() const
{
    Flush();
    return checksum_->checksum();
}

int32_t NChecksum::GetType() const
{
    return type_ <= kCRC32 ? static_cast<int32_t>(type_) : -1;
}

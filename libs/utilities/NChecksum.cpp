#include "libs/utilities/NChecksum.h"

#include <Poco/Checksum.h>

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
    checksum_->update(bytes.data(), static_cast<unsigned>(bytes.size()));
}

void NChecksum::Update(char byte)
{
    checksum_->update(byte);
}

void NChecksum::Update(const char* data, int32_t length)
{
    if (data == nullptr || length <= 0)
        return;
    checksum_->update(data, static_cast<unsigned>(length));
}

uint32_t NChecksum::GetValue() const
{
    return checksum_->checksum();
}

int32_t NChecksum::GetType() const
{
    return type_ <= kCRC32 ? static_cast<int32_t>(type_) : -1;
}

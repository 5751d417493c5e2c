#pragma once
// Running checksum over bytes fed in pieces (CRC-32 by default, Adler-32 on request).
#include <cstdint>
#include <memory>
#include <string>

namespace Poco {
class Checksum;
}

class NChecksum
{
public:
    enum : uint32_t { kAdler32 = 0, kCRC32 = 1 };

    NChecksum();
    explicit NChecksum(uint32_t type);
    virtual ~NChecksum();
    NChecksum(const NChecksum&) = delete;
    NChecksum& operator=(const NChecksum&) = delete;

    void Update(const std::string& bytes);
    void Update(char byte);
    void Update(const char* data, int32_t length);

    uint32_t GetValue() const;
    // 0 Adler-32, 1 CRC-32, -1 for anything else.
    int32_t GetType() const;

private:
    std::unique_ptr<Poco::Checksum> checksum_;
    uint32_t type_;
};

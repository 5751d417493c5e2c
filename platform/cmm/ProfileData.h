// The content of one ICC profile: its bytes, the LittleCMS profile opened over
// them and what the library reads from it. Immutable once made; shared by every
// handle that holds the same loaded profile.
#pragma once

#include "platform/cmm/PixelFormat.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace jovcmm {

class ProfileData
{
public:
    // Opens the bytes; null when they are not a usable ICC profile.
    static std::shared_ptr<const ProfileData> FromBytes(std::vector<uint8_t> bytes);
    static std::shared_ptr<const ProfileData> FromFile(const std::string& path);

    ~ProfileData();
    ProfileData(const ProfileData&) = delete;
    ProfileData& operator=(const ProfileData&) = delete;

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    void* Handle() const { return m_profile; } // cmsHPROFILE
    uint32_t Checksum() const { return m_checksum; }
    const std::string& Description() const { return m_description; }
    int SpaceCode() const { return m_spaceCode; } // -1 when the space has no code
    uint32_t ClassBit() const { return m_classBit; }
    uint32_t SpaceBit() const { return m_spaceBit; }
    Space PixelSpace() const { return m_space; } // kind None when no format can carry it
    bool IsAbstractOrLink() const { return m_abstractOrLink; }
    bool IsOutputClass() const { return m_classBit == 0x04000000u; }
    bool IsPcsSpace() const { return m_space.kind == SpaceKind::Lab || m_space.kind == SpaceKind::XYZ; }
    void MediaWhite(float xyz[3]) const;

    // The CRC-32 of ICC bytes with the header fields that the ICC profile-ID rule
    // leaves out (flags, rendering intent, profile ID) taken as zero.
    static uint32_t ChecksumOf(const std::vector<uint8_t>& bytes);

    // Serialises LittleCMS work on shared profiles (transform creation).
    static std::mutex& LcmsMutex();

    // Passes a search value or enumeration filter.
    bool Passes(uint32_t search) const;

private:
    ProfileData() = default;

    std::vector<uint8_t> m_bytes;
    void* m_profile = nullptr;
    uint32_t m_checksum = 0;
    std::string m_description;
    int m_spaceCode = -1;
    uint32_t m_classBit = 0;
    uint32_t m_spaceBit = 0;
    Space m_space;
    bool m_abstractOrLink = false;
};

// Class and space masks of a search value; both 0 when the value selects everything.
struct SearchFilter
{
    uint32_t classMask = 0;
    uint32_t spaceMask = 0;
    explicit SearchFilter(uint32_t search);
    bool Passes(uint32_t classBit, uint32_t spaceBit) const;
};

} // namespace jovcmm

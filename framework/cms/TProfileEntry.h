#pragma once
// One colour profile known to the profile lists: its description, colour type, path (or
// alias for a built-in), class, checksum, and, when the entry carries them, the ICC bytes.
// An entry owns its bytes, so copies of an entry never share them.

#include <cstdint>
#include <string>
#include <vector>

class TProfileEntry
{
public:
    bool CarriesData() const { return !m_data.empty(); }
    const unsigned char* Data() const { return m_data.empty() ? nullptr : m_data.data(); }
    uint32_t Size() const { return static_cast<uint32_t>(m_data.size()); }
    // Back to an empty entry: empty texts, no data, space 0, class -1, checksum 0.
    void Reset() { *this = TProfileEntry(); }

    std::string m_name;                // the profile's description
    std::vector<unsigned char> m_data; // the ICC bytes, when carried
    int16_t m_space = 0;               // framework colour type: 0 RGB, 2 CMYK, 3 Lab, 4 gray
    std::string m_path;                // file path, or the alias of a built-in ("@sRGB")
    int32_t m_class = -1;              // 0..6, -1 any class
    uint32_t m_checksum = 0;           // the library's content checksum
};

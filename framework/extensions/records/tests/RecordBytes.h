#pragma once
// Image-resource records assembled by hand from the record table, for comparing blocks
// byte for byte: "8BIM", identifier, name field padded to even, size, data, pad byte.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace recordbytes {

using Bytes = std::vector<uint8_t>;

inline Bytes Record(int16_t id, const std::string& name, const Bytes& data, bool pad = true)
{
    Bytes r = {'8', 'B', 'I', 'M', uint8_t(uint16_t(id) >> 8), uint8_t(id), uint8_t(name.size())};
    r.insert(r.end(), name.begin(), name.end());
    if ((name.size() + 1) % 2 != 0) {
        r.push_back(0);
    }
    const auto n = uint32_t(data.size());
    r.insert(r.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    r.insert(r.end(), data.begin(), data.end());
    if (pad && n % 2 != 0) {
        r.push_back(0);
    }
    return r;
}

// The data of a typed record: the type, then the resource bytes.
inline Bytes Typed(const char* type, const Bytes& data)
{
    Bytes r(type, type + 4);
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

} // namespace recordbytes

// A host Unicode string (UTF-16) with a reference count: made with a count of
// one, freed when Release brings it to zero.
#pragma once

#include <cstdint>
#include <string>

namespace psapi {

class ZString
{
public:
    static ZString* Make(std::u16string text);
    void AddRef() { ++m_refCount; }
    // Frees the string at the last release.
    void Release();
    const std::u16string& Text() const { return m_text; }

private:
    explicit ZString(std::u16string text) : m_text(std::move(text)) {}
    ~ZString() = default;

    std::u16string m_text;
    int32_t m_refCount = 1;
};

} // namespace psapi

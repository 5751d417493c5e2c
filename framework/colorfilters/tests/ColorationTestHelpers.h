#pragma once
// Fakes shared by the coloration item tests: a shared-image registry that counts
// registrations per path, a colour converter that counts 8-bit conversions, and an
// allocator that can be told to refuse.

#include "framework/cms/CStConvertColor.h"
#include "framework/filters/SharedImageRegistry.h"
#include "libs/utilities/CNewDataController.h"

#include <map>
#include <string>

namespace colortest {

// Installed for its lifetime; counts per absolute path (register +1, release -1) and
// every call.
class CountingRegistry : public SharedImageRegistry
{
public:
    CountingRegistry() { SetSharedImageRegistry(this); }
    ~CountingRegistry() override { SetSharedImageRegistry(nullptr); }
    void RegisterImage(const NPath& path) override
    {
        ++m_counts[path.GetUtf8()];
        ++m_calls;
    }
    void ReleaseImage(const NPath& path) override
    {
        --m_counts[path.GetUtf8()];
        ++m_calls;
    }
    // Every path registered as often as released.
    bool Balanced() const
    {
        for (const auto& [path, count] : m_counts)
            if (count != 0)
                return false;
        return true;
    }
    int Count(const std::string& path) const
    {
        const auto found = m_counts.find(path);
        return found == m_counts.end() ? 0 : found->second;
    }

    std::map<std::string, int> m_counts;
    int m_calls = 0;
};

// The formula converter of the base class, counting its 8-bit conversions; installed
// for its lifetime.
class CountingConverter : public CStConvertColor
{
public:
    CountingConverter() : m_previous(GetCurrent()) { SetCurrent(this); }
    ~CountingConverter() override { SetCurrent(m_previous); }
    bool Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args) override
    {
        ++m_calls;
        return CStConvertColor::Convert8BitColor(color, args);
    }

    CStConvertColor* m_previous;
    int m_calls = 0;
};

class FailingAllocator : public CNewDataController
{
public:
    MemoryHandle NewHandle(int32_t size) override
    {
        if (m_fail) {
            SetLastError(-108);
            return nullptr;
        }
        return CNewDataController::NewHandle(size);
    }
    bool m_fail = false;
};

// A length-prefixed string.
inline std::string Pascal(const std::string& text)
{
    return std::string(1, static_cast<char>(text.size())) + text;
}
inline const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}
inline std::string FromPascal(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal) + 1, pascal[0]);
}

} // namespace colortest

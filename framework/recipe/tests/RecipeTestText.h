#pragma once
// Recipe texts handed to the readers in buffers of exactly their length, with
// no terminating NUL, so that a read past the end shows under AddressSanitizer.

#include "framework/recipe/CChromux.h"

#include <cstdint>
#include <memory>
#include <string>

class ExactText
{
public:
    explicit ExactText(const std::string& text)
        : m_size(static_cast<int32_t>(text.size())), m_bytes(std::make_unique<char[]>(text.size()))
    {
        text.copy(m_bytes.get(), text.size());
    }
    // An empty text still gets a valid address.
    const char* data() const { return m_size == 0 ? "" : m_bytes.get(); }
    int32_t size() const { return m_size; }

private:
    int32_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

inline int32_t ParseText(CChromux& recipe, const std::string& text)
{
    const ExactText exact(text);
    return recipe.Parse(exact.data(), exact.size());
}

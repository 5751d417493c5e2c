/*
 * Answers text queries about a library's name and page number, the page being the one value that
 * can be changed. SetProperty parses it into m_page, GetProperty prints it back, and both text
 * getters end in CopyOut.
 */
#include "plugins/colorations/core/CColorLibraryProperties.h"

#include <charconv>
#include <cstring>
#include <string>

namespace {

bool IsPage(const char* key)
{
    return key != nullptr && std::strcmp(key, "Page") == 0;
}

int32_t CopyOut(const std::string& text, char* out, int32_t size)
{
    // Nothing is written unless the NUL fits too: a three-character text needs a size of at least
    // 4, and text is never cut short.
    if (out == nullptr || size <= 0 || text.size() >= static_cast<size_t>(size))
        return -1;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

} // namespace

CColorLibraryProperties::CColorLibraryProperties(const NString& name) : m_name(name) {}

CColorLibraryProperties::~CColorLibraryProperties() = default;

int32_t CColorLibraryProperties::GetProperty(const char* key, int32_t, char* out, int32_t size)
{
    return IsPage(key) ? CopyOut(std::to_string(m_page), out, size) : -1;
}

int32_t CColorLibraryProperties::SetProperty(const char* key, int32_t, const char* text)
{
    if (!IsPage(key) || text == nullptr)
        return -1;
    // Leading digits with an optional sign, as a decimal reader takes them; 0 without any.
    const char* end = text + std::strlen(text);
    const char* start = text;
    while (start < end && (*start == ' ' || *start == '\t'))
        ++start;
    // from_chars takes a minus sign but no plus sign or leading blanks, so these are stepped over
    // first: " +12a" gives 12.
    if (start < end && *start == '+')
        ++start;
    int32_t page = 0;
    // No digits, or a number too large for 32 bits, stores page 0 and still counts as success.
    if (std::from_chars(start, end, page).ec != std::errc())
        page = 0;
    m_page = page;
    return 0;
}

int32_t CColorLibraryProperties::GetName(char* out, int32_t size)
{
    return CopyOut(m_name.GetUtf8(), out, size);
}

/*
 * Finds keys and cuts tokens in spans given by pointer and length. The plain key search repacks
 * its key as a length byte plus characters and passes it to the counted search, so both match by
 * the same rules. The two delimiter scanners share one character test and report offsets from the
 * start of the span; they keep no state between calls, so a caller moves on by advancing the text
 * pointer itself.
 */
#include "libs/geometric/TextScanners.h"

#include <cstring>
#include <string_view>

namespace {
constexpr size_t kMaxCountedKey = 255;

bool IsDelimiter(char c, const char* delimiters, int delimiterCount)
{
    for (int i = 0; i < delimiterCount; ++i)
        if (delimiters[i] == c)
            return true;
    return false;
}
} // namespace

bool FindKeyInText(const char* key, const char* text, int length, int* index)
{
    const size_t n = std::strlen(key);
    // Keeps the length within its single prefix byte and the copy below within the 256-byte
    // buffer.
    if (n > kMaxCountedKey)
        return false;
    uint8_t counted[kMaxCountedKey + 1];
    counted[0] = static_cast<uint8_t>(n);
    std::memcpy(counted + 1, key, n);
    return FindCountedKeyInText(counted, text, length, index);
}

bool FindCountedKeyInText(const uint8_t* key, const char* text, int length, int* index)
{
    const int n = key[0];
    // Also turns away a negative length before it is cast to size_t.
    if (n < 1 || length < n)
        return false;
    // The library's search (a scan for the first byte, then a compare) keeps long
    // texts, such as a layout section's tag, linear in practice.
    const std::string_view haystack(text, static_cast<size_t>(length));
    const size_t at =
        haystack.find(std::string_view(reinterpret_cast<const char*>(key + 1), static_cast<size_t>(n)));
    if (at == std::string_view::npos)
        return false;
    *index = static_cast<int>(at);
    return true;
}

bool ScanDelimitedToken(const char* text, int length, int* first, int* last, const char* delimiters,
                        int delimiterCount)
{
    *first = 0;
    *last = 0;
    bool inToken = false;
    for (int i = 0; i < length; ++i) {
        const bool delimiter = IsDelimiter(text[i], delimiters, delimiterCount);
        if (!inToken) {
            if (delimiter) {
                ++*first;
                ++*last;
            } else {
                // *last stays put here because it is inclusive and already equals *first. With
                // spaces as delimiters, "  ab c" gives 2 .. 3.
                inToken = true;
            }
        } else if (delimiter) {
            break;
        } else {
            ++*last;
        }
    }
    return inToken;
}

bool ScanToDelimiter(const char* text, int length, int* start, int* runLength, int* next,
                     const char* delimiters, int delimiterCount)
{
    *start = 0;
    *runLength = 0;
    *next = 0;
    for (int i = 0; i < length; ++i) {
        // Counted before the test, so *next includes the delimiter: "ab,c" split at the comma
        // gives a run of 2 and *next 3.
        ++*next;
        if (IsDelimiter(text[i], delimiters, delimiterCount))
            break;
        ++*runLength;
    }
    return length > 0;
}

/*
 * Keeps text in m_text and does its searching and cutting there, converting to or from UTF-8 only
 * where bytes enter or leave. Positions and counts outside the text are clipped, ignored or
 * answered with -1 instead of throwing. The mutable m_utf8 is an output buffer that getBufferA
 * refills from m_text, so edits never have to keep it in step.
 */
#include "platform/dbkit/String.h"

#include "platform/base/Utf.h"
#include "platform/dbkit/Exception.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <strings.h>

namespace fbl {

using tvrk::base::Utf;

String::String(const char* bytes, long length, const char* encoding)
{
    // Checked before the null test, so an unknown encoding throws even when there are no bytes.
    if (encoding == nullptr || ::strcasecmp(encoding, "UTF-8") != 0)
        throw xException(kErrBadArgument, "fbl::String: unknown encoding");
    if (bytes == nullptr)
        return;
    const size_t size = length < 0 ? std::strlen(bytes) : static_cast<size_t>(length);
    m_text = Utf::Utf8ToUtf16(std::string_view(bytes, size));
}

String String::FromUtf8(std::string_view bytes)
{
    return String(Utf::Utf8ToUtf16(bytes));
}

const char* String::getBufferA() const
{
    // Writes a member although the method is const, so concurrent calls on one String need a lock.
    m_utf8 = Utf::Utf16ToUtf8(m_text);
    return m_utf8.c_str();
}

std::string String::toUtf8() const
{
    return Utf::Utf16ToUtf8(m_text);
}

long String::find(const String& what, long from) const
{
    // A start equal to the size is allowed, so an empty what is found at the end: from 3 in "abc"
    // gives 3.
    if (from < 0 || static_cast<size_t>(from) > m_text.size())
        return -1;
    const size_t at = m_text.find(what.m_text, static_cast<size_t>(from));
    return at == std::u16string::npos ? -1 : static_cast<long>(at);
}

String String::left(long count) const
{
    const size_t n = std::clamp<long>(count, 0, length());
    return String(m_text.substr(0, n));
}

String String::right(long count) const
{
    // The clamp keeps the subtraction below from wrapping: with 5 units, a count of 9 becomes 5
    // and -2 becomes 0.
    const size_t n = std::clamp<long>(count, 0, length());
    return String(m_text.substr(m_text.size() - n));
}

String& String::remove(long at, long count)
{
    if (at < 0 || at >= length() || count <= 0)
        return *this;
    // Subtracting at avoids the overflow that at + count could cause; at 3 of 5 units, a count of
    // 10 erases 2.
    m_text.erase(static_cast<size_t>(at), static_cast<size_t>(std::min(count, length() - at)));
    return *this;
}

String& String::setInt(long long value)
{
    const std::string digits = std::to_string(value);
    m_text.assign(digits.begin(), digits.end());
    return *this;
}

long long String::parseInt() const
{
    size_t i = 0;
    while (i < m_text.size() && (m_text[i] == u' ' || m_text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < m_text.size() && (m_text[i] == u'-' || m_text[i] == u'+'))
        negative = m_text[i++] == u'-';
    unsigned long long magnitude = 0;
    // The limit is 2^63, one more than the largest long long, because the negative range reaches
    // one further. "-9223372036854775808" is therefore accepted, while the same digits without the
    // sign give 0.
    const unsigned long long limit =
        static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1;
    for (; i < m_text.size() && m_text[i] >= u'0' && m_text[i] <= u'9'; ++i) {
        magnitude = magnitude * 10 + static_cast<unsigned>(m_text[i] - u'0');
        if (magnitude > limit)
            return 0;
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<long long>::min()
                                  : -static_cast<long long>(magnitude);
    return magnitude == limit ? 0 : static_cast<long long>(magnitude);
}

String& String::operator+=(const String& other)
{
    m_text += other.m_text;
    return *this;
}

} // namespace fbl

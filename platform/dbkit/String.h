#pragma once
// The kit's text: UTF-16 code units inside, made from UTF-8 bytes and read back as
// UTF-8. Positions and lengths count UTF-16 units. Bytes that are not UTF-8 become
// U+FFFD, so a String always holds well-formed text.

#include <cstdint>
#include <string>
#include <string_view>

namespace fbl {

class String
{
public:
    String() = default;
    // bytes in the named encoding; only "UTF-8" is known (any other name throws).
    // A negative length takes the bytes up to their first NUL.
    explicit String(const char* bytes, long length = -1, const char* encoding = "UTF-8");
    explicit String(std::u16string text) : m_text(std::move(text)) {}

    static String FromUtf8(std::string_view bytes);

    // The text as NUL-terminated UTF-8; valid until the String changes.
    const char* getBufferA() const;
    std::string toUtf8() const;
    const std::u16string& units() const { return m_text; }

    long length() const { return static_cast<long>(m_text.size()); }
    bool isEmpty() const { return m_text.empty(); }
    // Position of the first occurrence of what at or after from, or -1.
    long find(const String& what, long from = 0) const;
    String left(long count) const;
    String right(long count) const;
    // Removes count units from position at (clipped to the text).
    String& remove(long at, long count);

    // Decimal text of a number; parseInt reads an optional sign and decimal digits
    // after leading blanks and answers 0 when there are none (or on overflow).
    String& setInt(long long value);
    long long parseInt() const;

    String& operator+=(const String& other);
    friend String operator+(String a, const String& b) { return a += b; }
    friend bool operator==(const String& a, const String& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const String& a, const String& b) { return !(a == b); }
    friend bool operator<(const String& a, const String& b) { return a.m_text < b.m_text; }

private:
    std::u16string m_text;
    mutable std::string m_utf8;
};

} // namespace fbl

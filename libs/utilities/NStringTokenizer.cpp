/*
 * Splits text by handing the bytes of the text and its separators to a Poco tokenizer that the
 * object owns. Constructors and assignment go through Tokenize, which keeps its inputs so that a
 * copy can split them again. The read methods treat released tokens as an empty list.
 */
#include "libs/utilities/NStringTokenizer.h"

#include <Poco/Exception.h>

#include <vector>

namespace {
// One shared vector, so that begin() and end() return iterators of the same container when no
// tokens are held.
const std::vector<std::string>& NoTokens()
{
    static const std::vector<std::string> none;
    return none;
}
} // namespace

NStringTokenizer::NStringTokenizer()
{
    Tokenize(NString(), NString(), 0);
}

NStringTokenizer::NStringTokenizer(const NString& text, const NString& separators, int32_t options)
{
    Tokenize(text, separators, options);
}

NStringTokenizer::NStringTokenizer(const std::string& text, const std::string& separators, int32_t options)
{
    Tokenize(NString(text), NString(separators), options);
}

NStringTokenizer::NStringTokenizer(const char* text, const char* separators, int32_t options)
{
    Tokenize(NString(std::string(text != nullptr ? text : "")),
             NString(std::string(separators != nullptr ? separators : "")), options);
}

NStringTokenizer::NStringTokenizer(const NStringTokenizer& other) : NBaseObject()
{
    // Splits anew from the stored inputs, so the copy has tokens even if the source has released
    // its own.
    Tokenize(other.m_text, other.m_separators, other.m_options);
}

NStringTokenizer::~NStringTokenizer() = default;

NStringTokenizer& NStringTokenizer::operator=(const NStringTokenizer& other)
{
    if (this != &other)
        Tokenize(other.m_text, other.m_separators, other.m_options);
    return *this;
}

void NStringTokenizer::Tokenize(const NString& text, const NString& separators, int32_t options)
{
    m_text = text;
    m_separators = separators;
    m_options = options;
    // Option 2 thus becomes 3: "a, ,b" split at "," gives "a" and "b", without an empty token
    // between them.
    if (m_options & kTrim)
        m_options |= kIgnoreEmpty;
    m_encoding = m_text.GetEncoding();
    // Must precede the split, which compares bytes and would miss separators in another encoding.
    m_separators.ConvertTo(m_encoding);
    m_tokens.reset();
    m_tokens = std::make_unique<Poco::StringTokenizer>(m_text.GetStdString(), m_separators.GetStdString(),
                                                       m_options);
}

size_t NStringTokenizer::count() const
{
    return m_tokens ? m_tokens->count() : 0;
}

const std::string& NStringTokenizer::operator[](size_t index) const
{
    if (!m_tokens)
        throw Poco::RangeException("NStringTokenizer: no tokens");
    return (*m_tokens)[index];
}

NStringTokenizer::Iterator NStringTokenizer::begin() const
{
    return m_tokens ? m_tokens->begin() : NoTokens().begin();
}

NStringTokenizer::Iterator NStringTokenizer::end() const
{
    return m_tokens ? m_tokens->end() : NoTokens().end();
}

void NStringTokenizer::FreeTokens()
{
    m_tokens.reset();
}

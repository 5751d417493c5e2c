#pragma once
// NStringTokenizer: splits an NString at separator bytes into byte tokens in
// the text's encoding. Every byte of the separator text is a separator, so a
// separator character of several bytes splits at each of its bytes.

#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NString.h"

#include <Poco/StringTokenizer.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class NStringTokenizer : public NBaseObject
{
public:
    // Option bits, the values of Poco's TOK_IGNORE_EMPTY and TOK_TRIM.
    static constexpr int32_t kIgnoreEmpty = 1;
    static constexpr int32_t kTrim = 2;

    using Iterator = Poco::StringTokenizer::Iterator;

    NStringTokenizer();
    NStringTokenizer(const NString& text, const NString& separators, int32_t options = 0);
    // Both texts are read by their byte-order marks.
    NStringTokenizer(const std::string& text, const std::string& separators, int32_t options = 0);
    NStringTokenizer(const char* text, const char* separators, int32_t options = 0);
    NStringTokenizer(const NStringTokenizer& other);
    ~NStringTokenizer() override;

    virtual NStringTokenizer& operator=(const NStringTokenizer& other);

    // Splits the text; trimming implies dropping empty tokens. The separators
    // are converted to the text's encoding first. References and iterators
    // into earlier tokens become invalid.
    void Tokenize(const NString& text, const NString& separators, int32_t options);

    size_t count() const;
    // Raises Poco::RangeException for an index not below count().
    const std::string& operator[](size_t index) const;
    Iterator begin() const;
    Iterator end() const;
    int32_t GetEncoding() const { return m_encoding; }
    // Releases the tokens; the tokenizer then holds none until tokenized again.
    void FreeTokens();

private:
    NString m_text;
    NString m_separators;
    int32_t m_options = 0;
    int32_t m_encoding = 0;
    std::unique_ptr<Poco::StringTokenizer> m_tokens;
};

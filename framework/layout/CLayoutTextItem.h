#pragma once
// TEXT: an item with a text drawn in a font inside its rectangle. The maximum
// length (bytes) and the fill character give fixed-width texts: the cut and
// filled forms end at a whole UTF-8 character and pad with the fill character.
// Texts cross the interface with the byte-order mark of their encoding
// (EF BB BF for UTF-8); they are held as UTF-8.

#include "framework/layout/CLayoutItem.h"
#include "libs/geometric/CScaledShort.h"

// Style bits of FONT_STYLE.
constexpr uint8_t kLayoutStyleBold = 1;
constexpr uint8_t kLayoutStyleItalic = 2;
constexpr uint8_t kLayoutStyleUnderline = 4;
constexpr uint8_t kLayoutStyleOutline = 8;
constexpr uint8_t kLayoutStyleShadow = 16;
constexpr uint8_t kLayoutStyleCondense = 32;
constexpr uint8_t kLayoutStyleExtend = 64;

// The longest font name kept, in bytes.
constexpr size_t kLayoutFontNameBytes = 32;

class CLayoutTextItem : public CLayoutItem
{
public:
    CLayoutTextItem(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutTextItem() override;

    uint32_t GetKind() const override { return kLayoutKindText; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutTextItem& operator=(const CLayoutTextItem& other);
    void Draw(NDrawer* drawer, double scale) override;
    // Draws in the inverted text colour when the colour (red in bits 24-31, green
    // 16-23, blue 8-15) is too close to the text colour to read.
    void DrawOnColor(NDrawer* drawer, uint32_t packedColor, double scale) override;
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;
    void SetScale(double scale) override;
    void ApplyScaleToGeometry(double factor) override;

    // With the mark (EF BB BF) in front.
    std::string GetText() const;
    std::string GetCutText() const;
    std::string GetFilledText() const;
    // The plain UTF-8 text.
    const std::string& GetTextUTF8() const { return m_text; }
    // Setters take zero-terminated texts and detect a byte-order mark.
    void SetText(const char* text);
    void SetCutText(const char* text);
    void SetFilledText(const char* text);
    // Cut to the maximum length, then without the fill characters at its end (a fill
    // code of 128 or more never takes bytes of a whole character).
    void SetTrimmedText(const char* text);
    // The length of the text without the fill bytes at its end. A fill code of 128 or
    // more pads as a byte that is no UTF-8 character alone: the bytes of a character
    // that end in it stay.
    static size_t TrimmedLength(const std::string& text, uint8_t fill);
    int32_t GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int32_t length) { m_maxLength = length; }
    uint8_t GetFillChar() const { return m_fillChar; }
    void SetFillChar(uint8_t c) { m_fillChar = c; }
    const char* GetFontName() const { return m_fontName; }
    // At most 32 bytes, ending at a whole character; "Geneva" draws in "Arial".
    void SetFontName(const char* name);
    int16_t GetFontId() const { return m_fontId; }
    void SetFontId(int16_t id) { m_fontId = id; }
    int16_t GetFontSize(double scale) const { return m_fontSize.GetScaled(scale); }
    void SetFontSize(int16_t size, double scale) { m_fontSize.SetScaled(size, scale); }
    uint8_t GetStyle() const { return m_style; }
    void SetStyle(uint8_t style) { m_style = style; }
    void AddStyle(uint8_t bits) { m_style = static_cast<uint8_t>(m_style | bits); }
    void RemoveStyle(uint8_t bits) { m_style = static_cast<uint8_t>(m_style & ~bits); }
    int16_t GetJustification() const { return m_justification; }
    void SetJustification(int16_t justification) { m_justification = justification; }
    void CopyText(const CLayoutTextItem& other);

    // Whether text of that colour is drawn inverted on the packed colour.
    static bool InvertsOn(const NRGBColor& text, uint32_t packedColor);

protected:
    void ResetText();
    // The text cut to the maximum length at a whole character.
    std::string CutToMaxLength(const std::string& text) const;
    std::string FillToMaxLength(const std::string& text) const;

    std::string m_text;
    int32_t m_maxLength = 255;
    uint8_t m_fillChar = ' ';
    char m_fontName[kLayoutFontNameBytes + 1] = {};
    int16_t m_fontId = 0;
    CScaledShort m_fontSize;
    uint8_t m_style = 0;
    int16_t m_justification = 0;
};

// The UTF-8 bytes of a zero-terminated text handed in with or without a mark.
std::string LayoutTextFromMarked(const char* text);

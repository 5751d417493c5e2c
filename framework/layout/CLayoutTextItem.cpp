/*
 * Holds one UTF-8 text with its font settings, byte limit and fill character, and draws it in the
 * item's rectangle. Text comes in through setters that accept a byte-order mark, or as raw
 * attribute bytes, and the marked getters put the UTF-8 mark back in front. The cut, filled and
 * trimmed forms all start from the same cut at the byte limit, so the limit and fill character
 * must be set before a setter that uses them. The font size follows changes of the item's scale.
 */
#include "framework/layout/CLayoutTextItem.h"

#include "libs/utilities/NString.h"
#include "libs/utilities/gui/NDrawer.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {
// A font size scaled by a factor, truncated; a result outside 16 bits (or NaN, from
// an infinite factor) keeps the old size, as CScaledShort keeps its value.
int16_t TruncatedFontSize(double size, int16_t old)
{
    // The range is tested after truncation, so 32767.9 still passes as 32767. NaN fails both
    // comparisons and so takes the old size.
    const double t = std::trunc(size);
    return t >= -32768.0 && t <= 32767.0 ? static_cast<int16_t>(t) : old;
}
} // namespace

std::string LayoutTextFromMarked(const char* text)
{
    return text ? NString(text).GetUtf8() : std::string();
}

CLayoutTextItem::CLayoutTextItem(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutItem(controller, parent)
{
    ResetText();
    AddKeys({"STRING=", "MAXLENGTH=", "FILLCHAR=", "FONT_NAME=", "FONT_SIZE=", "FONT_STYLE=", "TEJUST="});
}

CLayoutTextItem::~CLayoutTextItem() = default;

CLayoutElement* CLayoutTextItem::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutTextItem(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutTextItem& CLayoutTextItem::operator=(const CLayoutTextItem& other)
{
    if (&other != this)
        CopyText(other);
    return *this;
}

void CLayoutTextItem::ResetText()
{
    m_text.clear();
    m_maxLength = 255;
    m_fillChar = ' ';
    std::memset(m_fontName, 0, sizeof m_fontName);
    std::strcpy(m_fontName, "Arial");
    m_fontId = 0;
    m_fontSize = 9;
    m_style = 0;
    m_justification = 0;
}

void CLayoutTextItem::Reset()
{
    CLayoutItem::Reset();
    ResetText();
}

bool CLayoutTextItem::SetAttribute(const std::string& key, const char* value, int32_t length,
                                   const char* baseFolder)
{
    // The copy gives the comparisons and SetFontName a zero-terminated text. The length must not
    // be negative here.
    const std::string text(value, static_cast<size_t>(length));
    if (key == "STRING=") {
        // The bytes are stored as they come: no mark is looked for, and the maximum length is not
        // applied until a cut or filled form is asked for.
        m_text = text;
    } else if (key == "MAXLENGTH=") {
        m_maxLength = LayoutValueToInt(value, length);
    } else if (key == "FILLCHAR=") {
        // The value is a character code, not the character itself: 48 fills with '0'. Only the low
        // byte counts, so 304 does the same.
        m_fillChar = static_cast<uint8_t>(LayoutValueToInt(value, length) & 0xFF);
    } else if (key == "FONT_NAME=") {
        SetFontName(text.c_str());
    } else if (key == "FONT_SIZE=") {
        SetFontSize(static_cast<int16_t>(LayoutValueToInt(value, length) & 0xFFFF), 1);
    } else if (key == "FONT_STYLE=") {
        static const std::pair<const char*, uint8_t> kWords[] = {
            {"BOLD", kLayoutStyleBold},           {"ITALIC", kLayoutStyleItalic},
            {"UNDERLINE", kLayoutStyleUnderline}, {"OUTLINE", kLayoutStyleOutline},
            {"SHADOW", kLayoutStyleShadow},       {"CONDENSE", kLayoutStyleCondense},
            {"EXTEND", kLayoutStyleExtend},
        };
        // The whole value is compared with each word, so one attribute adds one bit and "BOLD
        // ITALIC" adds none. Bits already set stay, which lets repeated attributes build up a
        // style.
        for (const auto& [word, bit] : kWords)
            if (strcasecmp(text.c_str(), word) == 0)
                AddStyle(bit);
    } else if (key == "TEJUST=") {
        // Any other non-empty value than L or R gives 1; an empty one keeps the present setting.
        if (strcasecmp(text.c_str(), "L") == 0)
            m_justification = 0;
        else if (strcasecmp(text.c_str(), "R") == 0)
            m_justification = -1;
        else if (!text.empty())
            m_justification = 1;
    } else {
        return CLayoutItem::SetAttribute(key, value, length, baseFolder);
    }
    return true;
}

std::string CLayoutTextItem::CutToMaxLength(const std::string& text) const
{
    // A limit of zero or less cuts everything away.
    const size_t limit = m_maxLength > 0 ? static_cast<size_t>(m_maxLength) : 0;
    return text.substr(0, tvrk::base::Utf::Utf8Cut(text, limit));
}

std::string CLayoutTextItem::FillToMaxLength(const std::string& text) const
{
    std::string filled = CutToMaxLength(text);
    const size_t limit = m_maxLength > 0 ? static_cast<size_t>(m_maxLength) : 0;
    // The cut text is no longer than the limit, so the subtraction cannot wrap. With limit 4, two
    // letters followed by a three-byte character are cut to the two letters, and two fill bytes
    // are added.
    filled.append(limit - filled.size(), static_cast<char>(m_fillChar));
    return filled;
}

std::string CLayoutTextItem::GetText() const
{
    return AddBOM(m_text, NString::kEncodingUTF8);
}

std::string CLayoutTextItem::GetCutText() const
{
    return AddBOM(CutToMaxLength(m_text), NString::kEncodingUTF8);
}

std::string CLayoutTextItem::GetFilledText() const
{
    return AddBOM(FillToMaxLength(m_text), NString::kEncodingUTF8);
}

void CLayoutTextItem::SetText(const char* text)
{
    m_text = LayoutTextFromMarked(text);
}

void CLayoutTextItem::SetCutText(const char* text)
{
    // The limit in force at this call is applied to the stored text; raising it later does not
    // bring the lost bytes back.
    m_text = CutToMaxLength(LayoutTextFromMarked(text));
}

void CLayoutTextItem::SetFilledText(const char* text)
{
    m_text = FillToMaxLength(LayoutTextFromMarked(text));
}

size_t CLayoutTextItem::TrimmedLength(const std::string& text, uint8_t fill)
{
    size_t n = text.size();
    while (n > 0 && static_cast<uint8_t>(text[n - 1]) == fill)
        --n;
    // A fill code below 0x80 cannot be part of a longer UTF-8 character, so the plain count
    // stands. For higher codes the last character may have lost its tail: with fill A9, the bytes
    // C3 A9 A9 shrink to C3, and the steps below bring the length back to 2, which keeps C3 A9 and
    // drops one fill byte.
    if (fill < 0x80 || n == text.size())
        return n;
    // The bytes taken may have ended a character: the character comes back whole.
    size_t lead = n;
    // Walks back over at most three continuation bytes to find the byte that starts the last
    // character.
    while (lead > 0 && n - lead < 3 && (static_cast<uint8_t>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return n;
    const auto first = static_cast<uint8_t>(text[lead - 1]);
    const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // The result is not shorter than n, and a character whose bytes are incomplete in the text
    // cannot push it past the end.
    return std::min(text.size(), std::max(n, lead - 1 + needed));
}

void CLayoutTextItem::SetTrimmedText(const char* text)
{
    // Cutting comes first so that fill characters laid bare by the cut go too: with limit 4 and a
    // space as fill, "ab  cd" becomes "ab  " and then "ab".
    std::string trimmed = CutToMaxLength(LayoutTextFromMarked(text));
    trimmed.resize(TrimmedLength(trimmed, m_fillChar));
    m_text = trimmed;
}

void CLayoutTextItem::SetFontName(const char* name)
{
    std::string text = LayoutTextFromMarked(name);
    if (text == "Geneva")
        text = "Arial";
    const size_t n = tvrk::base::Utf::Utf8Cut(text, kLayoutFontNameBytes);
    // The buffer has one byte more than the longest name, so clearing it first leaves the copied
    // name zero-terminated.
    std::memset(m_fontName, 0, sizeof m_fontName);
    std::memcpy(m_fontName, text.data(), n);
}

void CLayoutTextItem::Draw(NDrawer* drawer, double scale)
{
    const double r = GetResolution();
    const int32_t left = PlaceLeftPixels(r, scale);
    const int32_t top = PlaceTopPixels(r, scale);
    const int32_t width = GetWidthPixels(r, scale, 0);
    const int32_t height = GetHeightPixels(r, scale, 0);
    // Font sizes are in points, 72 to the inch: size 9 at resolution 144 and scale 1 is asked for
    // at factor 2, which is 18 pixels.
    const int16_t size = GetFontSize(scale * r / 72.0);
    if (!m_visible)
        return;
    drawer->SetForeColor(m_foreColor);
    drawer->SetFont(m_fontName, m_style);
    drawer->SetFontSize(size);
    drawer->DrawStringInRect(m_text.c_str(), NDrawerRect{top, left, top + height, left + width},
                             m_justification);
}

bool CLayoutTextItem::InvertsOn(const NRGBColor& text, uint32_t packedColor)
{
    const int32_t kr = static_cast<int32_t>(packedColor >> 24 & 0xFF);
    const int32_t kg = static_cast<int32_t>(packedColor >> 16 & 0xFF);
    const int32_t kb = static_cast<int32_t>(packedColor >> 8 & 0xFF);
    // The channels are compared as 8-bit values with weights 3, 6 and 1, so the largest difference
    // is 2550 and the limit is half of it. Black text on a grey of 127 gives 1270 and is inverted;
    // on 128 it gives 1280 and is not.
    const int32_t d = 3 * (kr - text.red / 256) + 6 * (kg - text.green / 256) + (kb - text.blue / 256);
    return std::abs(d) < 1275;
}

void CLayoutTextItem::DrawOnColor(NDrawer* drawer, uint32_t packedColor, double scale)
{
    const NRGBColor color = m_foreColor;
    const uint8_t style = m_style;
    // Draw takes its colour from the member, so the inverted colour is put there for one call and
    // the item's own colour is restored afterwards.
    if (InvertsOn(color, packedColor))
        m_foreColor = NRGBColor{static_cast<uint16_t>(~color.red), static_cast<uint16_t>(~color.green),
                                static_cast<uint16_t>(~color.blue)};
    Draw(drawer, scale);
    m_foreColor = color;
    m_style = style;
}

void CLayoutTextItem::SetScale(double scale)
{
    // The ratio must be taken before the base call changes the scale. The size is truncated at
    // every change, so going from 1 to 0.5 and back turns 9 into 4 and then 8. A ratio that is not
    // finite leaves a non-zero size as it was.
    const double f = scale / m_scale;
    CLayoutItem::SetScale(scale);
    if (f != 1.0)
        m_fontSize = TruncatedFontSize(m_fontSize.GetScaled(1.0) * f, m_fontSize.GetRaw());
}

void CLayoutTextItem::ApplyScaleToGeometry(double factor)
{
    // The height is the scaled bottom edge minus the scaled top edge: top 10, height 20 and factor
    // 1.5 give 45 - 15 = 30. An automatic height is left alone, while the font size is scaled in
    // both cases.
    if (!IsHeightAuto()) {
        const double t = m_top.GetRaw(), h = m_height.GetRaw();
        m_height = (t + h) * factor - t * factor;
    }
    m_fontSize = TruncatedFontSize(m_fontSize.GetRaw() * factor, m_fontSize.GetRaw());
}

void CLayoutTextItem::CopyText(const CLayoutTextItem& other)
{
    CopyItem(other);
    m_text = other.m_text;
    m_maxLength = other.m_maxLength;
    m_fillChar = other.m_fillChar;
    std::memcpy(m_fontName, other.m_fontName, sizeof m_fontName);
    m_fontId = other.m_fontId;
    m_fontSize = other.m_fontSize;
    m_style = other.m_style;
    m_justification = other.m_justification;
}

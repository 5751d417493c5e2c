/*
 * Keeps a typed value as the text shown for it. A typed setter usually picks type and format in
 * BeginValue, turns the value into text and stores it in m_text through EndValue; the typed
 * getters parse that text again, so what the format or the length limit removes is gone from the
 * value too. Reading from text, clearing and the exchange with a data container switch on the
 * field type and go through these setters for the known types. Draw puts the caption first and the
 * text with its suffix after it.
 */
#include "framework/layout/CLayoutFieldItem.h"

#include "framework/layout/LayoutFieldFormat.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/NDrawer.h"
#include "platform/base/Utf.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Packs four characters with the first in the top byte, so "path" gives 0x70617468. The casts to
// uint8_t keep a character above 127 from spreading its sign into the upper bits.
constexpr uint32_t Code(const char (&c)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(c[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(c[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(c[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c[3]));
}

constexpr size_t kTextRecordBytes = 256;

int32_t TextToInt(const std::string& text)
{
    return NString(text, NString::kEncodingUTF8).ToInt();
}

// Values above the signed range are read as unsigned numbers, so that every value
// an unsigned 32-bit field shows reads back.
uint32_t TextToULong(const std::string& text)
{
    const NString number(text, NString::kEncodingUTF8);
    const int32_t value = number.ToInt();
    // A real 0 goes through ToUInt as well and stays 0. A negative text takes the first branch, so
    // "-1" becomes 4294967295.
    return value != 0 ? static_cast<uint32_t>(value) : number.ToUInt();
}

double TextToDouble(const std::string& text)
{
    return NString(text, NString::kEncodingUTF8).ToDouble();
}

// Three unsigned numbers joined by '/', '.', '-' or ':'; false for anything else.
bool ReadTriple(const std::string& text, uint32_t (&values)[3])
{
    // Separators may differ within one text, but signs and spaces are refused: "12/05-2024" gives
    // 12, 5 and 2024, while "12/05" and "12/05/2024x" fail.
    size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            // strchr also finds the terminating zero of its list, so a zero byte in the text needs
            // its own test.
            if (i >= text.size() || !std::strchr("/.-:", text[i]) || text[i] == '\0')
                return false;
            ++i;
        }
        uint64_t v = 0;
        size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + static_cast<uint64_t>(text[i] - '0');
            // Tested after each digit, so v cannot grow far enough to overflow its 64 bits.
            if (v > 0xFFFFFFFFu)
                return false;
            ++digits;
            ++i;
        }
        if (digits == 0)
            return false;
        values[k] = static_cast<uint32_t>(v);
    }
    return i == text.size();
}

// Text handed out by the getters carries the byte order mark, while the members hold it without
// one; LayoutTextFromMarked is the way back in.
std::string Marked(const std::string& text)
{
    return AddBOM(text, NString::kEncodingUTF8);
}

} // namespace

// The record type and payload size a field type has in a data container. PutToContainer and
// TakeFromContainer copy values of these sizes, so an entry here and the C++ type of the matching
// getter and setter have to agree. For an unknown type both outputs are left alone.
bool FieldDataType(uint8_t type, uint32_t& dataType, uint32_t& size)
{
    switch (type) {
    case kFieldBoolean:
        dataType = Code("sBOL");
        size = 1;
        return true;
    case kFieldChar:
        dataType = Code("sCHR");
        size = 1;
        return true;
    case kFieldShort:
        dataType = Code("sSSH");
        size = 2;
        return true;
    case kFieldUShort:
        dataType = Code("sUSH");
        size = 2;
        return true;
    case kFieldLong:
        dataType = Code("sSLG");
        size = 4;
        return true;
    case kFieldULong:
        dataType = Code("sULG");
        size = 4;
        return true;
    case kFieldFloat:
        dataType = Code("sFLT");
        size = 4;
        return true;
    case kFieldDouble:
        dataType = Code("sDBL");
        size = 8;
        return true;
    case kFieldDate:
        dataType = Code("sDAT");
        size = 4;
        return true;
    case kFieldTime:
        dataType = Code("sTIM");
        size = 4;
        return true;
    case kFieldText:
        dataType = Code("sCST");
        size = kTextRecordBytes;
        return true;
    case kFieldColorName:
        dataType = Code("fvPf");
        size = kTextRecordBytes;
        return true;
    case kFieldPath:
        dataType = Code("path");
        size = kTextRecordBytes;
        return true;
    default:
        return false;
    }
}

// The day takes the top 5 bits, the month the next 4 and the year the low 23: 25, 12, 2024 gives
// 25 << 27 | 12 << 23 | 2024 = 3456108520. Larger numbers are masked, not refused, so day 32
// becomes 0.
uint32_t PackFieldDate(uint32_t day, uint32_t month, int32_t year)
{
    return (day & 0x1F) << 27 | (month & 0xF) << 23 | (static_cast<uint32_t>(year) & 0x7FFFFF);
}

void UnpackFieldDate(uint32_t packed, uint32_t& day, uint32_t& month, int32_t& year)
{
    day = packed >> 27;
    month = packed >> 23 & 0xF;
    // Bit 22 is the sign of the 23-bit year. Setting the nine bits above it extends that sign, so
    // 0x7FFFFF reads as -1 instead of 8388607.
    const uint32_t raw = packed & 0x7FFFFF;
    year = (raw & 0x400000) ? static_cast<int32_t>(raw | 0xFF800000u) : static_cast<int32_t>(raw);
}

// Seconds are in the top 6 bits, minutes in the next 6 and hours in the low 16, with bits 16 to 19
// unused: 10, 30, 15 gives 15 << 26 | 30 << 20 | 10 = 1038090250. Since the seconds lead,
// comparing two packed values does not order them by time.
uint32_t PackFieldTime(uint32_t hours, uint32_t minutes, uint32_t seconds)
{
    return (seconds & 0x3F) << 26 | (minutes & 0x3F) << 20 | (hours & 0xFFFF);
}

void UnpackFieldTime(uint32_t packed, uint32_t& hours, uint32_t& minutes, uint32_t& seconds)
{
    seconds = packed >> 26;
    minutes = packed >> 20 & 0x3F;
    hours = packed & 0xFFFF;
}

CLayoutFieldItem::CLayoutFieldItem(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutTextItem(controller, parent)
{
    ResetField();
    // The base constructors have run already, so these keys follow theirs in the list.
    AddKeys({"NAME=", "TYPE=", "CAPTION=", "SUFIX=", "FORMAT=", "BOOLTRUE=", "BOOLFALSE="});
}

CLayoutFieldItem::~CLayoutFieldItem() = default;

CLayoutElement* CLayoutFieldItem::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutFieldItem(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutFieldItem& CLayoutFieldItem::operator=(const CLayoutFieldItem& other)
{
    if (&other != this)
        CopyFieldValues(other);
    return *this;
}

void CLayoutFieldItem::ResetField()
{
    m_fieldType = kFieldText;
    m_name.clear();
    m_caption.clear();
    m_captionShown = false;
    m_captionStyle = kLayoutStyleBold;
    m_captionWidth = 0;
    m_suffix.clear();
    m_suffixShown = false;
    // While m_defaultFormat is set this is just a starting value, which BeginValue replaces with
    // the default of the type being set.
    m_format = "%s";
    m_defaultFormat = true;
    m_trueText.clear();
    m_falseText.clear();
    m_booleanTexts = false;
}

void CLayoutFieldItem::Reset()
{
    CLayoutTextItem::Reset();
    ResetField();
}

// The value arrives without a mark, so it gets one for the setters that take marked text; the name
// and the format are taken as they are. A key not known here goes on to the text item.
bool CLayoutFieldItem::SetAttribute(const std::string& key, const char* value, int32_t length,
                                    const char* baseFolder)
{
    const std::string text(value, static_cast<size_t>(length));
    if (key == "NAME=")
        m_name = text;
    else if (key == "TYPE=")
        SetFieldType(static_cast<uint8_t>(LayoutValueToInt(value, length)));
    else if (key == "CAPTION=")
        SetCaption(Marked(text).c_str());
    else if (key == "SUFIX=")
        SetSuffix(Marked(text).c_str());
    else if (key == "FORMAT=")
        SetFormat(text.c_str());
    else if (key == "BOOLTRUE=")
        SetTrueText(Marked(text).c_str());
    else if (key == "BOOLFALSE=")
        SetFalseText(Marked(text).c_str());
    else
        return CLayoutTextItem::SetAttribute(key, value, length, baseFolder);
    return true;
}

std::string CLayoutFieldItem::GetName() const
{
    return Marked(m_name);
}

void CLayoutFieldItem::SetName(const char* name)
{
    m_name = LayoutTextFromMarked(name);
}

// Types 6 and 7 are stored as 8 and 9, other numbers as they come, even ones FieldDataType does
// not know. The text and the format stay unchanged until the next value is set.
void CLayoutFieldItem::SetFieldType(uint8_t type)
{
    m_fieldType = type == 6 ? 8 : type == 7 ? 9 : type;
}

std::string CLayoutFieldItem::GetCaption() const
{
    return Marked(m_caption);
}

// The shown flag follows the text, so setting an empty caption also hides it; the flag is the
// result.
bool CLayoutFieldItem::SetCaption(const char* caption)
{
    m_caption = LayoutTextFromMarked(caption);
    m_captionShown = !m_caption.empty();
    return m_captionShown;
}

std::string CLayoutFieldItem::GetSuffix() const
{
    return Marked(m_suffix);
}

bool CLayoutFieldItem::SetSuffix(const char* suffix)
{
    m_suffix = LayoutTextFromMarked(suffix);
    m_suffixShown = !m_suffix.empty();
    return m_suffixShown;
}

// Fixes the format: BeginValue leaves it alone from here until ResetField. A null counts as an
// empty format, and a long one is cut to fit kLayoutFieldTextBytes.
void CLayoutFieldItem::SetFormat(const char* format)
{
    const std::string text = format ? format : "";
    m_format = text.substr(0, tvrk::base::Utf::Utf8Cut(text, kLayoutFieldTextBytes));
    m_defaultFormat = false;
}

std::string CLayoutFieldItem::GetTrueText() const
{
    return Marked(m_trueText);
}

std::string CLayoutFieldItem::GetFalseText() const
{
    return Marked(m_falseText);
}

// Even an empty text turns the boolean texts on, after which BooleanOfText compares with the true
// text and no longer reads an integer.
void CLayoutFieldItem::SetTrueText(const char* text)
{
    m_trueText = LayoutTextFromMarked(text);
    m_booleanTexts = true;
}

void CLayoutFieldItem::SetFalseText(const char* text)
{
    m_falseText = LayoutTextFromMarked(text);
    m_booleanTexts = true;
}

// Leaves the caption's font and size set in the drawer, so a caller that draws something else has
// to set its own again, as Draw does. The size follows the resolution: at 144 pixels per inch,
// scale 1 measures as scale 2 does at 72.
int32_t CLayoutFieldItem::MeasureCaption(NDrawer* drawer, double scale, const char* prefix,
                                         const char* suffix)
{
    drawer->SetFont(m_fontName, m_captionStyle);
    drawer->SetFontSize(GetFontSize(scale * GetResolution() / 72.0));
    std::string text = prefix ? prefix : "";
    text += m_caption;
    text += suffix ? suffix : "";
    return drawer->GetStringWidth(text.c_str());
}

// m_captionWidth is the width at scale 1, and 0 means that Draw has not measured it yet. A width
// of 41 at scale 1.5 gives 61.5, rounded to 62.
int32_t CLayoutFieldItem::GetCaptionWidth(double scale) const
{
    return m_captionWidth == 0 ? 0 : static_cast<int32_t>(std::lround(m_captionWidth * scale));
}

// Has to run before the value is formatted, because the setters then read m_format: the default
// must be that of the new type, not of the previous one.
void CLayoutFieldItem::BeginValue(uint8_t type)
{
    m_fieldType = type;
    if (m_defaultFormat)
        m_format = DefaultFieldFormat(type);
}

// The limit applies to the formatted text, and the getters later read what is left of it.
void CLayoutFieldItem::EndValue(const std::string& text)
{
    m_text = CutToMaxLength(text);
}

// With boolean texts a match with the true text, whatever its case, is true; the false text and
// other texts are false. Otherwise a non-zero integer is true, so text that is not a number reads
// as false.
bool CLayoutFieldItem::BooleanOfText(const std::string& text) const
{
    if (m_booleanTexts)
        return NString(text, NString::kEncodingUTF8)
                   .CompareNoCase(NString(m_trueText, NString::kEncodingUTF8)) == 0;
    return TextToInt(text) != 0;
}

bool CLayoutFieldItem::GetBoolean() const
{
    return BooleanOfText(m_text);
}

void CLayoutFieldItem::SetBoolean(bool value)
{
    // The texts are stored as they are, so m_format is neither used nor replaced by a default.
    if (m_booleanTexts) {
        m_fieldType = kFieldBoolean;
        EndValue(value ? m_trueText : m_falseText);
        return;
    }
    BeginValue(kFieldBoolean);
    EndValue(FormatFieldInteger(m_format, kFieldBoolean, value ? 1u : 0u));
}

uint8_t CLayoutFieldItem::GetChar() const
{
    return static_cast<uint8_t>(TextToInt(m_text));
}

void CLayoutFieldItem::SetChar(uint8_t value)
{
    BeginValue(kFieldChar);
    EndValue(FormatFieldInteger(m_format, kFieldChar, value));
}

int16_t CLayoutFieldItem::GetShort() const
{
    return static_cast<int16_t>(TextToInt(m_text));
}

// The formatter takes 32 bits, so the value is sign-extended: -5 is passed as 0xFFFFFFFB, together
// with its type.
void CLayoutFieldItem::SetShort(int16_t value)
{
    BeginValue(kFieldShort);
    EndValue(FormatFieldInteger(m_format, kFieldShort, static_cast<uint32_t>(static_cast<int32_t>(value))));
}

uint16_t CLayoutFieldItem::GetUShort() const
{
    return static_cast<uint16_t>(TextToInt(m_text));
}

void CLayoutFieldItem::SetUShort(uint16_t value)
{
    BeginValue(kFieldUShort);
    EndValue(FormatFieldInteger(m_format, kFieldUShort, value));
}

int32_t CLayoutFieldItem::GetLong() const
{
    return TextToInt(m_text);
}

void CLayoutFieldItem::SetLong(int32_t value)
{
    BeginValue(kFieldLong);
    EndValue(FormatFieldInteger(m_format, kFieldLong, static_cast<uint32_t>(value)));
}

uint32_t CLayoutFieldItem::GetULong() const
{
    return TextToULong(m_text);
}

void CLayoutFieldItem::SetULong(uint32_t value)
{
    BeginValue(kFieldULong);
    EndValue(FormatFieldInteger(m_format, kFieldULong, value));
}

// Reads the shown digits: under a format with two decimals, a value set as 3.14159 comes back as
// 3.14.
float CLayoutFieldItem::GetFloat() const
{
    return NString(m_text, NString::kEncodingUTF8).ToFloat();
}

void CLayoutFieldItem::SetFloat(float value)
{
    BeginValue(kFieldFloat);
    EndValue(FormatFieldFloat(m_format, kFieldFloat, value));
}

double CLayoutFieldItem::GetDouble() const
{
    return TextToDouble(m_text);
}

void CLayoutFieldItem::SetDouble(double value)
{
    BeginValue(kFieldDouble);
    EndValue(FormatFieldFloat(m_format, kFieldDouble, value));
}

std::string CLayoutFieldItem::GetCString() const
{
    return Marked(m_text);
}

void CLayoutFieldItem::SetCString(const char* text)
{
    BeginValue(kFieldText);
    std::string value = LayoutTextFromMarked(text);
    // Cut before formatting, so the format works on text of limited length; EndValue then limits
    // the result again.
    value.resize(tvrk::base::Utf::Utf8Cut(value, kLayoutFieldTextBytes));
    EndValue(FormatFieldText(m_format, kFieldText, value));
}

void CLayoutFieldItem::SetDate(uint32_t packed)
{
    BeginValue(kFieldDate);
    uint32_t day = 0, month = 0;
    int32_t year = 0;
    UnpackFieldDate(packed, day, month, year);
    // A negative year is passed as its two's complement bits, since the three numbers share one
    // unsigned type.
    EndValue(FormatFieldTriple(m_format, kFieldDate, day, month, static_cast<uint32_t>(year)));
}

void CLayoutFieldItem::SetTime(uint32_t packed)
{
    BeginValue(kFieldTime);
    uint32_t hours = 0, minutes = 0, seconds = 0;
    UnpackFieldTime(packed, hours, minutes, seconds);
    EndValue(FormatFieldTriple(m_format, kFieldTime, hours, minutes, seconds));
}

std::string CLayoutFieldItem::GetPath() const
{
    return Marked(m_text);
}

// The whole path is kept without formatting, and m_format is not changed. GetPath returns it in
// full, while GetDisplayText reduces it to the file name.
void CLayoutFieldItem::SetPath(const char* path)
{
    m_fieldType = kFieldPath;
    EndValue(LayoutTextFromMarked(path));
}

void CLayoutFieldItem::SetValueFromShownText(const char* marked)
{
    // True and false texts are shown unformatted.
    if (m_fieldType == kFieldBoolean && m_booleanTexts) {
        SetValueFromText(marked);
        return;
    }
    // The format is undone first, because SetValueFromText expects the bare value and formats it
    // anew. That method also expects a mark, so one is put back on the next line.
    const std::string text = UnformatFieldText(m_format, m_fieldType, LayoutTextFromMarked(marked));
    SetValueFromText(AddBOM(text, NString::kEncodingUTF8).c_str());
}

// Reads the text by the current field type and passes the value to that type's setter, so it ends
// up shown in the item's format. A number beyond a narrow type's range wraps in the cast: "300"
// for kFieldChar becomes 44.
void CLayoutFieldItem::SetValueFromText(const char* marked)
{
    const std::string text = LayoutTextFromMarked(marked);
    switch (m_fieldType) {
    case kFieldBoolean:
        // With boolean texts the value is shown as the true or false text: read back as
        // GetBoolean reads it, where the number of "Yes" made every true value false.
        SetBoolean(BooleanOfText(text));
        break;
    case kFieldChar:
        SetChar(static_cast<uint8_t>(TextToInt(text)));
        break;
    case kFieldShort:
        SetShort(static_cast<int16_t>(TextToInt(text)));
        break;
    case kFieldUShort:
        SetUShort(static_cast<uint16_t>(TextToInt(text)));
        break;
    case kFieldLong:
        SetLong(TextToInt(text));
        break;
    case kFieldULong:
        SetULong(TextToULong(text));
        break;
    case kFieldFloat:
        SetFloat(static_cast<float>(TextToDouble(text)));
        break;
    case kFieldDouble:
        SetDouble(TextToDouble(text));
        break;
    case kFieldText:
    case kFieldColorName:
        SetCString(marked);
        break;
    case kFieldPath:
        SetPath(marked);
        break;
    case kFieldDate:
    case kFieldTime: {
        // For a date "31/12/2024" fits, while "32/12/2024" does not and clears the value. The test
        // is of bit widths, not of the calendar. The year stops at 0x3FFFFF, 4194303, because the
        // next bit is the sign in UnpackFieldDate.
        uint32_t v[3] = {};
        const bool date = m_fieldType == kFieldDate;
        // Each number must fit its bits of the packed value.
        const bool fits = ReadTriple(text, v) && (date ? v[0] <= 31 && v[1] <= 15 && v[2] <= 0x3FFFFF
                                                       : v[0] <= 0xFFFF && v[1] <= 63 && v[2] <= 63);
        if (!fits)
            ClearValue();
        else if (date)
            SetDate(PackFieldDate(v[0], v[1], static_cast<int32_t>(v[2])));
        else
            SetTime(PackFieldTime(v[0], v[1], v[2]));
        break;
    }
    default:
        m_text = text;
        break;
    }
}

// Clears in the sense of the type: a number becomes a formatted 0, and a boolean shows its false
// text when boolean texts are on, so m_text need not be empty afterwards.
void CLayoutFieldItem::ClearValue()
{
    switch (m_fieldType) {
    case kFieldBoolean:
        SetBoolean(false);
        break;
    case kFieldChar:
        SetChar(0);
        break;
    case kFieldShort:
        SetShort(0);
        break;
    case kFieldUShort:
        SetUShort(0);
        break;
    case kFieldLong:
        SetLong(0);
        break;
    case kFieldULong:
        SetULong(0);
        break;
    case kFieldFloat:
        SetFloat(0);
        break;
    case kFieldDouble:
        SetDouble(0);
        break;
    case kFieldDate:
        SetDate(0);
        break;
    case kFieldTime:
        SetTime(0);
        break;
    case kFieldText:
    case kFieldColorName:
        SetCString("");
        break;
    case kFieldPath:
        SetPath("");
        break;
    default:
        m_text.clear();
        break;
    }
}

// Adds one record named after the field, with the value read back from m_text by the getters. For
// a null container or a type without a record nothing is added, and the result is 0 as well.
int16_t CLayoutFieldItem::PutToContainer(CDataContainer* data)
{
    uint32_t dataType = 0, size = 0;
    if (!data || !FieldDataType(m_fieldType, dataType, size))
        return 0;
    std::vector<uint8_t> bytes(size, 0);
    // Copies the value in the machine's byte order without checking its size, so a getter's return
    // type must not be larger than the size FieldDataType gave.
    auto put = [&](const auto& value) { std::memcpy(bytes.data(), &value, sizeof value); };
    switch (m_fieldType) {
    case kFieldBoolean:
        bytes[0] = GetBoolean() ? 1 : 0;
        break;
    case kFieldChar:
        bytes[0] = GetChar();
        break;
    case kFieldShort:
        put(GetShort());
        break;
    case kFieldUShort:
        put(GetUShort());
        break;
    case kFieldLong:
        put(GetLong());
        break;
    case kFieldULong:
        put(GetULong());
        break;
    case kFieldFloat:
        put(GetFloat());
        break;
    case kFieldDouble:
        put(GetDouble());
        break;
    case kFieldDate:
        put(GetDate());
        break;
    case kFieldTime:
        put(GetTime());
        break;
    default: {
        // The text goes in with its mark, whose bytes count towards the limit. Cutting at size - 1
        // leaves the last byte of the zero-filled buffer as the terminator.
        const std::string text = GetCString();
        std::memcpy(bytes.data(), text.data(), tvrk::base::Utf::Utf8Cut(text, size - 1));
        break;
    }
    }
    return data->AddRecord(dataType, 0, m_name.c_str(), bytes.data(), size);
}

bool CLayoutFieldItem::CanTakeFromContainer(CDataContainer* data, int32_t, int32_t)
{
    uint32_t dataType = 0, size = 0;
    if (!data || !FieldDataType(m_fieldType, dataType, size))
        return false;
    // Records are matched by type alone; the field's name plays no part, here or in
    // TakeFromContainer.
    return data->CountRecords(dataType, 0) != 0;
}

int16_t CLayoutFieldItem::TakeFromContainer(CDataContainer* data, int32_t, int32_t, int32_t itemNumber)
{
    uint32_t dataType = 0, size = 0;
    if (!data || !FieldDataType(m_fieldType, dataType, size))
        return 0;
    // The additional byte stays zero, so a text record that fills its 256 bytes is still
    // terminated when read as a C string.
    std::vector<uint8_t> bytes(size + 1, 0);
    uint32_t length = size;
    // length goes in as the capacity. If the read fails the field keeps its value, and the result
    // is 0 as it is after a successful read.
    if (data->GetRecordData(dataType, 0, itemNumber, bytes.data(), &length) != 0)
        return 0;
    auto get = [&](auto value) {
        std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    };
    switch (m_fieldType) {
    case kFieldBoolean:
        SetBoolean(bytes[0] != 0);
        break;
    case kFieldChar:
        SetChar(bytes[0]);
        break;
    case kFieldShort:
        SetShort(get(int16_t{}));
        break;
    case kFieldUShort:
        SetUShort(get(uint16_t{}));
        break;
    case kFieldLong:
        SetLong(get(int32_t{}));
        break;
    case kFieldULong:
        SetULong(get(uint32_t{}));
        break;
    case kFieldFloat:
        SetFloat(get(float{}));
        break;
    case kFieldDouble:
        SetDouble(get(double{}));
        break;
    case kFieldDate:
        SetDate(get(uint32_t{}));
        break;
    case kFieldTime:
        SetTime(get(uint32_t{}));
        break;
    case kFieldPath:
        SetPath(reinterpret_cast<const char*>(bytes.data()));
        break;
    default:
        SetCString(reinterpret_cast<const char*>(bytes.data()));
        break;
    }
    return 0;
}

void CLayoutFieldItem::Draw(NDrawer* drawer, double scale)
{
    const double r = GetResolution();
    // Placing comes before the visibility test, so a hidden item still takes its room in the
    // parent's flow. It also comes before the sizes, which are differences of edges and need the
    // position just recorded. An automatic position moves the flow, so these two calls must run
    // once per drawing.
    const int32_t top = PlaceTopPixels(r, scale);
    const int32_t left = PlaceLeftPixels(r, scale);
    const int32_t width = GetWidthPixels(r, scale, 0);
    const int32_t height = GetHeightPixels(r, scale, 0);
    const int32_t borderWidth = GetBorderWidthPixels(r, scale);
    const int32_t borderHeight = GetBorderHeightPixels(r, scale);
    const int16_t size = GetFontSize(scale * r / 72.0);
    if (!m_visible)
        return;
    drawer->SetForeColor(m_foreColor);
    const NDrawerRect rect{top, left, top + height, left + width};
    int32_t offset = 0;
    if (!m_caption.empty() && m_captionShown) {
        drawer->SetFont(m_fontName, m_captionStyle);
        drawer->SetFontSize(size);
        drawer->DrawStringInRect((m_caption + ": ").c_str(), rect, 0);
        // The colon and space are drawn with the caption, so they are measured with it; otherwise
        // the value would start on top of them.
        offset = MeasureCaption(drawer, scale, nullptr, ": ");
        // Kept at scale 1 whatever the current scale, because GetCaptionWidth multiplies it by the
        // scale it is asked for.
        if (m_captionWidth == 0)
            m_captionWidth = MeasureCaption(drawer, 1.0, nullptr, ": ");
    }
    // The caption has left its own style in the drawer, so the value's font is set here even when
    // nothing else changed.
    drawer->SetFont(m_fontName, m_style);
    drawer->SetFontSize(size);
    const std::string text = GetDisplayText();
    // The value gets the room the caption leaves: with left 100, width 300 and a caption of 80 it
    // is justified between 180 and 400.
    drawer->DrawStringInRect(text.c_str(), NDrawerRect{top, left + offset, top + height, left + width},
                             m_justification);
    if (borderWidth != 0 || borderHeight != 0) {
        // Set after the text is drawn, since text and frame use the same foreground colour of the
        // drawer. The frame goes round the whole rectangle, caption included.
        drawer->SetForeColor(m_borderColor);
        drawer->FrameRect(rect);
    }
}

// The suffix is added for showing and is not stored in m_text, so the typed getters do not meet
// it. For a path it follows the file name.
std::string CLayoutFieldItem::GetDisplayText() const
{
    std::string text = m_text;
    if (m_fieldType == kFieldPath)
        text = NPath(NString(text, NString::kEncodingUTF8)).GetFileName().GetUtf8();
    if (!m_suffix.empty() && m_suffixShown)
        text += m_suffix;
    return text;
}

// m_format and m_defaultFormat have to travel together: a custom format copied without its flag
// could be replaced at the next BeginValue.
void CLayoutFieldItem::CopyFieldValues(const CLayoutFieldItem& other)
{
    CopyText(other);
    m_fieldType = other.m_fieldType;
    m_name = other.m_name;
    m_caption = other.m_caption;
    m_captionShown = other.m_captionShown;
    m_captionStyle = other.m_captionStyle;
    m_captionWidth = other.m_captionWidth;
    m_suffix = other.m_suffix;
    m_suffixShown = other.m_suffixShown;
    m_trueText = other.m_trueText;
    m_falseText = other.m_falseText;
    m_booleanTexts = other.m_booleanTexts;
    m_format = other.m_format;
    m_defaultFormat = other.m_defaultFormat;
}

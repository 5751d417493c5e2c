#pragma once
// FIELD: a text item whose text shows one typed value (boolean, number, date,
// time, text or file path), with a caption drawn in front, a suffix behind, a
// checked FORMAT (LayoutFieldFormat.h) and texts for true and false. The value
// lives in the item's text; typed setters format it, typed getters parse it back,
// and the value travels through a data container under a four-character type.

#include "framework/layout/CLayoutTextItem.h"

#include <string>
#include <utility>

class CDataContainer;

// Field types.
constexpr uint8_t kFieldBoolean = 2;
constexpr uint8_t kFieldChar = 3;
constexpr uint8_t kFieldShort = 4;
constexpr uint8_t kFieldUShort = 5;
constexpr uint8_t kFieldLong = 8;
constexpr uint8_t kFieldULong = 9;
constexpr uint8_t kFieldFloat = 12;
constexpr uint8_t kFieldDouble = 13;
constexpr uint8_t kFieldDate = 16;
constexpr uint8_t kFieldTime = 17;
constexpr uint8_t kFieldText = 19;
constexpr uint8_t kFieldColorName = 90;
constexpr uint8_t kFieldPath = 91;

// The data-container type and size of a field type; false for a type that takes
// no part in the exchange.
bool FieldDataType(uint8_t type, uint32_t& dataType, uint32_t& size);

// Packed dates: day in bits 27-31, month 23-26, year 0-22 (signed). Packed times:
// seconds in bits 26-31, minutes 20-25, hours 0-15.
uint32_t PackFieldDate(uint32_t day, uint32_t month, int32_t year);
void UnpackFieldDate(uint32_t packed, uint32_t& day, uint32_t& month, int32_t& year);
uint32_t PackFieldTime(uint32_t hours, uint32_t minutes, uint32_t seconds);
void UnpackFieldTime(uint32_t packed, uint32_t& hours, uint32_t& minutes, uint32_t& seconds);

class CLayoutFieldItem : public CLayoutTextItem
{
public:
    CLayoutFieldItem(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutFieldItem() override;

    uint32_t GetKind() const override { return kLayoutKindField; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutFieldItem& operator=(const CLayoutFieldItem& other);
    void Draw(NDrawer* drawer, double scale) override;
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;

    // Texts come out with their mark (EF BB BF) and go in with or without one.
    std::string GetName() const;
    const std::string& GetNameUTF8() const { return m_name; }
    const std::string& GetCaptionUTF8() const { return m_caption; }
    void SetName(const char* name);
    // The name as it is, UTF-8 bytes of a known length (no mark is read from them).
    void SetNameUTF8(std::string name) { m_name = std::move(name); }
    uint8_t GetFieldType() const { return m_fieldType; }
    // 6 is stored as 8 and 7 as 9.
    void SetFieldType(uint8_t type);
    std::string GetCaption() const;
    bool SetCaption(const char* caption);
    bool IsCaptionShown() const { return m_captionShown; }
    void ShowCaption(bool show) { m_captionShown = show; }
    // Sets the caption font on the drawer and measures prefix + caption + suffix.
    int32_t MeasureCaption(NDrawer* drawer, double scale, const char* prefix, const char* suffix);
    // The caption width measured at the first draw, times the scale, rounded.
    int32_t GetCaptionWidth(double scale) const;
    std::string GetSuffix() const;
    bool SetSuffix(const char* suffix);
    bool IsSuffixShown() const { return m_suffixShown; }
    void ShowSuffix(bool show) { m_suffixShown = show; }
    const std::string& GetFormat() const { return m_format; }
    // The format is kept as given (at most 255 bytes); it is checked when used.
    void SetFormat(const char* format);
    bool HasOwnFormat() const { return !m_defaultFormat; }
    std::string GetTrueText() const;
    std::string GetFalseText() const;
    void SetTrueText(const char* text);
    void SetFalseText(const char* text);
    bool HasBooleanTexts() const { return m_booleanTexts; }
    void UseBooleanTexts(bool use) { m_booleanTexts = use; }

    // By the field type; a date or time is read as three numbers separated by
    // '/', '.', '-' or ':' (day/month/year, hours:minutes:seconds), anything else
    // clears the value.
    void SetValueFromText(const char* text);
    // From a text the field showed, its FORMAT applied (a unit, a label): the value is
    // what the FORMAT wrapped. A text without the FORMAT's fixed parts is read as it is.
    void SetValueFromShownText(const char* text);
    // Colour and gradient items clear their own values.
    virtual void ClearValue();
    // Whether a filler found data for the item (set until a filler clears it).
    bool HasData() const { return m_hasData; }
    void SetDataFlag() { m_hasData = true; }
    void ClearDataFlag() { m_hasData = false; }
    bool GetBoolean() const;
    void SetBoolean(bool value);
    uint8_t GetChar() const;
    void SetChar(uint8_t value);
    int16_t GetShort() const;
    void SetShort(int16_t value);
    uint16_t GetUShort() const;
    void SetUShort(uint16_t value);
    int32_t GetLong() const;
    void SetLong(int32_t value);
    uint32_t GetULong() const;
    void SetULong(uint32_t value);
    float GetFloat() const;
    void SetFloat(float value);
    double GetDouble() const;
    void SetDouble(double value);
    std::string GetCString() const;
    void SetCString(const char* text);
    // Always 0: the text is not parsed back.
    uint32_t GetDate() const { return 0; }
    void SetDate(uint32_t packed);
    uint32_t GetTime() const { return 0; }
    void SetTime(uint32_t packed);
    std::string GetPath() const;
    // Colour items also switch to picture content.
    virtual void SetPath(const char* path);

    virtual int16_t PutToContainer(CDataContainer* data);
    virtual bool CanTakeFromContainer(CDataContainer* data, int32_t flags, int32_t value);
    // The item number counts records of the field's data type from 1.
    virtual int16_t TakeFromContainer(CDataContainer* data, int32_t flags, int32_t value, int32_t itemNumber);

    // The value text Draw shows: a path's last component, then the suffix.
    std::string GetDisplayText() const;
    void CopyFieldValues(const CLayoutFieldItem& other);

protected:
    // The boolean a text stands for: the true text (any case) with the boolean texts on,
    // else a number other than 0.
    bool BooleanOfText(const std::string& text) const;
    void ResetField();
    // Steps of every typed setter: the type, the default format when no own one,
    // and the text cut to the maximum length.
    void BeginValue(uint8_t type);
    void EndValue(const std::string& text);

    uint8_t m_fieldType = kFieldText;
    std::string m_name;
    std::string m_caption;
    bool m_captionShown = false;
    uint8_t m_captionStyle = kLayoutStyleBold;
    int32_t m_captionWidth = 0;
    std::string m_suffix;
    bool m_suffixShown = false;
    std::string m_format;
    bool m_defaultFormat = true;
    std::string m_trueText;
    std::string m_falseText;
    bool m_booleanTexts = false;

private:
    bool m_hasData = true;
};

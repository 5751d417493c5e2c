#pragma once
// A coloration: a named colourway of a separated design, an ordered list of coloration
// items (one per ink channel, owned) with the coloration's own settings: name and label
// (kept by its extension), comments, free text, two byte and seven integer settings,
// flags, a source file record, a data container, profile and proofing records, RIP print
// setting and default RGB and CMYK profile names. Items refer back to it without owning
// it. Used on the host's thread only.

#include "framework/colorfilters/AllocatorBlock.h"
#include "framework/colorfilters/CColorationEXT.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/ColorationSourceRecord.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/NPath.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

class CColorations;
class CDataContainer;
class CStreamUndo;
class CSerializer;

class CColoration : public CList, public CMarker
{
public:
    static constexpr int32_t kVersion = 0x20000;
    static constexpr int32_t kCommentsLength = 255;

    // The clock of the info block's "__Date" and "__Time" words; null restores the
    // system clock. For tests.
    using Clock = std::time_t (*)();
    static void SetClock(Clock clock);

    CColoration(CMemoryController* allocator, CColorations* owner, int16_t profileColorSpace,
                const char* profileName, const NPath& folder);
    CColoration(const CColoration& source, CColorations* owner);
    CColoration(const CColoration&) = delete;
    ~CColoration() override;

    virtual uint32_t GetType() const;
    virtual CColorations* GetOwner() const;
    // The folder as bytes with their encoding mark.
    virtual std::string GetFolder() const;
    virtual CColoration& operator=(const CColoration& other);
    virtual bool IsEqual(const CColoration& other) const;

    // The coloration block (version 0x20000 written; 0x10000 and 0x20000 read):
    // 1327 + H + the item blocks + 2C bytes, C the flattened data container, whose last C
    // bytes are written as zeros. Unflatten reads from available bytes and checks every
    // count and length before it uses it: -1 for a block that does not hold (the items
    // read before stay); another version changes only the version field.
    int32_t GetFlattenedSize() const override;
    virtual int16_t Flatten(uint8_t* buffer) const;
    virtual int16_t Unflatten(const uint8_t* buffer, size_t available);
    // The coloration block, the extension block, the item count (uint16) and one item
    // extension block per item: what the undo history keeps.
    virtual int32_t GetFlattenedSizeWithExtension() const;
    virtual int16_t FlattenWithExtension(uint8_t* buffer) const;
    virtual int16_t UnflattenWithExtension(const uint8_t* buffer, size_t available);

    // Legacy coloration records (no version word; the caller names the version and the
    // bytes there are). FlattenLegacy writes version 60 (299 + H + the items' version-60
    // records + C bytes); UnflattenLegacy reads versions 20 to 61 into the items there
    // are (-1 when a record does not hold; another version reads nothing);
    // GetLegacyItemCount tells how many items a caller makes first (0 when the bytes do
    // not hold the count).
    virtual int32_t GetLegacyFlattenedSize() const;
    virtual int16_t FlattenLegacy(uint8_t* buffer, int32_t& version);
    virtual int16_t UnflattenLegacy(const uint8_t* buffer, size_t length, int32_t version);
    virtual int32_t GetLegacyItemCount(const uint8_t* buffer, size_t length, int32_t version) const;

    // Undo history of 20 states (a 21st drops the oldest). Undo and Redo answer 1 when
    // there is nothing to go to, -108 without memory, else the result of the read.
    virtual int16_t SaveUndoState(bool clearRedo);
    virtual void DropUndo();
    virtual int16_t Undo();
    virtual int16_t Redo();
    virtual void ClearRedo();
    virtual bool CanUndo() const;
    virtual bool CanRedo() const;

    // Items (0-based index), in list order.
    CColorationItem* GetItemAt(int32_t index) const;
    virtual CColorationItem* FindItemByChannel(int16_t channel) const;
    // By a length-prefixed name (length and bytes).
    virtual CColorationItem* FindItemByName(const unsigned char* name) const;
    virtual void SetItemsMarkMode(int32_t mode);
    // A copy of source, or a new item for channel 0 with an empty name and this
    // coloration's folder; appended and owned. Null when it cannot be appended.
    virtual CColorationItem* AddItem(const CColorationItem* source);
    // Removes the item from the list and deletes it; an item not in the list is left alone.
    virtual void DeleteItem(CColorationItem* item);
    virtual uint8_t GetOwnerFlag() const;
    virtual void AdjustHSL(int32_t hue, int32_t saturation, int32_t lightness);
    virtual void ShiftHue(int32_t hue);
    virtual void AdjustSaturation(int32_t saturation);
    virtual void AdjustLightness(int32_t lightness);

    // Name and texts.
    virtual void GetName(unsigned char name[33]) const;
    virtual void SetName(const unsigned char* name);
    virtual bool GetLabel(char* buffer, size_t capacity) const;
    virtual int32_t SetLabel(const char* label);
    virtual void ClearLabel();
    // 256 bytes: length byte and at most 255 bytes.
    virtual void GetComments(unsigned char comments[256]) const;
    virtual void SetComments(const unsigned char* comments);
    virtual void SetFlag1(uint8_t value);
    virtual void ClearFlag1();
    virtual uint8_t GetFlag1() const;
    virtual void SetFlag2(uint8_t value);
    virtual uint8_t GetFlag2() const;
    virtual int32_t GetValue1() const;
    virtual void SetValue1(int32_t value);
    virtual int32_t GetValue2() const;
    virtual void SetValue2(int32_t value);
    // A stored 255 is replaced by 102 (and 102 answered).
    virtual int32_t GetValue3();
    // 255 is stored as 254.
    virtual void SetValue3(int32_t value);
    virtual int32_t GetValue4() const;
    virtual void SetValue4(int32_t value);
    virtual int32_t GetValue5() const;
    virtual void SetValue5(int32_t value);
    virtual int32_t GetValue6() const;
    virtual void SetValue6(int32_t value);
    virtual int32_t GetValue7() const;
    virtual void SetValue7(int32_t value);
    virtual CDataContainer* GetDataContainer() const;
    virtual int32_t GetFlags() const;
    virtual void SetFlags(int32_t flags);
    virtual const std::string& GetText() const;
    virtual void SetText(const std::string& text);

    // Info block: "__ColorationName", "__Comments", "__Date" and "__Time" (the two words
    // little-endian); null when no block can be had.
    virtual const uint8_t* BuildInfoBlock(int32_t& size);
    virtual int16_t AllocInfoBlock(int32_t size);
    virtual void DisposeInfoBlock();

    // Source record (as the items').
    virtual bool HasSourceRecord() const;
    virtual int16_t GetSourceRecord(HostMemoryHandle record) const;
    virtual CArbitraryMap* GetSourceMap() const;
    virtual void GetSourceName(unsigned char name[64]) const;
    virtual int16_t SetSourceRecord(HostMemoryHandle record);
    virtual void ClearSourceRecord();
    virtual int16_t LoadSourceFile(const uint8_t record[264]);

    // Profiles.
    virtual int16_t GetProfileColorSpace() const;
    virtual void GetProfileName(char* buffer, size_t capacity) const;
    virtual int32_t GetRenderingIntent() const;
    virtual int8_t GetBlackPointCompensation() const;
    virtual uint8_t GetPreserveColors() const;
    virtual void SetPreserveColors(uint8_t value);
    virtual void SetProfile(int16_t colorSpace, const char* name, uint8_t preserveColors, int32_t intent,
                            int8_t blackPointCompensation);
    // Converts the items that follow the coloration's profile (with preserveColors not
    // those already in colorSpace), then SetProfile.
    virtual void ChangeProfile(int16_t colorSpace, const char* name, uint8_t preserveColors, int32_t intent,
                               int8_t blackPointCompensation);
    virtual bool AreSRGBGradientsCurrent();
    virtual void ConvertToSRGB();
    virtual void ApplyProfileToItems();
    virtual CColorationEXT* GetExtension();
    virtual const CColorationEXT* GetExtension() const;

    // Proofing (forwarded to the extension).
    virtual int32_t GetProofRenderingIntent() const;
    virtual void SetProofRenderingIntent(int32_t intent);
    virtual int8_t GetProofBlackPointCompensation() const;
    virtual void SetProofBlackPointCompensation(int8_t value);
    virtual void GetProofProfileName(char* buffer, size_t capacity) const;
    virtual void SetProofProfileName(const char* name);
    virtual int8_t GetProofWhitePaper() const;
    virtual void SetProofWhitePaper(int8_t value);
    virtual int8_t GetProofBlackInk() const;
    virtual void SetProofBlackInk(int8_t value);
    virtual uint8_t GetProofActive() const;
    virtual void SetProofActive(uint8_t value);
    virtual void SetGamutColor(const uint8_t color[3]);
    virtual void GetGamutColor(uint8_t color[3]) const;
    virtual void SetShowGamut(uint8_t value);
    virtual uint8_t GetShowGamut() const;

    // RIP settings.
    virtual uint8_t GetRipFlag() const;
    // Clearing it clears every item's RIP flag too.
    virtual void SetRipFlag(uint8_t flag);
    virtual bool GetRipSettingName(char* buffer, size_t capacity) const;
    // Remaps the ink levels of the RIP items to the set and recolours them (unless the
    // set has no colours), gives the other items the set's inks at level 0, and stores
    // the setting name.
    virtual void ApplyRipSetting(const char* settingName, const TRipInkSet& inkSet);
    virtual void ClearRipSetting();
    virtual std::optional<TRipInkSet> GetRipInkSet() const;

    // Default RGB and CMYK profile names: at most 64 bytes (longer or null: empty); the
    // getters copy when the buffer holds the name, else give an empty text.
    virtual void SetRGBProfileName(const char* name);
    virtual void GetRGBProfileName(char* buffer, size_t capacity) const;
    virtual void SetCMYKProfileName(const char* name);
    virtual void GetCMYKProfileName(char* buffer, size_t capacity) const;

    virtual void Init(CColorations* owner, const NPath& folder);
    virtual void Clear();
    virtual void CopyFrom(const CColoration& source);
    virtual bool IsEqualTo(const CColoration& other) const;

    int32_t GetVersion() const { return m_version; }
    const NPath& GetFolderPath() const { return m_folder; }

private:
    void DeleteAllItems();
    // The data container's length (big-endian) and flattened form at cursor.
    void WriteContainer(CSerializer& out, unsigned char*& cursor) const;
    // The state as a handle of the undo history's allocator; null without memory.
    MemoryHandle StoreState() const;
    int16_t RestoreState(MemoryHandle state);
    template <class Change> void ChangeItems(Change change);

    CColorations* m_owner = nullptr;
    uint8_t m_flag1 = 0;
    uint8_t m_flag2 = 0;
    int32_t m_values[7] = {255, 255, 102, 0, 255, 2295, 1};
    ColorationSourceRecord m_source;
    uint8_t m_comments[256] = {};
    AllocatorBlock m_info;
    std::unique_ptr<CDataContainer> m_container;
    std::unique_ptr<CStreamUndo> m_undo;
    NPath m_folder;
    std::string m_text;
    int32_t m_version = kVersion;
    int32_t m_flags = 0;
    CColorationEXT m_extension;
    char m_rgbProfile[65] = {};
    char m_cmykProfile[65] = {};
};

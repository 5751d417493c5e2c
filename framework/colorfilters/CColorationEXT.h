#pragma once
// The extension record every coloration embeds: its name and label, its colour profile
// and soft-proof records, its two folders, its RIP print setting (flag and setting name)
// and the list of its items' extension records, which it owns. The list is the core
// list of item pointers; every pointer in it was made by AddItem and is deleted by
// ClearItems, DeleteItem or the destructor.

#include "framework/colorfilters/CColorationItemEXT.h"
#include "framework/colorfilters/TRipInkSet.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/NPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CColorations;
class CMemoryController;
class CProfileInfo;
class CProofingInfo;

class CColorationEXT : public CList
{
public:
    static constexpr int32_t kNameLength = 32;
    static constexpr int32_t kLabelLength = 32;
    static constexpr int32_t kRipNameLength = 63;
    static constexpr int32_t kVersion = 0x10000;

    CColorationEXT(CMemoryController* allocator, CColorations* owner, int16_t profileColorSpace,
                   const char* profileName, const NPath& folder, const NPath& secondFolder);
    CColorationEXT(const CColorationEXT& source, CColorations* owner);
    CColorationEXT(const CColorationEXT&) = delete;
    ~CColorationEXT() override;

    // The stream block (version 0x10000): 3216 + 2161 bytes per item extension. Unflatten
    // reads from available bytes: -1 when the block does not hold (the item extensions
    // read before stay); another version changes only the version field. Item extension
    // blocks of an older writer, 256 bytes shorter, are found by the version word that
    // must follow a block and read through a step back of 256 bytes.
    int32_t GetFlattenedSize() const override;
    virtual int16_t Flatten(uint8_t* buffer) const;
    virtual int16_t Unflatten(const uint8_t* buffer, size_t available);
    // The list's own stream is this block, so that a set of extensions stored member by
    // member (the resources helper flattens members as lists) keeps the extensions, not
    // the pointers of their items.
    int16_t Flatten(void* buffer) const override;
    int16_t Unflatten(const void* buffer, int32_t length, int32_t* read) override;

    virtual uint32_t GetType() const;
    virtual CColorations* GetOwner() const;
    // The folder as bytes with their encoding mark.
    virtual std::string GetFolder() const;
    virtual CColorationEXT& operator=(const CColorationEXT& other);
    virtual bool IsEqual(const CColorationEXT& other) const;
    // The first item extension of that channel number in list order, or null.
    virtual CColorationItemEXT* FindItemByChannel(int16_t channel) const;
    // 33 bytes: length byte and at most 32 bytes.
    virtual void GetName(unsigned char name[33]) const;
    // Cut to 32 bytes at a character boundary.
    virtual void SetName(const unsigned char* name);
    // Copies the label when it is shorter than capacity; false otherwise.
    virtual bool GetLabel(char* buffer, size_t capacity) const;
    // 0, or (label unchanged) the length of a label longer than 32 bytes.
    virtual int32_t SetLabel(const char* label);
    virtual void ClearLabel();
    virtual int16_t GetProfileColorSpace() const;
    virtual void GetProfileName(char* buffer, size_t capacity) const;
    virtual int32_t GetRenderingIntent() const;
    virtual void SetRenderingIntent(int32_t intent);
    virtual int8_t GetBlackPointCompensation() const;
    virtual void SetBlackPointCompensation(int8_t value);
    virtual uint8_t GetPreserveColors() const;
    virtual void SetPreserveColors(uint8_t value);
    virtual void SetProfile(int16_t colorSpace, const char* name, uint8_t preserveColors, int32_t intent,
                            int8_t blackPointCompensation);
    // Appends a copy of source (owned by this extension) or, without one, a new item
    // extension for channel 0 with an empty name and this extension's folders.
    virtual CColorationItemEXT* AddItem(const CColorationItemEXT* source);
    virtual CProfileInfo* GetProfileInfo() const;
    virtual CProofingInfo* GetProofingInfo() const;
    // Removes the item extension from the list and deletes it; one not in the list is
    // left alone.
    virtual void DeleteItem(CColorationItemEXT* item);
    virtual void DeleteAllItems();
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
    virtual uint8_t GetRipFlag() const;
    virtual void SetRipFlag(uint8_t flag);
    // false (nothing copied) when the name does not fit capacity with its terminator.
    virtual bool GetRipSettingName(char* buffer, size_t capacity) const;
    // At most 63 bytes; false (name unchanged) for a longer one.
    virtual bool SetRipSettingName(const char* name);
    virtual bool ClearRipSettingName();
    // The ink set of the named setting in the process-wide RIP settings folder (built-in
    // settings included); none when the RIP flag is clear, the name is empty, there is no
    // folder or no setting of that name.
    virtual std::optional<TRipInkSet> GetRipInkSet() const;
    virtual void Init(CColorations* owner, int16_t profileColorSpace, const char* profileName,
                      const NPath& folder, const NPath& secondFolder);
    virtual void ClearItems();
    virtual void CopyFrom(const CColorationEXT& source);
    virtual bool IsEqualTo(const CColorationEXT& other) const;

    // The item extension at index (0-based), or null.
    CColorationItemEXT* GetItemAt(int32_t index) const;
    const NPath& GetFolderPath() const { return m_folder; }
    const NPath& GetSecondFolderPath() const { return m_secondFolder; }
    int32_t GetVersion() const { return m_version; }

private:
    CColorations* m_owner = nullptr;
    uint8_t m_name[33] = {};
    std::unique_ptr<CProfileInfo> m_profile;
    std::unique_ptr<CProofingInfo> m_proofing;
    NPath m_folder;
    NPath m_secondFolder;
    // 32 bytes and a terminator, so a label of the full 32 bytes stays a zero-ended text.
    char m_label[33] = {};
    uint8_t m_ripFlag = 0;
    char m_ripSettingName[64] = {};
    int32_t m_version = kVersion;
};

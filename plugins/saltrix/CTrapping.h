#pragma once
// The trapping set: for each channel of a multichannel document, which other
// channels trap into it and how. A three-level owning tree: the set holds one
// item per target channel, an item one element per source channel. Lists own
// their children (one object pointer per list item) and every child knows its
// owner.
//
// The set is stored in the document as a big-endian stream (the 'HtSc'
// resource): a set record of 1028 bytes and its items; an item record of 516
// bytes and, per element, a 32-bit length (1026) and the element record. The
// readers take the end of the bytes they may read: a negative count, a count
// the remaining bytes cannot hold or above 56, a length that runs past the end
// and a truncated record end the reading with -39, keeping what was read
// before. A set, item or element record of another version (a later build wrote
// it) ends the reading with kTrappingUnknownVersion the same way, the set's own
// record before anything changes; the refused record and its version are noted
// (platform/base/RefusedRecord.h), for the alert that names them.

#include "libs/geometric/CMarker.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/NString.h"
#include "platform/psapi/PSCodes.h"

#include <cstdint>
#include <vector>

class CNewDataController;
class CTrapping;
class CTrappingItem;
struct ChannelSelection;
struct PSChannelInfo;

inline constexpr int16_t kTrappingEndOfData = -39;
inline constexpr int16_t kTrappingUnknownVersion = psapi::kPSRecordVersionErr;
// At most one item per channel of a multichannel document, and one element per other channel.
inline constexpr int32_t kTrappingMaxChildren = 56;
inline constexpr int32_t kTrappingNameLength = 32;

class CTrappingItemElement : public CMarker
{
public:
    static constexpr int32_t kStreamSize = 1026;

    explicit CTrappingItemElement(CTrappingItem* owner);
    CTrappingItemElement(CTrappingItem* owner, const CTrappingItemElement& other);
    CTrappingItemElement(const CTrappingItemElement&) = delete;
    virtual ~CTrappingItemElement();

    virtual int32_t GetStreamSize() const;
    virtual int16_t WriteStream(uint8_t*& cursor) const;
    virtual int16_t ReadStream(const uint8_t*& cursor, const uint8_t* end);
    virtual CTrappingItemElement& operator=(const CTrappingItemElement& other);
    // The owner, and every field at its default.
    virtual void Initialize(CTrappingItem* owner);
    // Nothing: an element has no children.
    virtual void DeleteAllChildren() {}
    // Every field but the owner.
    virtual void CopyFrom(const CTrappingItemElement& other);

    CTrappingItem* GetOwner() const { return m_owner; }
    uint8_t GetFlag() const { return m_flag; }
    void SetFlag(uint8_t flag) { m_flag = flag; }
    int16_t GetChannel() const { return m_channel; }
    void SetChannel(int16_t channel) { m_channel = channel; }
    int16_t GetMethod() const { return m_method; }
    void SetMethod(int16_t method) { m_method = method; }
    int32_t GetShape() const { return m_shape; }
    void SetShape(int32_t shape) { m_shape = shape; }
    int32_t GetSize() const { return m_size; }
    void SetSize(int32_t size) { m_size = size; }
    int32_t GetHardness() const { return m_hardness; }
    void SetHardness(int32_t hardness) { m_hardness = hardness; }
    // Keeps at most the first 32 bytes, cut back to a whole UTF-8 character.
    void SetName(const char* name);
    // Copies the name with its terminator only when it is shorter than the buffer.
    void GetName(char* buffer, int32_t size) const;
    const std::string& GetName() const { return m_name.GetStdString(); }

private:
    CTrappingItem* m_owner = nullptr;
    uint8_t m_flag = 1;
    int16_t m_channel = -1;
    NString m_name;
    int16_t m_method = 0;
    int32_t m_shape = 1;
    int32_t m_size = 0;
    int32_t m_hardness = 100;
};

class CTrappingItem : public CList, public CMarker
{
public:
    static constexpr int32_t kHeaderSize = 516;

    CTrappingItem(CNewDataController* controller, CTrapping* owner);
    CTrappingItem(CNewDataController* controller, CTrapping* owner, const CTrappingItem& other);
    CTrappingItem(const CTrappingItem&) = delete;
    ~CTrappingItem() override;

    virtual int32_t GetStreamSize() const;
    virtual int16_t WriteStream(uint8_t*& cursor) const;
    virtual int16_t ReadStream(const uint8_t*& cursor, const uint8_t* end);
    virtual CTrappingItem& operator=(const CTrappingItem& other);
    virtual void Initialize(CTrapping* owner);
    virtual void DeleteAllElements();
    // Both flags, the channel, the name and a deep copy of the elements.
    virtual void CopyFrom(const CTrappingItem& other);

    // The list operations, kept sound for an owning list: copies from another item
    // are deep (from any other list they do nothing), emptying and removing destroy
    // the elements.
    CList& operator=(const CList& other) override;
    void CopyFrom(const CList& source) override;
    int16_t Reset() override;
    // entry holds an element pointer.
    void RemoveItem(const void* entry) override;
    // The list's flat form is the item's stream, so that whoever stores a list stores
    // the item record; the forms without a length are refused (-50).
    int32_t GetFlattenedSize() const override;
    int16_t Flatten(void* buffer) const override;
    int16_t Flatten(void* buffer, int32_t* written) const override;
    int16_t Unflatten(const void* buffer, int32_t length, int32_t* read) override;
    int16_t Unflatten(const void* buffer) override;
    int16_t Unflatten(const void* buffer, int32_t* read) override;

    // Appends a copy of the element (a default one for null); null when it
    // cannot be added (56 elements already, or no memory).
    CTrappingItemElement* AddElement(const CTrappingItemElement* element);
    // Takes the element out of the list and destroys it.
    void RemoveElement(CTrappingItemElement* element);
    int32_t GetElementCount() const { return GetCount(); }
    CTrappingItemElement* GetElement(int32_t index) const;

    CTrapping* GetOwner() const { return m_owner; }
    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    uint8_t GetSecondFlag() const { return m_secondFlag; }
    void SetSecondFlag(uint8_t flag) { m_secondFlag = flag; }
    int16_t GetChannel() const { return m_channel; }
    void SetChannel(int16_t channel) { m_channel = channel; }
    void SetName(const char* name);
    void GetName(char* buffer, int32_t size) const;
    const std::string& GetName() const { return m_name.GetStdString(); }
    // The largest element size; 0 without elements.
    int32_t GetMaxElementSize() const;

    // One default element per channel of the document's alpha mask other than
    // this item's own (see CTrapping::BuildFromChannels).
    void BuildElements(const ChannelSelection& info, const std::vector<PSChannelInfo>& channels);
    // The elements rebuilt from the document, each keeping the settings of the
    // stored element of the same name, else of the same channel index.
    void SynchronizeElements(const ChannelSelection& info, const std::vector<PSChannelInfo>& channels);

private:
    CNewDataController* m_controller;
    CTrapping* m_owner = nullptr;
    uint8_t m_active = 1;
    uint8_t m_secondFlag = 1;
    int16_t m_channel = -1;
    NString m_name;
};

class CTrapping : public CList, public CMarker
{
public:
    static constexpr int32_t kHeaderSize = 1028;

    CTrapping(CNewDataController* controller, void* context);
    // A set on the other's controller with the given context, then CopyFrom.
    CTrapping(const CTrapping& other, void* context);
    CTrapping(const CTrapping&) = delete;
    ~CTrapping() override;

    virtual int32_t GetStreamSize() const;
    // Writes GetStreamSize() bytes at the cursor and advances it.
    virtual int16_t WriteStream(uint8_t*& cursor) const;
    virtual int16_t ReadStream(const uint8_t*& cursor, const uint8_t* end);
    void* GetContext() const { return m_context; }
    // DeleteAllItems then CopyFrom, unless both are the same set; the context stays.
    virtual CTrapping& operator=(const CTrapping& other);
    // The context; empty name, tolerance 255, reserved 0. The items stay.
    virtual void Reset(void* context);
    virtual void DeleteAllItems();
    // Name, tolerance, reserved value and a deep copy of each item, appended.
    virtual void CopyFrom(const CTrapping& other);

    // The list operations, kept sound for an owning list: copies from another set are
    // deep (from any other list they do nothing), emptying and removing destroy the
    // items.
    CList& operator=(const CList& other) override;
    void CopyFrom(const CList& source) override;
    int16_t Reset() override;
    // entry holds an item pointer.
    void RemoveItem(const void* entry) override;
    // The list's flat form is the set's stream: the document's resource stores it
    // through these. The forms without a length are refused (-50).
    int32_t GetFlattenedSize() const override;
    int16_t Flatten(void* buffer) const override;
    int16_t Flatten(void* buffer, int32_t* written) const override;
    int16_t Unflatten(const void* buffer, int32_t length, int32_t* read) override;
    int16_t Unflatten(const void* buffer) override;
    int16_t Unflatten(const void* buffer, int32_t* read) override;
    using CList::GetItem;

    // Appends a copy of the item (a default one for null); null when it cannot
    // be added (56 items already, or no memory).
    CTrappingItem* AddItem(const CTrappingItem* item);
    void RemoveItem(CTrappingItem* item);
    int32_t GetItemCount() const { return GetCount(); }
    CTrappingItem* GetItem(int32_t index) const;

    CNewDataController* GetDataController() const { return m_controller; }
    int32_t GetTolerance() const { return m_tolerance; }
    void SetTolerance(int32_t tolerance) { m_tolerance = tolerance; }
    int32_t GetReserved() const { return m_reserved; }
    void SetReserved(int32_t value) { m_reserved = value; }
    // A length-prefixed name; at most its first 32 bytes are kept.
    void SetName(const unsigned char* name);
    // The name, length-prefixed (33 bytes).
    const unsigned char* GetName() const { return m_name; }
    int32_t GetMaxElementSize() const;

    // Empties the set and appends one default item for every bit position of
    // the low 32 bits of the document's alpha mask up to the highest set bit,
    // for consecutive channel indices from the first target channel of the
    // image mode, each with its channel's name and its elements. An index past
    // the channel list throws std::out_of_range (the set is then partly built).
    void BuildFromChannels(const ChannelSelection& info, const std::vector<PSChannelInfo>& channels);
    // Rebuilds the set from the document, each new item (and element) keeping
    // the settings of the stored one of the same name, else of the same index;
    // stored items that match nothing are dropped. On std::out_of_range the set
    // is left as it was.
    void SynchronizeWithChannels(const ChannelSelection& info, const std::vector<PSChannelInfo>& channels);

private:
    CNewDataController* m_controller;
    void* m_context;
    unsigned char m_name[kTrappingNameLength + 1] = {};
    int32_t m_tolerance = 255;
    int32_t m_reserved = 0;
};

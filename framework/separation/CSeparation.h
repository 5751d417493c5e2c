#pragma once
// A separation: the ordered set of inks into which a design is split, a named,
// sortable list of separation items (8-byte pointers, owned here), with the
// colour space its items are meant in, an undo history of whole-stream
// snapshots and the ".spt" separation file.
//
// Sorting: key 0 by the HSL hue of the items' colour bytes, key 1 by the
// number of their names (each digit weighs by its place in the whole name, a
// leading "-" negates; computed in 64 bits and saturating). The grey variant
// (CSeparationGray) sorts by lightness and by the names' bytes.
//
// Stream record (big-endian): version 0x10000, the 33-byte length-prefixed
// name, 991 zero bytes, item count, the items' records. Colour type and profile
// name are not part of it. Stored counts are outside input: every record is
// read through one bounded reader; a truncated or crafted record gives -36 and
// keeps the items read before the bad one.
//
// Host thread only; no lock.

#include "libs/utilities/CMemoryController.h"
#include "libs/utilities/CSortableList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSeparationItem;
class CStreamUndo;

class CSeparation : public CSortableList
{
public:
    static constexpr int32_t kVersion = 0x10000;
    static constexpr int32_t kHeaderSize = 1032;
    static constexpr int32_t kUndoCapacity = 40;
    static constexpr int32_t kProfileMax = 256;
    // The most items the combinations plug-in keeps (one mask bit per item).
    static constexpr int32_t kMaxItems = 31;

    explicit CSeparation(CMemoryController* controller);
    CSeparation(const CSeparation&) = delete;
    CSeparation& operator=(const CSeparation&) = delete;
    ~CSeparation() override;

    // Negative when item a sorts before item b; 0 when either is missing.
    int32_t Compare(int32_t a, int32_t b) override;
    virtual int16_t SortByHue();
    virtual int16_t SortByName();

    // Pushes a snapshot of the whole separation; 0, -108 or the write error.
    virtual int16_t SaveUndoState(bool clearRedo);
    virtual void DropUndoState();
    // 1 when there is nothing to undo. A snapshot that cannot be read back
    // leaves the separation and both histories as they were and returns the
    // reader's code. The items come back with their automatic flags and marks.
    virtual int16_t Undo();
    virtual int16_t Redo();
    virtual void ClearRedo();
    virtual bool CanUndo() const;
    virtual bool CanRedo() const;

    // A profile name of more than 256 characters (or null) is stored empty.
    virtual void SetColorSpace(int16_t type, const char* profileName);
    virtual int16_t GetColorSpaceType() const;
    // Copies the name when it is shorter than size, else an empty string.
    virtual bool GetProfileName(char* buffer, int32_t size) const;
    virtual void ResetHeader();
    virtual void DeleteAllItems();
    // The other's name and sort key, and copies of its items appended.
    virtual void CopyFrom(const CSeparation& other);
    using CList::CopyFrom;
    // The other's name and sort key, and its items themselves in place of this one's
    // (deleted): a loaded separation is taken whole, where a copy would start some
    // filters afresh. The other is left empty. -108 with nothing changed when the list
    // has no room for them.
    int16_t TakeItemsFrom(CSeparation& other);

    // The 33-byte length-prefixed name field.
    void GetName(uint8_t out[33]) const;
    // Length-prefixed; more than 32 characters keep the first 32.
    void SetName(const uint8_t* lengthPrefixed);
    const std::string& Name() const { return m_name; }
    int32_t GetSortKey() const { return m_sortKey; }

    CSeparationItem* GetSepItem(int32_t index) const;
    // A copy of source (or a default item) appended; null when the list refuses.
    CSeparationItem* AddItem(const CSeparationItem* source);
    // Takes the item out of the list; the caller deletes it.
    void RemoveItem(CSeparationItem* item);
    void SetDisplayFlagAll(bool flag);

    // HSL of the item after (before) index, wrapping, and a 0 byte into out;
    // its index, or -1 (nothing written) for index -1 or an empty separation.
    int32_t GetNextItemHSL(int32_t index, uint8_t out[4]) const;
    int32_t GetPreviousItemHSL(int32_t index, uint8_t out[4]) const;
    int32_t FindItemByHue(int32_t hue) const;
    static bool IsHueNear(int32_t h, int32_t previous, int32_t next, int32_t tolerance);
    // Reshapes the curves of the filters named "Auto" of every item that is not
    // automatic from the hue neighbours of its colour.
    void AutoAdjustFilters(int32_t tolerance);

    // The stream record. ReadFromStream reads versions 0 and 0x10000; another version
    // is refused with kSepStreamUnknownVersion after reading 4 bytes, nothing changed
    // (tvrk::base::LastRefusedRecord names it). An item or filter record of a version it does
    // not know is refused the same way, keeping the items read before it.
    int32_t GetStreamSize() const;
    int16_t WriteToStream(uint8_t* buffer, int32_t* written) const;
    int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read);

    // Writes the record to a file beside path and renames it over path, so a
    // failed save leaves the old file. 0, -108, or -1 for a file error.
    int16_t SaveToFile(const char* path) const;
    // Reads the file, then re-binds the channel filters to the document's
    // channel names and resets forward separation-driven links. -1 for a file
    // that cannot be read, else the reader's code.
    int16_t LoadFromFile(const char* path, const std::vector<std::string>& channelNames, int32_t skipIndex);
    int16_t LoadFromBuffer(const uint8_t* bytes, int32_t length, const std::vector<std::string>& channelNames,
                           int32_t skipIndex);

    // Channel numbers count along the names, passing over the skip index.
    static int32_t FindChannelIndex(const std::string& name, const std::vector<std::string>& names,
                                    int32_t skipIndex);
    static bool ChannelIndexExists(int32_t index, const std::vector<std::string>& names, int32_t skipIndex);
    void RebindChannelFilters(const std::vector<std::string>& names, int32_t skipIndex);
    void ResetForwardSeparationLinks();

    // Every separation that exists in this process (host thread only): a drop
    // uses a dragged address only when it is an item or filter of one of them.
    static const std::vector<const CSeparation*>& LiveSeparations();

    // The number a name sorts by (64 bits, saturating).
    static int64_t NameNumber(const std::string& name);
    // H, S, L of an item's colour bytes as they are.
    static void ItemHSL(const CSeparationItem& item, uint8_t out[3]);

protected:
    // The comparison of the two items under the current key.
    virtual int32_t CompareItems(const CSeparationItem& a, const CSeparationItem& b) const;
    void SetSortKey(int32_t key) { m_sortKey = key; }

private:
    // A snapshot in a new handle; null when it cannot be made (code set).
    MemoryHandle Snapshot(int16_t* code) const;
    int16_t ReadSnapshot(MemoryHandle handle);
    // ReadFromStream; a snapshot's items also take back their automatic flags
    // and marks.
    int16_t ReadStream(const uint8_t* buffer, int32_t length, int32_t* read, bool snapshot);
    // One step of the history: undo when undo is set, else redo.
    int16_t Step(bool undo);

    std::string m_name;
    int16_t m_colorType = 0;
    std::string m_profile;
    int32_t m_sortKey = 0;
    std::unique_ptr<CStreamUndo> m_undo;
};

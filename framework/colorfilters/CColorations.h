#pragma once
// A coloration set: a named, sortable list of colorations (owned) that share a folder,
// with a current flag and the flag the set's header stores. Used on the host's thread
// only.

#include "framework/colorfilters/CColoration.h"
#include "libs/utilities/CSortableList.h"
#include "libs/utilities/NPath.h"

#include <cstdint>
#include <string>

class CColorations : public CSortableList
{
public:
    static constexpr int32_t kNameLength = 32;
    static constexpr int32_t kVersion = 0x10000;

    CColorations(CMemoryController* allocator, const NPath& folder);
    // A set with the source's name, flags and folder and (with copyColorations) copies
    // of the source's colorations that pass flagsFilter (-1: all).
    CColorations(const CColorations& source, bool copyColorations, int32_t flagsFilter);
    CColorations(const CColorations&) = delete;
    ~CColorations() override;

    // The set header: 1028 bytes, version 0x10000, the name and the flag to store. A
    // header of version 0 reads as 0x10000; another version is read for its version word
    // only (length 4). -1 when the bytes are not there. Either way the flag to store
    // becomes the flag.
    static constexpr int32_t kHeaderSize = 1028;
    int32_t GetFlattenedSize() const override;
    virtual int16_t FlattenTo(uint8_t* buffer, int32_t& length) const;
    virtual int16_t UnflattenFrom(const uint8_t* buffer, size_t available, int32_t& length);

    // By name, upper-cased in ASCII and compared as unsigned bytes: -1, 0 or 1.
    int32_t Compare(int32_t i, int32_t j) override;
    virtual uint32_t GetType() const;
    virtual CColorations& operator=(const CColorations& other);
    virtual CColorations& operator+=(const CColorations& other);
    virtual bool IsEqual(const CColorations& other) const;
    virtual std::string GetFolder() const;
    virtual void SetItemsMarkMode(int32_t mode);
    virtual void GetName(unsigned char name[33]) const;
    virtual void SetName(const unsigned char* name);
    virtual uint8_t GetFlag() const;
    // Sets the flag and the flag to store.
    virtual void SetFlag(uint8_t value);
    virtual void SetFlagToStore(uint8_t value);
    virtual CColoration* NewColoration(int16_t profileColorSpace, const char* profileName);
    // A copy appended and owned; null for null.
    virtual CColoration* AddCopy(const CColoration* coloration);
    virtual void Delete(CColoration* coloration);
    virtual void Clear();
    // The first coloration after `after` (from the start when it is null or not in the
    // set) whose flags pass the filter; null at the end.
    virtual CColoration* FindNext(const CColoration* after, int32_t flagsFilter) const;
    virtual CColoration* FindByName(const unsigned char* name, const CColoration* after) const;
    virtual void Init(const NPath& folder);
    virtual void DeleteAll();
    virtual void CopyFrom(const CColorations& source, bool copyColorations, int32_t flagsFilter);
    virtual void AppendCopies(const CColorations& other);
    virtual bool IsEqualTo(const CColorations& other) const;

    CColoration* GetColorationAt(int32_t index) const;
    uint8_t GetFlagToStore() const { return m_flagToStore; }
    const NPath& GetFolderPath() const { return m_folder; }
    int32_t GetVersion() const { return m_version; }

private:
    // The index to start a scan after `after`.
    int32_t StartAfter(const CColoration* after) const;

    uint8_t m_name[33] = {};
    uint8_t m_flag = 0;
    uint8_t m_flagToStore = 0;
    NPath m_folder;
    int32_t m_version = kVersion;
};

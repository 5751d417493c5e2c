#pragma once
// The extended colorations list: an owning list of coloration extensions with a name,
// a folder, a second folder and a version, stored as a set of its own ('Clxs' for the
// list's record, one 'Clxo' stream per extension) through the resources helper.
//
// The list's record is always 1061 bytes: version (32-bit big-endian, 0x10000), the
// name (length byte and 32 bytes), the folder in UTF-8 (length byte and at most 255
// bytes, cut at a character boundary) and 768 reserved zero bytes. The extensions are
// not part of it: reading a record of this version deletes every extension, and a
// record of any other version only replaces the version.

#include "framework/colorfilters/CColorationEXT.h"
#include "framework/host/helpers/CResourceMemberSet.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/NPath.h"

#include <cstddef>
#include <cstdint>

class CColorations;
class CMemoryController;

class CColorationsEXT : public CList, public CResourceMemberSet
{
public:
    static constexpr int32_t kVersion = 0x10000;
    static constexpr int32_t kFlatSize = 1061;
    static constexpr uint32_t kType = 0x436C7473; // 'Clts'

    // Without a path the folder is empty.
    CColorationsEXT(CMemoryController* controller, const char* path);
    CColorationsEXT(const CColorationsEXT&) = delete;
    CColorationsEXT& operator=(const CColorationsEXT&) = delete;
    ~CColorationsEXT() override;

    virtual void Init(const char* path);
    // The new extension is listed and owned here; null (nothing left behind) when it
    // cannot be listed.
    virtual CColorationEXT* NewColoration(int16_t profileColorSpace, const char* profileName);
    virtual CColorationEXT* AddCopy(const CColorationEXT& source);
    // Unlists and deletes an extension of this list; any other is left alone.
    virtual void Delete(CColorationEXT* element);
    virtual void DeleteAll();
    CColorationEXT* GetAt(int32_t index) const;
    // The first extension of exactly that name (length-prefixed), or null.
    CColorationEXT* FindByName(const unsigned char* name) const;

    // Replaces the extensions by one per coloration of the list: its settings and one
    // item extension per item (a copy of the item's own).
    virtual void CopyFrom(const CColorations& colorations);

    // 33 bytes: length byte and at most 32 bytes.
    virtual void GetName(unsigned char name[33]) const;
    // A longer name keeps its first 32 bytes, cut at a character boundary.
    virtual void SetName(const unsigned char* name);
    virtual const NPath& GetPath() const { return m_path; }
    virtual const NPath& GetSecondPath() const { return m_secondPath; }
    int32_t GetVersion() const { return m_version; }
    virtual uint32_t GetType() const { return kType; }

    // The list's record (not the CList stream of the base).
    virtual int32_t GetFlatSize() const { return kFlatSize; }
    virtual int16_t FlattenRecord(uint8_t* buffer, int32_t* size) const;
    // Reads from available bytes: -1 (list unchanged) when they cannot hold the record
    // its version announces; *size is what was consumed (1061, or 4 for another version).
    virtual int16_t UnflattenRecord(const uint8_t* buffer, size_t available, int32_t* size);

    // The resources helper's view: the record as the set's stream (a stored stream of
    // another length than its version's record is refused), the extensions as members.
    int32_t GetSetStreamSize() const override;
    int16_t WriteSetStream(void* buffer) const override;
    int16_t ReadSetStream(const void* buffer, int32_t length) override;
    CList* NewMember() override;
    int32_t CountMembers() const override;
    const CList* GetMember(int32_t index) const override;

private:
    CColorationEXT* Append(CColorationEXT* element);

    uint8_t m_name[33] = {};
    NPath m_path;
    NPath m_secondPath;
    int32_t m_version = kVersion;
};

// Each coloration of the list whose name an extension of the extended list has takes that
// extension's settings, and each of its items the item extension of the same channel
// number (items without one stay as they are). Also called CColorations::ApplyExtensions.
void ApplyColorationExtensions(CColorations& colorations, const CColorationsEXT& extensions);

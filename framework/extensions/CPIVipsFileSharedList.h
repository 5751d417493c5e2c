#pragma once
// The plug-in's shared list of image files over jovVips: each file is read once through
// CVipsLayerPort into a layer port, with its resolution, repeat description, repeat
// display settings, profile and document resources, and kept while anybody holds it;
// the last release drops the pixels, so the next load reads the file again.
//
// Paths are compared in their canonical absolute form, byte for byte: on Linux two
// names that differ in letter case are two files. Host thread only.
//
// Making a list blocks libvips' untrusted loaders for the process
// (jov_vips_block_untrusted_loaders): a ".v", PPM or CSV image fails to load like a
// file that is not there.

#include "framework/extensions/CPSRsrcController.h"
#include "framework/extensions/CVipsLayerPort.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NPath.h"
#include "platform/psapi/PSSuites.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPILayerPort;

class CPIVipsFileShared
{
public:
    CPIVipsFileShared(const PSChannelPortsSuite3* suite, const NPath& path, int32_t maximumDocumentSize);
    virtual ~CPIVipsFileShared();
    CPIVipsFileShared(const CPIVipsFileShared&) = delete;
    CPIVipsFileShared& operator=(const CPIVipsFileShared&) = delete;

    virtual void SetMaxSize(int32_t width, int32_t height);
    virtual void Retain();
    // The new count; at 0 the pixels, resources and profile are dropped.
    virtual int32_t Release();
    virtual int16_t GetInfo(CPIFileSharedRecord& record) const;
    // Loads when needed, then copies the record: the load's status.
    virtual int16_t LoadInfo(CPIFileSharedRecord& record);
    virtual int16_t Load();
    // Sets a conversion for the next load: the file's pixels converted to the profile of
    // that path or name (kind 0 RGB, 2 CMYK, 3 Lab, 4 grey; value 2 the intent, value 1
    // the flags of the image library's conversion); a conversion that fails fails the load.
    void SetConversion(const char* profilePath, int32_t kind, int32_t perProfile, int32_t value1,
                       int32_t value2);

    const std::string& Key() const { return m_key; }

private:
    void Unload();

    CPIFileSharedRecord m_record;
    NPath m_path;
    std::string m_key;
    const PSChannelPortsSuite3* m_suite;
    CVipsLayerPort m_vips;
    CNewDataController m_data;
    std::unique_ptr<CPILayerPort> m_port;
    std::unique_ptr<CPSRsrcController> m_resources;
    void* m_profile = nullptr;
    bool m_convert = false;
    std::string m_convertPath;
    int32_t m_convertKind = 0, m_convertPerProfile = 0, m_convertValue1 = 0, m_convertValue2 = 0;
    int32_t m_maxWidth = 0;
    int32_t m_maxHeight = 0;
    int32_t m_maximumDocumentSize;
};

class CPIVipsFileSharedList : public CPIFileSharedList
{
public:
    // maximumDocumentSize: the largest document side the plug-in's host takes (the
    // plug-in passes the framework's GetHostDocumentSizeLimit); it limits the extents of
    // the repeat descriptions.
    CPIVipsFileSharedList(const PSChannelPortsSuite3* suite, int32_t maximumDocumentSize);
    ~CPIVipsFileSharedList() override;

    virtual void SetConversion(const char* profilePath, int32_t kind, int32_t perProfile, int32_t value1,
                               int32_t value2);
    virtual void SetMaxSize(int32_t width, int32_t height);
    virtual CPIVipsFileShared* Find(const NPath& path) const;
    int16_t Open(const NPath& path) override;
    void Release(const NPath& path) override;
    // Loads the file when it is not loaded (the readers need its pixels), then copies
    // its record: -1 for a path not listed, else the load's status.
    int16_t GetInfo(const NPath& path, CPIFileSharedRecord& record) const override;
    virtual int16_t LoadInfo(const NPath& path, CPIFileSharedRecord& record);

    // The canonical absolute form of a path in UTF-8, the list's key.
    static std::string KeyOf(const NPath& path);

private:
    const PSChannelPortsSuite3* m_suite;
    int32_t m_maximumDocumentSize;
    std::vector<std::unique_ptr<CPIVipsFileShared>> m_entries;
    bool m_convert = false;
    std::string m_profilePath;
    int32_t m_kind = 0, m_perProfile = 0, m_value1 = 0, m_value2 = 0;
    int32_t m_maxWidth = 0;
    int32_t m_maxHeight = 0;
};

// Resources compiled into plug-in modules (see cmake/TvrkModuleResources.cmake
// and README.md): each module exports one C function that finds a resource by
// type (without regard to case) and numeric id or name. The host reads a module's property list through
// it after dlopen; a plug-in finds its own resources through the module loaded
// from its file (dlopen with RTLD_NOLOAD).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/psapi/PropertyList.h"

namespace psapi {

// Exported by every module with resources:
//   int32_t TvrkModuleResource(const char* type, int32_t id, const char* name,
//                              const void** data, uint32_t* size);
// With name null the resource is found by id, otherwise by name. Returns 1 and
// sets data and size when found (the bytes live as long as the module and are
// followed by a zero byte not counted in size), 0 otherwise.
constexpr const char* kModuleResourceLookupName = "TvrkModuleResource";
using ModuleResourceLookupProc = int32_t (*)(const char* type, int32_t id, const char* name,
                                             const void** data, uint32_t* size);

// Resource types and ids the system uses.
constexpr const char* kResourceTypePropertyList = "PIPL";
constexpr const char* kResourceTypeTerminology = "AETE";
constexpr const char* kResourceTypeDialogs = "XRC";
constexpr const char* kResourceTypePicture = "PNG";
constexpr const char* kResourceTypeCursor = "CUR";
constexpr const char* kResourceTypeFont = "TTF";
constexpr int32_t kPropertyListResourceID = 16000;
constexpr int32_t kTerminologyResourceID = 16000;

struct ResourceBytes
{
    const void* data = nullptr;
    uint32_t size = 0;
};

// Lookups in a module opened with dlopen; false when the module has no lookup
// function or no such resource.
bool FindModuleResource(void* moduleHandle, const char* type, int32_t id, ResourceBytes& resource);
bool FindModuleResourceByName(void* moduleHandle, const char* type, const char* name,
                              ResourceBytes& resource);

// The module already loaded from modulePath: copies the resource's bytes.
// false with a message when the module is not loaded, has no lookup function
// or no such resource.
bool CopyLoadedModuleResource(const std::string& modulePath, const char* type, int32_t id,
                              std::vector<uint8_t>& bytes, std::string& error);

// Reads and parses the module's property list ("PIPL" 16000).
bool ReadModulePropertyList(void* moduleHandle, const std::string& moduleName, PropertyList& list,
                            std::string& error);

} // namespace psapi

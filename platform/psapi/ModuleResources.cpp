/*
 * Finds resources inside loaded plug-in modules by calling the lookup function each module
 * exports. The by-id and by-name searches share one helper, which hands back a pointer into the
 * module rather than a copy. Callers that hold a module handle must therefore keep the module
 * loaded while they use the bytes, whereas the path-based variant copies them out before it gives
 * up its reference.
 */
#include "platform/psapi/ModuleResources.h"

#include <dlfcn.h>

namespace psapi {

namespace {

ModuleResourceLookupProc Lookup(void* moduleHandle)
{
    // On Linux a null handle equals RTLD_DEFAULT, so dlsym would search the global scope and might
    // return another module's function.
    if (moduleHandle == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<ModuleResourceLookupProc>(dlsym(moduleHandle, kModuleResourceLookupName));
}

bool Find(void* moduleHandle, const char* type, int32_t id, const char* name, ResourceBytes& resource)
{
    ModuleResourceLookupProc lookup = Lookup(moduleHandle);
    if (lookup == nullptr || type == nullptr) {
        return false;
    }
    const void* data = nullptr;
    uint32_t size = 0;
    if (lookup(type, id, name, &data, &size) == 0) {
        return false;
    }
    // Written only after a successful lookup, so a failed search leaves the caller's resource as
    // it was.
    resource.data = data;
    resource.size = size;
    return true;
}

} // namespace

bool FindModuleResource(void* moduleHandle, const char* type, int32_t id, ResourceBytes& resource)
{
    return Find(moduleHandle, type, id, nullptr, resource);
}

bool FindModuleResourceByName(void* moduleHandle, const char* type, const char* name, ResourceBytes& resource)
{
    // A null name must stop here, because the lookup would take it as a search by id, with id 0.
    return name != nullptr && Find(moduleHandle, type, 0, name, resource);
}

bool CopyLoadedModuleResource(const std::string& modulePath, const char* type, int32_t id,
                              std::vector<uint8_t>& bytes, std::string& error)
{
    // RTLD_NOLOAD never loads the module, but when it is already loaded it adds a reference, which
    // the dlclose below has to balance.
    void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (module == nullptr) {
        error = "module " + modulePath + " is not loaded";
        return false;
    }
    ResourceBytes resource;
    const bool found = FindModuleResource(module, type, id, resource);
    if (found) {
        const auto* p = static_cast<const uint8_t*>(resource.data);
        // The copy must come before dlclose, since the source bytes belong to the module.
        bytes.assign(p, p + resource.size);
    } else {
        error = "module " + modulePath + " has no resource " + type + " " + std::to_string(id);
    }
    dlclose(module); // drops only the reference taken above
    return found;
}

bool ReadModulePropertyList(void* moduleHandle, const std::string& moduleName, PropertyList& list,
                            std::string& error)
{
    ResourceBytes resource;
    if (!FindModuleResource(moduleHandle, kResourceTypePropertyList, kPropertyListResourceID, resource)) {
        error = "module " + moduleName + ": no property list (resource PIPL 16000)";
        return false;
    }
    return PropertyList::Parse(resource.data, resource.size, moduleName, list, error);
}

} // namespace psapi

/*
 * Opens a shared library, looks up its five entry points by name and forwards calls through the
 * stored pointers. Load finds the program's folder and hands it to LoadFrom, which first frees a
 * module still held; Unload closes the module and empties the record. Each forwarding call tests
 * its own pointer, so it has an answer before a load and after an unload too.
 */
#include "plugins/repeatfamily/PlugPlugLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {

template <class Proc> bool Resolve(void* module, const char* name, Proc& out)
{
    out = reinterpret_cast<Proc>(::dlsym(module, name));
    return out != nullptr;
}

} // namespace

PlugPlugLibrary& PlugPlugLibrary::Clear()
{
    *this = PlugPlugLibrary{};
    return *this;
}

std::string PlugPlugLibrary::FileName(int32_t hostVersion)
{
    return hostVersion >= kOwlVersion ? "libPlugPlugOwl.so" : "libPlugPlug.so";
}

int32_t PlugPlugLibrary::Load(int32_t hostVersion)
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return kFailure;
    // readlink writes no terminating zero, so the string is built from the returned length.
    const std::string program(path, size_t(length));
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return kFailure;
    // "/opt/app/bin/host" gives the folder "/opt/app/bin".
    return LoadFrom(program.substr(0, slash), hostVersion);
}

int32_t PlugPlugLibrary::LoadFrom(const std::string& folder, int32_t hostVersion)
{
    // A module still held from an earlier load is freed first, so none is ever lost.
    if (module && Unload() != 0)
        return kFailure;
    // RTLD_NOW makes an unresolved symbol fail here rather than in a later call; RTLD_LOCAL keeps
    // the library's symbols out of the lookups of others.
    module = ::dlopen((folder + "/" + FileName(hostVersion)).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return kFailure;
    // The chain stops at the first missing name, so the points after it are not looked up.
    if (!Resolve(module, "PlugPlugLoadExtension", loadExtension) ||
        !Resolve(module, "PlugPlugUnloadExtension", unloadExtension) ||
        !Resolve(module, "PlugPlugAddEventListener", addEventListener) ||
        !Resolve(module, "PlugPlugRemoveEventListener", removeEventListener) ||
        !Resolve(module, "PlugPlugDispatchEvent", dispatchEvent))
        return kFailure;
    return 0;
}

int32_t PlugPlugLibrary::Unload()
{
    if (!module)
        return 0;
    // The handle is given up even when dlclose fails, so a second Unload finds no module and
    // returns 0.
    const int failed = ::dlclose(module);
    // The entry points die with the module: a call after Unload answers the fixed codes.
    Clear();
    return failed ? kFailure : 0;
}

int32_t PlugPlugLibrary::LoadExtension(const char* extensionId) const
{
    // A missing entry point answers 0 here and in UnloadExtension, but 1 in the three event calls.
    return loadExtension ? loadExtension(extensionId) : 0;
}

int32_t PlugPlugLibrary::UnloadExtension(const char* extensionId) const
{
    return unloadExtension ? unloadExtension(extensionId) : 0;
}

int32_t PlugPlugLibrary::AddEventListener(const char* type, PlugPlugListener listener, void* data) const
{
    return addEventListener ? addEventListener(type, listener, data) : 1;
}

int32_t PlugPlugLibrary::RemoveEventListener(const char* type, PlugPlugListener listener, void* data) const
{
    return removeEventListener ? removeEventListener(type, listener, data) : 1;
}

int32_t PlugPlugLibrary::DispatchEvent(const PlugPlugEvent* event) const
{
    return dispatchEvent ? dispatchEvent(event) : 1;
}

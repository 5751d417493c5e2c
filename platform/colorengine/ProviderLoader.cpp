/*
 * Loads the separation engine's shared library by absolute path and checks its table before
 * handing it out. The default lookup derives the folder from the address of its own code, loads
 * from there once and keeps both the table and the reason. A lookup that fails gives null and a
 * reason instead of throwing.
 */
#include "platform/colorengine/ProviderLoader.h"

#include <dlfcn.h>

#include <mutex>

namespace tvrk::colorengine {

const ChromuxProvider* ProviderLoader::Load(const std::string& folder, std::string& reason)
{
    if (folder.empty()) {
        reason = "the folder of the separation engine is unknown";
        return nullptr;
    }
    const std::string path = folder + "/" + CHROMUX_PROVIDER_FILE;
    // An absolute path: the dynamic loader searches nothing else.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = ::dlerror();
        reason = "cannot load the separation engine \"" + path + "\": " + (error ? error : "unknown error");
        return nullptr;
    }
    auto entry = reinterpret_cast<ChromuxProviderEntry>(::dlsym(library, CHROMUX_PROVIDER_ENTRY));
    const ChromuxProvider* table = entry ? entry() : nullptr;
    if (table == nullptr) {
        // Built from the path alone, so nothing here depends on the library after it is closed.
        reason = "the separation engine \"" + path + "\" has no entry " CHROMUX_PROVIDER_ENTRY;
    } else if (table->version != CHROMUX_PROVIDER_VERSION || table->tableSize != sizeof(ChromuxProvider) ||
               !table->create || !table->channels || !table->separate || !table->destroy) {
        reason = "the separation engine \"" + path + "\" is of another version";
        table = nullptr;
    }
    // Only a refused library is closed. The table handed out comes from the library, so an
    // accepted one must stay loaded.
    if (table == nullptr)
        ::dlclose(library);
    return table;
}

const ChromuxProvider* ProviderLoader::Installed(std::string& reason)
{
    // call_once makes concurrent first callers wait for a single load. Afterwards neither static
    // is written again, so they are read without a lock.
    static std::once_flag once;
    static const ChromuxProvider* table = nullptr;
    static std::string why;
    std::call_once(once, [] { table = Load(OwnFolder(), why); });
    // Copied on success too, which empties whatever the caller had in reason.
    reason = why;
    return table;
}

std::string ProviderLoader::OwnFolder()
{
    Dl_info info{};
    // dladdr names the loaded object that contains this very function, whichever program loaded
    // it.
    if (::dladdr(reinterpret_cast<void*>(&ProviderLoader::OwnFolder), &info) == 0 ||
        info.dli_fname == nullptr)
        return std::string();
    const std::string file = info.dli_fname;
    // A relative name would be taken from the current folder.
    if (file.empty() || file[0] != '/')
        return std::string();
    const auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

} // namespace tvrk::colorengine

/*
 * Opens a library by name, looks its functions up on request and keeps the reason for a failure as
 * text instead of throwing.
 */
#include "plugins/colorations/instruments/InstrumentLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

CInstrumentLibrary::CInstrumentLibrary(const char* variable, const char* defaultName)
{
    const char* chosen = variable ? std::getenv(variable) : nullptr;
    m_name = chosen && *chosen ? chosen : defaultName;
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from being used to resolve those of libraries loaded later.
    m_handle = ::dlopen(m_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = ::dlerror();
        m_error = "The instrument library " + m_name + " was not found";
        if (reason)
            m_error += std::string(": ") + reason;
    }
}

CInstrumentLibrary::~CInstrumentLibrary()
{
    // Function pointers filled in by Bind must not be called after this.
    if (m_handle)
        ::dlclose(m_handle);
}

void* CInstrumentLibrary::Find(const char* name)
{
    if (!m_handle)
        return nullptr;
    void* address = ::dlsym(m_handle, name);
    // Only the first missing function is recorded, so the error text names that one however many
    // follow.
    if (!address && m_missing.empty()) {
        m_missing = name;
        m_error = "The instrument library " + m_name + " has no function " + m_missing;
    }
    return address;
}

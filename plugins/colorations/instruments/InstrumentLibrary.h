#pragma once
// An instrument vendor's library bound at run time. The drivers open it by name when the
// driver is made, not at link time, so the plug-in module loads on a machine that has no
// such library: a library or a function that is missing only leaves the driver without an
// instrument, with a text that says what was not found.

#include <string>

class CInstrumentLibrary
{
public:
    // Opens the file named by the environment variable when it is set and not empty, else
    // defaultName through the usual library search.
    CInstrumentLibrary(const char* variable, const char* defaultName);
    ~CInstrumentLibrary();
    CInstrumentLibrary(const CInstrumentLibrary&) = delete;
    CInstrumentLibrary& operator=(const CInstrumentLibrary&) = delete;

    // Looks name up into proc (null when missing). Once a function is missing the library
    // counts as not found and Complete() answers false.
    template <typename Proc> void Bind(Proc& proc, const char* name)
    {
        proc = reinterpret_cast<Proc>(Find(name));
    }
    bool Complete() const { return m_handle != nullptr && m_missing.empty(); }
    // Why the library cannot be used; empty while it can.
    const std::string& GetError() const { return m_error; }

private:
    void* Find(const char* name);

    void* m_handle = nullptr;
    std::string m_name;
    std::string m_missing;
    std::string m_error;
};

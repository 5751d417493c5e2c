#pragma once
// One plug-in module the host has loaded: where it came from, what its property list
// says, its entry point and the state the host keeps for it between calls (the globals
// slot of an automation module, the data slot of a filter).

#include "platform/psapi/PSEntry.h"
#include "platform/psapi/PropertyList.h"

#include <memory>
#include <string>
#include <vector>

namespace tvrk::host {

struct PluginInfo
{
    std::string path;
    uint32_t kind = 0; // '8LIZ' automation, '8BFM' filter, '8BIF' format, '8BAM' import
    std::string name;
    std::string category;
    std::string entryName;
    uint32_t eventClass = 0;
    uint32_t eventId = 0;
    std::string uniqueString;
    bool persistent = false;
    // The module file's extension (".8li", ".8bf", ".8bi").
    std::string extension;
    // Format modules: the file extensions they read and write ('RdEx', 'WrEx', lower
    // case, without the dot) and the largest image they take ('mxsz').
    std::vector<std::string> readExtensions;
    std::vector<std::string> writeExtensions;
    int32_t maxRows = 0;
    int32_t maxColumns = 0;
    bool IsHidden() const { return category == "**Hidden**"; }
};

class PluginModule
{
public:
    static constexpr uint32_t kAutomation = FourCC("8LIZ");
    static constexpr uint32_t kFilter = FourCC("8BFM");
    static constexpr uint32_t kImport = FourCC("8BAM");
    static constexpr uint32_t kFormat = FourCC("8BIF");

    PluginModule(PluginInfo info, void* handle, void* entry);
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const PluginInfo& Info() const { return m_info; }
    // The reference plug-ins hold for this module.
    SPPlugin* Ref();
    static PluginModule* FromRef(SPPlugin* ref);

    bool IsAutomation() const { return m_info.kind == kAutomation; }
    bool IsFilter() const { return m_info.kind == kFilter; }
    bool IsImport() const { return m_info.kind == kImport; }
    bool IsFormat() const { return m_info.kind == kFormat; }
    AutoPluginMainProc AutomationEntry() const { return reinterpret_cast<AutoPluginMainProc>(m_entry); }
    PluginMainProc FilterEntry() const { return reinterpret_cast<PluginMainProc>(m_entry); }

    // Automation: the globals slot, and whether "Reload" and "Startup" have run.
    void*& Globals() { return m_globals; }
    bool reloaded = false;
    bool started = false;
    // Filter and import: the data slot (format calls keep one of their own per file).
    intptr_t& Data() { return m_data; }
    // Calls in progress (a module may be played again inside its own call).
    int depth = 0;

private:
    PluginInfo m_info;
    void* m_handle;
    void* m_entry;
    void* m_globals = nullptr;
    intptr_t m_data = 0;
    struct RefDeleter
    {
        void operator()(SPPlugin* p) const;
    };
    std::unique_ptr<SPPlugin, RefDeleter> m_ref;
};

} // namespace tvrk::host

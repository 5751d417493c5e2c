#pragma once
// The module side of the host: scans the plug-in folders it is given, loads each module
// file (.8li automation, .8bf filter, .8bi format and import) with dlopen, reads its
// property list, and plays plug-in events: an automation module through its
// AutoPluginMain ("SP Access"/"Reload" first, "PS Photoshop"/"Do It" per play), a
// filter through PluginMain with a filter record. Format modules open and save files
// of their extensions (FormatCall.h). Persistent modules get
// "SP Interface"/"Startup" when loaded and "Shutdown" before "Unload" at the end.
//
// A module that does not load, lacks its entry point or has a broken property list is
// reported (Messages()) and skipped; so is a path of 300 bytes or more, which the
// plug-ins' 300-byte file specification cannot carry. Only the folders named by the
// program are scanned: loading a module runs its code.

#include "platform/host/Host.h"
#include "platform/host/modules/PluginModule.h"

#include <memory>
#include <string>
#include <vector>

namespace tvrk::host {

class PluginHost : public PluginDirectory
{
public:
    explicit PluginHost(Host& host);
    ~PluginHost() override;

    // Loads every module file below the folder (folders ending in ".pkg" hold a
    // plug-in's own files and are not searched). Answers how many modules were added.
    size_t LoadFolder(const std::string& folder);
    // Loads one module file; false with the reason in Messages() when it is skipped.
    bool LoadModule(const std::string& path);
    const std::vector<std::string>& Messages() const { return m_messages; }
    const std::vector<std::unique_ptr<PluginModule>>& Modules() const { return m_modules; }

    PluginModule* FindByName(const std::string& name) const;
    // The format module that reads (or writes) files of the extension ("grt" or ".GRT").
    PluginModule* FindFormat(const std::string& extension, bool write) const;
    PluginModule* FindByUniqueString(const std::string& unique) const;
    // The module an event identifier plays: a unique string's identifier, else an event
    // code that exactly one module declares.
    PluginModule* FindByEvent(DescriptorEventID event) const;
    // The event identifier that plays the module (its unique string's, or its code).
    DescriptorEventID EventOf(const PluginModule& module) const;

    // Plays the module's event (the host's plug-in event player). Never throws.
    SPErr Play(PluginModule& module, const psapi::ActionDescriptor* descriptor, int32_t option,
               std::unique_ptr<psapi::ActionDescriptor>* result);
    // "SP Interface"/"Shutdown" and "SP Access"/"Unload" to every module still loaded.
    void UnloadAll();

    // PluginDirectory
    bool FilePath(SPPlugin* plugin, std::string& path) override;
    bool Name(SPPlugin* plugin, std::string& name) override;

private:
    SPErr CallAutomation(PluginModule& m, const char* caller, const char* selector,
                         PIActionParameters* params);
    SPErr EnsureReloaded(PluginModule& m);
    PluginModule* ByRef(SPPlugin* plugin) const;

    Host& m_host;
    std::vector<std::unique_ptr<PluginModule>> m_modules;
    std::vector<std::string> m_messages;
};

} // namespace tvrk::host

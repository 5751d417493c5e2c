#include "platform/host/modules/PluginModule.h"

// The host's plug-in reference: plug-ins only store and compare it.
struct SPPlugin
{
    tvrk::host::PluginModule* module;
};

namespace tvrk::host {

namespace {
// One reference per module, alive as long as the module (modules are never unloaded).
SPPlugin* NewRef(PluginModule* m)
{
    return new SPPlugin{m};
}
} // namespace

PluginModule::PluginModule(PluginInfo info, void* handle, void* entry)
    : m_info(std::move(info)), m_handle(handle), m_entry(entry)
{
}

SPPlugin* PluginModule::Ref()
{
    static_assert(sizeof(SPPlugin) == sizeof(void*));
    if (!m_ref)
        m_ref.reset(NewRef(this));
    return m_ref.get();
}

void PluginModule::RefDeleter::operator()(SPPlugin* p) const
{
    delete p;
}

PluginModule* PluginModule::FromRef(SPPlugin* ref)
{
    return ref ? ref->module : nullptr;
}

} // namespace tvrk::host

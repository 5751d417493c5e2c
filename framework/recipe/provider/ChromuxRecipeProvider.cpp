// The recipe engine installed behind the separation face: the provider table of
// platform/colorengine over a CChromuxManager per engine. Built as its own shared
// library; only the table's entry is exported.

#include "framework/recipe/CChromuxManager.h"

#include "libs/utilities/Boundary.h"
#include "platform/colorengine/ChromuxProvider.h"

#include <cstdio>
#include <memory>
#include <new>

struct ChromuxProviderEngine
{
    CChromuxManager m_manager;
};

namespace {

void Explain(char* reason, size_t capacity, const char* text, int32_t status)
{
    if (reason != nullptr && capacity > 0)
        std::snprintf(reason, capacity, "%s (status %d)", text, static_cast<int>(status));
}

ChromuxProviderEngine* Create(const char* baseConfig, const char* extraParams, char* reason, size_t capacity)
{
    try {
        if (baseConfig == nullptr || baseConfig[0] == '\0') {
            Explain(reason, capacity, "no base configuration", -1);
            return nullptr;
        }
        auto engine = std::make_unique<ChromuxProviderEngine>();
        // The face separates 16-bit pixels, which the 8-bit colour cache does not serve.
        engine->m_manager.SetFlags(0);
        const int32_t status = engine->m_manager.Load(baseConfig, extraParams, nullptr, nullptr);
        if (status != 0) {
            Explain(reason, capacity, "not a built-in parameter set or readable recipe file", status);
            return nullptr;
        }
        return engine.release();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        Explain(reason, capacity, "out of memory", -108);
        return nullptr;
    }
}

int32_t Channels(ChromuxProviderEngine* engine)
{
    return engine ? engine->m_manager.GetChannels() : 0;
}

int32_t Separate(ChromuxProviderEngine* engine, const uint16_t* rgb, uint16_t* out, uint32_t count)
{
    if (engine == nullptr)
        return -1;
    return engine->m_manager.SeparateRGB16(rgb, out, count);
}

void Destroy(ChromuxProviderEngine* engine)
{
    delete engine;
}

const ChromuxProvider kTable = {
    CHROMUX_PROVIDER_VERSION, sizeof(ChromuxProvider), Create, Channels, Separate, Destroy};

} // namespace

extern "C" __attribute__((visibility("default"))) const ChromuxProvider* tvrk_chromux_provider(void)
{
    return &kTable;
}

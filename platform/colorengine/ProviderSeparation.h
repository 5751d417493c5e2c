#pragma once
// A separation engine of the installed provider (ChromuxProvider.h): one provider
// engine, made from a base configuration and extra parameters, ended with this object.

#include "platform/colorengine/ChromuxProvider.h"
#include "platform/colorengine/SeparationEngine.h"

#include <memory>
#include <string>

namespace tvrk::colorengine {

class ProviderSeparation final : public SeparationEngine
{
public:
    // Null with the reason when the provider refuses the configuration.
    static std::unique_ptr<ProviderSeparation> Create(const ChromuxProvider& provider, const char* baseConfig,
                                                      const char* extraParams, std::string& reason);
    ~ProviderSeparation() override;
    ProviderSeparation(const ProviderSeparation&) = delete;
    ProviderSeparation& operator=(const ProviderSeparation&) = delete;

    int Channels() const override { return m_channels; }
    // Throws std::runtime_error when the provider fails.
    void Separate(const uint16_t* rgb, uint16_t* out, size_t count) const override;

private:
    ProviderSeparation(const ChromuxProvider& provider, ChromuxProviderEngine* engine);

    const ChromuxProvider& m_provider;
    ChromuxProviderEngine* m_engine;
    int m_channels;
};

} // namespace tvrk::colorengine

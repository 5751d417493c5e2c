/*
 * Wraps one engine of a C provider table as a SeparationEngine. Creation turns a refusal into null
 * and a reason, separation turns a non-zero status into an exception, and destruction hands the
 * engine back to the same table. The table is held by reference, so it must outlive the object.
 */
#include "platform/colorengine/ProviderSeparation.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tvrk::colorengine {

std::unique_ptr<ProviderSeparation> ProviderSeparation::Create(const ChromuxProvider& provider,
                                                               const char* baseConfig,
                                                               const char* extraParams, std::string& reason)
{
    char why[512] = {};
    ChromuxProviderEngine* engine = provider.create(baseConfig, extraParams, why, sizeof why);
    if (engine == nullptr) {
        // Ends the text even if the provider filled the whole buffer.
        why[sizeof why - 1] = '\0';
        reason = why[0] != '\0' ? why : "the separation engine refused the configuration";
        return nullptr;
    }
    return std::unique_ptr<ProviderSeparation>(new ProviderSeparation(provider, engine));
}

// The channel count is asked for once and kept, as Separate needs it to step through the output. A
// negative answer becomes 0.
ProviderSeparation::ProviderSeparation(const ChromuxProvider& provider, ChromuxProviderEngine* engine)
    : m_provider(provider), m_engine(engine), m_channels(std::max(0, provider.channels(engine)))
{
}

ProviderSeparation::~ProviderSeparation()
{
    m_provider.destroy(m_engine);
}

void ProviderSeparation::Separate(const uint16_t* rgb, uint16_t* out, size_t count) const
{
    // The provider counts in 32 bits.
    constexpr size_t kStep = std::numeric_limits<uint32_t>::max() / 2;
    // 5000000000 pixels go out as 2147483647, 2147483647 and 705032706. Both pointers advance by
    // the pixels done, and a count of zero makes no call. A failure in a later block leaves the
    // earlier blocks written.
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(count - done, kStep);
        if (m_provider.separate(m_engine, rgb + 3 * done, out + static_cast<size_t>(m_channels) * done,
                                static_cast<uint32_t>(n)) != 0)
            throw std::runtime_error("the separation engine failed");
        done += n;
    }
}

} // namespace tvrk::colorengine

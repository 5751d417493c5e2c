#pragma once
// A LittleCMS transform with the depths and channel order of a colour-engine transform.
// Profiles are opened through the colour-management library, so its built-in aliases
// work wherever a path does. Creation throws CmxConfigurationError with the reason.

#include "platform/colorengine/CmxConfiguration.h"
#include "platform/colorengine/SeparationEngine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvrk::colorengine {

class CmxTransform
{
public:
    static std::unique_ptr<CmxTransform> FromConfiguration(const CmxConfiguration& configuration);
    // Perceptual, 8 bits in and out, the destination's own channel order.
    static std::unique_ptr<CmxTransform> FromProfiles(const std::string& source,
                                                      const std::string& destination);
    ~CmxTransform();

    int InBits() const { return m_inBits; }
    int InChannels() const { return m_inChannels; }
    int OutBits() const { return m_outBits; }
    int OutChannels() const
    {
        return static_cast<int>(m_order.empty() ? m_profileOutChannels : m_order.size());
    }

    // width x height pixels, rows stride bytes apart (0: packed). false for a stride
    // shorter than a row. Throws std::runtime_error when the separation engine fails.
    bool Convert(const void* input, void* output, int32_t width, int32_t height, int32_t inStride,
                 int32_t outStride) const;

    CmxTransform(const CmxTransform&) = delete;
    CmxTransform& operator=(const CmxTransform&) = delete;

private:
    CmxTransform() = default;
    // A transform through the separation engine: RGB in, the recipe's ink amounts out.
    static std::unique_ptr<CmxTransform> FromRecipe(const CmxConfiguration& configuration);
    void SeparateRows(const unsigned char* in, unsigned char* out, size_t width, int32_t height,
                      size_t inStep, size_t outStep) const;

    void* m_transform = nullptr; // cmsHTRANSFORM
    std::unique_ptr<SeparationEngine> m_separation;
    int m_inBits = 8;
    int m_inChannels = 0;
    int m_outBits = 8;
    int m_profileOutChannels = 0;
    std::vector<int> m_order;
};

} // namespace tvrk::colorengine

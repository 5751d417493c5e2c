/*
 * Stores computed ramps so that the same request need not be scaled and converted twice.
 * GetWithScheme and GetConverted take the same path: build a checksum key, ask Find, and on a miss
 * scale a copy, convert it and store it with Add. Both kinds of result share m_items, and the
 * caller receives a reference to the stored ramp.
 */
#include "libs/color/NGradientCache.h"

#include "libs/color/NInkScheme.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NChecksum.h"

#include <string>

namespace {

// The copy of gradient scaled by opacity/255.
NGradient Scaled(const NGradient& gradient, int opacity)
{
    // Opacity 255 gives exactly 1.0, a plain copy; 128 cuts a 256-level ramp at about level 127
    // and stretches the rest; 0 leaves only the default colour.
    return NGradient(gradient, static_cast<double>(opacity) / 255.0, nullptr);
}

} // namespace

NGradientCache::~NGradientCache() = default;

uint32_t NGradientCache::GradientRecordKey(const NGradient& gradient, int opacity, const NInkScheme* scheme)
{
    NChecksum sum(NChecksum::kCRC32);
    gradient.UpdateChecksum(sum);
    sum.Update(std::to_string(opacity));
    // Marks a scheme key; GradientProfileKey adds "0" here, which separates the two kinds in the
    // shared list.
    sum.Update(std::string("1"));
    if (scheme != nullptr)
        scheme->UpdateChecksum(sum);
    return sum.GetValue();
}

uint32_t NGradientCache::GradientProfileKey(const NGradient& gradient, int opacity, const NProfile* profile,
                                            int32_t targetSpace)
{
    NChecksum sum(NChecksum::kCRC32);
    gradient.UpdateChecksum(sum);
    sum.Update(std::to_string(opacity));
    sum.Update(std::string("0"));
    if (profile != nullptr)
        profile->UpdateChecksum(sum);
    sum.Update(std::to_string(targetSpace));
    return sum.GetValue();
}

NGradient* NGradientCache::Find(uint32_t key)
{
    for (const auto& item : m_items)
        if (item->GetKey() == key)
            return &item->GetGradient();
    return nullptr;
}

NGradient& NGradientCache::Add(uint32_t key, const NGradient& gradient)
{
    // Items are allocated one by one, so references given out earlier stay valid when the vector
    // grows.
    m_items.push_back(std::make_unique<NGradientCacheItem>(key, gradient));
    return m_items.back()->GetGradient();
}

NGradient& NGradientCache::GetWithScheme(const NGradient& gradient, int opacity, const NInkScheme* scheme)
{
    const uint32_t key = GradientRecordKey(gradient, opacity, scheme);
    if (NGradient* found = Find(key))
        return *found;
    NGradient computed = Scaled(gradient, opacity);
    if (scheme != nullptr)
        computed.ConvertWithColorEngine(scheme);
    return Add(key, computed);
}

NGradient& NGradientCache::GetConverted(const NGradient& gradient, int opacity, NProfile* profile,
                                        int32_t targetSpace, int options)
{
    const uint32_t key = GradientProfileKey(gradient, opacity, profile, targetSpace);
    if (NGradient* found = Find(key))
        return *found;
    NGradient computed = Scaled(gradient, opacity);
    // Without a profile the scaled ramp is stored unconverted.
    if (profile != nullptr)
        computed.ConvertThroughProfiles(profile, 1, options, nullptr);
    return Add(key, computed);
}

void NGradientCache::CopyFrom(const NGradientCache& other)
{
    if (this == &other)
        return;
    // Built aside first, so an exception while copying leaves m_items intact. The final move
    // destroys the old items and ends references into them.
    std::vector<std::unique_ptr<NGradientCacheItem>> copies;
    for (const auto& item : other.m_items)
        copies.push_back(std::make_unique<NGradientCacheItem>(*item));
    m_items = std::move(copies);
}

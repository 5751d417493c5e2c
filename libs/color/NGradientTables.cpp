// Every level of a gradient from its stops: the colour at one level, the value buffer
// of all levels, the 256-entry tables with their defined-level mask, fading towards
// paper and the XYZ table.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "libs/color/ColorErrors.h"
#include "libs/color/GradientKernels.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/Boundary.h"

namespace {

// Any other depth counts as zero bytes, which makes GetValues ask for an empty buffer.
uint32_t BytesOfBits(int32_t bits)
{
    return bits == 8 ? 1 : bits == 16 ? 2 : bits == 32 ? 4 : 0;
}

} // namespace

// Works out one level without filling a table. The stops must be in rising index order. Unlike
// GetValues, which fails for a single stop, this answers with that stop at every valid level.
NColor NGradient::GetColorAt(uint32_t level)
{
    if (level >= m_levels || m_stops.empty())
        return NColor::InitDefault(m_space);
    if (m_stops.size() == 1)
        return m_stops.front();
    // Below the first stop the first answers, above the last the last.
    if (level <= static_cast<uint32_t>(m_stops.front().GetIndex()))
        return m_stops.front();
    if (level >= static_cast<uint32_t>(m_stops.back().GetIndex()))
        return m_stops.back();
    // The search ends without a bounds check because the level is known to lie below the last
    // stop. With stops at 0, 100 and 255, level 120 stops at index 2 and is mixed between 100 and
    // 255.
    size_t upper = 0;
    while (static_cast<uint32_t>(m_stops[upper].GetIndex()) < level)
        ++upper;
    if (static_cast<uint32_t>(m_stops[upper].GetIndex()) == level)
        return m_stops[upper];
    const NColorIndexed& U = m_stops[upper];
    const NColorIndexed& L = m_stops[upper - 1];
    const uint32_t a = static_cast<uint32_t>(L.GetIndex());
    const uint32_t b = static_cast<uint32_t>(U.GetIndex());
    // A multichannel ramp has no count of its own space: the gradient's count serves.
    uint32_t count = static_cast<uint32_t>(ChannelCountOfSpace(m_space));
    if (count == 0)
        count = static_cast<uint32_t>(std::max(m_componentCount, 0));
    NColor result(m_space, count);
    // The profile is set before the value pointer is taken, so the kernels write into the finished
    // colour.
    if (ProfileHandle profile = m_profile.GetHandle(false))
        result.SetSpaceAndProfile(m_space, count, profile);
    GradientKernelSetup setup(m_space, count, m_gamma);
    double* values = result.GetValuePointer();
    switch (m_space) {
    case kSpaceRGB: {
        // First and last level are the same here, so the kernel writes exactly one colour,
        // straight into the result.
        InterpolateHSB(setup, L, U, a, b, values, level, level, 1.0);
        // Same mixing rule as in GetValues: the second pass adds the LCH result with the share 1 -
        // w. Both places must change together, or single levels would differ from the table.
        const double w = m_hsb2lch ? GetHSB2LCHWeight() : 1.0;
        if (w < 1.0)
            InterpolateLCH(setup, L, U, a, b, values, level, level, 1.0 - w);
        break;
    }
    case kSpaceLab:
        InterpolateLCH(setup, L, U, a, b, values, level, level, 1.0);
        break;
    case kSpaceXYZ:
        return NColor::InitDefault(kSpaceXYZ);
    default:
        InterpolateLinear(setup, L, U, a, b, values, level, level, 1.0);
        break;
    }
    return result;
}

// Measures how far the first stop is from black by lightness plus chroma, capped at 25. A sum of
// 15 gives 0.6, so LCH gets 0.4; from 25 up the LCH pass is left out. No stops or a failed
// conversion also gives 1.
double NGradient::GetHSB2LCHWeight() const
{
    if (m_stops.empty())
        return 1.0;
    NColor first(m_stops.front());
    if (first.ConvertToSpace(kSpaceLCH) != 0)
        return 1.0;
    const double sum =
        static_cast<double>(first.GetFloatValue(0)) + static_cast<double>(first.GetFloatValue(1));
    return std::min(sum, 25.0) / 25.0;
}

namespace {

// Filled value buffers of large gradients (16-bit tables of 65,536 levels cost one colour
// conversion a level), by everything the fill reads: a coloration set up again and again
// for the same colours (a sheet's cells, tile after tile) fills each table once. Bounded
// in bytes; the least recently used go first.
class FilledTables
{
public:
    // 48 MiB of values, enough for 128 tables of 65,536 levels with three 16-bit components
    // (393,216 bytes each). The keys are not counted.
    static constexpr size_t kCapacity = size_t(48) << 20;
    // Tables smaller than this are filled again each time: it is cheap.
    static constexpr size_t kSmallest = size_t(64) << 10;

    static FilledTables& Shared()
    {
        static FilledTables tables;
        return tables;
    }
    // Copies the values out while the lock is held, since another thread could otherwise drop the
    // entry during the copy.
    bool Find(const std::string& key, void* buffer, size_t bytes)
    {
        const std::lock_guard<std::mutex> locked(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->key == key && it->values.size() == bytes) {
                std::memcpy(buffer, it->values.data(), bytes);
                // Moves the entry to the front without copying it; the order of the list is the
                // order of use that Keep relies on to drop from the back.
                m_entries.splice(m_entries.begin(), m_entries, it);
                return true;
            }
        return false;
    }
    void Keep(std::string key, const void* buffer, size_t bytes)
    {
        if (bytes > kCapacity)
            return;
        const auto* from = static_cast<const uint8_t*>(buffer);
        // The copy is made before the lock is taken, so other threads do not wait for it.
        Entry entry{std::move(key), std::vector<uint8_t>(from, from + bytes)};
        const std::lock_guard<std::mutex> locked(m_mutex);
        m_bytes += bytes;
        m_entries.push_front(std::move(entry));
        // The loop cannot remove the new entry: it sits at the front and by itself fits the
        // capacity.
        while (m_bytes > kCapacity) {
            m_bytes -= m_entries.back().values.size();
            m_entries.pop_back();
        }
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> locked(m_mutex);
        m_entries.clear();
        m_bytes = 0;
    }

private:
    struct Entry
    {
        std::string key;
        std::vector<uint8_t> values;
    };
    std::mutex m_mutex;
    std::list<Entry> m_entries;
    size_t m_bytes = 0;
};

// Adds the raw bytes of the value, so it suits only plain types without pointers or padding.
// Numbers are compared by their bits: 0.0 and -0.0 make different keys.
template <typename T> void Append(std::string& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

void NGradient::ClearFilledTables()
{
    FilledTables::Shared().Clear();
}

// Called twice by its users: with a null buffer it only reports the size in bytes, then it fills.
// bits of 0 keeps the gradient's depth, and the low byte of mode can force a kernel other than the
// space's own. A buffer that is too small gives -1 and leaves size unchanged.
int NGradient::GetValues(void* buffer, uint32_t& size, int32_t bits, int32_t mode)
{
    const int32_t kept = m_bits;
    if (bits != 0)
        m_bits = bits;
    const int32_t kind = (mode & 0xFF) != 0 ? (mode & 0xFF) : (m_space & 0xFF);
    // An RGB ramp of 256 levels at 8 bits needs 3 * 256 * 1 = 768 bytes.
    const uint32_t needed =
        static_cast<uint32_t>(std::max(m_componentCount, 0)) * m_levels * BytesOfBits(m_bits);
    int result = 0;
    if (buffer == nullptr) {
        size = needed;
    } else if (size < needed) {
        result = -1;
    } else {
        // The HSB fill mixes in the LCH one by a weight from the first stop's colour.
        const double w = kind == kSpaceRGB && m_hsb2lch && !m_stops.empty() ? GetHSB2LCHWeight() : 1.0;
        std::string key;
        const bool memo = needed >= FilledTables::kSmallest;
        if (memo) {
            // The listed values must all have the same type for the loop to compile, hence the
            // cast of the flag. Anything new that the fill reads has to join this key, or a table
            // of other colours could be returned.
            for (const auto value : {kind, m_bits, m_space, m_componentCount, int32_t(m_hsb2lch)})
                Append(key, value);
            Append(key, m_levels);
            Append(key, m_gamma);
            // The weight comes out of a colour conversion and is not fixed by the raw stop values
            // alone, so it is part of the key.
            Append(key, w);
            for (const NColorIndexed& stop : m_stops) {
                Append(key, stop.GetIndex());
                Append(key, stop.GetSpace());
                Append(key, stop.GetCount());
                key.append(reinterpret_cast<const char*>(stop.GetValuePointer()),
                           sizeof(double) * std::min(stop.GetCount(), NColor::kMaxComponents));
            }
        }
        // This early return must restore the depth itself, as it bypasses the common end.
        if (memo && FilledTables::Shared().Find(key, buffer, needed)) {
            m_bits = kept;
            return 0;
        }
        std::memset(buffer, 0, needed);
        if (kind == kSpaceRGB) {
            result = FillValuesHSB(buffer, 1.0);
            // Runs over the buffer the HSB pass has just filled, so the order of the two passes
            // matters.
            if (result == 0 && m_hsb2lch && w < 1.0)
                result = FillValuesLCH(buffer, 1.0 - w);
        } else if (kind == kSpaceLab) {
            result = FillValuesLCH(buffer, 1.0);
        } else {
            result = FillValuesLinear(buffer, 1.0);
        }
        // Only complete tables are kept; a failed fill is tried again the next time.
        if (memo && result == 0)
            FilledTables::Shared().Keep(std::move(key), buffer, needed);
    }
    m_bits = kept;
    return result;
}

int NGradient::FillValuesHSB(void* buffer, double weight)
{
    return Fill(buffer, weight, Kernel::HSB);
}

int NGradient::FillValuesLCH(void* buffer, double weight)
{
    return Fill(buffer, weight, Kernel::LCH);
}

int NGradient::FillValuesLinear(void* buffer, double weight)
{
    return Fill(buffer, weight, Kernel::Linear);
}

namespace {

// Writes each stop at its own level and lets the kernel fill the gaps. Needs at least one stop and
// one level. With stops at 0 and 255, levels 0 and 255 are copies and the kernel covers 1 to 254.
// Stops are written without the weight, so a second pass leaves them as they were.
template <typename T>
void FillLevels(NGradient& gradient, GradientKernelSetup& setup, T* out, uint32_t perLevel, double weight,
                int kernel)
{
    const NGradient::Stops& stops = gradient.GetStops();
    const uint32_t levels = gradient.GetLevels();
    auto writeStop = [&](const NColor& stop, uint32_t level) {
        GradientValuesOf(stop, perLevel, out + level * perLevel);
    };
    // Levels before the first stop take the first stop, after the last the last.
    const uint32_t firstLevel = std::min(static_cast<uint32_t>(stops.front().GetIndex()), levels - 1);
    for (uint32_t level = 0; level <= firstLevel; ++level)
        writeStop(stops.front(), level);
    for (size_t i = 1; i < stops.size(); ++i) {
        const uint32_t p = static_cast<uint32_t>(stops[i - 1].GetIndex());
        const uint32_t s = std::min(static_cast<uint32_t>(stops[i].GetIndex()), levels - 1);
        // Neighbouring stops such as 10 and 11 have no level between them, so the kernel is not
        // called with an empty range.
        if (s > p + 1) {
            T* at = out + (p + 1) * perLevel;
            if (kernel == 0)
                InterpolateHSB(setup, stops[i - 1], stops[i], p, s, at, p + 1, s - 1, weight);
            else if (kernel == 1)
                InterpolateLCH(setup, stops[i - 1], stops[i], p, s, at, p + 1, s - 1, weight);
            else
                InterpolateLinear(setup, stops[i - 1], stops[i], p, s, at, p + 1, s - 1, weight);
        }
        writeStop(stops[i], s);
    }
    for (uint32_t level = static_cast<uint32_t>(stops.back().GetIndex()) + 1; level < levels; ++level)
        writeStop(stops.back(), level);
}

} // namespace

// Checks what FillLevels takes for granted and picks the value type from the depth. No stops gives
// -3 and one stop gives -4, as there is nothing to interpolate between.
int NGradient::Fill(void* buffer, double weight, Kernel kernel)
{
    if (m_stops.empty())
        return -3;
    if (m_stops.size() == 1)
        return -4;
    const uint32_t count = static_cast<uint32_t>(std::max(m_componentCount, 0));
    // HSB and LCH work on three values whatever the ramp holds, while the linear kernel takes
    // every component.
    const uint32_t perLevel = kernel == Kernel::Linear ? count : 3;
    // Three values a level need three components a level in the buffer.
    if (perLevel > count || perLevel == 0 || buffer == nullptr || m_levels == 0)
        return -1;
    GradientKernelSetup setup(m_space, count, m_gamma);
    // The numbers must match the comparisons in FillLevels: 0 for HSB, 1 for LCH, anything else
    // linear.
    const int which = kernel == Kernel::HSB ? 0 : kernel == Kernel::LCH ? 1 : 2;
    switch (m_bits) {
    case 8:
        FillLevels(*this, setup, static_cast<uint8_t*>(buffer), perLevel, weight, which);
        break;
    case 16:
        FillLevels(*this, setup, static_cast<uint16_t*>(buffer), perLevel, weight, which);
        break;
    case 32:
        FillLevels(*this, setup, static_cast<float*>(buffer), perLevel, weight, which);
        break;
    default:
        break;
    }
    return 0;
}

// The table has four values for each of 256 levels, followed by a mask of 256 bytes with 255 where
// a stop sits. The mask starts at byte 1024, 2048 or 4096 for 8-bit, 16-bit and float values.
// InitFromTable reads the same layout.
int NGradient::GetTable(void* table, int32_t bits, uint32_t valueSize)
{
    // The tables hold 256 levels of at most four components.
    if (table == nullptr || m_levels != 256 || m_componentCount < 0 || m_componentCount > 4)
        return -1;
    const int32_t kept = m_bits;
    // Set here because both GetValues calls pass 0 for the depth and so use the gradient's own.
    m_bits = bits;
    uint8_t* mask = static_cast<uint8_t*>(table) + 256 * 4 * valueSize;
    std::memset(mask, 0, 256);
    for (const NColorIndexed& stop : m_stops)
        if (stop.GetIndex() >= 0 && stop.GetIndex() < 256)
            mask[stop.GetIndex()] = 255;
    uint32_t size = 0;
    int result = GetValues(nullptr, size, 0, 0);
    if (result == 0) {
        std::vector<uint8_t> values(size);
        result = GetValues(values.data(), size, 0, 0);
        const uint32_t count = static_cast<uint32_t>(m_componentCount);
        // Spreads the packed levels to a stride of four: at 8 bits with three components, level 10
        // moves from byte 30 to byte 40. The unused fourth value is not written.
        for (uint32_t level = 0; level < 256 && size > 0; ++level)
            std::memcpy(static_cast<uint8_t*>(table) + level * 4 * valueSize,
                        values.data() + level * count * valueSize, count * valueSize);
    }
    m_bits = kept;
    return result;
}

int NGradient::GetTable8(void* table)
{
    return GetTable(table, 8, 1);
}

int NGradient::GetTable16(void* table)
{
    return GetTable(table, 16, 2);
}

int NGradient::GetTableFloat(void* table)
{
    return GetTable(table, 32, 4);
}

namespace {

// The table of a 256-level ramp, CMYK inverted (255 - v, 65535 - v, 1 - v: the maximum
// is no ink). A ramp of 65,536 levels (with anyLevels, of any count but 256) is read
// through a 256-level copy.
template <typename T>
int ReadPreviewTable(NGradient& ramp, void* table, int (NGradient::*read)(void*), bool anyLevels = false)
{
    // The recursive call leaves anyLevels false; the copy already has 256 levels, so it goes
    // straight to the read. The mask then marks the stops of the copy. Other level counts without
    // anyLevels reach GetTable, which refuses them.
    if (ramp.GetLevels() == 65536 || (anyLevels && ramp.GetLevels() != 256)) {
        NGradient copy(ramp);
        copy.SetLevels(256);
        return ReadPreviewTable<T>(copy, table, read);
    }
    const int result = (ramp.*read)(table);
    if (result == 0 && ramp.GetSpace() == kSpaceCMYK) {
        T* entries = static_cast<T*>(table);
        // Covers the 1024 values but not the mask behind them. CMYK fills all four values of a
        // level, so each one inverted was really written: 40 becomes 215 at 8 bits.
        for (int i = 0; i < 256 * 4; ++i)
            entries[i] = static_cast<T>(
                std::is_same_v<T, float> ? 1.0f - entries[i] : std::numeric_limits<T>::max() - entries[i]);
    }
    return result;
}

} // namespace

int NGradient::GetPreviewTable8(void* table)
{
    return ReadPreviewTable<uint8_t>(*this, table, &NGradient::GetTable8);
}

int NGradient::GetPreviewTable16(void* table)
{
    return ReadPreviewTable<uint16_t>(*this, table, &NGradient::GetTable16);
}

int NGradient::GetPreviewTableFloat(void* table)
{
    return ReadPreviewTable<float>(*this, table, &NGradient::GetTableFloat);
}

// Differs from GetPreviewTable8 in accepting a ramp of any number of levels.
int NGradient::GetTable8CMYKInverted(void* table)
{
    return ReadPreviewTable<uint8_t>(*this, table, &NGradient::GetTable8, true);
}

int NGradient::GetTable16CMYKInverted(void* table)
{
    return ReadPreviewTable<uint16_t>(*this, table, &NGradient::GetTable16, true);
}

int NGradient::GetTableFloatCMYKInverted(void* table)
{
    return ReadPreviewTable<float>(*this, table, &NGradient::GetTableFloat, true);
}

// Treats each stop as level 0 and paper as level 255 of a small ramp and takes the colour at level
// a. Strength 1 gives a = 0, the stop itself, 0 gives 255, and 0.25 gives 191. Strengths outside
// 0..1 are clamped to the ends.
int NGradient::FadeTowardsDefault(double strength)
{
    try {
        const uint32_t a =
            static_cast<uint32_t>(std::clamp(std::floor((1.0 - strength) * 255.0 + 0.5), 0.0, 255.0));
        const uint32_t count = static_cast<uint32_t>(std::max(m_componentCount, 0));
        const NColor paper = NColor::MakeDefault(m_space, count);
        GradientKernelSetup setup(m_space, count, m_gamma);
        for (NColorIndexed& stop : m_stops) {
            // The kernels write here and not into the stop, which they are still reading.
            double v[NColor::kMaxComponents] = {};
            if (m_space == kSpaceRGB) {
                InterpolateHSB(setup, stop, paper, 0, 255, v, a, a, 1.0);
                const double w = m_hsb2lch ? GetHSB2LCHWeight() : 1.0;
                if (w < 1.0) {
                    stop.SetValues(count, v);
                    InterpolateLCH(setup, stop, paper, 0, 255, v, a, a, 1.0 - w);
                }
            } else if (m_space == kSpaceLab) {
                InterpolateLCH(setup, stop, paper, 0, 255, v, a, a, 1.0);
            } else {
                InterpolateLinear(setup, stop, paper, 0, 255, v, a, a, 1.0);
            }
            stop.SetValues(count, v);
        }
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

// Writes three floats for each level, so a ramp of 256 levels needs room for 768. The gradient is
// not changed: all conversion happens on a copy.
int NGradient::GetXYZTable(float* output)
{
    if (m_stops.empty())
        return -3;
    if (m_stops.size() == 1)
        return -4;
    if (output == nullptr)
        return -1;
    NGradient copy(*this, static_cast<NColorBaseXML*>(nullptr));
    // This handle is only borrowed from the gradient and is not closed here, unlike the XYZ
    // profile loaded below.
    ProfileHandle own = m_profile.GetHandle(false);
    const int absolute = 3;
    copy.ConvertThroughHandles(&own, &absolute, 1, 0, 0, nullptr);
    uint32_t size = 0;
    copy.GetValues(nullptr, size, 32, 0);
    // One float more than needed, so the buffer pointer is valid even for a size of zero; a null
    // pointer would turn the next call into another size query.
    std::vector<float> values(size / sizeof(float) + 1);
    int result = copy.GetValues(values.data(), size, 32, 0);
    if (result != 0)
        return result;
    colorcmm::OwnedProfile xyz(colorcmm::LoadProfileFromFile("@XYZ"));
    // The level values are read as three RGB floats each, so the ramp must have three components
    // per level.
    const ProfileHandle chain[2] = {own, xyz.Get()};
    TransformHandle transform = colorcmm::CreateProfileColorTrans(chain, &absolute, 2, 0, 0);
    if (transform == nullptr)
        return kColorErrNoProfileTransform;
    result = colorcmm::ConvertColors(transform, values.data(), kJovCMMFormatRGBFloat, output,
                                     kJovCMMFormatXYZFloat, static_cast<int>(copy.GetLevels()), nullptr);
    colorcmm::CloseTransform(&transform, nullptr);
    return result;
}

// Rebuilds a gradient from the layout GetTable writes: only levels whose mask byte is 255 become
// stops, and the rest are left to interpolation. The table is read as 256 levels whatever levels
// says.
template <typename T>
void NGradient::InitFromTable(int levels, int32_t space, ProfileHandle profile, const T* table, int flag)
{
    const int32_t count = ChannelCountOfSpace(space);
    Init(static_cast<uint32_t>(std::max(levels, 0)), space, count, profile, flag != 0, nullptr);
    if (table == nullptr || count <= 0)
        return;
    // The offset counts elements of T, not bytes, so it lands on the mask for all three value
    // types.
    const auto* flags = reinterpret_cast<const uint8_t*>(table + 256 * 4);
    for (uint32_t level = 0; level < 256; ++level) {
        if (flags[level] != 255)
            continue;
        const T* entry = table + level * 4;
        NColor colour = profile != nullptr ? NColor(profile, static_cast<uint32_t>(count), entry)
                                           : NColor(space, static_cast<uint32_t>(count), entry);
        SetColorAt(level, colour, 0);
    }
    // Done once after all stops are set; inside the loop it would turn earlier stops over again
    // and again.
    if (space == kSpaceCMYK)
        InvertStops();
}

// Delegating first makes the object complete before the table is read, so if that throws, the
// destructor still runs and releases what was set up.
NGradient::NGradient(int levels, int32_t space, const uint8_t* table, int flag) : NGradient(nullptr)
{
    InitFromTable(levels, space, nullptr, table, flag);
}

// The space is taken from the profile, so the number of components read from the table fits the
// profile the colours are built with.
NGradient::NGradient(int levels, ProfileHandle profile, const uint8_t* table, int flag) : NGradient(nullptr)
{
    InitFromTable(levels, SpaceOfProfile(profile), profile, table, flag);
}

NGradient::NGradient(int levels, int32_t space, const uint16_t* table, int flag) : NGradient(nullptr)
{
    InitFromTable(levels, space, nullptr, table, flag);
}

NGradient::NGradient(int levels, ProfileHandle profile, const uint16_t* table, int flag) : NGradient(nullptr)
{
    InitFromTable(levels, SpaceOfProfile(profile), profile, table, flag);
}

NGradient::NGradient(int levels, int32_t space, const float* table, int flag) : NGradient(nullptr)
{
    InitFromTable(levels, space, nullptr, table, flag);
}

NGradient::NGradient(int levels, ProfileHandle profile, const float* table, int flag) : NGradient(nullptr)
{
    InitFromTable(levels, SpaceOfProfile(profile), profile, table, flag);
}

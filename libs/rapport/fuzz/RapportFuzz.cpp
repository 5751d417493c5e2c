// The repeat records and walks take their numbers from documents and plug-ins: any
// set-up and any rectangle must give a walk whose pieces cover the rectangle exactly
// once from inside the tile, or a refusal; stored records must convert without a read
// past them. Rectangles are kept to 256 pixels a side and tiles and fraction
// denominators to 4096, so that each input runs quickly; shifts take any 32-bit
// numerator, as a stored record may hold one.
#include "libs/rapport/AutoRapport.h"
#include "libs/rapport/NRapport.h"
#include "libs/rapport/RepeatRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace rapport;

// Reads the input front to back; missing bytes read as zero.
class Numbers
{
public:
    Numbers(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int32_t Next()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | (m_at < m_size ? m_data[m_at++] : 0u);
        return static_cast<int32_t>(v);
    }
    const uint8_t* Rest() const { return m_data + m_at; }
    size_t RestSize() const { return m_size - m_at; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

int32_t Side(int32_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v) % 257u);
}

void Walk(NRapport& rapport, Numbers& in)
{
    const int32_t x = in.Next();
    const int32_t y = in.Next();
    const int32_t width = Side(in.Next());
    const int32_t height = Side(in.Next());
    RapportRect source{}, destination{};
    if (!rapport.InitRepeat(x, y, width, height, source, destination))
        return;
    const VRapport& v = rapport.GetVRapport();
    const int64_t left = int64_t{x} + v.originH;
    const int64_t top = int64_t{y} + v.originV;
    const int64_t tileWidth = int64_t{v.tileRight} - v.tileLeft;
    const int64_t tileHeight = int64_t{v.tileBottom} - v.tileTop;
    int64_t covered = 0;
    do {
        if (destination.left < left || destination.top < top || destination.right > left + width ||
            destination.bottom > top + height || destination.right <= destination.left ||
            destination.bottom <= destination.top)
            std::abort(); // a piece outside the rectangle, or an empty one
        if (source.left < 0 || source.top < 0 || source.right > tileWidth || source.bottom > tileHeight ||
            int64_t{source.right} - source.left != int64_t{destination.right} - destination.left ||
            int64_t{source.bottom} - source.top != int64_t{destination.bottom} - destination.top)
            std::abort(); // a source outside the tile, or of another size
        covered +=
            (int64_t{destination.right} - destination.left) * (int64_t{destination.bottom} - destination.top);
        if (covered > int64_t{width} * height)
            std::abort();
    } while (rapport.GetNextRect(source, destination));
    if (covered != int64_t{width} * height)
        std::abort(); // part of the rectangle was not walked
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Numbers in(data, size);
    NRapport::SetUpValues values{};
    values.p1 = in.Next();
    values.p2 = in.Next();
    values.tileWidth = in.Next();
    values.tileHeight = in.Next();
    values.brick = in.Next();
    values.offsetNum = in.Next();
    values.offsetDen = in.Next();
    values.p8 = in.Next();
    values.p9 = in.Next();
    values.originH = in.Next();
    values.originV = in.Next();
    values.tileWidth %= 4097;
    values.tileHeight %= 4097;
    values.offsetDen %= 4097;
    std::unique_ptr<NRapport> rapport(NRapport::Create(values));
    if (rapport) {
        Walk(*rapport, in);
        RapportRect sources[4];
        const RapportRect split{in.Next(), in.Next(), in.Next(), in.Next()};
        (void)rapport->CalculateSrc4VRects(split, sources);
        rapport->EndRapport();
    }

    // The rest as stored records: a Rapport and an AutoRapport of any version.
    Rapport record{};
    std::memcpy(&record, in.Rest(), in.RestSize() < sizeof record ? in.RestSize() : sizeof record);
    EndianRapport(&record);
    VRapport vrapport{};
    Rapport2VRapport(&vrapport, &record);
    UpdateVRapport(&vrapport, values.tileWidth, values.tileHeight);
    EndianVRapport(&vrapport);
    std::vector<uint8_t> stored(sizeof(AutoRapport), 0);
    std::memcpy(stored.data(), in.Rest(), in.RestSize() < stored.size() ? in.RestSize() : stored.size());
    auto autoRapport = std::make_unique<AutoRapport>();
    ResetAutoRapport(autoRapport.get());
    CopyAutoRapport(autoRapport.get(), stored.data());
    (void)GetAutoRapportLayerIDIndex(autoRapport.get(), values.p1);
    if (AddAutoRapportLayerIDIndex(autoRapport.get(), values.p2) >= 0)
        RemoveAutoRapportLayerIDIndex(autoRapport.get(), values.p2);
    return 0;
}

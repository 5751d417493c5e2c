// A document's repeat description comes with the document: its 'VRap' or older 'Rapp'
// record, or the "textile:" metadata of its XMP packet. Whatever they hold, reading them
// for a document must give a description scaled to the document's tile, or the reset
// one, and the repeat lattice must take it. Its automatic-repeat record ('RapL') must
// convert or be refused, and a converted one must store and convert back to the same.
// The first byte picks the source, the next eight give the document's width and height,
// the rest is the stored bytes.
#include "framework/host/helpers/AutoRapport.h"
#include "framework/host/helpers/RepeatInfo.h"
#include "libs/rapport/NRepeater.h"
#include "libs/rapport/Rapport.h"
#include "libs/rapport/RepeatRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int32_t Side(const uint8_t* bytes)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    return int32_t(v % 300000u) + 1;
}

// The stored record, cut or padded with zeros to its size.
template <typename Record> Record Stored(const uint8_t* data, size_t size)
{
    Record record{};
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9 || size > (1u << 16))
        return 0;
    const int source = data[0] % 4;
    const int32_t width = Side(data + 1), height = Side(data + 5);
    data += 9;
    size -= 9;
    constexpr int32_t kMaximum = 300000;

    if (source == 3) {
        using tvrk::framework::AutoRapport;
        // A copy of exactly the stored bytes, so that a read past them is seen.
        const std::vector<uint8_t> stored(data, data + size);
        AutoRapport converted{};
        tvrk::framework::ResetAutoRapport(converted);
        if (!tvrk::framework::ConvertRapL(stored.data(), stored.size(), converted))
            return 0;
        const std::vector<uint8_t> written = tvrk::framework::SwapAutoRapport(converted);
        AutoRapport again{};
        tvrk::framework::ResetAutoRapport(again);
        if (!tvrk::framework::ConvertRapL(written.data(), written.size(), again) ||
            tvrk::framework::SwapAutoRapport(again) != written)
            std::abort(); // the record stored is not the one converted
        return 0;
    }

    VRapport record{};
    rapport::ResetVRapport(&record, width, height, kMaximum);
    bool scaled = true;
    switch (source) {
    case 0:
        record = Stored<VRapport>(data, size);
        rapport::EndianVRapport(&record);
        break;
    case 1: {
        Rapport old = Stored<Rapport>(data, size);
        rapport::EndianRapport(&old);
        rapport::Rapport2VRapport(&record, &old);
        break;
    }
    case 2: {
        // A copy of exactly the packet's bytes, so that a read past them is seen.
        const std::vector<char> packet(data, data + size);
        (void)ReadRepeatInfoFromXMP(packet.data(), packet.size(), &record, width, height, kMaximum, false);
        scaled = false;
    }
    }
    if (scaled) {
        const bool emptyTile =
            int64_t(record.tileRight) <= record.tileLeft || int64_t(record.tileBottom) <= record.tileTop;
        ScaleRepeatInfo(&record, width, height);
        if (!emptyTile && (record.tileTop != 0 || record.tileLeft != 0 || record.tileBottom != height ||
                           record.tileRight != width))
            std::abort(); // the description is not on the document's tile
    }
    NRepeater lattice;
    lattice.Configure(record, 0, 0);
    return 0;
}

#include "platform/host/io/ResourceBlockCodec.h"

#include "platform/host/io/NotSupportedError.h"
#include "platform/psapi/ImageResourceFormat.h"

#include <string>

namespace tvrk::host {

ImageResourceBlock ResourceBlockCodec::Decode(base::ByteReader& r, std::vector<uint64_t>* dataOffsets)
{
    const uint64_t base = r.Offset();
    const uint64_t size = r.Remaining();
    const uint8_t* bytes = r.Take(size);
    std::string error;
    std::vector<psapi::ImageResourceRecord> records;
    size_t offset = 0;
    while (offset < size) {
        psapi::ImageResourceRecord rec;
        if (!psapi::ParseImageResourceRecord(bytes, size_t(size), offset, psapi::kImageResourceTypedBase,
                                             psapi::PadRule::MissingPadOk, rec, &error))
            r.FailAt(base + offset, error.substr(error.find(':') + 2));
        offset += rec.length;
        records.push_back(std::move(rec));
    }
    // Codes an earlier build stored reversed are read as their true codes; where both
    // orders hold one type, the plug-in's later records come first.
    psapi::PutReversedRecordsFirst(records);
    ImageResourceBlock block;
    for (const psapi::ImageResourceRecord& rec : records) {
        ImageResource out;
        out.id = rec.id;
        out.name = rec.name;
        // Typed by identifier, as the record format decides it: a typed record's type
        // may be "8BIM" as well.
        const bool typed = rec.id >= psapi::kImageResourceTypedBase;
        if (typed) {
            for (int s = 24; s >= 0; s -= 8)
                out.data.push_back(uint8_t(rec.type >> s));
        }
        out.data.insert(out.data.end(), rec.data, rec.data + rec.size);
        // The data held here begins with a typed record's type.
        if (dataOffsets)
            dataOffsets->push_back(base + uint64_t(rec.data - bytes) - (typed ? 4 : 0));
        block.Records().push_back(std::move(out));
    }
    return block;
}

void ResourceBlockCodec::EncodeRecord(const ImageResource& rec, base::ByteWriter& w)
{
    // The data of a typed record begins with its type, which the record format keeps
    // in a field of its own.
    if (rec.id < psapi::kImageResourceTypedBase) {
        psapi::AppendImageResourceRecord(w.Bytes(), psapi::kImageResourceSignature, rec.id, rec.name,
                                         rec.data.data(), uint32_t(rec.data.size()), true);
        return;
    }
    if (rec.data.size() < 4)
        throw NotSupportedError("image resource " + std::to_string(rec.id) + " is typed but holds no type");
    const uint32_t type = (uint32_t(rec.data[0]) << 24) | (uint32_t(rec.data[1]) << 16) |
                          (uint32_t(rec.data[2]) << 8) | uint32_t(rec.data[3]);
    psapi::AppendImageResourceRecord(w.Bytes(), type, rec.id, rec.name, rec.data.data() + 4,
                                     uint32_t(rec.data.size() - 4), true);
}

void ResourceBlockCodec::Encode(const ImageResourceBlock& block, base::ByteWriter& w)
{
    for (const auto& rec : block.Records())
        EncodeRecord(rec, w);
}

} // namespace tvrk::host

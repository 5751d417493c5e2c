#include "platform/psapi/ImageResourceFormat.h"

#include "platform/base/ByteOrder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace psapi {

namespace {

uint32_t ReadBE32(const uint8_t* p)
{
    return tvrk::base::LoadBig32(p);
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t bytes[4];
    tvrk::base::StoreBig32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

bool Fail(std::string* error, size_t offset, const char* what)
{
    if (error != nullptr) {
        *error = "image resource at offset " + std::to_string(offset) + ": " + what;
    }
    return false;
}

} // namespace

bool ParseImageResourceRecord(const uint8_t* block, size_t blockSize, size_t offset, int16_t base,
                              PadRule rule, ImageResourceRecord& record, std::string* error)
{
    if (offset > blockSize || blockSize - offset < 4 + 2 + 2) {
        return Fail(error, offset, "header runs past the end of the block");
    }
    const uint8_t* p = block + offset;
    if (ReadBE32(p) != kImageResourceSignature) {
        return Fail(error, offset, "signature is not \"8BIM\"");
    }
    const auto id = static_cast<int16_t>((p[4] << 8) | p[5]);
    const size_t nameLength = p[6];
    const size_t nameField = ImageResourceNameFieldSize(nameLength);
    size_t pos = 6 + nameField;
    if (blockSize - offset < pos + 4) {
        return Fail(error, offset, "name or size field runs past the end of the block");
    }
    const uint32_t size = ReadBE32(p + pos);
    pos += 4;
    if (blockSize - offset - pos < size) {
        return Fail(error, offset, "data size runs past the end of the block");
    }
    record.id = id;
    record.name.assign(reinterpret_cast<const char*>(p + 7), nameLength);
    record.offset = offset;
    if (id >= base) {
        if (size < 4) {
            return Fail(error, offset, "typed record shorter than its type");
        }
        record.type = ReadBE32(p + pos);
        record.data = p + pos + 4;
        record.size = size - 4;
    } else {
        record.type = kImageResourceSignature;
        record.data = p + pos;
        record.size = size;
    }
    size_t length = pos + size;
    if ((size & 1) != 0) {
        const size_t next = offset + length;
        const bool padPresent = next < blockSize;
        if (rule == PadRule::Strict) {
            if (!padPresent) {
                return Fail(error, offset, "pad byte missing at the end of the block");
            }
            ++length;
        } else if (padPresent && block[next] != '8') {
            ++length;
        }
    }
    record.length = length;
    return true;
}

bool ParseImageResourceBlock(const uint8_t* block, size_t blockSize, int16_t base, PadRule rule,
                             std::vector<ImageResourceRecord>& records, std::string* error)
{
    records.clear();
    size_t offset = 0;
    while (offset < blockSize) {
        ImageResourceRecord record;
        if (!ParseImageResourceRecord(block, blockSize, offset, base, rule, record, error)) {
            return false;
        }
        offset += record.length;
        records.push_back(std::move(record));
    }
    return true;
}

void AppendImageResourceRecord(std::vector<uint8_t>& block, ResType type, int16_t id, std::string_view name,
                               const void* data, uint32_t size, bool pad)
{
    AppendImageResourceRecord(block, type, id, name, data, size, pad, kImageResourceTypedBase);
}

void AppendImageResourceRecord(std::vector<uint8_t>& block, ResType type, int16_t id, std::string_view name,
                               const void* data, uint32_t size, bool pad, int16_t base)
{
    // The reader takes every record at or above the base as typed, whatever its
    // type, so the writer decides the same way.
    const bool typed = id >= base;
    if (!typed && type != kImageResourceSignature) {
        throw std::invalid_argument("image resource " + std::to_string(id) + " below the typed base " +
                                    std::to_string(base) + " cannot carry a type");
    }
    if (typed && size > UINT32_MAX - 4) {
        throw std::invalid_argument("image resource " + std::to_string(id) + ": data too large");
    }
    const size_t nameLength = std::min<size_t>(name.size(), 255);
    PutBE32(block, kImageResourceSignature);
    block.push_back(static_cast<uint8_t>(static_cast<uint16_t>(id) >> 8));
    block.push_back(static_cast<uint8_t>(id));
    block.push_back(static_cast<uint8_t>(nameLength));
    block.insert(block.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(nameLength));
    if (ImageResourceNameFieldSize(nameLength) > nameLength + 1) {
        block.push_back(0);
    }
    const uint32_t stored = typed ? size + 4 : size;
    PutBE32(block, stored);
    if (typed) {
        PutBE32(block, type);
    }
    if (size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        block.insert(block.end(), bytes, bytes + size);
    }
    if (pad && (stored & 1) != 0) {
        block.push_back(0);
    }
}

} // namespace psapi

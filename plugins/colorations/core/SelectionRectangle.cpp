#include "plugins/colorations/core/SelectionRectangle.h"

#include "libs/utilities/CSerializer.h"

#include <vector>

namespace {

constexpr size_t kFieldsSize = 61;
static_assert(kFieldsSize + SelectionRectangle::kReservedSize == SelectionRectangle::kRecordSize);

} // namespace

SelectionRectangle DefaultSelectionRectangle()
{
    return SelectionRectangle{};
}

std::vector<uint8_t> WriteSelectionRectangle(const SelectionRectangle& r)
{
    std::vector<uint8_t> bytes(SelectionRectangle::kRecordSize, 0);
    unsigned char* cursor = bytes.data();
    CSerializer out(&cursor);
    out.WriteUInt32(SelectionRectangle::kVersion)
        .WriteDouble(r.scale)
        .WriteDouble(r.left)
        .WriteDouble(r.top)
        .WriteDouble(r.width)
        .WriteDouble(r.height)
        .WriteInt32(r.leftUnit)
        .WriteInt32(r.topUnit)
        .WriteInt32(r.widthUnit)
        .WriteInt32(r.heightUnit)
        .WriteUInt8(r.swapped);
    // The reserved bytes stay the zeros the buffer was made of.
    return bytes;
}

bool ReadSelectionRectangle(const uint8_t* data, size_t size, SelectionRectangle& out)
{
    if (!data || size < SelectionRectangle::kRecordSize)
        return false;
    // The serializer reads through a cursor it may move: a copy of the fields only.
    std::vector<unsigned char> fields(data, data + kFieldsSize);
    unsigned char* cursor = fields.data();
    CSerializer in(&cursor);
    SelectionRectangle r;
    unsigned int version = 0;
    in.ReadUInt32(version);
    if (version != SelectionRectangle::kVersion)
        return false;
    int leftUnit = 0, topUnit = 0, widthUnit = 0, heightUnit = 0;
    unsigned char swapped = 0;
    in.ReadDouble(r.scale)
        .ReadDouble(r.left)
        .ReadDouble(r.top)
        .ReadDouble(r.width)
        .ReadDouble(r.height)
        .ReadInt32(leftUnit)
        .ReadInt32(topUnit)
        .ReadInt32(widthUnit)
        .ReadInt32(heightUnit)
        .ReadUInt8(swapped);
    r.version = version;
    r.leftUnit = leftUnit;
    r.topUnit = topUnit;
    r.widthUnit = widthUnit;
    r.heightUnit = heightUnit;
    r.swapped = swapped;
    out = r;
    return true;
}

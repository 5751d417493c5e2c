#include "plugins/colorations/core/SelectionRectangle.h"

#include "libs/geometric/LengthUnits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "libs/utilities/CSerializer.h"

#include <vector>

namespace {

constexpr size_t kFieldsSize = 61;
static_assert(kFieldsSize + SelectionRectangle::kReservedSize == SelectionRectangle::kRecordSize);

std::string Hex(uint32_t value)
{
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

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

bool ReadSelectionRectangle(const uint8_t* data, size_t size, SelectionRectangle& out, std::string* why)
{
    if (!data || size < SelectionRectangle::kRecordSize) {
        if (why)
            *why = "is cut short: " + std::to_string(data ? size : 0) + " of " +
                   std::to_string(SelectionRectangle::kRecordSize) + " bytes";
        return false;
    }
    // The serializer reads through a cursor it may move: a copy of the fields only.
    std::vector<unsigned char> fields(data, data + kFieldsSize);
    unsigned char* cursor = fields.data();
    CSerializer in(&cursor);
    SelectionRectangle r;
    unsigned int version = 0;
    in.ReadUInt32(version);
    if (version != SelectionRectangle::kVersion) {
        if (why)
            *why = "is of version " + Hex(version) + ", not " + Hex(SelectionRectangle::kVersion);
        return false;
    }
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

SelectionPixels SelectionRectangleInPixels(const SelectionRectangle& r, double resolution, int32_t width,
                                           int32_t height)
{
    const auto pixels = [resolution](double value, int32_t unit, int32_t side) {
        // The record is outside input: what is not a number counts as 0, and the pixels
        // are counted in double precision (through points) and held inside 32 bits.
        if (!std::isfinite(value))
            value = 0.0;
        const double converted =
            unit == kLengthPixels
                ? value
                : std::round(ConvertUnitValue(value, resolution, double(side), unit, kLengthPoints) *
                             resolution / 72);
        if (!(converted > -2147483648.0))
            return INT32_MIN;
        if (!(converted < 2147483647.0))
            return INT32_MAX;
        return int32_t(converted);
    };
    const auto sum = [](int32_t a, int32_t b) {
        return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
    };
    SelectionPixels p;
    p.left = pixels(r.left, r.leftUnit, width);
    p.top = pixels(r.top, r.topUnit, height);
    if (r.swapped) {
        p.right = sum(p.left, pixels(r.height, r.heightUnit, height));
        p.bottom = sum(p.top, pixels(r.width, r.widthUnit, width));
    } else {
        p.right = sum(p.left, pixels(r.width, r.widthUnit, width));
        p.bottom = sum(p.top, pixels(r.height, r.heightUnit, height));
    }
    return p;
}

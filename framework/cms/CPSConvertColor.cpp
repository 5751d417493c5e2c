/*
 * Converts colours from one type to another by handing them to the host's colour-space suite. Each
 * path places the components where the host's record expects them, has Convert8 change the record
 * in place, and takes the result out by the destination type's layout. Single colours use records
 * on the stack, and floats are reduced to bytes to reuse the 8-bit path. Rectangles share
 * m_buffer, so ConvertPixels holds m_rectLock from sizing the buffer until the result is copied
 * back.
 */
#include "framework/cms/CPSConvertColor.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorType.h"
#include "libs/geometric/PixelRects.h"
#include "libs/geometric/TImageRect.h"
#include "platform/psapi/PSSuites.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Where a type's components lie in the host's four-entry record.
struct Packing
{
    int m_first = 0;
    int m_count = 0; // 0: not packed
};

// A count of 0 turns the loops in Pack and Unpack into no-ops. Gray gives {3, 1}, so color[0]
// travels in record[3] and comes back from there.
Packing PackingOf(int16_t type)
{
    if (type == kColorCMYK)
        return {0, 4};
    if (type == kColorGray)
        return {3, 1};
    // Tested last, because this range also takes in CMYK and gray, which have layouts of their
    // own.
    if (type >= 0 && type <= kColorXYZ)
        return {1, 3};
    return {};
}

template <class T> void Pack(const T color[4], T record[4], int16_t type)
{
    const Packing p = PackingOf(type);
    for (int i = 0; i < p.m_count; ++i)
        record[p.m_first + i] = color[i];
}

template <class T> void Unpack(const T record[4], T color[4], int16_t type)
{
    const Packing p = PackingOf(type);
    for (int i = 0; i < p.m_count; ++i)
        color[i] = record[p.m_first + i];
}

// A buffer of 4-byte pixels over the rectangle's bounds, its channels 0 to 3 in order.
TImageRect BufferRect(const TImageRect& pixels, uint8_t* data, int32_t width)
{
    TImageRect r{};
    r.Kind = 3;
    r.Bounds = pixels.Bounds;
    r.FirstChannel = 0;
    r.LastChannel = 3;
    r.ColumnStep = 4;
    // Channel c of pixel (x, y) lies at y * RowStep + x * 4 + c: with a width of 10, channel 3 of
    // pixel (2, 1) is byte 40 + 8 + 3 = 51. The product fits 32 bits because ConvertPixels refuses
    // wider rows first.
    r.RowStep = width * 4;
    r.PlaneStep = 1;
    for (int16_t i = 0; i < 4; ++i)
        r.ChannelTable[i] = i;
    r.Data = data;
    r.Depth = 8;
    return r;
}

} // namespace

CPSConvertColor::CPSConvertColor(const PSColorSpaceSuite1* suite) : m_suite(suite) {}

CPSConvertColor::~CPSConvertColor() = default;

bool CPSConvertColor::Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args)
{
    if (args.m_sourceType == args.m_destinationType)
        return true;
    if (!m_suite || !m_suite->Convert8)
        return false;
    // Zeroed so that entries the source type does not fill reach the host as 0. The host works on
    // this copy, so a failed conversion leaves the caller's colour as it was.
    PSColor8 record{};
    Pack(color, record.c, args.m_sourceType);
    if (m_suite->Convert8(args.m_sourceType, args.m_destinationType, &record, 1) != 0)
        return false;
    Unpack(record.c, color, args.m_destinationType);
    return true;
}

bool CPSConvertColor::Convert16BitColor(uint16_t color[4], const ColorConversionArgs& args)
{
    if (args.m_sourceType == args.m_destinationType)
        return true;
    // The two depth changes are checked here because Host16To8 and Host8To16 call them without a
    // test.
    if (!m_suite || !m_suite->Convert8 || !m_suite->Convert8to16 || !m_suite->Convert16to8)
        return false;
    PSColor16 record16{};
    Pack(color, record16.c, args.m_sourceType);
    PSColor8 record8{};
    Host16To8(&record16, &record8);
    if (m_suite->Convert8(args.m_sourceType, args.m_destinationType, &record8, 1) != 0)
        return false;
    Host8To16(&record8, &record16);
    Unpack(record16.c, color, args.m_destinationType);
    return true;
}

bool CPSConvertColor::ConvertFloatColor(float color[4], const ColorConversionArgs& args)
{
    // Equal types take this way through bytes too, so even they come back at 8-bit precision.
    uint8_t bytes[4] = {};
    ColorFloatToBytes(color, bytes, args.m_sourceType);
    const bool done = Convert8BitColor(bytes, args);
    Color8ToComponents(bytes, color, args.m_destinationType);
    return done;
}

bool CPSConvertColor::ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args)
{
    if (args.m_sourceType == args.m_destinationType)
        return true;
    if (!m_suite || !m_suite->Convert8 || !pixels)
        return false;
    // Widened before subtracting, since the difference of two 32-bit bounds may not fit 32 bits.
    const int64_t width = int64_t{pixels->Bounds.right} - pixels->Bounds.left;
    const int64_t height = int64_t{pixels->Bounds.bottom} - pixels->Bounds.top;
    if (width <= 0 || height <= 0)
        return true;
    const int64_t count = width * height; // at most 2^64 / 4: both factors fit 32 bits
    // The second test guards the buffer's row step: one row of 600,000,000 pixels passes the count
    // but would need 2,400,000,000 bytes a row.
    if (count > INT32_MAX || width * 4 > INT32_MAX)
        return false;
    const Packing in = PackingOf(args.m_sourceType);
    const Packing out = PackingOf(args.m_destinationType);
    const int32_t first = pixels->FirstChannel;
    // The same channels, counted from FirstChannel, hold the source and then the result, so the
    // larger type decides: RGB to CMYK needs four.
    if (pixels->LastChannel - first + 1 < std::max(in.m_count, out.m_count))
        return false; // too few channels for the types: nothing read or written
    const std::lock_guard<std::mutex> turn(m_rectLock);
    if (EnsureBuffer(static_cast<size_t>(count) * 4) != 0)
        return false;

    const TImageRect buffer = BufferRect(*pixels, m_buffer.get(), static_cast<int32_t>(width));
    // The buffer may still hold an earlier rectangle, and the copy below fills only the source
    // type's entries.
    std::memset(m_buffer.get(), 0, static_cast<size_t>(count) * 4);
    if (in.m_count > 0 &&
        CopyPixelRectChannels(*pixels, buffer, pixels->Bounds, buffer.Bounds, first, first + in.m_count - 1,
                              in.m_first, in.m_first + in.m_count - 1) != 0)
        return false;

    auto* records = reinterpret_cast<PSColor8*>(m_buffer.get());
    // The host's count is 16 bits wide, hence the runs: 70000 pixels go as 30000, 30000 and 10000.
    for (int64_t done = 0; done < count; done += kRunPixels) {
        const auto run = static_cast<int16_t>(std::min<int64_t>(kRunPixels, count - done));
        if (m_suite->Convert8(args.m_sourceType, args.m_destinationType, records + done, run) != 0)
            return false;
    }

    // The caller's pixels are first written here. Only the destination's channels change: after
    // RGB to gray the first channel holds the gray and the next two keep their old values.
    if (out.m_count > 0 &&
        CopyPixelRectChannels(buffer, *pixels, buffer.Bounds, pixels->Bounds, out.m_first,
                              out.m_first + out.m_count - 1, first, first + out.m_count - 1) != 0)
        return false;
    return true;
}

bool CPSConvertColor::Host8To16(const PSColor8* input, PSColor16* output)
{
    // One record: the host counts four-value records, so a count of 1 reads nothing past it.
    m_suite->Convert8to16(input, output, 1);
    return true;
}

bool CPSConvertColor::Host16To8(const PSColor16* input, PSColor8* output)
{
    m_suite->Convert16to8(input, output, 1);
    return true;
}

// Takes no lock itself; ConvertPixels calls it with m_rectLock held. Growing does not carry the
// old contents over.
int16_t CPSConvertColor::EnsureBuffer(size_t size)
{
    if (m_buffer && m_bufferSize >= size)
        return 0;
    // The old block goes before the new one is requested, so the two never exist together. If the
    // request fails, the size stays 0 and the next call tries again.
    m_buffer.reset();
    m_bufferSize = 0;
    m_buffer.reset(new (std::nothrow) uint8_t[size]);
    if (!m_buffer)
        return -108;
    m_bufferSize = size;
    return 0;
}

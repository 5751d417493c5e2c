/*
 * Turns names, curves and zero padding into stream bytes and back for separation records. Reads
 * advance a bounded ByteReader; writes go through a CSerializer or, for curves, a raw cursor moved
 * by each record's reported size. Curve refusals come back as codes, while a short read elsewhere
 * surfaces as an exception, so callers run reads inside SepCatchStreamErrors. Reader and writer
 * must list the same curves in the same order, since nothing in the flag records identifies a
 * curve.
 */
#include "framework/separation/SeparationStream.h"

#include "libs/geometric/CCurveBezier.h"
#include "libs/utilities/CSerializer.h"
#include "platform/base/RefusedRecord.h"

#include <algorithm>
#include <cstring>

int16_t RefuseSepVersion(const char* record, int32_t version) noexcept
{
    tvrk::base::NoteRefusedRecord(record, static_cast<uint32_t>(version));
    return kSepStreamUnknownVersion;
}

tvrk::base::ByteReader SepStreamReader(const uint8_t* data, int32_t length, const char* section)
{
    // Without the clamp a negative length would convert to a huge size_t and lift the bound.
    return tvrk::base::ByteReader(data, length > 0 ? static_cast<size_t>(length) : 0, 0, "separation stream",
                                  section);
}

std::string CutSepName(const std::string& name)
{
    if (name.size() <= static_cast<size_t>(kSepNameMax))
        return name;
    // A three-byte character starting at byte 31 makes name[32] a continuation byte, so n drops to
    // 31 and the whole character goes.
    size_t n = static_cast<size_t>(kSepNameMax);
    // Back off continuation bytes so that the cut falls between characters.
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    return name.substr(0, n);
}

void CopySepName(const std::string& name, char* buffer, int32_t size)
{
    // The terminator needs room too: a 32-byte name requires size 33.
    if (!buffer || size <= 0 || name.size() >= static_cast<size_t>(size))
        return;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
}

void WriteSepName(CSerializer& out, const std::string& name)
{
    char field[kSepNameField] = {};
    const std::string cut = CutSepName(name);
    // The cut is at most 32 bytes, so the zeroed field keeps its last byte as terminator.
    std::memcpy(field, cut.data(), cut.size());
    out.WriteBytes(field, kSepNameField);
}

std::string ReadSepName(tvrk::base::ByteReader& in, bool lengthPrefixed)
{
    const uint8_t* field = in.Take(kSepNameField);
    if (lengthPrefixed) {
        // A stored length of 200 is taken as 32, which with the length byte exactly fills the
        // 33-byte field.
        const size_t n = std::min<size_t>(field[0], static_cast<size_t>(kSepNameMax));
        // A name is C text everywhere else: one that held a NUL would be cut at the
        // next save, so it ends there now.
        const auto* nul = static_cast<const uint8_t*>(std::memchr(field + 1, 0, n));
        return std::string(reinterpret_cast<const char*>(field + 1),
                           nul ? static_cast<size_t>(nul - field - 1) : n);
    }
    const auto* end = static_cast<const uint8_t*>(std::memchr(field, 0, kSepNameField));
    const size_t n = end ? static_cast<size_t>(end - field) : static_cast<size_t>(kSepNameMax);
    return std::string(reinterpret_cast<const char*>(field), std::min(n, static_cast<size_t>(kSepNameMax)));
}

void WriteSepZeros(CSerializer& out, int32_t n)
{
    static const char kZeros[1024] = {};
    while (n > 0) {
        // For n = 2500 the chunks are 1024, 1024 and 452; zero or negative n writes nothing.
        const int32_t chunk = std::min<int32_t>(n, static_cast<int32_t>(sizeof kZeros));
        out.WriteBytes(kZeros, chunk);
        n -= chunk;
    }
}

int16_t ReadSepCurve(tvrk::base::ByteReader& in, CCurveBezier& curve)
{
    const auto remaining = static_cast<int32_t>(std::min<uint64_t>(in.Remaining(), INT32_MAX));
    // Taking no bytes gives the record's start without consuming it; the reader moves only after
    // Unflatten succeeds and reports the size.
    const uint8_t* start = in.Take(0);
    int32_t read = 0;
    const int16_t code = curve.Unflatten(start, remaining, &read);
    if (code != 0)
        return code;
    in.Skip(static_cast<uint64_t>(read));
    return 0;
}

int16_t WriteSepCurve(unsigned char*& cursor, const CCurveBezier& curve)
{
    int32_t written = 0;
    // Flatten receives no buffer size, so the caller must have left enough room at the cursor.
    const int16_t code = curve.Flatten(cursor, &written);
    if (code != 0)
        return code;
    cursor += written;
    return 0;
}

int16_t ReadSepCurves(tvrk::base::ByteReader& in, std::initializer_list<CCurveBezier*> curves)
{
    // A refusal stops the loop, but curves already read keep their new contents.
    for (CCurveBezier* curve : curves) {
        const int16_t code = ReadSepCurve(in, *curve);
        if (code != 0)
            return code;
    }
    return 0;
}

int16_t WriteSepCurves(unsigned char*& cursor, std::initializer_list<const CCurveBezier*> curves)
{
    for (const CCurveBezier* curve : curves) {
        const int16_t code = WriteSepCurve(cursor, *curve);
        if (code != 0)
            return code;
    }
    return 0;
}

void WriteSepCurveFlags(CSerializer& out, std::initializer_list<const CCurveBezier*> curves)
{
    for (const CCurveBezier* curve : curves)
        out.WriteInt32(curve->GetMode()).WriteInt32(curve->IsActive() ? 1 : 0);
}

void ReadSepCurveFlags(tvrk::base::ByteReader& in, std::initializer_list<CCurveBezier*> curves)
{
    for (CCurveBezier* curve : curves) {
        // Mode precedes the flag, matching WriteSepCurveFlags: eight bytes per curve.
        curve->SetMode(in.S32());
        if (in.S32() != 0)
            curve->Activate();
        else
            curve->Deactivate();
    }
}

#pragma once
// Reading and writing the stream records of separation items and filters.
//
// Records are big-endian, start with a 32-bit version and are read from a
// bounded range (pointer and length): stored counts and sizes are outside input
// (separation files, undo streams), so every read is checked against what
// remains. A record that ends before its fields, a filter that would read past
// its stored size or a count beyond the remaining bytes is refused with
// kSepStreamRefused. Writers write into a buffer their caller sized with
// GetStreamSize.

#include "libs/utilities/Boundary.h"
#include "platform/base/ByteReader.h"
#include "platform/psapi/PSCodes.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class CCurveBezier;
class CSerializer;

inline constexpr int16_t kSepStreamRefused = -36;
// A separation, item or filter record of a version this build does not know: refused
// before anything changes, so that a caller tells it from a record that is not there
// and does not write over what it could not read.
inline constexpr int16_t kSepStreamUnknownVersion = psapi::kPSRecordVersionErr;
// Name fields: 32 characters and a terminating zero (or a length byte first in
// older records).
inline constexpr int32_t kSepNameField = 33;
inline constexpr int32_t kSepNameMax = 32;

// Notes the record ("separation", "separation item", "CMY filter"...) and its version
// as this thread's refused record (platform/base/RefusedRecord.h) and answers
// kSepStreamUnknownVersion.
int16_t RefuseSepVersion(const char* record, int32_t version) noexcept;

// A reader over length bytes at data (a negative length reads nothing).
tvrk::base::ByteReader SepStreamReader(const uint8_t* data, int32_t length, const char* section);

// Runs a read and turns its failures into codes: a short record -36, memory
// -108; a code the read returns is passed on.
template <class Read> int16_t SepCatchStreamErrors(Read read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    } catch (...) {
        tvrk::TellCurrentFailure("separation stream");
        return kSepStreamRefused;
    }
}

// A name cut to at most 32 bytes, never inside a UTF-8 sequence.
std::string CutSepName(const std::string& name);
// Copies the name with its terminating zero into buffer when it is shorter than
// size; otherwise leaves the buffer alone.
void CopySepName(const std::string& name, char* buffer, int32_t size);

// The 33-byte name field: zero-terminated, zero-filled.
void WriteSepName(CSerializer& out, const std::string& name);
// The 33-byte name field as zero-terminated text, or as a length byte and that
// many characters (at most 32).
std::string ReadSepName(tvrk::base::ByteReader& in, bool lengthPrefixed);

// n zero bytes.
void WriteSepZeros(CSerializer& out, int32_t n);

// A curve's own record at the reader's place, bounded by what remains; the
// curve's code on a refused record.
int16_t ReadSepCurve(tvrk::base::ByteReader& in, CCurveBezier& curve);
// A curve's own record at the cursor, which advances by its size.
int16_t WriteSepCurve(unsigned char*& cursor, const CCurveBezier& curve);

// Several curves' records in order; the first refused record's code.
int16_t ReadSepCurves(tvrk::base::ByteReader& in, std::initializer_list<CCurveBezier*> curves);
int16_t WriteSepCurves(unsigned char*& cursor, std::initializer_list<const CCurveBezier*> curves);
// Per curve its mode (4) and active flag (4: 0 or 1; non-zero activates).
void WriteSepCurveFlags(CSerializer& out, std::initializer_list<const CCurveBezier*> curves);
void ReadSepCurveFlags(tvrk::base::ByteReader& in, std::initializer_list<CCurveBezier*> curves);

#pragma once
// One library record as a keyed record stream (CStreamData): "Library" (19, 256 bytes:
// the database's name, UTF-8 behind EF BB BF, NUL-terminated, zero-filled), "Profile"
// (90, 256 bytes: the library's profile name, empty when it does not fit), then every
// field that is not a system field in field order under its base name, its type code and
// its value size, each colour field followed by its gradient companion (a flat 256-level
// ramp of the colour, 1504, 2528 or 4576 bytes) and each gradient field by its colour
// companion (the level-0 entry, 4, 8 or 16 bytes), named with "Color" and "Gradient"
// swapped.
//
// Reading writes a stream into the current record (or the record being prepared) of a
// library whose fields may have other kinds, depths and profiles: records find their
// field by base name; colour and gradient values (any colour or gradient code, 142 and
// 143 XML) are converted into the field's kind through the stream's and the library's
// profiles (LibraryFieldConvert.h); other values are stored only when the record's type
// byte is the field's type code and its length the field's value size. Streams come
// from other libraries and from drops: every record is read through CStreamData's
// checked reader, never past the stream or the field.

#include "plugins/colorations/library/VDBFields.h"

#include <cstdint>

// The type code under which a record-stream entry of a value size is read (the older
// streams wrote some numbers under a code of another width).
int32_t AdjustStreamFieldType(int32_t valueSize, int32_t type);

// Bytes VDBWriteRecordToStream needs for the current record: 4, plus name length + 6 +
// data length for each record. fields: a list taken earlier from the same table, or
// null for the kit's.
int32_t VDBRecordStreamSize(fbl::I_Table* table, const VDBFieldList* fields);
// 0, or -108 when a record does not fit (the records before it stay, the stream's total
// length covering them; a companion that does not fit is left out).
int16_t VDBWriteRecordToStream(fbl::I_Table* table, unsigned char* buffer, int32_t size,
                               const VDBFieldList* fields);
// 0; a stream that ends early or holds names that match nothing writes fewer fields.
int16_t VDBReadRecordFromStream(fbl::I_Table* table, const unsigned char* buffer, int32_t size, int32_t mode,
                                const VDBFieldList* fields);
// 0 when the stream's total length lies within the buffer and its records are whole and
// end exactly there; -36 otherwise (a stream cut short or whose lengths lie).
int16_t VDBCheckRecordStream(const unsigned char* buffer, int32_t size);

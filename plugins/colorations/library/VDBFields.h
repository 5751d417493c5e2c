#pragma once
// The fields of a colour-library table and their values in the program's buffers:
// creating fields by type code, finding them by name, names with kind codes, the field
// list, and reading and writing one field of the current record in the byte forms the
// rest of the library exchanges (README.md has the table). Field indexes are the kit's,
// 1-based. Names come as C strings (NString byte-order-mark rules) or length-prefixed.

#include "platform/dbkit/Kit.h"

#include <cstdint>

using VDBTableRef = fbl::smart_ptr<fbl::I_Table>;
using VDBFieldRef = fbl::smart_ptr<fbl::I_Field>;

// Value-access modes of the writers.
constexpr int32_t kVDBModeNewRecord = 1;
constexpr int32_t kVDBModeCurrentRecord = 2;

struct VDBFieldListEntry
{
    uint8_t isSystem;            // 1 when the name begins with "__"
    uint8_t type;                // the field's type code
    unsigned char baseName[256]; // length-prefixed
    int32_t valueSize;
};

// A snapshot of a table's fields: entries[i] describes field i (1 to count); entry 0
// stays empty. Freed with VDBFreeFieldList.
struct VDBFieldList
{
    uint16_t count = 0;
    VDBFieldListEntry* entries = nullptr;
};

// Creates a field for a type code (flags unchanged, except 0 for binary fields;
// maxLength used for code 19 only, 256 when 0). Returns the new field count, or 0 when
// the count did not grow (a code the schema does not have creates nothing). Kit errors
// pass to the caller.
uint16_t VDBCreateField(const VDBTableRef& table, const char* name, int32_t type, uint16_t flags,
                        uint32_t maxLength);
// Creates "__Code" (9) and "__Status" (2) when missing; false when one was missing and
// could not be made.
bool VDBEnsureSystemFields(const VDBTableRef& table);

// The first field, in index order, whose base name (fullName false: the name up to its
// first "|") or whole name equals the given name; 0 when none does.
uint16_t VDBFindFieldByName(const VDBTableRef& table, const char* name, bool fullName);
uint16_t VDBFindFieldByName(const VDBTableRef& table, const unsigned char* name, bool fullName);
uint16_t VDBGetCodeFieldIndex(const VDBTableRef& table);
uint16_t VDBGetStatusFieldIndex(const VDBTableRef& table);
VDBFieldRef VDBGetCodeField(const VDBTableRef& table);
VDBFieldRef VDBGetStatusField(const VDBTableRef& table);
VDBFieldRef VDBGetFieldAt(const VDBTableRef& table, uint16_t index);

bool VDBIsSystemField(const VDBTableRef& table, uint16_t index);
// The lowest index of a field that is not a system field, 0 when there is none.
uint16_t VDBFirstUserFieldIndex(const VDBTableRef& table);

// The type code: the kind code after "|" when the name ends in one, else the kit type.
// 0 for a missing field.
int32_t VDBGetFieldType(const VDBTableRef& table, uint16_t index);
int32_t VDBFieldTypeOf(const VDBFieldRef& field);

// The name up to its first "|", NFKC, as a length-prefixed string of at most 255 bytes
// (cut at a character boundary) into out (256 bytes); false when there is no field.
bool VDBGetFieldBaseName(const VDBTableRef& table, uint16_t index, unsigned char* out);
bool VDBGetFieldBaseNameOf(const VDBTableRef& table, const VDBFieldRef& field, unsigned char* out);

// Bytes of the field's value in a buffer: from the kind code, the text field's maximum
// length, the binary field's present size, the width of a number; 0 for a kit type
// the schema does not hold and for a missing field.
int32_t VDBGetFieldValueSize(const VDBTableRef& table, uint16_t index);
int32_t VDBFieldValueSizeOf(const VDBFieldRef& field);

// 0, or -108 when anything failed (the list is then incomplete).
int16_t VDBGetFieldList(const VDBTableRef& table, VDBFieldList& list);
void VDBFreeFieldList(const VDBTableRef& table, VDBFieldList& list);

// Reads the current record's value of a field into buffer in its byte form. length is
// the buffer's size for texts (a text that does not fit is cut at a character boundary,
// always ends with a NUL, and the read answers 0; 0 means the field's maximum length
// plus the mark and the NUL) and the byte count of an 8-bit gradient (1504 when 0).
// 1 on success; 0 for a type code outside the schema, a stored value whose form does
// not fit the code (a colour field of another kit type or size), or a kit failure.
int32_t VDBReadFieldValue(const VDBTableRef& table, uint16_t index, int32_t type, void* buffer,
                          uint32_t length);
int32_t VDBReadField(const VDBTableRef& table, uint16_t index, void* buffer, uint32_t length);
// The reverse, into the record buffer with a value-access mode; length is the byte
// count of code 23 (and bounds the text read from buffer when it is not 0).
int32_t VDBWriteFieldValue(const VDBTableRef& table, uint16_t index, int32_t mode, int32_t type,
                           const void* buffer, uint32_t length);
int32_t VDBWriteField(const VDBTableRef& table, uint16_t index, int32_t mode, const void* buffer,
                      uint32_t length);

// Renames a field to the base name (length-prefixed), with "|" and the kind code of
// the type for codes 92 and 100 to 141. True when the field exists.
bool VDBSetFieldNameAndKind(const VDBTableRef& table, uint16_t index, const unsigned char* baseName,
                            int32_t type);
bool VDBSetFieldNameAndKindOf(const VDBTableRef& table, const VDBFieldRef& field,
                              const unsigned char* baseName, int32_t type);

// Whether the kit keeps a colour or gradient field (codes 100 to 141) in the form its code
// needs, so that its value bytes have the size the code says.
bool VDBColorStoredFormFits(const fbl::I_Field& field, int32_t type);
// A single colour's bytes as the kit holds them (a host-order integer for 8 and 16 bits,
// whose most significant byte is the buffer's first; 16 bytes at 32 bits) into the
// buffer form, and back.
void VDBColorBufferFromKit(int32_t depth, const unsigned char* kit, unsigned char* buffer);
void VDBColorKitFromBuffer(int32_t depth, const unsigned char* buffer, unsigned char* kit);

#pragma once
// The field values of a layout tree as one record: the text of every FIELD, by name in
// tree order, so that a template's entries can be kept in a file and read back into the
// same template or another one that names the same fields. Layout:
//   "TVFV", version (16 bits, 1), entry count (32 bits), then per entry the name
//   (16-bit length, bytes) and the value (32-bit length, bytes), big-endian.
// Reading checks every count and length against the bytes left and takes the whole
// record before it changes a field, so a damaged record changes nothing. Entries go to
// the fields of the same name in their order; a value longer than its field is cut at
// the field's length, on a character boundary.

#include <cstddef>
#include <cstdint>

class CLayoutElement;

// A record that does not begin as one, or holds a version this reader does not know.
constexpr int16_t kLayoutFieldValuesFormatError = -50;
// A record that ends before a count or a length says it does.
constexpr int16_t kLayoutFieldValuesTruncated = -39;

// Bytes WriteLayoutFieldValues needs for the tree under root.
size_t LayoutFieldValuesSize(CLayoutElement& root);
// Bytes written; 0 when the buffer is smaller than LayoutFieldValuesSize.
size_t WriteLayoutFieldValues(CLayoutElement& root, uint8_t* buffer, size_t size);
// Empties every field's value.
void ClearLayoutFieldValues(CLayoutElement& root);
// Replaces the fields' values by the record's (a field the record does not name is
// emptied); 0, or one of the codes above with no field changed.
int16_t ReadLayoutFieldValues(CLayoutElement& root, const uint8_t* data, size_t size);

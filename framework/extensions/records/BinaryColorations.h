#pragma once
// Colorations stored in the older binary form: fixed big-endian records for the set
// (header H), each coloration (C) with its channels (I), their colour-library data (L)
// and the coloration's information block (B), and a coloration's extension (X) with its
// profile (P) and proofing (F) settings and one channel extension (E) per channel; held
// in document resources ('Cols', 'Colo', 'Clxo') or in a chunked file ('Colo', 'Clrt',
// 'Xolo', 'Xlrt', 'CCnt', 'XCnt', 'XCL '). The form is only read. README.md gives the
// layouts.
//
// Every reader takes a cursor and the bytes available behind it, fills its target and
// reports the bytes it took. Stored lengths, counts and fixed texts are checked against
// the data: a record that claims more than remains, a negative channel count or a
// missing target ends that record with -1, never reading outside the buffer; what was
// read before stays. Unknown record versions take 4 bytes and read nothing more.
// Status codes: 0; -1 malformed (a bad channel colour kind, a chunked file without its
// end chunk); -3 an unknown value type in a colour-library block (it ends the whole
// read); -39 a short file read; -36 another file failure.
//
// modeFlag is given to every coloration and channel the readers make.

#include "libs/color/ColorCMM.h"

#include <cstddef>
#include <cstdint>
#include <string>

class NColoration;
class NColorationItem;
class NColorations;
class NProfile;
class NProofing;

struct BinaryReadOptions
{
    ProfileSearchProc finder = nullptr; // asked for channel profiles not found by name
    void* userData = nullptr;
    int32_t modeFlag = 0;
};

int32_t ReadColorationsHeader(const uint8_t* data, size_t available, NColorations& set, size_t& consumed);
int32_t ReadColorationRecord(const uint8_t* data, size_t available, NColoration& coloration, size_t& consumed,
                             const BinaryReadOptions& options = {});
int32_t ReadColorationChannel(const uint8_t* data, size_t available, NColorationItem& channel,
                              size_t& consumed, const BinaryReadOptions& options = {});
int32_t ReadColorLibData(const uint8_t* data, size_t available, NColorationItem& channel, size_t& consumed);
int32_t ReadIData(const uint8_t* data, size_t available, NColoration& coloration, size_t& consumed);
int32_t ReadColorationExtension(const uint8_t* data, size_t available, NColoration& coloration,
                                size_t& consumed, const BinaryReadOptions& options = {});
int32_t ReadProfileSettings(const uint8_t* data, size_t available, NProfile& profile, size_t& consumed);
int32_t ReadProofingSettings(const uint8_t* data, size_t available, NProofing& proofing, size_t& consumed);
int32_t ReadChannelExtension(const uint8_t* data, size_t available, NColoration& coloration,
                             NColorationItem& channel, size_t& consumed,
                             const BinaryReadOptions& options = {});
int32_t ReadExtensionHeader(const uint8_t* data, size_t available, size_t& consumed);

// The type an old colour-library value type stands for, by its data length.
uint8_t RenumberOldValueType(uint32_t length, uint8_t type);

// The chunks of a colorations file: 0 when its end chunk was met, else -1 (the set
// keeps what was read); index -1 reads every coloration, another only that one.
int32_t ReadColorationsChunks(const uint8_t* data, size_t length, NColorations& set, size_t& consumed,
                              int32_t index, const BinaryReadOptions& options = {});
// A colorations file read whole (at most 256 MiB) and walked as chunks.
int32_t ReadColorationsFile(const std::string& path, NColorations& set, int32_t index,
                            const BinaryReadOptions& options = {});

// The names the colour library's C interface knows the two coloration readers by.
inline int32_t ReadBinaryColoration(const uint8_t* data, size_t available, NColoration& coloration,
                                    size_t& consumed, const BinaryReadOptions& options = {})
{
    return ReadColorationRecord(data, available, coloration, consumed, options);
}
inline int32_t ReadBinaryColorationExt(const uint8_t* data, size_t available, NColoration& coloration,
                                       size_t& consumed, const BinaryReadOptions& options = {})
{
    return ReadColorationExtension(data, available, coloration, consumed, options);
}

#pragma once
// What the profile and proofing records store alike: the name field of their flat
// blocks (256 bytes from version 0x20000, 64 bytes in version 0x10000), and their
// data-container entries (zero-terminated texts and decimal numbers).

#include "libs/utilities/NString.h"

#include <cstddef>
#include <cstdint>

class CDataContainer;
class CSerializer;

class ProfileRecordFields
{
public:
    static constexpr uint32_t kVersion1 = 0x10000;
    static constexpr uint32_t kVersion2 = 0x20000;

    // The head of a block: version 0x20000 and the 256-byte name field (cut to 255
    // bytes, zero-padded).
    static void WriteHead(CSerializer& out, const NString& name);
    // The head of a block at *cursor: its version, and, for versions 0x10000 (64-byte
    // name) and 0x20000 (256 bytes), the name, leaving *cursor on the first field after
    // it. false for any other version (only the version was read).
    static bool ReadHead(unsigned char** cursor, uint32_t& version, NString& name);

    // The name as zero-terminated text (cut to 255 bytes).
    static void PutName(CDataContainer& c, uint32_t code, const char* entryName, const NString& name);
    // A number as zero-terminated decimal text.
    static void PutNumber(CDataContainer& c, uint32_t code, const char* entryName, int32_t value);
    static void PutGamutColor(CDataContainer& c, uint32_t code, const char* entryName,
                              const uint8_t color[4]);
    static bool GetName(CDataContainer& c, uint32_t code, NString& name);
    // The decimal text of an entry (a leading "-" negates); false when absent.
    static bool GetNumber(CDataContainer& c, uint32_t code, int32_t& value);
    static bool GetGamutColor(CDataContainer& c, uint32_t code, uint8_t color[4]);

    // The name into a caller's buffer, or an empty text when it does not fit with its
    // terminator; nothing for a null buffer or no room.
    static void CopyName(const NString& name, char* buffer, size_t capacity);
};

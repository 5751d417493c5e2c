// The plug-in property list ("PIPL" resource 16000) that the host reads from a
// module before it calls it. Layout, native byte order:
//
//   header:   int32 version (0), int32 count
//   count x:  uint32 vendor ('8BIM'), uint32 key, int32 id (0), int32 length,
//             length bytes of data, zero-padded to a multiple of 4
//
// Value encodings: codes and 32-bit numbers as native uint32/int32; Pascal
// strings ('name', 'catg') as a length byte and the characters; C strings
// ('8664', 'enbl') zero-terminated; 'hstm' as int32 version, uint32 class,
// uint32 event, int16 terminology id and the zero-terminated unique name;
// 'fici' and other byte runs as they are.
//
// The parser tolerates nothing: a header or property that runs past the end of
// the resource, a negative length, bytes after the last property, a Pascal
// string longer than its data or a C string without terminator is an error
// whose message names the module and the property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/psapi/PSTypes.h"

namespace psapi {

constexpr int32_t kPropertyListVersion = 0;
constexpr uint32_t kPropertyVendorHost = FourCC("8BIM");

struct Property
{
    uint32_t vendor = kPropertyVendorHost;
    uint32_t key = 0;
    int32_t id = 0;
    std::vector<uint8_t> data;
};

// 'hstm': how other plug-ins and scripts name the plug-in's event.
struct Terminology
{
    int32_t version = 0;
    uint32_t classID = 0;
    uint32_t eventID = 0;
    int16_t terminologyID = 0;
    std::string uniqueString;
};

class PropertyList
{
public:
    // Reads a property list resource of the named module.
    static bool Parse(const void* data, size_t size, std::string_view moduleName, PropertyList& list,
                      std::string& error);
    std::vector<uint8_t> Serialize() const;

    const std::vector<Property>& Properties() const { return m_properties; }
    const Property* Find(uint32_t key, uint32_t vendor = kPropertyVendorHost) const;

    void AddBytes(uint32_t key, std::vector<uint8_t> data, uint32_t vendor = kPropertyVendorHost,
                  int32_t id = 0);
    void AddCode(uint32_t key, uint32_t code) { AddInt32(key, static_cast<int32_t>(code)); }
    void AddInt32(uint32_t key, int32_t value);
    void AddInt32s(uint32_t key, const std::vector<int32_t>& values);
    // false when the text is longer than 255 bytes.
    bool AddPascalString(uint32_t key, std::string_view text);
    void AddCString(uint32_t key, std::string_view text);
    void AddTerminology(uint32_t key, const Terminology& terminology);

    // Typed reads of a property; false with a message naming the module and the
    // property when it is missing or its data does not hold such a value.
    bool GetCode(uint32_t key, uint32_t& value, std::string& error) const;
    bool GetInt32(uint32_t key, int32_t& value, std::string& error) const;
    bool GetPascalString(uint32_t key, std::string& value, std::string& error) const;
    bool GetCString(uint32_t key, std::string& value, std::string& error) const;
    bool GetTerminology(uint32_t key, Terminology& value, std::string& error) const;

    // The module named in messages (set by Parse).
    const std::string& ModuleName() const { return m_moduleName; }

private:
    const Property* Require(uint32_t key, std::string& error) const;
    bool Fail(uint32_t key, const std::string& what, std::string& error) const;

    std::vector<Property> m_properties;
    std::string m_moduleName;
};

// Builds a property list from its JSON description (see README.md):
//   {"properties": [{"key": "kind", "code": "8LIZ"}, {"key": "name", "pstring": "Cv Kalidor..."},
//                   {"key": "vers", "int32": 65536}, {"key": "8664", "cstring": "AutoPluginMain"},
//                   {"key": "hstm", "terminology": {"version": 0, "class": "Tvrk", "event": "Kldr",
//                                                   "id": 16000, "unique": "Tvrk Cv Kalidor"}},
//                   {"key": "fici", "bytes": [1, 1, 7, 0]}, {"key": "ms32", "int32s": [300000, 300000]}]}
bool PropertyListFromJson(const std::string& text, PropertyList& list, std::string& error);

// "'kind'" for a printable code, else its hexadecimal value.
std::string CodeToText(uint32_t code);

} // namespace psapi

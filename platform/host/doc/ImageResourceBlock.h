#pragma once
// Image resources of a document, in the record form of the document files and of the
// format plug-ins' resource blocks: records with a signed 16-bit identifier, a short
// name and data. Plain records have identifiers below 4000. A resource of a plug-in's
// own four-character type is a typed record: identifier 4000 or above, data starting
// with the type; the n-th resource of a type gets identifier 4000 + n - 1.

#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

struct ImageResource
{
    int16_t id = 0;
    std::string name;          // bytes of the record's name (at most 255)
    std::vector<uint8_t> data; // as stored; a typed record's data starts with its type
    bool operator==(const ImageResource&) const = default;
};

class ImageResourceBlock
{
public:
    static constexpr int16_t kPluginBase = 4000;
    static constexpr uint32_t kPlainType = 0x3842494D; // '8BIM'

    // Type of a record: its first four data bytes for a typed record, '8BIM' otherwise.
    static uint32_t TypeOf(const ImageResource& r);
    // The record's bytes without the type of a typed record.
    static std::vector<uint8_t> PayloadOf(const ImageResource& r);

    const std::vector<ImageResource>& Records() const { return records_; }
    std::vector<ImageResource>& Records() { return records_; }
    bool IsEmpty() const { return records_.empty(); }

    // '8BIM': number of plain records; any other type: number of its typed records.
    int32_t Count(uint32_t type) const;
    // '8BIM': the plain record whose identifier is index; otherwise the index-th (from 1)
    // typed record of the type. Null when there is none.
    const ImageResource* Find(uint32_t type, int32_t index) const;
    ImageResource* Find(uint32_t type, int32_t index);
    // Adds a plain record (replacing none) or, for any other type, a typed record with
    // the next identifier of that type. Returns the record's identifier.
    int16_t Add(uint32_t type, const std::vector<uint8_t>& payload, int16_t plainId = 0,
                const std::string& name = {});
    // Removes the matching record; index 0 removes every record of the type (for '8BIM'
    // every plain record). Returns how many were removed.
    int32_t Remove(uint32_t type, int32_t index);
    // Sets a plain record's data, adding it when missing.
    void SetPlain(int16_t id, const std::vector<uint8_t>& data);

    bool operator==(const ImageResourceBlock&) const = default;

private:
    std::vector<ImageResource> records_;
};

} // namespace tvrk::host

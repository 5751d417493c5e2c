// One value of an action descriptor or list: its type code and payload. Object,
// list and reference values are owned and copied deeply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/psapi/PSTypes.h"

namespace psapi {

class ActionValue
{
public:
    ActionValue();
    explicit ActionValue(DescriptorTypeID type);
    ActionValue(const ActionValue& other);
    ActionValue(ActionValue&& other) noexcept;
    ActionValue& operator=(const ActionValue& other);
    ActionValue& operator=(ActionValue&& other) noexcept;
    ~ActionValue();

    bool operator==(const ActionValue& other) const;

    DescriptorTypeID type = 0;
    // 'long' (32-bit range), 'comp', 'bool' (0 or 1).
    int64_t integer = 0;
    // 'doub' and 'UntF': the double's eight bytes, never converted.
    uint64_t floatBits = 0;
    // 'UntF' unit; 'enum' type; 'Objc' and 'GlbO' class; 'type' and 'GlbC' the class itself.
    uint32_t code = 0;
    // 'enum' value.
    uint32_t enumValue = 0;
    // 'TEXT'.
    std::u16string text;
    // 'tdta' data; 'alis' and 'Pth ' the alias handle's bytes.
    std::vector<uint8_t> bytes;
    std::unique_ptr<ActionDescriptor> object;   // 'Objc', 'GlbO'
    std::unique_ptr<ActionList> list;           // 'VlLs'
    std::unique_ptr<ActionReference> reference; // 'obj '
};

} // namespace psapi

/*
 * Copies and compares action values deeply, so a value shares no object, list or reference with
 * its copy. These members are defined here because the owned types must be complete where they are
 * copied or destroyed.
 */
#include "platform/psapi/ActionValue.h"

#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionList.h"
#include "platform/psapi/ActionReference.h"

namespace psapi {

namespace {

template <class T> std::unique_ptr<T> Clone(const std::unique_ptr<T>& p)
{
    return p ? std::make_unique<T>(*p) : nullptr;
}

template <class T> bool SameOwned(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b)
{
    // Two nulls are equal; a null never equals an empty object.
    if (!a || !b) {
        return !a && !b;
    }
    return *a == *b;
}

} // namespace

ActionValue::ActionValue() = default;
ActionValue::ActionValue(DescriptorTypeID t) : type(t) {}
ActionValue::~ActionValue() = default;
ActionValue::ActionValue(ActionValue&& other) noexcept = default;
ActionValue& ActionValue::operator=(ActionValue&& other) noexcept = default;

ActionValue::ActionValue(const ActionValue& other)
    : type(other.type), integer(other.integer), floatBits(other.floatBits), code(other.code),
      enumValue(other.enumValue), text(other.text), bytes(other.bytes), object(Clone(other.object)),
      list(Clone(other.list)), reference(Clone(other.reference))
{
}

ActionValue& ActionValue::operator=(const ActionValue& other)
{
    if (this != &other) {
        // Copying first means that an allocation failure leaves the old value intact; the move
        // then takes over the copy.
        ActionValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool ActionValue::operator==(const ActionValue& other) const
{
    // Floats compare as bits: 0.0 and -0.0 differ, while identical NaNs are equal.
    return type == other.type && integer == other.integer && floatBits == other.floatBits &&
           code == other.code && enumValue == other.enumValue && text == other.text && bytes == other.bytes &&
           SameOwned(object, other.object) && SameOwned(list, other.list) &&
           SameOwned(reference, other.reference);
}

} // namespace psapi

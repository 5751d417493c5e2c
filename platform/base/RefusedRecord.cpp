#include "platform/base/RefusedRecord.h"

namespace tvrk::base {

namespace {
thread_local RefusedRecord t_refused;
} // namespace

void NoteRefusedRecord(const char* record, uint32_t version) noexcept
{
    t_refused = {record, version};
}

RefusedRecord LastRefusedRecord() noexcept
{
    return t_refused;
}

} // namespace tvrk::base

/*
 * Keeps one record per thread: each note replaces the one before, and reading does not clear it.
 */
#include "platform/base/RefusedRecord.h"

#include <cstdio>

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

std::string RefusedVersionText(uint32_t version)
{
    char text[16];
    // Version 31 gives "0x0000001F", 11 bytes with the ending zero.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(version));
    return text;
}

} // namespace tvrk::base

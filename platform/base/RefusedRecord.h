#pragma once
// The stored record a reader last refused for its version, on this thread. A record a
// later build wrote (a separation, a trapping set) is not an empty one: its reader
// refuses it with its code for a version this build does not know and notes here what
// it refused, so that whoever tells the user can name the version, and nothing writes
// over the record as if there were none.

#include <cstdint>
#include <string>

namespace tvrk::base {

struct RefusedRecord
{
    const char* record = nullptr; // what it is ("separation item"), a text of static storage
    uint32_t version = 0;         // the version word it holds
};

void NoteRefusedRecord(const char* record, uint32_t version) noexcept;
// The last record noted on this thread; no record before any.
RefusedRecord LastRefusedRecord() noexcept;
// A version word as the user is shown it: "0x" and eight hexadecimal digits.
std::string RefusedVersionText(uint32_t version);

} // namespace tvrk::base

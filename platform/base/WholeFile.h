#pragma once
// Reading a whole file into memory with one rule for every reader: the file is read to
// its end (a file whose size the system does not know, or that grows while it is read,
// is read as it is), and one longer than the caller's limit is refused before more than
// the limit is held. A short read is an error, never a shorter result.

#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::base {

enum class WholeFileStatus {
    kRead,       // the whole file is in the result
    kCannotOpen, // missing, or not ours to read
    kCannotRead, // a read failed (a folder, a device error)
    kTooLarge,   // longer than the limit
};

// The file at `path`, whole, in `bytes` (emptied on failure; errno then tells why the
// file could not be opened or read).
WholeFileStatus ReadWholeFile(const std::string& path, uint64_t limit, std::string& bytes);
WholeFileStatus ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes);

// "cannot open", "cannot read", "is too large" (empty for kRead), for messages.
const char* WholeFileStatusText(WholeFileStatus status);

} // namespace tvrk::base

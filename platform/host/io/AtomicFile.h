#pragma once
// Saving that loses nothing: the new content goes to a temporary file beside the target,
// which replaces the target only after a complete write (rename). On any failure the
// temporary file is removed and the target stays as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tvrk::host {

class AtomicFile
{
public:
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes);
    // writer fills the temporary file named by its argument (it may throw).
    static void WriteWith(const std::string& path, const std::function<void(const std::string&)>& writer);
    static std::vector<uint8_t> ReadAll(const std::string& path);
};

} // namespace tvrk::host

#pragma once
// Saving that loses nothing: the new content goes to a temporary file beside the
// target, which is synced to the disk and then renamed over the target; the folder is
// synced last, so that the new name survives a crash too. A file that existed keeps
// its permissions; a new one gets the usual ones (0666 less the umask). On any failure
// the temporary file is removed and the target stays as it was. Failures throw
// std::system_error with the errno of the step that failed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tvrk::base {

class AtomicFile
{
public:
    static void Write(const std::string& path, const void* data, size_t size);
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        Write(path, bytes.data(), bytes.size());
    }
    static void Write(const std::string& path, std::string_view bytes)
    {
        Write(path, bytes.data(), bytes.size());
    }
    // writer fills the temporary file named by its argument, which exists (empty) when
    // it is called; writer may throw, and the save then fails with what it threw.
    static void WriteWith(const std::string& path, const std::function<void(const std::string&)>& writer);
    // The whole file (by ReadWholeFile, without a limit); throws std::system_error when it
    // cannot be opened or read.
    static std::vector<uint8_t> ReadAll(const std::string& path);

    // A save whose writer fills the temporary file by its name over a while (a library
    // that opens and closes the file itself): the temporary file exists, empty, from the
    // construction on; Commit puts it in place as Write does; a save that ends without a
    // Commit, or whose Commit failed, leaves the target as it was and no temporary file.
    // The constructor and Commit throw as Write does.
    class Staged
    {
    public:
        explicit Staged(const std::string& path);
        ~Staged();
        Staged(const Staged&) = delete;
        Staged& operator=(const Staged&) = delete;

        const std::string& TemporaryPath() const { return m_temp; }
        // Once only; the temporary file must be closed by then.
        void Commit();

    private:
        std::string m_path;
        std::string m_temp;
        bool m_open = true;
    };
};

} // namespace tvrk::base

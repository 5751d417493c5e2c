#pragma once
// Saving that loses nothing: the new content goes to a temporary file beside the
// target, which is synced to the disk and then renamed over the target; the folder is
// synced last, so that the new name survives a crash too. A file that existed keeps
// its permissions; a new one gets the usual ones (0666 less the umask). On any failure
// the temporary file is removed and the target stays as it was. Failures throw
// std::system_error with the errno of the step that failed.
//
// Where the file system allows it, the temporary file has no name until just before the
// rename (O_TMPFILE), so that a save that is killed leaves nothing behind. Elsewhere, and
// for writers that open the file by name, it is ".<name>.<6 characters>" beside the
// target: it is locked while its save lives, a save removes the ones of its target that
// no live save holds (left by a save that was killed), and RemovePendingTemporaries
// removes the ones of this process's saves from a signal handler.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    // writer fills the temporary file through fd (open for reading and writing, empty, at
    // offset 0; it stays the save's: the writer never closes it); name is the temporary
    // file's name, for messages. writer may throw, and the save then fails with what it
    // threw.
    static void WriteTo(const std::string& path,
                        const std::function<void(int fd, const std::string& name)>& writer);
    // writer fills the temporary file named by its argument, which exists (empty) when
    // it is called; writer may throw, and the save then fails with what it threw. For
    // writers that can only open a file by name: the temporary file is named throughout.
    static void WriteWith(const std::string& path, const std::function<void(const std::string&)>& writer);
    // The whole file (by ReadWholeFile, without a limit); throws std::system_error when it
    // cannot be opened or read.
    static std::vector<uint8_t> ReadAll(const std::string& path);

    // Removes the named temporary files of the saves under way, for a handler of a signal
    // that ends the program (the program installs it; this library installs none).
    // Async-signal-safe; errno is kept. Each copy of this library keeps its own list (a
    // shared library that links it has its own copy): the saves of other copies are left
    // to the next save of their target.
    static void RemovePendingTemporaries() noexcept;

    // A save whose writer fills the temporary file by its name over a while (a library
    // that opens and closes the file itself): the temporary file exists, empty and named
    // (locked and listed as WriteWith's), from the construction on; Commit puts it in
    // place as Write does; a save that ends without a Commit, or whose Commit failed,
    // leaves the target as it was and no temporary file. The constructor and Commit throw
    // as Write does.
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
        struct Save;
        std::string m_path;
        std::unique_ptr<Save> m_save;
        std::string m_temp;
    };
};

} // namespace tvrk::base

#pragma once
// One file or folder named by a path, with every file-system operation the
// plug-ins use. Queries and the quiet setters never throw; the other changes
// throw the Jov file exceptions. The object never keeps a file open.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NTimestamp.h"

class NFile : public NBaseObject
{
public:
    NFile();
    NFile(const NFile& other);
    NFile(const NString& path);
    NFile(const std::string& bytes);
    NFile(const std::string& bytes, int32_t encoding);
    NFile(const char* text);
    NFile(const char* text, int32_t encoding);
    explicit NFile(const unsigned char* pascal);
    NFile(const unsigned char* pascal, int32_t encoding);
    ~NFile() override;

    NFile& operator=(const NFile& other);
    NFile& operator=(const std::string& bytes);
    NFile& operator=(const char* text);
    NFile& operator=(const unsigned char* pascal);
    NFile& SetPath(const NString& path);

    const NPath& GetPath() const { return m_path; }
    NPath& GetPath() { return m_path; }
    std::string GetPathString() const { return m_path.GetStdString(); }
    // The path's bytes behind the mark of its encoding (EF BB BF for UTF-8, FF FE for UTF-16LE).
    std::string GetPathWithBOM() const;
    static void Swap(NFile& a, NFile& b);

    bool Exists() const;
    bool IsFile() const;
    bool IsDirectory() const;
    bool IsLink() const;
    bool IsHidden() const;
    bool CanRead() const;
    bool CanWrite() const;
    bool CanExecute() const;
    uint64_t GetSize() const;
    NTimestamp GetCreated() const;
    NTimestamp GetLastModified() const;
    // A symbolic link with a non-empty target.
    bool IsShortcut() const;
    // Opens the file (for writing: read-write, and no other process may hold a
    // lock on it); with nonEmpty the file must also have a size.
    bool IsAccessible(bool nonEmpty, bool forWriting) const;
    void List(std::vector<std::string>& names) const;

    bool CreateFile();
    bool CreateDirectory();
    void SetSize(uint64_t size);
    void SetReadOnly(bool readOnly);
    void SetWriteable(bool writeable);
    void SetExecutable(bool executable);
    void SetLastModified(const NTimestamp& time);

    void CreateDirectories();
    void CopyTo(const NString& destination) const;
    void MoveTo(const NString& destination);
    void RenameTo(const NString& destination);
    void Remove(bool recursive = false);
    // Copies under a shared lock on the source and an exclusive lock on the
    // destination, each tried retries + 1 times a second apart. A failure throws
    // JovRuntimeException; a destination this call created is removed again.
    void CopyWithLock(const NString& destination, int32_t retries) const;

    static NPath CreateTempFile(const NPath& folder);
    static NPath CreateTempFile(const NPath& folder, const NString& extension);

private:
    std::string Utf8Path() const;

    NPath m_path;
};

// Whole-file locks between processes (open-file-description locks, which belong
// to the open file like a handle's byte-range lock): 1 shared, 2 exclusive, +4
// to fail at once instead of waiting, 8 (or 12) unlock. 0 or -1 with errno.
int FileLock(int fd, int operation);

// The pause between two attempts of CopyWithLock to take a lock: a sleep of the
// given length. Another function may take its place (a test counts the attempts
// without waiting); nullptr puts the sleep back. Returns the one it replaces.
using FileLockPause = void (*)(int32_t milliseconds);
FileLockPause SetFileLockPause(FileLockPause pause);

// Replaces the file at a UTF-8 path by the given bytes without ever leaving a
// partial file in its place: the bytes go to a new file beside it, which is
// synced and renamed over the target only after a complete write (the folder is
// synced after the rename; tvrk::base::AtomicFile does the work). An existing target's
// permission bits are kept. Throws Poco::PathNotFoundException when the folder
// is missing and Poco::FileException for any other failure (the old file is
// then untouched).
void WriteFileReplacing(const std::string& utf8Path, const std::string& bytes);

// Creates a new file from a template whose six bytes before the suffix are
// "XXXXXX": they are replaced by characters of [a-zA-Z0-9] until an unused name
// is found. Returns the descriptor (the template then holds the name) or -1.
int OpenUniqueTempFile(char* templatePath, int suffixLength);

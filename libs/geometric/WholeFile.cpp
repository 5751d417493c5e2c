/*
 * Measures, reads and writes whole files through NFileStream, opening the file anew in each call.
 * A write first assembles the complete new content in memory, including any old bytes to be kept,
 * and only then hands it to WriteFileReplacing.
 */
#include "libs/geometric/WholeFile.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NFileStream.h"

#include <algorithm>
#include <string>

// *size is set only when the open succeeds, so check the status before using it.
int32_t GetFileSizeAtPath(int32_t* size, const char* path)
{
    NFileStream stream;
    const int32_t status = stream.Open(NFile(path), NFileStream::kInBinary);
    if (status == 0) {
        *size = stream.GetSize();
        stream.Close();
    }
    return status;
}

int32_t ReadFileAtPath(void* buffer, int32_t n, const char* path)
{
    NFileStream stream;
    const int32_t status = stream.Open(NFile(path), NFileStream::kInBinary);
    if (status == 0) {
        if (n > 0)
            stream.Read(static_cast<char*>(buffer), n);
        stream.Close();
    }
    return status;
}

int32_t WriteFileAtPath(const void* buffer, int32_t n, const char* path, uint32_t, uint32_t, bool emptyFirst)
{
    const NFile file(path);
    const auto* bytes = static_cast<const char*>(buffer);
    std::string content(bytes, bytes + std::max(n, 0));
    if (!emptyFirst && file.Exists()) {
        // Written in place, an existing file keeps what lies past the new bytes.
        NFileStream old;
        if (old.Open(file, NFileStream::kInBinary) != 0)
            return -1;
        const int32_t oldSize = old.GetSize();
        if (oldSize > n) {
            // Writing 4 bytes over a 10-byte file reads bytes 4 to 9 here, and the content grows
            // back to 10 bytes.
            std::string tail(static_cast<size_t>(oldSize - std::max(n, 0)), '\0');
            old.SetPosition(std::max(n, 0));
            // An incomplete tail gives up before anything is written, so the old file stays whole.
            if (old.Read(tail.data(), static_cast<int32_t>(tail.size())) != static_cast<int32_t>(tail.size()))
                return -1;
            content += tail;
        }
    }
    try {
        WriteFileReplacing(file.GetPath().GetUtf8(), content);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
    return 0;
}

/*
 * Reads a template file into a locked memory handle and passes its bytes to the layout's parser.
 * The layout is cleared before the file is opened, so a failure to open or read leaves it empty
 * instead of holding its former template.
 */
#include "framework/layout/LoadLayoutFile.h"

#include "framework/layout/CLayout.h"
#include "libs/utilities/CMemoryController.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NFileStream.h"

#include <cstring>
#include <string>

int16_t LoadLayoutFile(CMemoryController* controller, CLayout* layout, const NPath& path)
{
    if (!controller || !layout)
        return -50;
    const std::string folder = path.GetParent().GetBytesWithBOM(NString::kEncodingUTF8);
    layout->Clear();
    NFileStream stream;
    const int32_t opened = stream.Open(NFile(path), NFileStream::kInBinary);
    if (opened != 0)
        return static_cast<int16_t>(opened);
    const int32_t size = stream.GetSize();
    // The limit is tested before the buffer is requested, so an oversized file never costs an
    // allocation.
    if (size < 0 || size > kLayoutFileLimit) {
        stream.Close();
        return -50;
    }
    // An empty file is parsed as an empty string without asking the controller for a handle of
    // size 0.
    if (size == 0) {
        stream.Close();
        const int16_t empty = layout->ParseTemplate(std::string(), folder.c_str());
        return empty == 0 ? layout->SetPath(path, false) : empty;
    }
    MemoryHandle handle = controller->NewHandle(size);
    if (!handle) {
        stream.Close();
        return controller->GetFailureCode();
    }
    auto* bytes = static_cast<char*>(controller->LockHandle(handle, 0));
    // Stays -50 when the lock gives no pointer or the read comes up short; the cleanup below runs
    // in those cases too.
    int16_t result = -50;
    if (bytes && stream.Read(bytes, size) == size) {
        // Only a file read completely is parsed.
        result = layout->ParseTemplate(std::string(bytes, static_cast<size_t>(size)), folder.c_str());
        if (result == 0)
            result = layout->SetPath(path, false);
    }
    controller->UnlockHandle(handle);
    controller->DisposeHandle(handle);
    stream.Close();
    return result;
}

// The layout's path is set here, beside the load it may run, so that the layout's own
// file reads no files.
int16_t CLayout::SetPath(const NPath& path, bool load)
{
    // LoadLayoutFile calls back with load false, which ends the recursion and stores the path once
    // the parse has succeeded.
    if (load)
        return LoadLayoutFile(m_controller, this, path);
    m_path = path;
    return 0;
}

/*
 * Carries a container's text to and from a file through a byte buffer in memory. On export the
 * text is complete before the file is touched; on import the file is read whole before the
 * container is.
 */
#include "framework/layout/LayoutTextFile.h"

#include "framework/layout/CLayoutContainer.h"
#include "platform/base/AtomicFile.h"

#include <limits>
#include <system_error>
#include <vector>

int16_t ExportLayoutTextFile(const CLayoutContainer& container, const std::string& path)
{
    const int32_t length = container.GetTextLength();
    if (length < 0)
        return -50;
    // Returning before the write leaves a file already at the path as it is, not emptied.
    if (length == 0)
        return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    const int16_t result = container.ExportText(bytes.data(), length);
    if (result != 0)
        return result;
    try {
        tvrk::base::AtomicFile::Write(path, bytes);
    } catch (const std::system_error&) {
        return -36;
    }
    return 0;
}

int16_t ImportLayoutTextFile(CLayoutContainer& container, const std::string& path)
{
    std::vector<uint8_t> bytes;
    try {
        bytes = tvrk::base::AtomicFile::ReadAll(path);
    } catch (const std::system_error&) {
        return -36;
    }
    // Keeps the cast to int32_t below from turning a large size into a wrong or negative length.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return -50;
    return container.ImportText(bytes.data(), static_cast<int32_t>(bytes.size()));
}

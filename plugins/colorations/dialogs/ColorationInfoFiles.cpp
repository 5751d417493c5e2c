/*
 * Moves a layout's field values to and from a file, either one the caller names or the fixed
 * defaults file. The two defaults functions only supply the path and hand over to export and
 * import, so both routes share the size limit and the error codes.
 */
#include "plugins/colorations/dialogs/ColorationInfoFiles.h"

#include "framework/layout/LayoutFieldValues.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/WholeFile.h"

#include <filesystem>
#include <new>
#include <vector>

namespace {

constexpr char kCompanyFolder[] = "Tavorin Software";
constexpr char kDefaultsFile[] = "TvrkIDataDefault.prf";

} // namespace

int16_t ExportInformation(CLayoutElement& layout, const NPath& path)
{
    try {
        // The size is asked for first so that the writer's count can be checked against it; an
        // empty layout or a differing count is an error, and no file is touched.
        std::vector<uint8_t> bytes(LayoutFieldValuesSize(layout));
        if (bytes.empty() || WriteLayoutFieldValues(layout, bytes.data(), bytes.size()) != bytes.size())
            return kInfoFileWriteError;
        tvrk::base::AtomicFile::Write(path.ToStdString(), bytes);
        return 0;
    } catch (const std::bad_alloc&) {
        return -108;
    } catch (const std::exception&) {
        return kInfoFileWriteError;
    }
}

int16_t ImportInformation(CLayoutElement& layout, const NPath& path)
{
    try {
        std::vector<uint8_t> bytes;
        // Every status but these two ends as not found, whatever hindered the read.
        switch (tvrk::base::ReadWholeFile(path.ToStdString(), kInfoFileLimit, bytes)) {
        case tvrk::base::WholeFileStatus::kRead:
            break;
        case tvrk::base::WholeFileStatus::kTooLarge:
            return kInfoFileTooLarge;
        default:
            return kInfoFileNotFound;
        }
        if (bytes.empty())
            return 0;
        return ReadLayoutFieldValues(layout, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        return -108;
    }
}

NPath GetInformationDefaultsPath()
{
    NPath path = NPath::GetAppDataFolder();
    path.Append(NString(std::string(kCompanyFolder), NString::kEncodingUTF8));
    path.Append(NString(std::string(kDefaultsFile), NString::kEncodingUTF8));
    return path;
}

int16_t SaveInformationDefaults(CLayoutElement& layout)
{
    const NPath path = GetInformationDefaultsPath();
    std::error_code ignored;
    // A failure is not reported here; the export that follows returns the code when the path
    // cannot be written.
    std::filesystem::create_directories(std::filesystem::path(path.ToStdString()).parent_path(), ignored);
    return ExportInformation(layout, path);
}

int16_t LoadInformationDefaults(CLayoutElement& layout)
{
    return ImportInformation(layout, GetInformationDefaultsPath());
}

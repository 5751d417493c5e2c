// A colour library of any origin opened as the browser opens it and closed again: the
// open must refuse what it cannot read, and neither an open nor a close may leave the
// lock file or a temporary copy behind.
#include "platform/dbkit/fuzz/FuzzFile.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        const fbl::fuzz::FuzzFile file(data, size);
        if (!file.IsWritten())
            return 0;
        ColorLibraryOpenServices services;
        services.userIdentifier = "fuzz";
        services.temporaryCopyPassword = "fuzz";
        services.alert = [](int32_t, const std::string&) {};
        services.log = [](const std::string&) {};
        services.saveDialog = [](const std::string&, std::string&) -> int16_t { return -128; };
        services.findProfile = [](const std::string&, int32_t, TProfileEntry&) { return false; };
        services.workingProfileName = [](int16_t) { return std::string(); };
        std::unique_ptr<CColorLibraryViewData> record;
        std::string copy;
        if (OpenColorLibrary(services, record, file.Path(), false) == 0) {
            copy = record->temporaryFolder;
            CloseColorLibraryRecord(*record);
        }
        std::filesystem::path lock(file.Path());
        lock.replace_extension(".usr");
        std::error_code ec;
        if (std::filesystem::exists(lock, ec) || (!copy.empty() && std::filesystem::exists(copy, ec)))
            std::abort();
    }
    if (fbl::LiveObjectCount() != 0)
        std::abort();
    return 0;
}

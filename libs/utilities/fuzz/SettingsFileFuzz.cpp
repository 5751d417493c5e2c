// Settings files and XML records are edited by hand and copied between systems: any
// bytes must give a document or a refusal (LoadStream's exceptions, false, or the
// settings file's status), and a document that was read must write a text that reads
// back.
#include "libs/utilities/NException.h"
#include "libs/utilities/NXML.h"
#include "libs/utilities/NXMLFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

struct Folder
{
    std::filesystem::path path;
    Folder()
    {
        char pattern[] = "/tmp/tvrk-settings-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    const std::string text(reinterpret_cast<const char*>(data), size);

    NXML xml;
    std::istringstream stream(text);
    bool loaded = false;
    try {
        loaded = xml.LoadStream(stream);
    } catch (const NException&) {
    }
    NXML fromString;
    if (fromString.FromString(text) != loaded)
        std::abort(); // both read the same text the same way
    if (loaded) {
        NXML again;
        if (!again.FromString(xml.ToString(NDataContainer::kPrettyPrint)))
            std::abort();
        (void)xml.GetRootName();
        (void)xml.GetRootValue();
        (void)xml.GetRootAttributes();
        (void)xml.CountElements();
    }

    const std::string path = (folder.path / "settings.xml").string();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    {
        NXMLFile settings;
        const int32_t status = settings.Open(path);
        if (status != 0 && status != -999 && status != -36)
            std::abort();
        int32_t number = 0;
        double real = 0;
        bool flag = false;
        char buffer[16];
        std::string textValue;
        (void)settings.GetValue("Width", &number);
        (void)settings.GetValue("Scale", &real);
        (void)settings.GetValue("Visible", &flag);
        (void)settings.GetValue("Name", buffer, 4, sizeof buffer);
        (void)settings.GetValue("Name", &textValue);
    } // the settings file writes itself back here
    return 0;
}

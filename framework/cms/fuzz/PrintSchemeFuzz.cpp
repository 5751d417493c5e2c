// Print-scheme files and host-settings files are copied between systems and edited by
// hand: any bytes must load or be refused with -36 or -43, and what loads must save
// and load again to the same scheme: into a new file, over the file it came from
// (keeping what the writer does not give), and as a host-settings file of schemes and
// of print-scheme records. Profile and engine files are looked up in folders of the
// process's own (the profile library's test folders, linked in).
#include "framework/cms/PrintSchemeXML.h"

#include "platform/cmm/tests/TestFolders.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Written(const CRipSettings& scheme)
{
    NXML document;
    if (WritePrintScheme(scheme, document) != 0)
        __builtin_trap();
    return document.ToString(0);
}

// A carriage return in element text is written as it is and read back as a line feed,
// as XML reads line ends (attributes carry it as a reference): a scheme whose text
// holds one is compared from its second reading on.
bool Exact(const std::string& written)
{
    return written.find('\r') == std::string::npos;
}

void Refusal(int16_t status)
{
    if (status != 0 && status != kPrintSchemeRefused && status != kPrintSchemeFileError)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const std::string folder = [] {
        const std::string path = cmmtest::TempRoot() + "/print-schemes";
        std::filesystem::create_directories(path);
        return path;
    }();
    const std::string input = folder + "/scheme.xml";
    const std::string copy = folder + "/copy.xml";
    const std::string hosts = folder + "/hosts.xml";
    std::error_code error;
    std::filesystem::remove(copy, error);
    std::filesystem::remove(hosts, error);
    if (!(std::ofstream(input, std::ios::binary)
              .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size))))
        return 0;

    RipSettingsList list;
    Refusal(LoadHostSettings(list, NString(input)));
    InkSchemeList records;
    Refusal(LoadHostSchemes(records, NString(input)));

    CRipSettings scheme(NString(""), nullptr);
    const int16_t status = scheme.LoadFromFile(NString(input));
    Refusal(status);
    if (status == 0) {
        const std::string text = Written(scheme);
        if (scheme.SaveToFile(NString(copy)) != 0)
            __builtin_trap();
        CRipSettings again(NString(""), nullptr);
        if (again.LoadFromFile(NString(copy)) != 0 || (Exact(text) && Written(again) != text))
            __builtin_trap();
        if (scheme.SaveToFile(NString(input)) != 0)
            __builtin_trap();
        CRipSettings kept(NString(""), nullptr);
        if (kept.LoadFromFile(NString(input)) != 0 || Written(kept) != Written(again) ||
            (Exact(text) && !kept.IsEqual(scheme)))
            __builtin_trap();
    }

    if (!list.empty()) {
        if (SaveHostSettings(list, NString(hosts)) != 0)
            __builtin_trap();
        RipSettingsList again;
        if (LoadHostSettings(again, NString(hosts)) != 0 || again.size() != list.size())
            __builtin_trap();
        for (size_t i = 0; i < list.size(); ++i)
            if (Exact(Written(*list[i])) && Written(*again[i]) != Written(*list[i]))
                __builtin_trap();
    }
    if (!records.empty()) {
        std::filesystem::remove(hosts, error);
        if (SaveHostSchemes(records, NString(hosts)) != 0)
            __builtin_trap();
        InkSchemeList again;
        if (LoadHostSchemes(again, NString(hosts)) != 0)
            __builtin_trap();
        // A whole document of another root is read as a record too, but a host-settings
        // file is read for its "PrintScheme" elements only.
        size_t next = 0;
        for (const auto& record : records) {
            const NXML written = record->GetXML();
            if (written.GetRootName() != "PrintScheme")
                continue;
            if (next >= again.size() || (Exact(written.ToString(0)) && !again[next]->Equals(*record)))
                __builtin_trap();
            ++next;
        }
        if (next != again.size())
            __builtin_trap();
    }
    return 0;
}

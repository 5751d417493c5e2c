#pragma once
// Small colorations, items and print schemes for the coloration filter tests.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/NXML.h"
#include "platform/cmm/tests/TestFolders.h"

namespace colorationtest {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// An RGB item of full-ink colour rgb on channel.
inline NColorationItem* Item(int channel, const char* method, std::array<uint8_t, 3> rgb,
                             const Attributes& more = {})
{
    auto* item = new NColorationItem(kSpaceRGB, nullptr);
    item->SetString("ChannelNo", NString(std::to_string(channel)));
    item->SetCString("Method", method);
    for (const auto& [key, value] : more)
        item->SetCString(key, value.c_str());
    item->SetGradient(NGradient(256, NColor(kSpaceRGB, 3, rgb.data()), false, nullptr));
    return item;
}

// A coloration over the standard profile of space (or a profile of that name).
inline std::unique_ptr<NColoration> Coloration(int32_t space, const Attributes& attributes = {},
                                               const char* profileName = "")
{
    auto coloration = std::make_unique<NColoration>(space, NString(profileName), space, nullptr);
    for (const auto& [key, value] : attributes)
        coloration->SetCString(key, value.c_str());
    return coloration;
}

inline NXML ParseXML(const std::string& text)
{
    NXML xml;
    xml.FromString(text);
    return xml;
}

// A print scheme of count inks (short names from names, cycled) with the engine
// element given as attribute text.
inline std::string SchemeText(int count, const std::string& chromux, const std::vector<std::string>& names,
                              bool positions = true)
{
    std::string text = "<PrintScheme Name=\"test\"><Chromux " + chromux + "/><InkSet>";
    for (int i = 0; i < count; ++i) {
        text += "<Ink ID=\"" + std::to_string(i + 1) + "\" ShortName=\"" +
                names[static_cast<size_t>(i) % names.size()] + "\" LongName=\"ink " + std::to_string(i) +
                "\"";
        if (positions)
            text += " ChromuxPosition=\"" + std::to_string(i) + "\"";
        text += "/>";
    }
    return text + "</InkSet></PrintScheme>";
}

inline std::unique_ptr<NInkScheme> Scheme(const std::string& text)
{
    return std::make_unique<NInkScheme>(text.data(), static_cast<int>(text.size()), nullptr, 0);
}

// A folder of this test process.
inline std::filesystem::path Folder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(cmmtest::TempRoot()) / name;
    std::filesystem::create_directories(folder);
    return folder;
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace colorationtest

// A colorations file the user picks for the list's Load is outside input: the whole way
// of one file, read by its kind (the first byte picks "xcm", "XCL" or "ccl"), adapted to a
// document of three channels, checked (every question answered Cancel) and appended to a
// document set that already holds a coloration of each loaded name. Every appended
// coloration must be unlocked, without password, and named apart from every other.
#include "framework/extensions/DocumentChannels.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "plugins/colorations/core/ColorationChecks.h"
#include "plugins/colorations/dialogs/ColorationsFileLoad.h"
#include "plugins/colorations/fuzz/FuzzFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string& Folder()
{
    static const FuzzFolder folder("tvrk-load-fuzz");
    return folder.Path();
}

std::vector<PSChannelInfo> Channels()
{
    std::vector<PSChannelInfo> channels(3);
    const char* names[] = {"Red", "Green", "Blue"};
    for (int32_t i = 0; i < 3; ++i) {
        std::memset(&channels[size_t(i)], 0, sizeof(PSChannelInfo));
        std::strncpy(channels[size_t(i)].name, names[i], sizeof channels[size_t(i)].name - 1);
        channels[size_t(i)].itemIndex = i;
        channels[size_t(i)].visible = 1;
    }
    return channels;
}

std::string NameOf(const NColoration& coloration)
{
    NString name;
    coloration.GetString("Name", name);
    return name.GetUtf8();
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static const char* const kExtensions[] = {"xcm", "XCL", "ccl"};
    const std::string path = Folder() + "/picked." + kExtensions[data[0] % 3];
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    // A missing file is asked about once per path; the answer is a file that is not there
    // either, so a reader must cope with it too.
    int asked = 0;
    const MissingFileAnswers::Ask ask = [&](const std::string&, std::string& chosen) {
        ++asked;
        chosen = Folder() + "/elsewhere.icc";
        return true;
    };
    NColorations loaded(0);
    if (ReadColorationsFileForLoad(path, loaded, ask) == 0) {
        static const std::vector<PSChannelInfo> channels = Channels();
        ChannelSelection selection{};
        selection.mode = 3;
        selection.mask[0] = 0x7;
        for (auto it = loaded.ColorationsBegin(); it != loaded.ColorationsEnd(); ++it)
            ApplyDocumentChannels(**it, selection, channels, "Fondo", false, 3, std::string(), 0);
        CancellingCheckDialogs dialogs;
        CheckWorkingProfiles(loaded, NString(""), NString(""), dialogs);
        CheckColorationProfiles(loaded, dialogs);
        CheckInkSettings(loaded, dialogs);
        CheckChannelProfiles(loaded, dialogs);

        NColorations document(0);
        for (auto it = loaded.ColorationsBegin(); it != loaded.ColorationsEnd(); ++it) {
            auto* same = new NColoration(0, nullptr);
            same->SetString("Name", NString(NameOf(**it), NString::kEncodingUTF8));
            document.AddColoration(same, false);
        }
        const size_t before = document.GetColorationCount();
        const int32_t appended = AppendLoadedColorations(
            document, loaded, "Embeded", true, [&](NColoration& copy, bool composite) {
                ApplyDocumentChannels(copy, selection, channels, "Fondo", composite, 3, std::string(), 0);
            });
        if (size_t(appended) != loaded.GetColorationCount() ||
            document.GetColorationCount() != before + size_t(appended))
            std::abort();
        std::set<std::string> names;
        for (size_t i = 0; i < document.GetColorationCount(); ++i) {
            const NColoration& coloration = *document.GetColorationAt(int32_t(i));
            if (!names.insert(Lower(NameOf(coloration))).second && i >= before)
                std::abort();
            if (i < before)
                continue;
            NString lock, password;
            coloration.GetString("LockEdit", lock);
            coloration.GetString("Password", password);
            if (lock.GetUtf8() != "N" || !password.GetUtf8().empty() ||
                !coloration.GetPath().GetStdString().empty())
                std::abort();
        }
    }
    std::filesystem::remove(path);
    return 0;
}

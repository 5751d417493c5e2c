/*
 * Asks for an image file and stores its path as a channel's texture. ChannelChangeTexture::Run
 * takes the path from the chooser, lets TexturePathToStore decide its form and then broadcasts the
 * change. TexturePathToStore and ChooseImageFile also serve the channel options dialog.
 */
#include "plugins/colorations/dialogs/ChannelChangeTexture.h"

#include "framework/host/module/GlobalDataController.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

#include <cstring>

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

} // namespace

void FillImageFileTypes(std::array<FileDialogFilter, kImageFileTypeCount>& types)
{
    static constexpr const char* kExtensions[kImageFileTypeCount - 1] = {
        "PSD", "PSB", "PDF", "EPS", "AI", "PS", "TIF", "TIFF", "JPG", "JPEG", "PNG", "PKSP"};
    types = {};
    std::strcpy(types[0].description, "*.*");
    std::strcpy(types[0].extension, "*");
    // Entry 0 is the catch-all, so extension i goes to entry i + 1: "PSD" is entry 1 and "PKSP"
    // entry 12, the last of the 13.
    for (size_t i = 0; i < std::size(kExtensions); ++i) {
        std::strcpy(types[i + 1].description, kExtensions[i]);
        std::strcpy(types[i + 1].extension, kExtensions[i]);
    }
}

int16_t ChooseImageFile(wxWindow* owner, std::string& path)
{
    std::array<FileDialogFilter, kImageFileTypeCount> types;
    FillImageFileTypes(types);
    std::string chosen;
    const int16_t result =
        RunOpenFileDialog(owner, nullptr, chosen, types.data(), kImageFileTypeCount, 1, nullptr);
    if (result != 0)
        return result;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The mark is three bytes long.
    if (chosen.rfind(kUtf8Mark, 0) == 0)
        chosen.erase(0, 3);
    path = chosen;
    return 0;
}

std::string TexturePathToStore(NColoration& coloration, const std::string& chosen, bool relative)
{
    NColorations* set = coloration.GetOwner();
    // Without a set, or with a set that has no file path, there is no folder to be relative to,
    // and the path stays as chosen.
    if (!relative || !set || set->GetFilePath().GetUtf8().empty())
        return chosen;
    NString path(chosen, NString::kEncodingUTF8);
    set->MakeRelativePath(path);
    return path.GetUtf8();
}

ChannelChangeTexture::ChannelChangeTexture(NColoration* coloration_, NColorationItem* channel_)
    : CBroadcaster(GetGlobalDataController()), coloration(coloration_), channel(channel_)
{
}

ChannelChangeTexture::~ChannelChangeTexture() = default;

int16_t ChannelChangeTexture::Run(SPPlugin*, wxWindow* parent, int32_t)
{
    std::string path;
    const int16_t result = m_chooser ? m_chooser(parent, path) : ChooseImageFile(parent, path);
    if (result != 0 || !coloration || !channel)
        return result;
    NString current;
    channel->GetTexture().GetString("Path", current);
    // The form of the old path has to be read before it is replaced. An empty old path counts as
    // not relative, so a first texture is stored as chosen.
    const bool relative = !current.GetUtf8().empty() && NPath(current).IsRelative();
    channel->GetTexture().SetString(
        "Path", NString(TexturePathToStore(*coloration, path, relative), NString::kEncodingUTF8));
    BroadcastChange();
    return 0;
}

void ChannelChangeTexture::BroadcastChange()
{
    BroadcastMessage(kChannelColorationChanged, coloration);
}

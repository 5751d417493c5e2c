#pragma once
// Choosing a channel's texture image: the image file types the open dialog offers
// (FillImageFileTypes) and the quick texture change the channel view runs without the
// channel options dialog (ChannelChangeTexture). The chosen path is only stored; the
// image is opened later through the shared-file list, never run or followed elsewhere.

#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/gui/FileDialogs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class NColoration;
class NColorationItem;
class wxWindow;
struct SPPlugin;

inline constexpr int32_t kImageFileTypeCount = 13;
inline constexpr int32_t kChannelColorationChanged = 17123;

// "*.*" (extension "*"), then PSD, PSB, PDF, EPS, AI, PS, TIF, TIFF, JPG, JPEG, PNG and
// PKSP, each its own description: only types that open as a texture. The image library's
// untrusted loaders (its own ".v" format, PPM) stay blocked, so their types are not
// offered; such a file chosen under "*.*" is refused when the texture is opened.
void FillImageFileTypes(std::array<FileDialogFilter, kImageFileTypeCount>& types);

// The open dialog over the image file types, the first selected, no title: 0 with the
// chosen path (UTF-8, without the dialog's byte-order mark), else the dialog's result.
int16_t ChooseImageFile(wxWindow* owner, std::string& path);

class ChannelChangeTexture : public CBroadcaster
{
public:
    ChannelChangeTexture(NColoration* coloration, NColorationItem* channel);
    ~ChannelChangeTexture() override;

    // The open dialog on the parent's window; a chosen file becomes the texture's "Path"
    // (relative to the colorations file's folder when the path it replaces was relative)
    // and 17123 goes out with the coloration. 0 when applied, else the dialog's result
    // (-43 cancelled). The image is not checked here.
    virtual int16_t Run(SPPlugin* plugin, wxWindow* parent, int32_t modifiers);
    virtual void BroadcastChange();

    // The open dialog, replaceable for tests.
    using Chooser = std::function<int16_t(wxWindow* owner, std::string& path)>;
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }

    NColoration* coloration;
    NColorationItem* channel;

private:
    Chooser m_chooser;
};

// A chosen path as the texture stores it: made relative to the colorations file's folder
// when relative is asked for and the coloration belongs to a set with a file path.
std::string TexturePathToStore(NColoration& coloration, const std::string& chosen, bool relative);

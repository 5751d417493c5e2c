#pragma once
// The library menu button of a view (item 70): New (a template chosen in the open dialog,
// 17200), Open (a library, colour book, swatch file or library list, 17201), Copy and
// Clone (a new ".vdb" file in the save dialog, 17203 and 17204, while the view has a
// library), Close (17205, while the view has a library that is not shared) and, with the
// web service, the refresh of the shared libraries (17206). Path parameters are UTF-8.
// The dialogs start in "Rodovarerov.DefaultFolders.Libraries" when it names a folder,
// else in the plug-in's folder; a successful dialog stores the chosen file's folder
// there, a cancelled one changes nothing and sends nothing. It follows 17218 (the
// view's library record, or null).

#include "framework/panes/PictureMenuButtonPane.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CColorLibraryViewData;
struct SPPlugin;

class ColorLibraryOpenBtnPane : public PictureMenuButtonPane
{
public:
    enum Entry : int32_t { kNew = 0, kOpen = 1, kCopy = 3, kClone = 4, kClose = 6, kRefresh = 8 };
    static constexpr int32_t kShowRecord = 17218;

    ColorLibraryOpenBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                            int32_t disabledPicture, SPPlugin* plugin);
    ~ColorLibraryOpenBtnPane() override;

    ItemPane* Clone() override;
    int32_t Init() override;
    void Broadcast(int32_t index) override;
    virtual void MenuChosen(int32_t index);
    virtual void UpdateEntries();
    void ListenToMessage(int32_t message, void* parameter) override;

    // The folder the dialogs start in.
    std::string StartFolder() const;
    // Whether the web service answered the run (its "appDescription" is known).
    static bool WebServiceConnected();
    std::vector<std::string> MenuTexts() const;
    std::vector<bool> MenuEnabled() const;

    // The file dialogs (tests answer them): save or open, the start path in and the
    // chosen path (UTF-8) out; true when one was chosen.
    using Chooser = std::function<bool(bool save, const std::string& start, std::string& path)>;
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }

private:
    void BuildMenu();
    bool Choose(bool save, int32_t entry, std::string& path);
    void Send(int32_t message, std::string path);

    CColorLibraryViewData* m_viewData = nullptr;
    SPPlugin* m_plugin;
    bool m_webService = false;
    Chooser m_chooser;
};

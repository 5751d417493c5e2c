#pragma once
// The coloration list's synchronise button: a picture menu button with "by name" (entry
// 0, string 16065) and "by colour" (entry 1, string 16066) that sends 17112 with the
// entry index. It hears the current coloration (17116, the coloration or null) and is told
// by the main window whether a colour library is open: enabled only while one is, its two
// entries only while a coloration is current.

#include "framework/panes/PictureMenuButtonPane.h"

#include <cstdint>

class NColoration;

inline constexpr int32_t kSyncWithLibraryMessage = 17112;
inline constexpr int32_t kCurrentColorationMessage = 17116;
inline constexpr int16_t kSyncByNameEntryText = 16065;
inline constexpr int16_t kSyncByColorEntryText = 16066;

class ColorationsSyncBtnPane : public PictureMenuButtonPane
{
public:
    ColorationsSyncBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                           int32_t disabledPicture);
    ~ColorationsSyncBtnPane() override;

    int32_t Init() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    void Broadcast(int32_t index) override;

    void SetLibraryOpen(bool open);
    bool IsButtonEnabled() const { return m_enabled; }
    NColoration* GetCurrentColoration() const { return m_coloration; }

private:
    void UpdateState();

    NColoration* m_coloration = nullptr;
    bool m_libraryOpen = false;
    bool m_enabled = false;
};

#pragma once
// The colour mode button of a library view: its menu shows the colour mode and bit depth
// of the library's colour fields and asks for the library's conversions, which the
// view's swatch grid carries out. It asks for confirmation first and sends the request;
// the check marks move only when the converted library comes back with 17435.
//
// Menu: 0 "RGB", 1 "CMYK", 2 "Lab", 3 "RGB+Colores especiales", 4 "CMYK+Colores
// especiales", separator, 6 "8 bits", 7 "32 bits", separator, 9 "Colores a degradados",
// 10 "Degradados a colores", separator, 12 "Asignar perfil...", 13 "Convertir en
// perfil...".
// Sent (32-bit parameters): 17951 new mode in the high half and current mode in the low
// half (equal halves: another profile in the same mode); 17953 the depth, 8 or 32; 17421
// and 17422 (no parameter) colour fields to gradients and back; 17950 the current mode.
// Modes: 0 RGB, 2 CMYK, 3 Lab, 0x4000 and 0x4002 an ink set over RGB or CMYK.

#include "framework/panes/PictureMenuButtonPane.h"

#include <cstdint>

class CVDBMarked;

inline constexpr int32_t kLibraryChangedMessage = 17435;
inline constexpr int32_t kLibraryColorsToGradients = 17421;
inline constexpr int32_t kLibraryGradientsToColors = 17422;
inline constexpr int32_t kLibraryAssignProfile = 17950;
inline constexpr int32_t kLibraryConvertProfile = 17951;
inline constexpr int32_t kLibraryChangeBitDepth = 17953;

class ColorLibrarySpaceBtnPane : public PictureMenuButtonPane
{
public:
    enum Entry : int32_t {
        kRGB = 0,
        kCMYK = 1,
        kLab = 2,
        kRGBInkset = 3,
        kCMYKInkset = 4,
        kDepth8 = 6,
        kDepth32 = 7,
        kColorsToGradients = 9,
        kGradientsToColors = 10,
        kAssign = 12,
        kConvert = 13,
    };

    ColorLibrarySpaceBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                             int32_t disabledPicture);
    ~ColorLibrarySpaceBtnPane() override;

    ItemPane* Clone() override;
    int32_t Init() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    // A menu choice.
    void Broadcast(int32_t index) override;

    // The library's state, rebuilt on every 17435.
    virtual void Update(const CVDBMarked* records);
    // The mode code of modeEntry (0 while it is not known).
    int32_t CurrentModeCode() const;

    int32_t modeEntry = -1;
    int32_t depthEntry = kDepth8;
    // 1 every colour-valued field a colour field, 2 every one a gradient field, -2 both
    // kinds, -1 none.
    int32_t fieldStructure = -1;

private:
    // Asks string `question`; true on yes.
    bool Confirm(int32_t question);
    void Check(int32_t entry, bool on);
    void EnableEntry(int32_t entry, bool on);
    void BroadcastValue(int32_t message, int32_t value);
};

#pragma once
// The change of a separation item's base colour (a click on the item's colour chip):
// with the colour picker, whose live changes (18302) reach the item at once, or, with
// Alt held and a ready spectrophotometer, by measuring a Lab colour. A cancelled or
// failed choice puts the item's colour back (its whole colour block, ramp included) and
// still announces the item (kChangedMessage), so that lists and previews redraw. Lives on the
// caller's stack for one change.

#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "plugins/kalidor/KalidorMessages.h"

#include <cstdint>

class CSeparation;
struct SPPlugin;

class ChannelChangeColor : public CBroadcaster, public CListener
{
public:
    static constexpr int32_t kChangedMessage = KalidorMessages::kSepItemColor;
    static constexpr int32_t kPickedColorMessage = 18302;
    static constexpr int32_t kAltModifier = 0x80;
    static constexpr int32_t kProfileLength = 256;

    // Runs the colour picker on an 8-bit colour of a type and profile, telling the
    // listener of every live change; 0 with the chosen colour, type and profile written
    // back, else the picker's result.
    using PickerProc = int32_t (*)(SPPlugin* plugin, uint8_t color[4], int16_t* type, char profile[256],
                                   CListener* listener);

    // The separation may be null; neither is owned.
    ChannelChangeColor(CSeparation* separation, CSeparationItem* item);
    ~ChannelChangeColor() override;

    // 0 when a new colour was set, else the picker's or instrument's non-zero result
    // (the item's colour is then back to what it was).
    virtual int32_t ChooseColor(SPPlugin* plugin, int32_t modifiers);
    virtual void BroadcastChanged();
    // Stores the colour (converted into the item's type and the separation's profile)
    // unless it is the item's own; a type outside 0..6 is refused.
    virtual void SetColor(const uint8_t color[4], int16_t type, const char* name);
    void ListenToMessage(int32_t message, void* parameter) override;

    // The picker every change runs (the plug-in's colour-picking routine); null
    // restores the built-in run of the colour picker dialog.
    static void SetPicker(PickerProc picker);
    // The built-in run: the colour picker dialog 17060 of the module.
    static int32_t RunColorPickerDialog(SPPlugin* plugin, uint8_t color[4], int16_t* type, char profile[256],
                                        CListener* listener);

protected:
    // The item's colour and type in the separation's type, and the separation's
    // profile name (empty without a separation).
    void CurrentColor(uint8_t color[4], int16_t& type, char profile[kProfileLength]) const;
    // A Lab colour measured through the spot-measuring dialog; 0 or the result of the
    // calibration or measurement.
    virtual int32_t MeasureColor(SPPlugin* plugin, uint8_t color[4]);

private:
    CSeparation* m_separation;
    CSeparationItem* m_item;
    // The whole colour block, so a cancel also keeps a ramp that was shaped.
    uint8_t m_savedBlock[CSeparationItem::kColorBlockSize] = {};
    int16_t m_savedType = 0;
};

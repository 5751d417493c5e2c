/*
 * Keeps one record per module with the brightness mode, the gray table and the display scale,
 * filled from the host when the holder count leaves zero. The colour, brightness, scale and matrix
 * functions reach it through Ready, which fills it on demand, so they work before any holder
 * exists. The resolution, the holder count and the DPI query bypass that step and ask the host
 * nothing. The two dialog helpers at the end search item ids and apply colours from the table.
 */
#include "framework/panes/GlobalsADMItem.h"

#include "framework/host/docport/InterfaceBrightness.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/geometric/display/DisplayQueries.h"
#include "libs/utilities/Boundary.h"

#include <cstring>
#include <wx/control.h>
#include <wx/dialog.h>

namespace {

// The 8-bit gray of each entry by brightness mode; entry 20 has its own colours.
constexpr uint8_t kGrays[kPanelColorCount][4] = {
    {0xFF, 0xFF, 0xFF, 0xFF}, {0xD6, 0xB8, 0x53, 0x34}, {0x7F, 0x64, 0x3A, 0x26}, {0x46, 0x3F, 0xA3, 0x92},
    {0x8B, 0x7C, 0x78, 0x5F}, {0xE8, 0xD4, 0x6A, 0x45}, {0x7F, 0x6E, 0x83, 0x70}, {0x37, 0x31, 0x29, 0x19},
    {0x64, 0x51, 0x28, 0x14}, {0xA7, 0x8C, 0x38, 0x1E}, {0x00, 0x00, 0x00, 0x00}, {0x9E, 0x7F, 0x38, 0x26},
    {0x7A, 0x59, 0x27, 0x11}, {0x00, 0x00, 0x00, 0x00}, {0x80, 0x6F, 0x61, 0x50}, {0xEE, 0xE3, 0x30, 0x21},
    {0x9E, 0x7F, 0x38, 0x26}, {0x93, 0x6C, 0x28, 0x19}, {0xC6, 0xA4, 0x46, 0x2B}, {0x91, 0x7D, 0x37, 0x1B},
    {0x00, 0x00, 0x00, 0x00}, {0x88, 0x68, 0x30, 0x16}, {0xFF, 0xF6, 0x91, 0x69}, {0xFD, 0xE7, 0x74, 0x4E},
    {0xEA, 0xBE, 0x63, 0x3E}, {0x79, 0x59, 0x27, 0x11}, {0x97, 0x7D, 0x32, 0x1E}, {0xA9, 0x8C, 0x3F, 0x26},
    {0xA1, 0x86, 0x38, 0x1E}, {0x00, 0x00, 0xFF, 0xFF},
};
constexpr uint8_t kEntry20[4][3] = {
    {0xB7, 0xCD, 0xF9}, {0xA5, 0xB6, 0xDA}, {0x59, 0x66, 0x78}, {0x4B, 0x53, 0x67}};

struct PanelGlobals
{
    int32_t holders = 0;
    int32_t mode = 0;
    _t_ADMRealMatrix matrix{1, 0, 0, 1, 0, 0};
    _t_ADMRGBColor colors[kPanelColorCount]{};
    float resolution = 0;
    double (*dpiQuery)() = nullptr;
};

PanelGlobals& Globals()
{
    // Built on first use, so a static holder in another source file can be constructed before this
    // file's own statics would be ready.
    static PanelGlobals globals;
    return globals;
}

uint16_t Channel(uint8_t v)
{
    // Widens 8 bits to 16 with the low byte full: 0x00 gives 255, 0xD6 gives 214 * 256 + 255 =
    // 55039, and 0xFF gives 65535, the largest value that fits.
    return static_cast<uint16_t>(v * 256 + 255);
}

void FillTable(PanelGlobals& g, int32_t mode)
{
    for (int32_t i = 0; i < kPanelColorCount; ++i) {
        const uint16_t gray = Channel(kGrays[i][mode]);
        g.colors[i] = _t_ADMRGBColor{gray, gray, gray};
    }
    // Must follow the loop, which has just written a gray into entry 20 as well.
    g.colors[20] =
        _t_ADMRGBColor{Channel(kEntry20[mode][0]), Channel(kEntry20[mode][1]), Channel(kEntry20[mode][2])};
    g.mode = mode;
}

int32_t ModeOfHost()
{
    char name[256] = {};
    try {
        if (PSGetInterfaceBrightness(name, sizeof name) != 0)
            return 0;
    } catch (...) { // a host that cannot be asked has no mode: 0 is the answer
        return 0;
    }
    // Ends the string inside the buffer even when the answer filled all 256 bytes, so strcmp
    // cannot run past it.
    name[sizeof name - 1] = '\0';
    // The position in this list is the mode number and the column of both colour tables, so the
    // order must match theirs.
    static const char* const kNames[] = {"kPanelBrightnessOriginal", "kPanelBrightnessLightGray",
                                         "kPanelBrightnessMediumGray", "kPanelBrightnessDarkGray"};
    for (int32_t mode = 0; mode < 4; ++mode)
        if (std::strcmp(name, kNames[mode]) == 0)
            return mode;
    return 0;
}

void InitPanelGlobals()
{
    PanelGlobals& g = Globals();
    if (g.holders != 0) {
        ++g.holders;
        return;
    }
    FillTable(g, ModeOfHost());
    const double dpi = g.dpiQuery ? g.dpiQuery() : GetScreenDPI();
    // 96 DPI is scale 1; a display of 144 DPI gives 1.5.
    const float scale = static_cast<float>(dpi / 96.0);
    g.matrix = _t_ADMRealMatrix{scale, 0, 0, scale, 0, 0};
    // Counted last: if the DPI query throws, the count stays 0 and the next caller fills the
    // record again.
    ++g.holders;
}

PanelGlobals& Ready()
{
    if (Globals().holders == 0)
        InitPanelGlobals();
    return Globals();
}

void HighestItemIDBelow(wxWindow* window, int32_t& highest)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* item = dynamic_cast<wxControl*>(child)) {
            const int32_t id = sADMItem.GetID(item);
            if (id > highest)
                highest = id;
        }
        // Goes down through every child, also those that are no controls, so items nested in plain
        // windows are found too.
        HighestItemIDBelow(child, highest);
    }
}

} // namespace

GlobalsADMItem::GlobalsADMItem()
{
    InitPanelGlobals();
}

GlobalsADMItem::GlobalsADMItem(const GlobalsADMItem&)
{
    // A copy has its own destructor, which lowers the count, so it must raise it here.
    InitPanelGlobals();
}

GlobalsADMItem::~GlobalsADMItem()
{
    if (Globals().holders > 0)
        --Globals().holders;
}

const _t_ADMRGBColor* GetPanelColor(uint32_t index)
{
    PanelGlobals& g = Ready();
    // The cast makes a negative index huge, so -1 lands on entry 0. The pointer leads into the
    // shared table, whose contents change at the next fill.
    return &g.colors[index < static_cast<uint32_t>(kPanelColorCount) ? index : 0];
}

int32_t GetPanelBrightness()
{
    return Ready().mode;
}

float GetPanelScaleX()
{
    return Ready().matrix.a;
}

float GetPanelScaleY()
{
    return Ready().matrix.d;
}

_t_ADMRealMatrix GetPanelMatrix()
{
    return Ready().matrix;
}

void SetPanelMatrix(const _t_ADMRealMatrix& matrix)
{
    // Going through Ready first matters: otherwise the first fill would come later and overwrite
    // this matrix.
    Ready().matrix = matrix;
}

float GetPanelResolution()
{
    PanelGlobals& g = Globals();
    if (g.resolution == 0)
        g.resolution = 72.0f;
    return g.resolution;
}

int32_t FindHighestItemID(wxDialog* dialog)
{
    // Every item of the dialog counts, whether or not the dialog has an item 1.
    int32_t highest = 1;
    if (dialog)
        HighestItemIDBelow(dialog, highest);
    return highest;
}

int32_t GetPanelHolderCount()
{
    return Globals().holders;
}

void SetPanelScreenDPIQuery(double (*query)())
{
    // Takes effect at the next fill; a scale already computed stays as it is.
    Globals().dpiQuery = query;
}

void ColorPanelItem(wxControl* item)
{
    // Set before the type test, so text edits get the font although they keep their colours.
    jovADMItemSuite::SetFont(item, ADMFont(2));
    const char* type = sADMItem.GetItemType(item);
    if (type && std::strcmp(type, "ADM Text Edit Type") == 0)
        return;
    sADMItem.SetItemForegroundColour(item, *GetPanelColor(29));
    sADMItem.SetItemBackgroundColour(item, *GetPanelColor(1));
}

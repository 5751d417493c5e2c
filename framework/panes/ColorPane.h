#pragma once
// A colour swatch in a dialog: the pane draws a layout colour item (FILTERCOLOR) with a
// one-pixel border in panel colour 11 into its offscreen. It takes colours from the
// colour message (18250, a ColorSpec) and, when the user clicks it, opens the host's
// colour picker on its colour; a picked colour is kept and broadcast with the colour
// message (kind 2). An owner that wants the swatch to follow another broadcaster, such
// as the colour picker's chosen colour (18302), renumbers the colour message.

#include "framework/panes/ItemADMPane.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CLayoutConversionSource;
class CLayoutFilterColorItem;
class CLayoutProofingSource;
struct ColorSpec;

constexpr int32_t kPaneColorMessage = 18250;      // param: ColorSpec
constexpr int32_t kPaneColorValueMessage = 18251; // param: starts with a 16-bit composition space

// The integer text of a pane length, as the colour items' attributes take it.
std::string PaneLengthText(int32_t value);
// "TOP=" and "LEFT=" 0, "WIDTH=" and "HEIGHT=" the size of the pane's local rectangle.
void SetColorItemGeometry(CLayoutFilterColorItem& item, const _t_ADMRect& local);
// A ColorSpec as four float components (kinds below 4 and depth 8 as bytes, depth 16 as
// 16-bit values, depth 32 as floats), handed to the colour item as it is; false without
// data.
bool TakeColorSpec(CLayoutFilterColorItem& item, const ColorSpec& spec);
// The ink part of a ColorSpec: with kind 5 or more and its ink levels on, the item shows
// inks, takes the ink levels and the ink table and writes its composition compact and in
// percent; otherwise its ink levels are switched off.
void TakeColorSpecInks(CLayoutFilterColorItem& item, const ColorSpec& spec);
// The swatch look of a colour item: named "Color", a one-pixel border in panel colour 11,
// the panel scale and the item's local geometry.
void InitColorItemLook(CLayoutFilterColorItem& item, const _t_ADMRect& local);
// The colour item erased and drawn into the offscreen at the local size and 72 pixels
// per inch, shown at the drawer's origin.
void DrawColorItemOffscreen(ItemADMOffscreen& offscreen, CLayoutFilterColorItem& item,
                            const _t_ADMRect& local, NDrawer* drawer);
// Opens the host's colour picker on the item's colour as four bytes in its space, with
// the item's dialog disabled meanwhile; a picked colour replaces it without a profile
// name. False, the colour unchanged, when the picker is cancelled or fails.
bool PickItemColor(wxControl* dialogItem, CLayoutFilterColorItem& item);

class ColorPane : public ItemADMPane
{
public:
    ColorPane(wxControl* item, void* userData);
    ~ColorPane() override;

    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    void Notify(jovADMNotifier* notifier) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    void SizeTo(int32_t width, int32_t height) override;
    ItemPane* Clone() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    // Sends the colour message with the colour (kind 2), listening off.
    virtual void Broadcast();
    // "TOP=" and "LEFT=" 0, "WIDTH=" and "HEIGHT=" the item's local size.
    virtual void UpdateGeometry();
    virtual void CopyValues(ColorPane* other);
    virtual void SetColor8(const uint8_t color[4], int16_t space, const char* name,
                           const CLayoutConversionSource* conversion, const CLayoutProofingSource* proofing);
    // The colour as bytes, its space and its profile name (capacity bytes with the zero).
    virtual void GetColor8(uint8_t color[4], int16_t& space, char* name, size_t capacity);
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

    CLayoutFilterColorItem* GetColorItem() const { return m_colorItem.get(); }
    int32_t GetColorMessage() const { return m_colorMessage; }

protected:
    // The colour the pane shows, read for a picker.
    struct ShownColor
    {
        uint8_t bytes[4] = {};
        int16_t space = 0;
        char name[257] = {};
    };
    ShownColor ReadShownColor();
    // A pane of the class over a clone of this item, with this pane's numbers.
    template <class Pane> ItemPane* CloneAs()
    {
        auto* pane = new Pane(CloneADMItem(), nullptr);
        pane->CopyValues(this);
        return pane;
    }

    bool m_needsInit = true;
    std::unique_ptr<CLayoutFilterColorItem> m_colorItem;
    int32_t m_moveMessage = kPaneMoveBy;
    int32_t m_resizeMessage = kPaneResizeBy;
    int32_t m_colorMessage = kPaneColorMessage;
};

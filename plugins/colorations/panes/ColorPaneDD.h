#pragma once
// A colour swatch that exchanges its colour with the rest of the plug-in: it shows the
// colour of a colour message (18250 unless replaced) through a layout colour chip, can be
// dragged out as a colour with its profile name, takes colours, gradients and their ink
// data dropped on it, can open the host's colour picker on a click, and broadcasts every
// new colour it takes from a drop or the picker (kind 5, 32-bit floats).

#include "framework/panes/DragAndDropADMPane.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NInkLevels.h"
#include "plugins/colorations/panes/ColorDrop.h"

#include <cstdint>
#include <memory>

class CDataContainer;
class CLayoutFilterColorItem;

constexpr int32_t kColorPaneDDMessage = 18250;

class ColorPaneDD : public DragAndDropADMPane
{
public:
    ColorPaneDD(wxControl* item, void* userData);
    ~ColorPaneDD() override;

    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;

    // The drag and drop of the swatch; the toolkit's item hooks call them.
    virtual int16_t GetDragData(CDataContainer* data);
    virtual bool CanAcceptDrop(DragAndDropADMPane* source, CDataContainer* data);
    virtual int16_t ReceiveDropData(DragAndDropADMPane* source, CDataContainer* data, int32_t modifiers);
    int16_t AddItemData(CDataContainer* item, int32_t modifiers, int32_t point, void* record, int32_t value1,
                        int32_t value2) override;
    bool CanAcceptItem(DragAndDropADMPane* source, CDataContainer* item, int32_t modifiers,
                       int32_t point) override;
    int16_t ReceiveItem(DragAndDropADMPane* source, CDataContainer* item, int32_t modifiers,
                        int32_t point) override;

    virtual void BroadcastColor();
    virtual void UpdateGeometry();
    virtual void CopySettings(ColorPaneDD* other);
    virtual void SetColor(const float components[4], int16_t space, const char* profileName);
    // Four floats, the profile name into size bytes; returns the space.
    virtual int16_t GetColor(float components[4], int16_t& space, char* profileName, size_t size);
    virtual bool HasInkLevels();
    // Null switches the ink levels off; a table switches them on and is kept.
    virtual void SetInkLevels(const InkLevelTable* table);
    virtual void StoreInkLevels(const InkLevelTable& table);
    // Null is ignored.
    virtual void SetInkTable(const InkSchemeTable* table);
    virtual void GetInkTable(InkSchemeTable& table);
    virtual void SetPickerEnabled(bool enabled) { m_pickerEnabled = enabled ? 1 : 0; }
    virtual bool IsPickerEnabled() { return m_pickerEnabled != 0; }
    virtual void ReplaceMessage(int32_t oldMessage, int32_t newMessage);

    // A new swatch on a copy of the item with this one's message.
    ItemPane* Clone() override;
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    void SizeTo(int32_t width, int32_t height) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    CLayoutFilterColorItem* GetColorChip() const { return m_colorChip.get(); }
    int32_t GetColorMessage() const { return m_colorMessage; }
    // A picker opened by a swatch of this kind is running.
    static bool IsPickerRunning();

private:
    uint8_t m_needsInit = 1;
    uint8_t m_pickerEnabled = 1;
    std::unique_ptr<CLayoutFilterColorItem> m_colorChip;
    int32_t m_colorMessage = kColorPaneDDMessage;
};

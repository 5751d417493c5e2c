#pragma once
// The search bar's colour swatch: the colour criterion of the search, shown while the
// chosen field is a colour or gradient field. It takes a colour dropped on it (the
// swatch's own drag refused), from the colour picker on a click, or measured with the
// spectrophotometer on an Alt-click, and reports each new colour as Lab with 17428 (null
// when the criterion was cleared). Beside the colour it shows the colour difference to
// the first selected swatch of the current library ("dE 2.35 ", by the plug-in's
// formula), white on dark colours and black on light ones.
//
// Heard: 17412 the chosen field, 17415/17416 a record set, 17417/17418 a list of record
// sets (the first is the current library), 17419 report the colour again, 17424/17425
// clear it, 17431 the grid's selection changed.

#include "framework/panes/DragAndDropADMPane.h"
#include "plugins/colorations/library/VDBFields.h"

#include <cstdint>
#include <functional>
#include <string>

class CVDBMarked;

class ColorLibraryFindColorBtnPane : public DragAndDropADMPane
{
public:
    static constexpr int32_t kColorChanged = 17428;
    static constexpr int32_t kSelectionChanged = 17431;

    ColorLibraryFindColorBtnPane(wxControl* item, void* userData);
    ~ColorLibraryFindColorBtnPane() override;

    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    virtual int16_t GetDragData(CDataContainer* data);
    virtual bool CanAcceptDrop(DragAndDropADMPane* source, CDataContainer* data);
    virtual int16_t ReceiveDropData(DragAndDropADMPane* source, CDataContainer* data, int32_t modifiers);
    virtual void ColorChanged();
    virtual bool IsSearchEnabled() const { return m_colorSearchEnabled != 0; }
    virtual void ClearColor();
    virtual void SetColor(const float components[4], int16_t space, const char* profileName);
    virtual int16_t GetColor(float components[4], int16_t& space, std::string& profileName) const;
    virtual void SetField(const char* name);
    void ListenToMessage(int32_t message, void* parameter) override;
    int16_t AddItemData(CDataContainer* item, int32_t modifiers, int32_t point, void* record, int32_t value1,
                        int32_t value2) override;
    bool CanAcceptItem(DragAndDropADMPane* source, CDataContainer* item, int32_t modifiers,
                       int32_t point) override;
    int16_t ReceiveItem(DragAndDropADMPane* source, CDataContainer* item, int32_t modifiers,
                        int32_t point) override;

    // The distance label to the current library's first selected swatch.
    void UpdateDistance();
    // The initial components of a space: RGB 1, 1, 1, 0; CMYK 1, 1, 1, 1; Lab 100, 0, 0,
    // 0; Gray 1, 0, 0, 0; HSB and HSL 0, 0, 1, 0; XYZ zeros; other codes unchanged.
    static void InitComponents(float components[4], int16_t space);

    bool HasColor() const { return m_colorSet != nullptr; }
    bool HasDistance() const { return m_hasDistance != 0; }
    const std::string& DistanceLabel() const { return m_distanceLabel; }
    // Whether the label is drawn in white (a dark search colour) rather than black.
    bool LabelIsWhite() const { return m_grayColor[0] <= 0.5f; }

    // The picker (measure false) or the spot measurement (measure true) on a click: true
    // with the new colour and its space. The plug-in's dialogs unless replaced.
    using ColorRequest = std::function<bool(bool measure, float components[4], int16_t& space)>;
    void SetColorRequest(ColorRequest request) { m_request = std::move(request); }

private:
    void TakeTable(const CVDBMarked* records);
    bool RequestColor(bool measure, float components[4], int16_t& space);

    const CVDBMarked* m_recordSet = nullptr;
    VDBTableRef m_table;
    float m_color[4] = {50.0f, 0.0f, 0.0f, 0.0f};
    float m_grayColor[4] = {0.5f, 0.0f, 0.0f, 0.0f};
    float* m_colorSet = nullptr;
    uint8_t m_colorSearchEnabled = 0;
    uint8_t m_hasDistance = 0;
    std::string m_distanceLabel;
    std::string m_fieldName;
    ColorRequest m_request;
};

#pragma once
// A node of a layout tree: geometry in template units (points, 1/72 inch) at a
// scale, with -1 meaning automatic; flow placement inside a container; a data
// index that linked elements follow; and the attribute keys the element takes
// from its markup tag. Keys are found as substrings of the tag text and applied in
// key-list order (base class first), whatever their order in the text.

#include "framework/layout/LayoutKinds.h"
#include "libs/geometric/CScaledDouble.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CMemoryController;
class NDrawer;

// The arguments of a render pass into a destination image, handed down the tree
// unchanged; the colour items that write pixels read them.
struct LayoutRenderPass
{
    int32_t cell[4] = {0, 0, 0, 0}; // top, left, bottom, right
    const void* destination = nullptr;
    int32_t mode = 0;
    int32_t extra = 0;
    double scale = 1.0;
    const char* profileName = nullptr;
    const void* values[3] = {nullptr, nullptr, nullptr};
};

class CLayoutElement
{
public:
    CLayoutElement(CMemoryController* controller, CLayoutElement* parent);
    CLayoutElement(const CLayoutElement&) = delete;
    virtual ~CLayoutElement();

    virtual uint32_t GetKind() const = 0;
    CLayoutElement* GetParent() const { return m_parent; }
    // The element at the top of this one's parents (itself without a parent).
    CLayoutElement* GetRoot();
    // At a template's root: the elements the instances of all its REPEATs hold.
    int64_t GetRepeatElements() const { return m_repeatElements; }
    void SetRepeatElements(int64_t count) { m_repeatElements = count; }
    void SetParent(CLayoutElement* parent) { m_parent = parent; }
    CLayoutElement& operator=(const CLayoutElement& other);
    virtual CLayoutElement* Clone(CLayoutElement* parent) const = 0;
    virtual void Draw(NDrawer* drawer, double scale) = 0;
    virtual void DrawOnColor(NDrawer* drawer, uint32_t packedColor, double scale);
    // 0 in the base: only the colour items write pixels.
    virtual int16_t RenderToOutput(const LayoutRenderPass& pass);

    int32_t GetAttributeKeyCount() const;
    // Copies the key (zero-terminated, at most size - 1 bytes); false out of range.
    bool GetAttributeKey(int32_t index, char* buffer, size_t size) const;
    // The key must equal one of the element's keys; the value is UTF-8 text.
    // True when the key was handled.
    virtual bool SetAttribute(const std::string& key, const char* value, int32_t length,
                              const char* baseFolder);
    // Applies the element's keys found in the tag text; 0.
    virtual int16_t Parse(char* text, int32_t length, const char* baseFolder);
    virtual void Reset();

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetVisible(bool visible) { m_visible = visible; }
    void Hide() { m_visible = false; }
    bool IsVisible() const { return m_visible; }
    // The root's resolution (72 unless set on the root).
    double GetResolution() const;
    void SetResolution(double resolution) { m_resolution = resolution; }

    virtual double GetTop(double scale) const;
    virtual void SetTop(double value, double scale);
    virtual double GetLeft(double scale) const;
    virtual void SetLeft(double value, double scale);
    virtual double GetWidth(double scale) const;
    virtual void SetWidth(double value, double scale);
    virtual double GetHeight(double scale) const;
    virtual void SetHeight(double value, double scale);
    int32_t GetTopPixels(double resolution, double scale) const;
    void SetTopPixels(double resolution, int32_t pixels, double scale);
    int32_t GetLeftPixels(double resolution, double scale) const;
    void SetLeftPixels(double resolution, int32_t pixels, double scale);
    // The difference of the two rounded edges, so adjacent elements share an edge.
    int32_t GetWidthPixels(double resolution, double scale, double extra) const;
    void SetWidthPixels(double resolution, int32_t pixels, double scale);
    int32_t GetHeightPixels(double resolution, double scale, double extra) const;
    void SetHeightPixels(double resolution, int32_t pixels, double scale);
    bool IsTopAuto() const { return m_top.GetRaw() == -1; }
    bool IsLeftAuto() const { return m_left.GetRaw() == -1; }
    bool IsWidthAuto() const { return m_width.GetRaw() == -1; }
    bool IsHeightAuto() const { return m_height.GetRaw() == -1; }

    double GetScale() const { return m_scale; }
    virtual void SetScale(double scale);
    virtual void ApplyScaleToGeometry(double factor);

    int32_t GetDataIndex() const { return m_dataIndex; }
    void SetDataIndex(int32_t index);
    void AddLinkedElement(CLayoutElement* element);
    const std::vector<CLayoutElement*>& GetLinkedElements() const { return m_linked; }
    void BeginIndexUpdate() { m_updatingIndex = true; }
    void EndIndexUpdate() { m_updatingIndex = false; }
    bool IsUpdatingIndex() const { return m_updatingIndex; }

    void CopyFrom(const CLayoutElement& other, bool copyIndex);
    // A container's flow: the place of the next child placed automatically along one
    // axis (vertical: TOP, else LEFT), after which the flow moves on by extent. False
    // for an element without a flow (the base), so a child of one is placed at 0.
    virtual bool TakeFlowPlace(bool vertical, double extent, double scale, double& place);
    // A section of a layout root by kind (header, rules, body); null for any other
    // element, so a section reads its neighbours without knowing the root's class.
    virtual const CLayoutElement* GetSection(uint32_t kind) const;
    // The position of an element with automatic TOP (LEFT) in its container's flow;
    // the container's flow moves on by the element's height (width).
    double PlaceTop(double scale);
    double PlaceLeft(double scale);
    int32_t PlaceTopPixels(double resolution, double scale);
    int32_t PlaceLeftPixels(double resolution, double scale);

    CMemoryController* GetController() const { return m_controller; }

protected:
    void AddKeys(std::initializer_list<const char*> keys);
    // The element's own values of the reset table.
    void ResetElement();

    CMemoryController* m_controller;
    CLayoutElement* m_parent;
    double m_resolution = 72.0;
    double m_scale = 1.0;
    // The attribute keys of the element's class, shared by every element of the class
    // (a template may hold tens of thousands of elements).
    const std::vector<std::string>* m_keys;
    int64_t m_repeatElements = 0;
    bool m_enabled = true;
    bool m_visible = true;
    CScaledDouble m_top;
    CScaledDouble m_left;
    CScaledDouble m_width;
    CScaledDouble m_height;
    CScaledDouble m_flowTop;
    CScaledDouble m_flowLeft;
    int32_t m_dataIndex = -1;
    std::vector<CLayoutElement*> m_linked; // not owned
    bool m_updatingIndex = false;
};

// Points (template units) to pixels at a resolution, rounded half away from zero,
// and back.
int32_t LayoutPointsToPixels(double points, double resolution);
double LayoutPixelsToPoints(double pixels, double resolution);

// A number or integer read from attribute bytes ('.' decimal point, ',' thousands
// separator; 0 when it is not a number).
double LayoutValueToDouble(const char* value, int32_t length);
int32_t LayoutValueToInt(const char* value, int32_t length);

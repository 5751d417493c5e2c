#pragma once
// A layout element that owns other elements: it takes its child tags from its
// markup (children first, blanked, then its own keys), draws and places its
// children, and gives views and data sources access to them by position, name
// and value.

#include "framework/layout/CLayoutElement.h"
#include "framework/layout/LayoutRecords.h"

#include <array>
#include <memory>

class CDataContainer;
class NPath;

// A length byte followed by at most 15 bytes.
using LayoutCharSet = std::array<uint8_t, 16>;

// Containers nest at most this deep; deeper child tags are skipped (-50).
constexpr int32_t kLayoutMaxNesting = 64;

class CLayoutContainer : public CLayoutElement
{
public:
    CLayoutContainer(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutContainer() override;

    uint32_t GetKind() const override { return kLayoutKindContainer; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutContainer& operator=(const CLayoutContainer& other);
    void Draw(NDrawer* drawer, double scale) override;
    int16_t RenderToOutput(const LayoutRenderPass& pass) override;
    int16_t Parse(char* text, int32_t length, const char* baseFolder) override;
    void Reset() override;
    double GetWidth(double scale) const override;
    double GetHeight(double scale) const override;
    void SetScale(double scale) override;
    void ApplyScaleToGeometry(double factor) override;

    double GetFlowTop(double scale) const { return m_flowVertical.GetScaled(scale); }
    void SetFlowTop(double value, double scale) { m_flowVertical.SetScaled(value, scale); }
    double GetFlowLeft(double scale) const { return m_flowHorizontal.GetScaled(scale); }
    void SetFlowLeft(double value, double scale) { m_flowHorizontal.SetScaled(value, scale); }
    bool TakeFlowPlace(bool vertical, double extent, double scale, double& place) override;

    int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }
    CLayoutElement* GetChild(int32_t index) const;
    // Takes the element (made with this container as its parent) into the children.
    void AddChild(CLayoutElement* element);
    // The first child whose rectangle (template units, scale 1) holds the point
    // (v, h), right and bottom edges excluded; its info is filled. -1 for none.
    int32_t FindChildAt(int16_t v, int16_t h, LayoutChildInfo& info) const;
    // Nothing for an index without a child. point_h is the column point of a
    // gradient child, or null.
    void GetChildInfo(int32_t index, LayoutChildInfo& info, const int16_t* pointH) const;
    // The first field, colour or gradient child whose data name equals the name
    // without regard to case; -1 for none.
    int32_t FindChildByName(const char* name, LayoutChildInfo& info, const int16_t* pointH) const;
    void SetChildValue(int32_t index, const LayoutChildValue& value);
    void GetChildValue(int32_t index, LayoutChildValue& value) const;
    void DeleteChildren();

    // The sets in force: the parent container's while the inherit flag is set
    // (a BODY's parent is the layout root, so inheriting stops at the sections).
    LayoutCharSet GetBeginChars() const { return CharsInForce(&CLayoutContainer::m_beginChars); }
    LayoutCharSet GetEndChars() const { return CharsInForce(&CLayoutContainer::m_endChars); }
    LayoutCharSet GetSeparatorChars() const { return CharsInForce(&CLayoutContainer::m_separatorChars); }
    // A length byte above 15 keeps 15 characters; each setter clears the inherit flag.
    void SetBeginChars(const LayoutCharSet& chars) { SetOwnChars(&CLayoutContainer::m_beginChars, chars); }
    void SetEndChars(const LayoutCharSet& chars) { SetOwnChars(&CLayoutContainer::m_endChars, chars); }
    void SetSeparatorChars(const LayoutCharSet& chars)
    {
        SetOwnChars(&CLayoutContainer::m_separatorChars, chars);
    }

    // Text export: each TEXT and FIELD child's text filled to its MAXLENGTH, as
    // UTF-8, between the begin and end characters and followed by the separator
    // characters; a REPEAT child adds its instances' texts at its place. -1 when the
    // text would pass 2^31 - 1 bytes.
    int32_t GetTextLength() const;
    // Writes exactly GetTextLength bytes (no terminating zero); -50 and nothing
    // written when size is smaller or the text is too long. 0, or the last REPEAT
    // child's code.
    int16_t ExportText(uint8_t* buffer, int32_t size) const;
    // Reads the values back in child order from length bytes, never beyond them.
    // 0, or -50 when a value, a REPEAT instance's too, was not UTF-8 (that child
    // keeps its text).
    int16_t ImportText(const uint8_t* text, int32_t length);

    int16_t PutChildToContainer(int32_t index, CDataContainer* data, int32_t flags);
    bool CanChildTakeFromContainer(int32_t index, CDataContainer* data, int32_t flags, int32_t value);
    int16_t ChildTakeFromContainer(int32_t index, CDataContainer* data, int32_t flags, int32_t value,
                                   int32_t itemNumber);
    // The entry a view shows at position n: n itself here (BODY maps through ORDER).
    virtual int32_t MapIndex(int32_t entry) const;

    void CopyContainer(const CLayoutContainer& other);
    // 1 for a container without container ancestors.
    int32_t GetNestingDepth() const;

protected:
    void ResetContainer();
    // Creates the elements of the child tags into the list and blanks the tags;
    // the first child's parse error. tooDeep: the nesting limit skipped them.
    int16_t ParseChildTags(char* text, int32_t length, const char* baseFolder,
                           std::vector<std::unique_ptr<CLayoutElement>>& into, bool& tooDeep);
    int16_t ImportTextAt(const uint8_t* text, int32_t length, int32_t& position);
    // The length of the text export counted from the MAXLENGTHs, in 64 bits.
    int64_t GetTextLengthBound() const;
    LayoutCharSet CharsInForce(LayoutCharSet CLayoutContainer::*set) const;
    void SetOwnChars(LayoutCharSet CLayoutContainer::*set, const LayoutCharSet& chars);

    std::vector<std::unique_ptr<CLayoutElement>> m_children;
    bool m_inheritChars = true;
    LayoutCharSet m_beginChars{};
    LayoutCharSet m_endChars{};
    LayoutCharSet m_separatorChars{};
    CScaledDouble m_flowVertical;
    CScaledDouble m_flowHorizontal;
};

// The element a child tag's text makes (the first of its keywords REPEAT, ITEM, TEXT,
// FIELD, FILTERRECT, FILTERCOLOR, GRADIENT, IMAGE that occurs in it), not yet parsed,
// with the container as its parent; null for a tag of no element. Pictures named by
// relative paths are found under the folder. Defined in LayoutChildFactory.cpp, which
// knows every element class: the container's own file knows none of them.
std::unique_ptr<CLayoutElement> MakeLayoutChild(CMemoryController* controller, CLayoutContainer* parent,
                                                const char* tagText, int tagLength, const NPath& folder);

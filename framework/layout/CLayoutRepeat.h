#pragma once
// REPEAT: a container whose children are copies of the template children written
// inside its tag, one copy per entry of some list, each shifted by one cell (side
// by side or stacked) and with its data names numbered ("Ink0_Name", "Ink1_Name",
// ...) so that a data source fills copy i from entry i. The templates are held
// apart and never drawn or reached through the container operations.

#include "framework/layout/CLayoutContainer.h"

// Elements a REPEAT's instances hold at most (every element of a nested REPEAT's
// instances counted); larger counts are cut to what fits, so neither a template nor
// a data count can exhaust memory. The bound is the template's, shared by all its
// REPEATs (many REPEATs would otherwise multiply it): a count is cut to what the
// others leave, and a REPEAT that asks for instances when nothing is left refuses
// the template (-50).
constexpr int32_t kLayoutMaxRepeatElements = 65536;

// The element and, for a container, everything below it.
int64_t CountLayoutElements(const CLayoutElement& element);

class CLayoutRepeat : public CLayoutContainer
{
public:
    static constexpr uint8_t kHorizontal = 1;
    static constexpr uint8_t kVertical = 2;

    CLayoutRepeat(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutRepeat() override;

    uint32_t GetKind() const override { return kLayoutKindRepeat; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutRepeat& operator=(const CLayoutRepeat& other);
    // The container parse, the child tags becoming the templates.
    int16_t Parse(char* text, int32_t length, const char* baseFolder) override;
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;

    void DeleteTemplates();
    int32_t GetTemplateCount() const { return static_cast<int32_t>(m_templates.size()); }
    CLayoutElement* GetTemplate(int32_t index) const;
    // The size of one cell: WIDTH (HEIGHT) when set, else the farthest template edge.
    double GetCellWidth(double scale) const;
    double GetCellHeight(double scale) const;
    // With the mark (EF BB BF) in front; the setter takes it or not.
    std::string GetName() const;
    const std::string& GetNameUTF8() const { return m_name; }
    void SetName(const char* name);
    uint8_t GetArrangement() const { return m_arrangement; }
    void SetArrangement(uint8_t arrangement) { m_arrangement = arrangement; }
    int32_t GetCount() const;
    // Rebuilds the instances when n differs from the count (values written into
    // them are lost); at most kLayoutMaxRepeatElements elements. -108 when memory
    // runs out, -50 when the template's other REPEATs leave no room for one
    // instance (no instances then), else 0.
    int16_t SetCount(int32_t n);
    void CopyRepeat(const CLayoutRepeat& other);

private:
    void ResetRepeat();

    std::vector<std::unique_ptr<CLayoutElement>> m_templates;
    std::string m_name;
    uint8_t m_arrangement = kVertical;
    int64_t m_charged = 0;     // the instances' elements counted at the template's root
    bool m_overBudget = false; // a COUNT of the parse went past the template's bound
};

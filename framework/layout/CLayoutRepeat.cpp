/*
 * Expands a set of template elements into numbered, shifted copies and keeps their total within a
 * bound shared through the layout's root. Parse collects the child tags as templates and then
 * reads the tag's own attributes, where COUNT leads to SetCount. SetCount charges the elements to
 * the root and rebuilds the children from clones. Name, arrangement and cell size are fixed into
 * the copies at that moment, so changing them later has no effect on existing copies until a
 * different count is set.
 */
#include "framework/layout/CLayoutRepeat.h"

#include "framework/layout/CLayoutFieldItem.h"
#include "libs/utilities/NString.h"

#include <algorithm>
#include <new>
#include <strings.h>

// Walks children, not templates: a nested REPEAT holding 3 copies of 2 plain fields counts as 1 +
// 6 = 7.
int64_t CountLayoutElements(const CLayoutElement& element)
{
    int64_t count = 1;
    if (IsContainerKind(element.GetKind())) {
        const auto& container = static_cast<const CLayoutContainer&>(element);
        for (int32_t i = 0; i < container.GetChildCount(); ++i)
            count += CountLayoutElements(*container.GetChild(i));
    }
    return count;
}

CLayoutRepeat::CLayoutRepeat(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutContainer(controller, parent)
{
    ResetRepeat();
    AddKeys({"NAME=", "COUNT=", "ARRANGE="});
}

CLayoutRepeat::~CLayoutRepeat() = default;

CLayoutElement* CLayoutRepeat::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutRepeat(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutRepeat& CLayoutRepeat::operator=(const CLayoutRepeat& other)
{
    if (&other != this)
        CopyRepeat(other);
    return *this;
}

void CLayoutRepeat::CopyRepeat(const CLayoutRepeat& other)
{
    CopyContainer(other);
    m_name = other.m_name;
    m_arrangement = other.m_arrangement;
    // Clones are made with this REPEAT as parent, so the two objects share no templates.
    DeleteTemplates();
    for (const auto& t : other.m_templates)
        m_templates.emplace_back(t->Clone(this));
}

void CLayoutRepeat::ResetRepeat()
{
    m_templates.clear();
    m_name.clear();
    m_arrangement = kVertical;
}

void CLayoutRepeat::Reset()
{
    CLayoutContainer::Reset();
    ResetRepeat();
}

int16_t CLayoutRepeat::Parse(char* text, int32_t length, const char* baseFolder)
{
    bool tooDeep = false;
    // The templates have to exist before the attributes are read, because a COUNT applied without
    // templates produces no copies.
    const int16_t children = ParseChildTags(text, length, baseFolder, m_templates, tooDeep);
    if (children != 0)
        return children;
    // Cleared before the attributes are parsed, since SetAttribute reports a refused COUNT through
    // this flag and not through its return value.
    m_overBudget = false;
    const int16_t own = CLayoutElement::Parse(text, length, baseFolder);
    return tooDeep || m_overBudget ? -50 : own;
}

bool CLayoutRepeat::SetAttribute(const std::string& key, const char* value, int32_t length,
                                 const char* baseFolder)
{
    if (key == "NAME=") {
        SetName(AddBOM(std::string(value, static_cast<size_t>(length)), NString::kEncodingUTF8).c_str());
    } else if (key == "COUNT=") {
        m_overBudget = SetCount(LayoutValueToInt(value, length)) == -50;
    } else if (key == "ARRANGE=") {
        // Any text other than H or V, in either case, keeps the current arrangement.
        const std::string v(value, static_cast<size_t>(length));
        if (strcasecmp(v.c_str(), "H") == 0)
            SetArrangement(kHorizontal);
        else if (strcasecmp(v.c_str(), "V") == 0)
            SetArrangement(kVertical);
    } else {
        return CLayoutElement::SetAttribute(key, value, length, baseFolder);
    }
    return true;
}

void CLayoutRepeat::DeleteTemplates()
{
    m_templates.clear();
}

CLayoutElement* CLayoutRepeat::GetTemplate(int32_t index) const
{
    return index >= 0 && index < GetTemplateCount() ? m_templates[static_cast<size_t>(index)].get() : nullptr;
}

double CLayoutRepeat::GetCellWidth(double scale) const
{
    if (!IsWidthAuto())
        return CLayoutElement::GetWidth(scale);
    // Measured from 0, so the space before a template is part of the cell: templates at left 10,
    // width 50 and left 70, width 20 give max(60, 90) = 90.
    double m = 0;
    for (const auto& t : m_templates)
        m = std::max(m, t->GetLeft(scale) + t->GetWidth(scale));
    return m;
}

double CLayoutRepeat::GetCellHeight(double scale) const
{
    if (!IsHeightAuto())
        return CLayoutElement::GetHeight(scale);
    double m = 0;
    for (const auto& t : m_templates)
        m = std::max(m, t->GetTop(scale) + t->GetHeight(scale));
    return m;
}

std::string CLayoutRepeat::GetName() const
{
    return AddBOM(m_name, NString::kEncodingUTF8);
}

void CLayoutRepeat::SetName(const char* name)
{
    m_name = LayoutTextFromMarked(name);
}

int32_t CLayoutRepeat::GetCount() const
{
    // Derived from the children and not stored: 6 children from 2 templates are 3 copies. The
    // empty test also avoids a division by zero.
    return m_templates.empty() ? 0 : GetChildCount() / GetTemplateCount();
}

int16_t CLayoutRepeat::SetCount(int32_t n)
{
    const int32_t t = GetTemplateCount();
    if (t == 0) {
        DeleteChildren();
        return 0;
    }
    // Nested REPEATs bring their own instances along, so the bound counts every
    // element one instance adds.
    int64_t perInstance = 0;
    for (const auto& templ : m_templates)
        perInstance += CountLayoutElements(*templ);
    // One bound for the whole template: the instances of every REPEAT are counted at
    // its root (this REPEAT's own once), and a count is cut to what is left of it. A
    // REPEAT that asks for instances when nothing is left refuses the template.
    CLayoutElement* root = GetRoot();
    // This REPEAT's earlier charge is taken out first, so setting a count again does not charge it
    // twice.
    const int64_t others = std::max<int64_t>(root->GetRepeatElements() - m_charged, 0);
    // With 65000 elements charged by others and 3 per instance, 536 are left and 178 instances
    // fit; a count of 200 is cut to 178 and charges 534. Each template counts at least itself, so
    // perInstance is not 0 here.
    const int64_t fits = std::max<int64_t>(kLayoutMaxRepeatElements - others, 0) / perInstance;
    if (n > 0 && fits == 0) {
        DeleteChildren();
        m_charged = 0;
        root->SetRepeatElements(others);
        return -50;
    }
    n = static_cast<int32_t>(std::clamp<int64_t>(n, 0, fits));
    const int64_t wanted = n * perInstance;
    m_charged = wanted;
    root->SetRepeatElements(others + wanted);
    // Comes after the charge, so the root's total is brought up to date even when the copies stay
    // as they are.
    if (n == GetChildCount() / t)
        return 0;
    // One axis moves and the other stays at 0. With a cell width of 90, a template at left 5 lands
    // at 185 in copy 2.
    const double dx = m_arrangement == kHorizontal ? GetCellWidth(1) : 0;
    const double dy = m_arrangement == kVertical ? GetCellHeight(1) : 0;
    DeleteChildren();
    try {
        m_children.reserve(static_cast<size_t>(n) * static_cast<size_t>(t));
        for (int32_t i = 0; i < n; ++i) {
            for (const auto& templ : m_templates) {
                std::unique_ptr<CLayoutElement> clone(templ->Clone(this));
                clone->SetLeft(templ->GetLeft(1) + i * dx, 1);
                clone->SetTop(templ->GetTop(1) + i * dy, 1);
                const uint32_t kind = clone->GetKind();
                // The casts below are unchecked, so a kind added to this test must derive from
                // CLayoutFieldItem.
                if (kind == kLayoutKindField || kind == kLayoutKindFilterColor ||
                    kind == kLayoutKindGradient) {
                    auto& field = static_cast<CLayoutFieldItem&>(*clone);
                    const auto& source = static_cast<const CLayoutFieldItem&>(*templ);
                    // Names count from 0 and captions from 1: copy 0 of a caption "Colour" reads
                    // "Colour 1".
                    const std::string number = std::to_string(i);
                    field.SetName(
                        AddBOM(m_name + number + "_" + source.GetNameUTF8(), NString::kEncodingUTF8).c_str());
                    field.SetCaption(
                        AddBOM(source.GetCaptionUTF8() + " " + std::to_string(i + 1), NString::kEncodingUTF8)
                            .c_str());
                }
                m_children.push_back(std::move(clone));
            }
        }
    } catch (const std::bad_alloc&) {
        // A partial set is not kept: the copies go and the root returns to the charge of the
        // others.
        DeleteChildren();
        root->SetRepeatElements(others);
        m_charged = 0;
        return -108;
    }
    return 0;
}

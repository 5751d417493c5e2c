/*
 * Backs a model record with two XML documents, one holding the element as read and one holding
 * default attributes. Lookups try the record first and then the defaults, while setters change the
 * record alone. Writing merges the two in the same order of preference, so a value read through a
 * getter agrees with the one written out. The child helpers let derived records split sub-elements
 * off, drop them from the record and append regenerated ones on output.
 */
#include "support/drapescope/NVirtualBaseXML.h"
#include "libs/utilities/Boundary.h"

#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NString.h"

#include <Poco/DOM/Element.h>
#include <Poco/DOM/Node.h>
#include <Poco/DOM/Text.h>

namespace {

// Only A to Z are folded, independent of the locale, so "GroupID" matches "groupid" while the
// bytes of other UTF-8 characters must be equal.
bool SameNameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool NVirtualBaseXML::HasDocument(const NXML& container)
{
    std::string root;
    return container.GetRootName(&root) && !root.empty();
}

NVirtualBaseXML::NVirtualBaseXML() = default;

NVirtualBaseXML::NVirtualBaseXML(const NVirtualBaseXML& other)
    : m_record(other.m_record), m_defaults(other.m_defaults)
{
}

NVirtualBaseXML& NVirtualBaseXML::operator=(const NVirtualBaseXML& other)
{
    if (&other != this) {
        m_record = other.m_record;
        m_defaults = other.m_defaults;
    }
    return *this;
}

NVirtualBaseXML::~NVirtualBaseXML() = default;

// WriteXML is virtual, so the children a derived record regenerates are part of the result.
void NVirtualBaseXML::GetXML(NXML& output) const
{
    output = NXML();
    WriteXML(output);
}

bool NVirtualBaseXML::IsEmpty() const
{
    if (!HasDocument(m_record))
        return true;
    const std::string tag = GetTagName();
    return tag.empty() || m_record.FindNode(tag) == nullptr;
}

void NVirtualBaseXML::CopyFrom(const NVirtualBaseXML& record)
{
    if (&record == this)
        return;
    m_record = record.m_record;
    m_defaults = record.m_defaults;
}

void NVirtualBaseXML::SetXML(const NXML& container)
{
    try {
        m_record = container;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

void NVirtualBaseXML::WriteXML(NXML& output) const
{
    output = m_record;
    if (!HasDocument(output))
        output.CreateDocument(GetTagName());
    try {
        if (!HasDocument(m_defaults))
            return;
        const NAttributeList* defaults = m_defaults.GetRootAttributes();
        if (defaults == nullptr)
            return;
        // The loop walks its own copy, so it does not depend on the list behind the pointer while
        // attributes are being set.
        const NAttributeList copy = *defaults;
        for (const auto& [name, value] : copy) {
            std::string present;
            // The record wins over the default: with "Brightness" "20" in the record and defaults
            // of "0" for "Brightness" and "Contrast", the output keeps 20 and gains only
            // "Contrast" "0".
            if (HasDocument(m_record) && m_record.GetRootAttribute(name, &present))
                continue;
            output.SetAttribute(output.GetRootName(), name, value);
        }
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

bool NVirtualBaseXML::GetString(const std::string& name, std::string& value) const
{
    if (HasDocument(m_record) && m_record.GetRootAttribute(name, &value))
        return true;
    return HasDocument(m_defaults) && m_defaults.GetRootAttribute(name, &value);
}

bool NVirtualBaseXML::GetDouble(const std::string& name, double& value) const
{
    std::string text;
    if (!GetString(name, text))
        return false;
    // The true below says only that the attribute exists, not that its text was a number. When it
    // is missing, value stays untouched.
    value = NString(text, NString::kEncodingUTF8).ToDouble();
    return true;
}

bool NVirtualBaseXML::SetString(const std::string& name, const std::string& value)
{
    try {
        if (!HasDocument(m_record))
            m_record.CreateDocument(GetTagName());
        return SetRootAttribute(m_record, name, value);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NVirtualBaseXML::SetDouble(const std::string& name, double value)
{
    return SetString(name, DoubleToString(value));
}

void NVirtualBaseXML::SetDefaultAttributes(const NAttributeList& attributes)
{
    // GetTagName is pure virtual in this class, so this must not be called before the constructor
    // of a derived class that defines it is running.
    m_defaults.CreateDocument(GetTagName());
    m_defaults.SetAttributes(GetTagName(), attributes);
}

bool NVirtualBaseXML::FindChild(const NXML& container, const std::string& name, NXML& child)
{
    std::vector<NXML> children;
    std::vector<bool> found;
    FindChildren(container, {name}, children, found);
    if (!found[0])
        return false;
    // Assigned only on success, so the caller's child is unchanged when there is no match.
    child = children[0];
    return true;
}

void NVirtualBaseXML::FindChildren(const NXML& container, const std::vector<std::string>& names,
                                   std::vector<NXML>& children, std::vector<bool>& found)
{
    // Both results are reset before the early return, so an element without children reports every
    // name as not found and found[0] is valid in FindChild.
    children.assign(names.size(), NXML());
    found.assign(names.size(), false);
    NDataContainerArray all;
    if (!HasDocument(container) || !container.GetChildren(container.GetRootName(), &all))
        return;
    for (const NDataContainer* entry : all) {
        const auto* element = dynamic_cast<const NXML*>(entry);
        if (element == nullptr)
            continue;
        const std::string name = element->GetRootName();
        // The first match keeps its slot. With names "Texture", "Color" and children Color,
        // Texture, Color, children[1] gets the first Color; the last one meets a filled slot and
        // is passed over.
        for (size_t i = 0; i < names.size(); ++i)
            if (!found[i] && names[i] == name) {
                children[i] = *element;
                found[i] = true;
                break;
            }
    }
}

bool NVirtualBaseXML::AppendToRoot(NXML& output, const NXML& part)
{
    if (!HasDocument(output) || !HasDocument(part))
        return false;
    NDataContainerArray array;
    array.Append(new NXML(part));
    return output.AppendChildren(output.GetRootName(), array);
}

void NVirtualBaseXML::RemoveRecordChildren(const std::list<std::string>& names)
{
    if (HasDocument(m_record))
        m_record.RemoveChildren(m_record.GetRootName(), names);
}

bool NVirtualBaseXML::SetRootAttribute(NXML& container, const std::string& name, const std::string& value)
{
    // The spelling already in the document is reused: setting "GroupID" on a root that has
    // "groupid" changes "groupid". XML itself tells the two apart, so the root would otherwise
    // carry both.
    std::string existing = name;
    if (const NAttributeList* attributes = container.GetRootAttributes()) {
        for (const auto& [present, unused] : *attributes)
            if (SameNameNoCase(present, name)) {
                existing = present;
                break;
            }
    }
    return container.SetAttribute(container.GetRootName(), existing, value);
}

void NVirtualBaseXML::DropLayoutText()
{
    if (!HasDocument(m_record))
        return;
    Poco::XML::Element* root = m_record.FindNode(m_record.GetRootName());
    if (root == nullptr)
        return;
    Poco::XML::Node* child = root->firstChild();
    while (child != nullptr) {
        // Taken before the removal, because a removed node no longer links to its sibling and the
        // walk would end there.
        Poco::XML::Node* next = child->nextSibling();
        // A line break with indentation goes, as does empty text, while text with a single other
        // character stays whole. CDATA sections and comments have other node types and are kept.
        if (child->nodeType() == Poco::XML::Node::TEXT_NODE &&
            child->nodeValue().find_first_not_of(" \t\r\n") == std::string::npos)
            root->removeChild(child);
        child = next;
    }
}

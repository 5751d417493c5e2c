/*
 * Keeps one XML element in m_record and reads its attributes as typed values, with defaults
 * standing in for what the record lacks. The typed readers and comparisons go through GetString,
 * which asks the record and then GetDefault; the typed writers end in SetString, which changes the
 * record and leaves the defaults alone. Defaults live either as a document in m_defaults or as the
 * shared list m_defaultList, and a document takes precedence, so code that installs one form has
 * to remove the other. GetXML merges record and defaults into a fresh container through FillXML.
 * Where XML work is caught, the failure is reported and a plain result returned.
 */
#include "libs/color/NColorBaseXML.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include <Poco/DOM/Element.h>
#include <Poco/String.h>

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NDataContainerArray.h"

N_IMPLEMENT_DYNCREATE(NColorBaseXML, NBaseObject)

NColorBaseXML::NColorBaseXML() = default;

// While this constructor runs, the virtual call reaches this class's own SetXML, not the override
// of a derived class. A derived class that reads more in SetXML has to call it from its own
// constructor.
NColorBaseXML::NColorBaseXML(const NXML& xml)
{
    SetXML(xml);
}

NColorBaseXML::NColorBaseXML(const void* text, uint32_t length)
{
    NXML parsed;
    if (ParseText(text, length, parsed))
        SetXML(parsed);
}

// A false result covers both a null pointer and text that fails to load; out is meant to be used
// after true.
bool NColorBaseXML::ParseText(const void* text, uint32_t length, NXML& out)
{
    // Checked first because building a std::string from a null pointer is undefined behaviour.
    if (text == nullptr)
        return false;
    try {
        // The length is given explicitly, so the text needs no terminating zero and zero bytes
        // inside it do not cut it short.
        std::istringstream stream(std::string(static_cast<const char*>(text), length));
        return out.LoadStream(stream);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

// Both stores start empty here, so a store that CopyXML leaves alone simply stays empty. The call
// runs this class's CopyXML even when a derived object is being built.
NColorBaseXML::NColorBaseXML(const NColorBaseXML& other) : NBaseObject(other)
{
    CopyXML(other);
}

NColorBaseXML::~NColorBaseXML() = default;

// Unlike in the copy constructor, the virtual call here reaches a derived class's CopyXML, so the
// override must cope with a record that already holds content.
NColorBaseXML& NColorBaseXML::operator=(const NColorBaseXML& other)
{
    if (this != &other)
        CopyXML(other);
    return *this;
}

// Gives null when memory for the object cannot be had, so the caller has to test the result.
NBaseObject* NColorBaseXML::CreateInstance()
{
    return new (std::nothrow) NColorBaseXML();
}

std::string NColorBaseXML::GetTagName() const
{
    return "BaseObject";
}

NXML NColorBaseXML::GetXML() const
{
    NXML out;
    FillXML(out);
    return out;
}

// UpdateChecksum is virtual, so the sum covers what the actual class chooses to feed. The base
// version feeds nothing.
uint32_t NColorBaseXML::ChecksumOfContent() const
{
    NChecksum sum(NChecksum::kCRC32);
    UpdateChecksum(sum);
    return sum.GetValue();
}

// Copies the record into out and then adds the defaults it lacks. With a record of a="1" and
// defaults a="0", b="2", out ends with a="1", b="2". The record itself is not changed, so
// HasOwnKey still answers false for b afterwards.
void NColorBaseXML::FillXML(NXML& out) const
{
    try {
        out.Assign(m_record);
        const std::string tag = GetTagName();
        // An empty record still has to produce an element that can carry the defaults, so one
        // named after the tag is made.
        if (out.GetNamePool() == nullptr && out.CreateDocument(tag) != 0)
            return;
        // No document in m_defaults means that the list, if there is one, holds the defaults.
        if (m_defaults.GetNamePool() == nullptr) {
            if (m_defaultList == nullptr)
                return;
            for (const auto& [name, value] : *m_defaultList) {
                std::string present;
                // Asking out, which already holds the record's attributes, is what lets the
                // record's value win over the default.
                if (out.GetRootAttribute(name, &present))
                    continue;
                // The text takes the same way as when it is read from a document.
                const NString fallback(value, m_defaults.GetEncoding());
                out.SetAttribute(tag, name, fallback.GetStdString(NString::kEncodingUTF8));
            }
            return;
        }
        const NAttributeList* defaults = m_defaults.GetRootAttributes();
        if (defaults == nullptr)
            return;
        // The loop walks its own copy, so its names stay valid whatever the calls on m_defaults do
        // to the list they came from.
        const NAttributeList copy = *defaults;
        for (const auto& [name, value] : copy) {
            std::string present;
            if (out.GetRootAttribute(name, &present))
                continue;
            NString fallback;
            if (m_defaults.GetRootAttribute(name, &fallback))
                out.SetAttribute(tag, name, fallback.GetStdString(NString::kEncodingUTF8));
        }
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

// The result is 0 even after a caught failure, so it does not tell whether the record was taken;
// IsEmpty looks at what is really stored.
int NColorBaseXML::SetXML(const NXML& xml)
{
    try {
        m_record.Assign(xml);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    return 0;
}

// Looks at the record alone: an object with defaults but no record is empty. So is one whose
// SetXML was given an element of another name, since that name is first compared here. A caught
// failure also counts as empty.
bool NColorBaseXML::IsEmpty() const
{
    try {
        std::string root;
        if (!m_record.GetRootName(&root))
            return true;
        return Poco::icompare(root, GetTagName()) != 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return true;
    }
}

// The single lookup behind the typed getters and the Same tests. out is assigned after a value is
// found, so a caller can preset it and ignore a false result.
bool NColorBaseXML::GetString(const std::string& key, NString& out) const
{
    try {
        std::string value;
        // GetDefault runs when the record has no such attribute; a value in the record hides the
        // default.
        if (!m_record.GetRootAttribute(key, &value) && !GetDefault(key, &value))
            return false;
        out = NString(value, NString::kEncodingUTF8);
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NColorBaseXML::HasOwnKey(const std::string& key) const
{
    try {
        std::string value;
        return m_record.GetRootAttribute(key, &value);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

// The whole text must match: "TRUE" is a truth word, "true " with a trailing blank is not. Text
// outside the list means false, not an error.
bool NColorBaseXML::IsTruthWord(const std::string& text)
{
    for (const char* word : {"Y", "yes", "y", "true", "1"})
        if (Poco::icompare(text, std::string(word)) == 0)
            return true;
    return false;
}

// The result says whether the key was found and out carries the value. A key holding "no" gives
// true with out set to false.
bool NColorBaseXML::GetBool(const std::string& key, bool& out) const
{
    NString text;
    if (!GetString(key, text))
        return false;
    out = IsTruthWord(text.GetStdString());
    return true;
}

// True means that the key exists, not that its text is a number; the conversion is left to
// NString. GetFloat and GetDouble work the same way.
bool NColorBaseXML::GetInt(const std::string& key, int& out) const
{
    NString text;
    if (!GetString(key, text))
        return false;
    out = text.ToInt();
    return true;
}

bool NColorBaseXML::GetFloat(const std::string& key, float& out) const
{
    NString text;
    if (!GetString(key, text))
        return false;
    out = text.ToFloat();
    return true;
}

bool NColorBaseXML::GetDouble(const std::string& key, double& out) const
{
    NString text;
    if (!GetString(key, text))
        return false;
    out = text.ToDouble();
    return true;
}

// The first write to an empty record creates its document, named after the tag. SetInt, SetFloat,
// SetDouble and SetCString end here through a virtual call, so overriding this method catches
// their writes too.
bool NColorBaseXML::SetString(const std::string& key, const NString& value)
{
    try {
        const std::string tag = GetTagName();
        if (m_record.GetNamePool() == nullptr && m_record.CreateDocument(tag) != 0)
            return false;
        return m_record.SetAttribute(tag, key, value.GetStdString(NString::kEncodingUTF8));
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NColorBaseXML::SetInt(const std::string& key, int value)
{
    NString text;
    text.SetInt(value);
    return SetString(key, text);
}

bool NColorBaseXML::SetFloat(const std::string& key, float value)
{
    NString text;
    text.SetFloat(value);
    return SetString(key, text);
}

bool NColorBaseXML::SetDouble(const std::string& key, double value)
{
    NString text;
    text.SetDouble(value);
    return SetString(key, text);
}

// A null pointer is replaced before NString sees it, and the key is still written. To take a key
// away, use RemoveKey.
bool NColorBaseXML::SetCString(const std::string& key, const char* value)
{
    return SetString(key, NString(value != nullptr ? value : ""));
}

// Removes the record's own attribute; a default of the same name shows through again in later
// reads. The result is true as well when the key was not there.
bool NColorBaseXML::RemoveKey(const std::string& key)
{
    try {
        const NAttributeList* attributes = m_record.GetRootAttributes();
        if (attributes == nullptr)
            return false;
        // The stored spelling is copied out and the loop left before RemoveAttribute runs, because
        // removal changes the list being walked and could invalidate name.
        std::string spelling;
        for (const auto& [name, value] : *attributes)
            if (Poco::icompare(name, key) == 0) {
                spelling = name;
                break;
            }
        if (!spelling.empty()) {
            std::string root;
            m_record.GetRootName(&root);
            m_record.RemoveAttribute(root, spelling);
        }
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return true;
    }
}

// Compares effective values, so a key set to "5" here equals a key the other record leaves to a
// default of "5". equal is called when both sides have a value.
template <typename Equal>
bool NColorBaseXML::SameValue(const std::string& key, const NColorBaseXML& other, Equal equal) const
{
    NString mine;
    NString theirs;
    const bool haveMine = GetString(key, mine);
    const bool haveTheirs = other.GetString(key, theirs);
    if (haveMine != haveTheirs)
        return false;
    return !haveMine || equal(mine, theirs);
}

bool NColorBaseXML::SameString(const std::string& key, const NColorBaseXML& other) const
{
    return SameValue(key, other, [](const NString& a, const NString& b) { return a.Compare(b) == 0; });
}

bool NColorBaseXML::SameStringNoCase(const std::string& key, const NColorBaseXML& other) const
{
    return SameValue(key, other, [](const NString& a, const NString& b) { return a.CompareNoCase(b) == 0; });
}

// Compares numbers, not text, so "0.5" and "0.50" are the same. The test is exact, without a
// tolerance.
bool NColorBaseXML::SameDouble(const std::string& key, const NColorBaseXML& other) const
{
    return SameValue(key, other,
                     [](const NString& a, const NString& b) { return a.ToDouble() == b.ToDouble(); });
}

bool NColorBaseXML::SameFloat(const std::string& key, const NColorBaseXML& other) const
{
    return SameValue(key, other,
                     [](const NString& a, const NString& b) { return a.ToFloat() == b.ToFloat(); });
}

bool NColorBaseXML::SameInt(const std::string& key, const NColorBaseXML& other) const
{
    return SameValue(key, other, [](const NString& a, const NString& b) { return a.ToInt() == b.ToInt(); });
}

// Compares meaning, so "yes" equals "1", and two texts outside the truth words, such as "no" and
// "off", are equal too.
bool NColorBaseXML::SameBool(const std::string& key, const NColorBaseXML& other) const
{
    return SameValue(key, other, [](const NString& a, const NString& b) {
        return IsTruthWord(a.GetStdString()) == IsTruthWord(b.GetStdString());
    });
}

ProfileHandle NColorBaseXML::GetWorkingProfileHandle(int /*space*/)
{
    return nullptr;
}

ProfileHandle NColorBaseXML::GetProfileHandleByChecksum(uint32_t /*checksum*/)
{
    return nullptr;
}

void NColorBaseXML::UpdateChecksum(NChecksum& /*sum*/) const {}

namespace {

// Leaves the container without a document (loading nothing does that).
void DropDocument(NXML& store)
{
    try {
        std::istringstream none;
        store.LoadStream(none);
    } catch (...) { // loading nothing always fails: that is how the document is dropped
    }
}

} // namespace

// Replaces the whole set of defaults instead of adding to it. Given A="1" and then a="2", the list
// holds the single entry A="2". The new list is finished before anything is swapped, so a failure
// while building it leaves the earlier defaults in force.
void NColorBaseXML::WriteDefaults(std::span<const std::pair<const char*, const char*>> attributes)
{
    try {
        // Most records have defaults, so a document each (with its name pool)
        // made them costly; the list answers everything the defaults are asked.
        auto list = std::make_shared<DefaultList>();
        list->reserve(attributes.size());
        for (const auto& attribute : attributes) {
            // Named apart (not a structured binding) so that clang 14 lets the lambda capture it.
            const char* name = attribute.first;
            const char* value = attribute.second;
            // A name given twice keeps its first spelling and takes the last value.
            auto same = std::find_if(list->begin(), list->end(), [&](const auto& entry) {
                return Poco::icompare(entry.first, name) == 0;
            });
            if (same != list->end())
                same->second = value;
            else
                list->emplace_back(name, value);
        }
        // A document left here would outrank the new list in GetDefault and FillXML, and the list
        // would not be read.
        if (m_defaults.GetNamePool() != nullptr)
            DropDocument(m_defaults);
        // Only this object's pointer moves; copies that share the earlier list keep it.
        m_defaultList = std::move(list);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

// value must point to a string, as the list branch writes through it unchecked. The first match is
// enough because WriteDefaults merges names that differ only in case.
bool NColorBaseXML::GetDefault(const std::string& key, std::string* value) const
{
    if (m_defaults.GetNamePool() != nullptr || m_defaultList == nullptr)
        return m_defaults.GetRootAttribute(key, value);
    for (const auto& [name, text] : *m_defaultList) {
        if (Poco::icompare(name, key) == 0) {
            *value = text;
            return true;
        }
    }
    return false;
}

void NColorBaseXML::ReadXMLText(const void* text, uint32_t length)
{
    NXML parsed;
    if (ParseText(text, length, parsed))
        SetXML(parsed);
}

void NColorBaseXML::AppendChildXML(NXML& out,
                                   const std::function<void(const std::function<void(const NXML&)>&)>& each)
{
    try {
        NDataContainerArray children;
        // Copies are collected first and appended in one step, so if each throws midway, out has
        // gained no children.
        each([&children](const NXML& child) { children.Append(new NXML(child)); });
        out.AppendChildren(out.GetRootName(), children);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

void NColorBaseXML::DropStores()
{
    DropDocument(m_record);
    DropDocument(m_defaults);
    // The list goes too, otherwise GetDefault would go on answering from it.
    m_defaultList.reset();
}

// The result tells whether there is a document, not whether a child matched: an element without
// children gives true.
bool NColorBaseXML::TakeChildren(const std::string& name, const std::function<void(const NXML&)>& take)
{
    std::string root;
    if (!m_record.GetRootName(&root))
        return false;
    NDataContainerArray children;
    if (!m_record.GetChildren(root, &children))
        return true;
    for (const NDataContainer* child : children) {
        const auto* element = dynamic_cast<const NXML*>(child);
        if (element != nullptr && element->GetRootName() == name)
            take(*element);
    }
    // Removal waits until the loop is done, so if take throws, the record still has its children.
    m_record.RemoveChildren(root, {name});
    return true;
}

// The value's bytes go in without the key's name, so a value set explicitly and the same value
// coming from the defaults give the same sum.
void NColorBaseXML::UpdateChecksumWithKey(NChecksum& sum, const std::string& key) const
{
    NString value;
    if (GetString(key, value))
        sum.Update(value.GetStdString(NString::kEncodingUTF8));
}

void NColorBaseXML::CopyXML(const NColorBaseXML& other)
{
    if (this == &other)
        return;
    try {
        m_record.Assign(other.m_record);
        // The defaults have three cases: a document is copied and this object's list dropped, a
        // list is shared and this object's document dropped, and with neither the present defaults
        // stay.
        if (other.m_defaults.GetNamePool() != nullptr) {
            m_defaults.Assign(other.m_defaults);
            m_defaultList.reset();
        } else if (other.m_defaultList != nullptr) {
            DropDocument(m_defaults);
            // Sharing the pointer is enough because the list is const: WriteDefaults on either
            // object installs a new list and does not alter this one.
            m_defaultList = other.m_defaultList;
        }
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

namespace {

// The key of a child of the record's element, or empty when the store's root is not
// the tag's element or has no such child (so a dotted path never lands elsewhere).
std::string ChildKey(const NXML& store, const std::string& tag, const std::string& name)
{
    // For the tag BaseObject and a child X the key is "BaseObject.X". Callers read an empty key as
    // no such child.
    std::string root;
    if (!store.GetRootName(&root) || Poco::icompare(root, tag) != 0)
        return std::string();
    if (NXML::FindChildElement(name, store.FindNode(tag)) == nullptr)
        return std::string();
    return tag + "." + name;
}

} // namespace

// The first store that has the child supplies it whole; a child in the record is not filled up
// from the one in the defaults.
bool NColorBaseXML::GetChildXML(const std::string& name, NXML& out) const
{
    const std::string tag = GetTagName();
    try {
        std::string key = ChildKey(m_record, tag, name);
        if (!key.empty())
            return m_record.GetNode(key, &out, -1);
        // Listed defaults have no children.
        key = ChildKey(m_defaults, tag, name);
        return !key.empty() && m_defaults.GetNode(key, &out, -1);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NColorBaseXML::SetChildXML(const std::string& name, const NXML& child)
{
    try {
        const std::string tag = GetTagName();
        if (m_record.GetNamePool() == nullptr && m_record.CreateDocument(tag) != 0)
            return false;
        std::string root;
        // A record loaded under another root name is refused, so the child is not placed at a path
        // that does not belong to this record.
        if (!m_record.GetRootName(&root) || Poco::icompare(root, tag) != 0)
            return false;
        return m_record.PutNode(tag + "." + name, child);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

/*
 * Turns the child elements of an options element into dictionary entries and back. SetXML reads
 * the children out of the record store and then strips them from it, which leaves the dictionary
 * as their only holder; GetXML starts from the remaining record and adds one element per entry.
 * The setters check a key before storing it, while getters, checksum and equality use the
 * dictionary alone and ignore what is left in the record.
 */
#include "libs/color/NProcessingOptions.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NDataContainerArray.h"

#include <list>

N_IMPLEMENT_DYNCREATE(NProcessingOptions, NColorBaseXML)

NProcessingOptions::NProcessingOptions()
{
    WriteDefaults({});
}

NProcessingOptions::NProcessingOptions(const NXML& xml) : NProcessingOptions()
{
    SetXML(xml);
}

NProcessingOptions::NProcessingOptions(const void* text, uint32_t length) : NProcessingOptions()
{
    ReadXMLText(text, length);
}

NProcessingOptions::NProcessingOptions(const NProcessingOptions& other)
    : NColorBaseXML(other), m_dictionary(other.m_dictionary)
{
}

NProcessingOptions& NProcessingOptions::operator=(const NProcessingOptions& other)
{
    if (&other != this) {
        CopyXML(other);
        // The options live outside the record, so copying the record alone would lose them.
        m_dictionary.Assign(other.m_dictionary);
    }
    return *this;
}

NProcessingOptions::~NProcessingOptions() = default;

std::string NProcessingOptions::GetTagName() const
{
    return "ProcessingOptions";
}

bool NProcessingOptions::IsElementName(const std::string& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // Plain char may be signed, and then the test for bytes from 0x80 would never hold; the
        // cast keeps the bytes of UTF-8 letters acceptable.
        const auto c = static_cast<unsigned char>(name[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool later = (c >= '0' && c <= '9') || c == '-' || c == '.';
        // A digit, "-" or "." is refused only in first place: "n-up2" passes, "2up" fails at its
        // first byte, and "a b" fails at the space.
        if (!letter && (i == 0 || !later))
            return false;
    }
    return true;
}

bool NProcessingOptions::SetString(const NString& key, const NString& value)
{
    if (!IsElementName(key.GetStdString(NString::kEncodingUTF8)))
        return false;
    return m_dictionary.Set(key, value);
}

bool NProcessingOptions::SetBool(const NString& key, bool flag)
{
    // Going through SetString applies the key check here too; the result tells whether the option
    // was stored, not what the flag was.
    return SetString(key, NString(flag ? "yes" : "no"));
}

bool NProcessingOptions::GetString(const NString& key, NString& value) const
{
    return m_dictionary.Get(key, value);
}

bool NProcessingOptions::GetBool(const NString& key, bool& flag) const
{
    NString value;
    // An absent key leaves flag untouched, so a default set by the caller survives.
    if (!m_dictionary.Get(key, value))
        return false;
    flag = IsTruthWord(value.GetStdString(NString::kEncodingUTF8));
    return true;
}

bool NProcessingOptions::IsEmpty() const
{
    return m_dictionary.GetCount() == 0;
}

void NProcessingOptions::UpdateChecksum(NChecksum& sum) const
{
    // Entries are fed in stored order, so the same options inserted in another order give the sum
    // a different byte sequence.
    for (size_t i = 0; i < m_dictionary.GetCount(); ++i) {
        NString key;
        NString value;
        m_dictionary.GetAt(i, key, value);
        sum.Update(key.GetStdString(NString::kEncodingUTF8));
        sum.Update(value.GetStdString(NString::kEncodingUTF8));
    }
}

int NProcessingOptions::SetXML(const NXML& xml)
{
    const int base = NColorBaseXML::SetXML(xml);
    if (base != 0)
        return base;
    try {
        // Cleared only once the base has accepted the document, so a refused one leaves the
        // earlier options in place, and an accepted one replaces them rather than merging.
        m_dictionary.Clear();
        std::string root;
        if (!m_record.GetRootName(&root))
            return 0;
        NDataContainerArray children;
        std::list<std::string> names;
        if (!m_record.GetChildren(root, &children))
            return 0;
        for (const NDataContainer* child : children) {
            const std::string name = child->GetRootName();
            // Goes past the key check of SetString, since these names already are names of parsed
            // elements.
            m_dictionary.Set(NString(name, NString::kEncodingUTF8),
                             NString(child->GetRootValue(), NString::kEncodingUTF8));
            names.push_back(name);
        }
        // Without this, GetXML would write each option twice, from the record and from the
        // dictionary.
        m_record.RemoveChildren(root, names);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

NXML NProcessingOptions::GetXML() const
{
    NXML out;
    try {
        FillXML(out);
        Poco::XML::Element* element = out.FindNode(out.GetRootName());
        for (size_t i = 0; i < m_dictionary.GetCount(); ++i) {
            NString key;
            NString value;
            m_dictionary.GetAt(i, key, value);
            Poco::XML::Element* child =
                out.AddElement(key.GetStdString(NString::kEncodingUTF8), nullptr, element);
            if (child != nullptr)
                out.AddText(value.GetStdString(NString::kEncodingUTF8), child);
        }
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    // The document is declared outside the try block, so after a failure the part built so far is
    // returned.
    return out;
}

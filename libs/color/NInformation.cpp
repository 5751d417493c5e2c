/*
 * Keeps a dictionary of texts, each with a key and a kind number, and converts it to and from
 * element text of the form "[key|kind|value]". SetXML lets the base class take the record, then
 * rebuilds the dictionary from the record's text through ParseEntries. GetXML goes the other way
 * and writes the entries from the dictionary, so changes made with SetInfo appear there without
 * touching the record.
 */
#include "libs/color/NInformation.h"
#include "libs/utilities/Boundary.h"

N_IMPLEMENT_DYNCREATE(NInformation, NColorBaseXML)

NInformation::NInformation()
{
    // While this constructor runs, a virtual call such as GetTagName reaches this class's version
    // even when an NIData is being built. NIData calls WriteDefaults again in its own constructor.
    WriteDefaults({});
}

NInformation::NInformation(const NXML& xml) : NInformation()
{
    SetXML(xml);
}

NInformation::NInformation(const void* text, uint32_t length) : NInformation()
{
    ReadXMLText(text, length);
}

NInformation::NInformation(const NInformation& other) : NColorBaseXML(other), m_dictionary(other.m_dictionary)
{
}

NInformation& NInformation::operator=(const NInformation& other)
{
    Assign(other);
    return *this;
}

NInformation::~NInformation() = default;

std::string NInformation::GetTagName() const
{
    return "Information";
}

void NInformation::Assign(const NInformation& other)
{
    if (&other == this)
        return;
    CopyXML(other);
    m_dictionary.Assign(other.m_dictionary);
}

bool NInformation::IsEmpty() const
{
    return m_dictionary.GetCount() == 0;
}

bool NInformation::SetInfo(const NString& key, const NString& value, int32_t kind)
{
    return m_dictionary.Set(key, TInfoEle(value, kind));
}

// For an unknown key the result is false and the outputs stay untouched. The kind pointer may be
// null.
bool NInformation::GetInfo(const NString& key, NString& value, int32_t* kind) const
{
    TInfoEle element;
    if (!m_dictionary.Get(key, element))
        return false;
    value = element.m_value;
    if (kind)
        *kind = element.m_kind;
    return true;
}

bool NInformation::GetInfoAt(size_t index, NString& key, NString& value, int32_t* kind) const
{
    TInfoEle element;
    // Read into a local first, so that key keeps its content when the index is not found.
    NString found;
    if (!m_dictionary.GetAt(index, found, element))
        return false;
    key = found;
    value = element.m_value;
    if (kind)
        *kind = element.m_kind;
    return true;
}

// Adds the entries to the dictionary without clearing it. "[a|1|x]y][b|z]" gives "a" with kind 1
// and value "x]y", because its first "]" is followed by "y", and then "b" with kind 19 and value
// "z".
void NInformation::ParseEntries(const std::string& source, NDictionary<TInfoEle>& dictionary)
{
    std::string text = source;
    while (!text.empty()) {
        const size_t open = text.find('[');
        size_t close = text.find(']');
        // The entry ends at the first "]" that ends the text or is followed by "[".
        while (close != std::string::npos && close + 1 < text.size() && text[close + 1] != '[')
            close = text.find(']', close + 1);
        // Text without a complete pair of brackets ends the reading; the entries found so far
        // stay.
        if (open == std::string::npos || close == std::string::npos)
            return;
        if (close > open) {
            const std::string inner = text.substr(open + 1, close - open - 1);
            const size_t bar = inner.find('|');
            // An entry without "|" has no value and is dropped.
            if (bar != std::string::npos) {
                const std::string key = inner.substr(0, bar);
                const std::string rest = inner.substr(bar + 1);
                const size_t second = rest.find('|');
                std::string kindText;
                std::string value = rest;
                if (second != std::string::npos) {
                    kindText = rest.substr(0, second);
                    value = rest.substr(second + 1);
                }
                // Only the low eight bits of the kind are kept below, so 275 would be stored as
                // 19.
                const int32_t kind = kindText.empty() ? 19 : NString::StringToInt(kindText);
                dictionary.Set(NString(key, NString::kEncodingUTF8),
                               TInfoEle(NString(value, NString::kEncodingUTF8), kind & 0xFF));
            }
            // Both branches shorten the text, which is what ends the loop.
            text.erase(open, close - open + 1);
        } else {
            // A "]" before the first "[": what precedes the entry is dropped.
            text.erase(0, open);
        }
    }
}

int NInformation::SetXML(const NXML& xml)
{
    const int base = NColorBaseXML::SetXML(xml);
    // A failure in the base class returns before the dictionary is cleared, so the old entries
    // remain.
    if (base != 0)
        return base;
    try {
        m_dictionary.Clear();
        std::string text;
        try {
            text = m_record.GetRootValue();
        } catch (...) { // a record without a document holds no entries
            return 0;
        }
        ParseEntries(text, m_dictionary);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

NXML NInformation::GetXML() const
{
    NXML out;
    try {
        FillXML(out);
        std::string text;
        for (size_t i = 0; i < m_dictionary.GetCount(); ++i) {
            NString key;
            TInfoEle element;
            m_dictionary.GetAt(i, key, element);
            // The kind is written even when it is 19. A value such as "x|y" then reads back whole;
            // without the kind, "x" would be taken for it.
            text += "[" + key.GetStdString(NString::kEncodingUTF8) + "|" + std::to_string(element.m_kind) +
                    "|" + element.m_value.GetStdString(NString::kEncodingUTF8) + "]";
        }
        out.SetValue(out.GetRootName(), text);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    return out;
}

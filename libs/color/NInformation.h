#pragma once
// An information record: an ordered dictionary of named values with kind codes,
// kept in the text of one element ("Information"; "ColorLibData" and "IData" in
// the subclasses). The text holds the entries as "[" key "|" kind "|" value "]"
// with nothing between them. A value holding "][" or a key holding "|" cannot be
// written back as it was read: the format has no escape.
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NDictionary.h"
#include "libs/color/TInfoEle.h"

#include <cstdint>
#include <string>

class NInformation : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NInformation)
public:
    NInformation();
    explicit NInformation(const NXML& xml);
    NInformation(const void* text, uint32_t length);
    NInformation(const NInformation& other);
    NInformation& operator=(const NInformation& other);
    ~NInformation() override;

    std::string GetTagName() const override;
    // The record store with the entries as its element's text (an empty text
    // when there are none, so removed entries do not come back).
    NXML GetXML() const override;
    // Reads the entries of the element's text; 0, or -1 on an exception.
    int SetXML(const NXML& xml) override;
    bool IsEmpty() const override;

    bool SetInfo(const NString& key, const NString& value, int32_t kind);
    bool GetInfo(const NString& key, NString& value, int32_t* kind) const;
    bool GetInfoAt(size_t index, NString& key, NString& value, int32_t* kind) const;
    size_t GetCount() const { return m_dictionary.GetCount(); }
    void Clear() { m_dictionary.Clear(); }
    void Assign(const NInformation& other);
    bool IsEqual(const NInformation& other) const { return m_dictionary.IsEqual(other.m_dictionary); }
    bool IsNotEqual(const NInformation& other) const { return !IsEqual(other); }

    // The entries of a text in the format above, set into the dictionary.
    static void ParseEntries(const std::string& text, NDictionary<TInfoEle>& dictionary);

private:
    NDictionary<TInfoEle> m_dictionary;
};

#pragma once
// The processing options of a print job (element "ProcessingOptions"): named
// text values, one child element per option (the element's name is the key,
// its text the value), in insertion order; keys without regard to case.
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NDictionary.h"

class NProcessingOptions : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NProcessingOptions)
public:
    NProcessingOptions();
    explicit NProcessingOptions(const NXML& xml);
    NProcessingOptions(const void* text, uint32_t length);
    NProcessingOptions(const NProcessingOptions& other);
    NProcessingOptions& operator=(const NProcessingOptions& other);
    ~NProcessingOptions() override;

    std::string GetTagName() const override;
    NXML GetXML() const override;
    // The child elements become the entries (a repeated name keeps its first
    // position and its last text) and leave the record store.
    int SetXML(const NXML& xml) override;
    bool IsEmpty() const override;
    // Each entry's key bytes, then its value bytes.
    void UpdateChecksum(NChecksum& sum) const override;

    // False (nothing stored) for a key that is not a valid element name: the
    // key becomes an element of the written document.
    bool SetString(const NString& key, const NString& value);
    // "yes" or "no".
    bool SetBool(const NString& key, bool flag);
    bool GetString(const NString& key, NString& value) const;
    // False when absent; else flag is whether the value is a truth word.
    bool GetBool(const NString& key, bool& flag) const;
    const NDictionary<NString>& GetDictionary() const { return m_dictionary; }
    NDictionary<NString>& GetDictionary() { return m_dictionary; }
    bool operator==(const NProcessingOptions& other) const
    {
        return m_dictionary.IsEqual(other.m_dictionary);
    }
    bool operator!=(const NProcessingOptions& other) const { return !(*this == other); }

    // ASCII letters or "_" first (bytes from 0x80 count as letters), then also
    // digits, "-" and ".".
    static bool IsElementName(const std::string& name);

private:
    NDictionary<NString> m_dictionary;
};

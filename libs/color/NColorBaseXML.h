#pragma once
// Base of every XML record of the colour model. A record is one element named by
// GetTagName: scalar values are its attributes (keys matched without regard to
// letter case), nested records its child elements. A second store of the same tag
// holds the class's defaults: reading falls back to it, and GetXML writes every
// default the record lacks. Nothing here throws: XML errors end an operation quietly.
//
// The order of the virtual operations is part of the design: record classes
// override by position and append their own operations after CopyXML.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "libs/color/ColorCMM.h"
#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"

class NChecksum;

class NColorBaseXML : public NBaseObject
{
    N_DECLARE_CLASSINFO(NColorBaseXML)

public:
    NColorBaseXML();
    explicit NColorBaseXML(const NXML& xml);
    // The bytes parsed as XML; text that does not parse leaves the record empty.
    NColorBaseXML(const void* text, uint32_t length);
    NColorBaseXML(const NColorBaseXML& other);
    ~NColorBaseXML() override;
    NColorBaseXML& operator=(const NColorBaseXML& other);

    static NBaseObject* CreateInstance();

    virtual std::string GetTagName() const;
    virtual NXML GetXML() const;
    // The record store becomes a copy of xml (its root's name is not checked); 0.
    virtual int SetXML(const NXML& xml);
    // True unless the record store's root element is named like the tag.
    virtual bool IsEmpty() const;
    virtual bool GetBool(const std::string& key, bool& out) const;
    virtual bool GetInt(const std::string& key, int& out) const;
    virtual bool GetFloat(const std::string& key, float& out) const;
    virtual bool GetDouble(const std::string& key, double& out) const;
    virtual bool GetString(const std::string& key, NString& out) const;
    virtual bool SetInt(const std::string& key, int value);
    virtual bool SetFloat(const std::string& key, float value);
    virtual bool SetDouble(const std::string& key, double value);
    virtual bool SetCString(const std::string& key, const char* value);
    virtual bool SetString(const std::string& key, const NString& value);
    // Removes the key's attribute (matched without regard to case); false when the
    // record store has no document.
    virtual bool RemoveKey(const std::string& key);
    virtual bool SameString(const std::string& key, const NColorBaseXML& other) const;
    virtual bool SameStringNoCase(const std::string& key, const NColorBaseXML& other) const;
    virtual bool SameDouble(const std::string& key, const NColorBaseXML& other) const;
    virtual bool SameFloat(const std::string& key, const NColorBaseXML& other) const;
    virtual bool SameInt(const std::string& key, const NColorBaseXML& other) const;
    virtual bool SameBool(const std::string& key, const NColorBaseXML& other) const;
    // Profile hooks: a new reference for the caller, or null. Records owned by another
    // record pass the question on to their owner.
    virtual ProfileHandle GetWorkingProfileHandle(int space);
    virtual ProfileHandle GetProfileHandleByChecksum(uint32_t checksum);
    virtual void UpdateChecksum(NChecksum& sum) const;
    // Assigns both stores; a store of other without a document changes nothing.
    virtual void CopyXML(const NColorBaseXML& other);

    // CRC-32 of everything UpdateChecksum feeds.
    uint32_t ChecksumOfContent() const;

    // The key is an attribute of the record store itself (defaults do not count).
    bool HasOwnKey(const std::string& key) const;
    // The child element tag "." name, from the record store, else the defaults.
    bool GetChildXML(const std::string& name, NXML& out) const;
    // Puts child's root element at tag "." name: replaces the one found there or
    // appends it under the record's element.
    bool SetChildXML(const std::string& name, const NXML& child);
    // The body of GetXML, for records that write more into the same container.
    void FillXML(NXML& out) const;

    // Parses exactly length bytes of XML text into out; false (nothing thrown) when
    // they are not well-formed XML.
    static bool ParseText(const void* text, uint32_t length, NXML& out);

    // Truth words of the record XML: "Y", "yes", "y", "true", "1" (letter case ignored).
    static bool IsTruthWord(const std::string& text);

protected:
    // The defaults become the record's element with these attributes. They are
    // kept as a list, not in m_defaults: a class that edits m_defaults itself
    // writes its whole document there instead.
    void WriteDefaults(std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        WriteDefaults(
            std::span<const std::pair<const char*, const char*>>(attributes.begin(), attributes.size()));
    }
    void WriteDefaults(std::span<const std::pair<const char*, const char*>> attributes);
    // Parses the text and reads it with SetXML (the caller's override when called
    // from a derived constructor); text that is not XML leaves the record alone.
    void ReadXMLText(const void* text, uint32_t length);
    // The record store written with one child per record appended under its
    // element; nothing at all for no records.
    template <typename List> NXML WriteWithChildren(const List& records) const
    {
        NXML out;
        if (records.empty())
            return out;
        FillXML(out);
        AppendChildXML(out, [&](const std::function<void(const NXML&)>& add) {
            for (const auto& record : records)
                add(record->GetXML());
        });
        return out;
    }
    // Appends what each(add) hands to add under out's root element.
    static void AppendChildXML(NXML& out,
                               const std::function<void(const std::function<void(const NXML&)>&)>& each);
    // Both stores without a document.
    void DropStores();
    // Hands each child element of the record's element whose name is exactly
    // name to take, in document order, then removes those children from the
    // record store. False when the store has no document.
    bool TakeChildren(const std::string& name, const std::function<void(const NXML&)>& take);
    // Feeds the key's text (record, else defaults; nothing when absent) into sum.
    void UpdateChecksumWithKey(NChecksum& sum, const std::string& key) const;

    NXML m_record;
    NXML m_defaults;

private:
    using DefaultList = std::vector<std::pair<std::string, std::string>>;
    // The defaults' value of key (matched without regard to case).
    bool GetDefault(const std::string& key, std::string* value) const;

    // The defaults WriteDefaults gave, shared by copies (never changed once
    // made). A document in m_defaults, which a class may write itself, takes
    // their place.
    std::shared_ptr<const DefaultList> m_defaultList;
    // A same-value test: both missing is equal, one missing differs.
    template <typename Equal>
    bool SameValue(const std::string& key, const NColorBaseXML& other, Equal equal) const;
};

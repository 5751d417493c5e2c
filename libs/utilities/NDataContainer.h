#pragma once
// The keyed-container interface every settings file and record goes through: a
// tree of named elements with attributes, a text value and child elements,
// addressed by dotted keys ("Settings.Window.Width").
//
// Key grammar: the key is split at '.', each name trimmed and empty names
// skipped. The first name selects the root element; each later name selects the
// first direct child element of the element reached so far whose name equals it
// ignoring ASCII case. A name that selects nothing makes the next name start
// again from the document (so "Settings.Missing.Settings" names the root).
#include <cstdint>
#include <iosfwd>
#include <list>
#include <string>
#include <utility>

#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NString.h"

class NDataContainerArray;

// (name, value) pairs of an element's attributes, in document order.
using NAttributeList = std::list<std::pair<std::string, std::string>>;

class NDataContainer : public NBaseObject
{
public:
    // Called with each child's name; the second argument is always null.
    using EnumerateCallback = void (*)(const std::string& name, void* unused);

    // Options of SaveStream and ToString.
    enum : uint32_t { kPrettyPrint = 1, kXMLDeclaration = 2 };

    NDataContainer();
    ~NDataContainer() override;

    // false when the file cannot be read or parsed (never throws for its content).
    virtual bool LoadFile(const std::string& path, bool quiet) = 0;
    // Drops the document, then parses the stream into a new one: true when parsed.
    // Malformed input throws JovSAXParseException (other failures of the parser throw
    // the matching Jov exception) and leaves the container without a document; use
    // FromString or LoadFile for an answer without exceptions.
    virtual bool LoadStream(std::istream& stream) = 0;
    virtual int CreateDocument(const std::string& rootName) = 0;
    virtual bool SaveFile(const std::string& path) const = 0;
    virtual bool SaveStream(std::ostream& stream, uint32_t options) const = 0;
    // index -1: the element itself; n >= 0: its n-th child element.
    virtual bool GetNode(const std::string& key, NDataContainer* output, int32_t index) const = 0;
    virtual bool GetChildren(const std::string& key, NDataContainerArray* array) const = 0;
    virtual bool AppendChildren(const std::string& key, const NDataContainerArray& array) = 0;
    virtual bool PutNode(const std::string& key, const NDataContainer& other) = 0;
    // The value converted to the container's encoding.
    virtual bool SetValue(const std::string& key, const NString& value);
    // A detecting C string (a leading mark decides the encoding); not converted.
    virtual bool SetValue(const std::string& key, const char* value);
    virtual bool SetValue(const std::string& key, const std::string& value) = 0;
    virtual bool SetAttributes(const std::string& key, const NAttributeList& attributes) = 0;
    virtual bool GetAttributes(const std::string& key, NAttributeList* attributes) const = 0;
    virtual bool SetAttribute(const std::string& key, const std::string& name, const std::string& value) = 0;
    virtual bool RemoveAttribute(const std::string& key, const std::string& name) = 0;
    virtual bool RemoveAllAttributes(const std::string& key) = 0;
    virtual bool RemoveChildren(const std::string& key, std::list<std::string> names) = 0;
    virtual bool RemoveNode(const std::string& key, int32_t index) = 0;
    virtual bool EnumerateChildNames(const std::string& key, EnumerateCallback callback) const = 0;
    virtual uint32_t CountElements() const = 0;
    virtual NDataContainer& Assign(const NDataContainer& other);
    virtual void CopyFrom(const NDataContainer& other) = 0;
    virtual bool IsEmpty() const;
    virtual std::string GetRootName() const = 0;
    virtual std::string GetRootValue() const = 0;
    // The container's own list, valid until the next call.
    virtual NAttributeList* GetRootAttributes() const = 0;
    virtual bool GetRootAttribute(const std::string& name, NString* value) const;
    virtual bool GetRootAttribute(const std::string& name, std::string* value) const = 0;
    // Empty on any failure.
    virtual std::string ToString(uint32_t options) const;
    // False on any failure.
    virtual bool FromString(const std::string& text);

    int32_t GetEncoding() const { return m_encoding; }

protected:
    NDataContainer(const NDataContainer&) = default;
    NDataContainer& operator=(const NDataContainer&) = default;

    int32_t m_encoding = NString::kEncodingUTF8;
};

#pragma once
// The keyed container over an XML document (POCO DOM). Parsing keeps external
// entities off; saving a file writes a complete new file beside the old one and
// renames it over it, so a failed save never leaves a truncated file.
#include <cstdint>
#include <iosfwd>
#include <list>
#include <string>

#include <Poco/AutoPtr.h>

#include "libs/utilities/NDataContainer.h"

namespace Poco::XML {
class Document;
class Element;
class NamePool;
class Node;
} // namespace Poco::XML

class NXML : public NDataContainer
{
    N_DECLARE_CLASSINFO(NXML)

public:
    NXML();
    NXML(const NXML& other);
    ~NXML() override;

    bool LoadFile(const std::string& path, bool quiet) override;
    // Throws JovSAXParseException on malformed XML (see NDataContainer).
    bool LoadStream(std::istream& stream) override;
    int CreateDocument(const std::string& rootName) override;
    // The file gets an XML declaration, indentation and CR LF line ends.
    bool SaveFile(const std::string& path) const override;
    bool SaveStream(std::ostream& stream, uint32_t options) const override;
    bool GetNode(const std::string& key, NDataContainer* output, int32_t index) const override;
    bool GetChildren(const std::string& key, NDataContainerArray* array) const override;
    bool AppendChildren(const std::string& key, const NDataContainerArray& array) override;
    bool PutNode(const std::string& key, const NDataContainer& other) override;
    using NDataContainer::SetValue;
    bool SetValue(const std::string& key, const std::string& value) override;
    bool SetAttributes(const std::string& key, const NAttributeList& attributes) override;
    bool GetAttributes(const std::string& key, NAttributeList* attributes) const override;
    bool SetAttribute(const std::string& key, const std::string& name, const std::string& value) override;
    bool RemoveAttribute(const std::string& key, const std::string& name) override;
    bool RemoveAllAttributes(const std::string& key) override;
    bool RemoveChildren(const std::string& key, std::list<std::string> names) override;
    bool RemoveNode(const std::string& key, int32_t index) override;
    bool EnumerateChildNames(const std::string& key, EnumerateCallback callback) const override;
    uint32_t CountElements() const override;
    void CopyFrom(const NDataContainer& other) override;
    bool IsEmpty() const override;
    std::string GetRootName() const override;
    std::string GetRootValue() const override;
    NAttributeList* GetRootAttributes() const override;
    using NDataContainer::GetRootAttribute;
    bool GetRootAttribute(const std::string& name, std::string* value) const override;

    // Children whose attributes match one pair of the filter (name ignoring
    // ASCII case, value exactly); an empty filter takes every child.
    virtual bool GetChildrenWithAttributes(const std::string& key, NDataContainerArray* array,
                                           const NAttributeList& filter) const;
    virtual bool GetRootName(std::string* name) const;
    virtual NXML& Assign(const NXML& other);
    virtual Poco::XML::NamePool* GetNamePool() const;
    virtual bool SetValueCDATA(const std::string& key, const std::string& value);
    // A document whose name pool has room for about `names` names at first
    // (the root's counted); it grows when edits bring more.
    int CreateDocument(const std::string& rootName, unsigned long names);

    NXML& operator=(const NXML& other) { return Assign(other); }

    // The element the key names, or null. Borrowed until the document changes.
    Poco::XML::Element* FindNode(const std::string& key) const;
    bool AddText(const std::string& value, Poco::XML::Element* element);
    bool AddCDATA(const std::string& value, Poco::XML::Element* element);
    Poco::XML::Element* AddElement(const std::string& name, const NAttributeList* attributes,
                                   Poco::XML::Element* parent);
    // The element's value: its first child's text when that is text or CDATA.
    static std::string ValueOf(const Poco::XML::Element* element);
    // Text a saved document carries and a load reads back (what SetValue, AddText and
    // AddCDATA accept).
    static bool CanCarryText(const std::string& text);
    static bool CollectAttributes(const Poco::XML::Element* element, NAttributeList* attributes);
    static Poco::XML::Element* FindChildElement(const std::string& name, const Poco::XML::Node* node);
    static bool SplitAttributes(const Poco::XML::Element* element, std::list<std::string>* names,
                                std::list<std::string>* values);
    static void CopyNodeInto(const Poco::XML::Node* node, NDataContainer& target);

private:
    Poco::XML::Element* Root() const;
    // The copy shares the owner's name pool.
    void ReplaceDocumentWithCopyOf(const Poco::XML::Element* element, const NXML& owner);
    // The document becomes a copy of the element in a name pool of its own.
    void AdoptCopyOf(const Poco::XML::Element* element);
    // Moves the document into a name pool twice the size; answers the node at
    // the anchor's place in the new document.
    Poco::XML::Node* GrowNamePool(const Poco::XML::Node* anchor);
    // Enters the names of a subtree into this document's pool: POCO's copy of
    // a subtree loses the part it made when the pool overflows midway, the
    // pool itself loses nothing.
    void AddNamesOf(const Poco::XML::Node* subtree);
    // Runs an edit that may add names, growing the pool and running it again
    // (with the anchor moved into the new document) while the pool is full.
    template <class Edit> auto WithNameRoom(Poco::XML::Node*& anchor, Edit edit);
    bool SetValueNode(const std::string& key, const std::string& value, bool cdata);
    Poco::XML::Element* ParentOfKey(const std::string& key, std::string* lastName) const;

    mutable NAttributeList m_rootAttributes;
    Poco::AutoPtr<Poco::XML::Document> m_document;
    unsigned long m_namePoolSize = 0;
};

// Escapes the five XML special characters.
void EscapeXMLText(const std::string& in, std::string& out);
